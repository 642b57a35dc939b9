// Gamma correction tables for 8-bit pixels.
#include "adjust/gamma_tables.h"

#include <cmath>

namespace lumenade {

void MakeGammaTable(unsigned char table[256], double gamma)
{
    for (int i = 0; i < 256; ++i) {
        // i / 256 raised to 1 / gamma, scaled back by 256: gamma 2 and i = 64 give sqrt(0.25) *
        // 256 = 128.
        double v = std::pow(i * 0.00390625, 1.0 / gamma) * 256;
        // Written as a negated test so that NaN, which fails every comparison, takes this branch.
        if (!(v >= 0.0))
            v = 0.0;
        else if (v > 255.0)
            v = 255.0;
        table[i] = static_cast<unsigned char>(v);
    }
}

RgbTables GammaTables(double gammaRed, double gammaGreen, double gammaBlue)
{
    RgbTables tables;
    MakeGammaTable(tables.red.data(), gammaRed);
    MakeGammaTable(tables.green.data(), gammaGreen);
    MakeGammaTable(tables.blue.data(), gammaBlue);
    return tables;
}

}  // namespace lumenade
