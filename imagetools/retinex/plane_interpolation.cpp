// Where the pixels fall between the samples of a decimated plane.
#include "retinex/plane_interpolation.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex {

void DecimatedInterpolation(int full, int count, int factor, std::vector<int>& index,
                            std::vector<float>& share)
{
    index.resize(full);
    share.resize(full);
    for (int x = 0; x < full; ++x) {
        const double u = (x + 0.5) / factor - 0.5;
        const int j = std::clamp(static_cast<int>(std::floor(u)), 0, count - 1);
        index[x] = j;
        share[x] = j + 1 < count ? static_cast<float>(std::clamp(u - j, 0.0, 1.0)) : 0.0f;
    }
}

}  // namespace lumenade::retinex
