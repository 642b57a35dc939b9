// The Retinex engine's shared row loops: the luminance of a row of pixels
// (compiled for each vector width) and its counting into histograms.
#include "retinex/engine_support.h"

namespace lumenade::retinex::engine {

LUMENADE_WIDE_VECTORS void LumaRow(const std::uint8_t* __restrict px, int count, std::uint8_t* __restrict out)
{
    for (int x = 0; x < count; ++x)
        out[x] = static_cast<std::uint8_t>(LumaOf(px + 3 * x));
}

void LumaCounts::Count(const std::uint8_t* luma, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        ++counts[0][luma[x]];
        ++counts[1][luma[x + 1]];
        ++counts[2][luma[x + 2]];
        ++counts[3][luma[x + 3]];
    }
    for (; x < count; ++x)
        ++counts[0][luma[x]];
}

void LumaCounts::AddTo(Histogram256& hist) const
{
    for (int i = 0; i < 256; ++i)
        hist[i] += counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
}

}  // namespace lumenade::retinex::engine
