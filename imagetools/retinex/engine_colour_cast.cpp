// Stage 8 of the Retinex engine: white and black balance.
#include "retinex/engine_colour_cast.h"

#include <cmath>

namespace lumenade::retinex::engine {

ColourCasts MeasureCasts(const ToneStats& stats, bool whiteBalance, bool blackBalance)
{
    ColourCasts casts;
    if (whiteBalance && stats.castWeight > 0) {
        float highlights[3];
        MeanColourAtEnd(stats, true, kHighlightShare, highlights);
        for (int c = 0; c < 3; ++c) {
            const float mid = static_cast<float>(stats.castSum[c] / stats.castWeight);
            if (mid * highlights[c] > 0) {
                const float agreed = std::abs(mid) < std::abs(highlights[c]) ? mid : highlights[c];
                casts.shift[c] = std::clamp(kWhiteBalanceShare * agreed, -kWhiteBalanceLimit, kWhiteBalanceLimit);
            }
        }
    }
    if (blackBalance) {
        MeanColourAtEnd(stats, false, kBlackBalanceShare, casts.shadow);
        for (int c = 0; c < 3; ++c)
            casts.shadow[c] -= casts.shift[c];
    }
    return casts;
}

}  // namespace lumenade::retinex::engine
