// Gamma correction of 8-bit RGB pixels through one table per band.
#include "adjust/gamma_tables.h"

#include <cmath>

#include "adjust/pixel_parts.h"

namespace lumenade {

void MakeGammaTable(unsigned char table[256], double gamma)
{
    for (int i = 0; i < 256; ++i) {
        double v = std::pow(i * 0.00390625, 1.0 / gamma) * 256;
        if (!(v >= 0.0))
            v = 0.0;
        else if (v > 255.0)
            v = 255.0;
        table[i] = static_cast<unsigned char>(v);
    }
}

void ApplyGammaTables(const unsigned char* source, unsigned char* destination,
                      std::size_t pixels, double gammaRed, double gammaGreen, double gammaBlue,
                      unsigned parts)
{
    if (!source || !destination || pixels == 0)
        return;
    unsigned char tables[3][256];
    MakeGammaTable(tables[0], gammaRed);
    MakeGammaTable(tables[1], gammaGreen);
    MakeGammaTable(tables[2], gammaBlue);
    parts = PixelParts(pixels, parts);
    RunParts(parts, [&](unsigned i) {
        const std::size_t end = PartBegin(pixels, i + 1, parts) * 3;
        for (std::size_t at = PartBegin(pixels, i, parts) * 3; at < end; at += 3) {
            destination[at] = tables[0][source[at]];
            destination[at + 1] = tables[1][source[at + 1]];
            destination[at + 2] = tables[2][source[at + 2]];
        }
    });
}

}  // namespace lumenade
