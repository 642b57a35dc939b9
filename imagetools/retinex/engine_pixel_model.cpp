// Stage 3 and the set-up of stage 5 of the Retinex engine: how strongly a
// mode renders, and the pixel model's gains and tables.
#include "retinex/engine_pixel_model.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex::engine {

Rendering RenderingFor(RetinexMode mode, double editedLikeness)
{
    Rendering render = kScenic;
    switch (mode) {
    case RetinexMode::Portrait:
        render = kPortrait;
        break;
    case RetinexMode::HighContrast:
        render = kHighContrast;
        break;
    case RetinexMode::Scenic:
        break;
    }
    // Running the full strength again on a picture that has been through
    // levels or a Retinex overcooks it: the more it looks so, the gentler.
    if (editedLikeness > 0) {
        const float likeness = static_cast<float>(std::min(editedLikeness, 1.0));
        const float strength = 1.0f - (1.0f - kEditedStrength) * likeness;
        render.compression *= strength;
        render.fineCompression *= strength;
        render.noiseCompression *= strength;
        render.detail = 1.0f + strength * (render.detail - 1.0f);
        render.shadowLift *= strength;
        render.shadowBoost *= strength;
        render.darkFifthGain = 1.0 + strength * (render.darkFifthGain - 1.0);
        if (render.pastScenic > 0)
            render.pastScenic = 1.0 + strength * (render.pastScenic - 1.0);
        if (render.mostPastScenic > 0)
            render.mostPastScenic = 1.0 + strength * (render.mostPastScenic - 1.0);
        render.smoothing *= strength;
        render.medianMove *= strength;
        render.widenedGain = 1.0 + (1.0 - likeness) * (render.darkFifthGain - 1.0);
        // A first result's darkest fifth lies where the first run left it,
        // its contrast already spent: the more the picture looks edited, the
        // further past its gain the darkest fifth may come up, none at all
        // where it looks so whole.
        if (render.spareDarkFifth > 0)
            render.spareDarkFifth = likeness < 1.0f ? render.spareDarkFifth / (1.0 - likeness) : 0.0;
        render.hold *= 1.0f - (1.0f - kEditedHold) * likeness;
    }
    return render;
}

PixelModel MakePixelModel(const Rendering& render, const ScaleSplit& scales, const std::array<float, 256>& noise,
                          bool colourRestoration)
{
    PixelModel model;
    for (int v = 0; v < 256; ++v) {
        model.logPixel[v] = std::log(v + kLogFloor);
        model.logColour[v] = std::log(v + kChromaFloor);
    }
    model.fine = scales.hasFine;
    model.wide = scales.hasWide;
    // The textbook model, y = detail (log I - M) + (1 - compression) M with
    // M = fineWeight f + the wide sum, split at the fine surround: the
    // surround's light gets the slope that the textbook model gives to
    // structure wider than the fine scales, and the colour the share of the
    // fine surrounds that follows the pixel.
    const float keep = 1.0f - render.compression - render.detail;  // weight of M in z
    const float fw = model.fine ? static_cast<float>(scales.fineWeight) : 0.0f;
    const float ww = 1.0f - fw;
    model.detail = render.detail;
    model.flatGain = 1.0f - render.noiseCompression;
    const float modeSteep =
        std::clamp((render.detail - kGateGentleDetail) / (kGateSteepDetail - kGateGentleDetail), 0.0f, 1.0f);
    for (int v = 0; v < 256; ++v) {
        const float grainSteep =
            std::clamp(static_cast<float>((noise[v] - kLeastNoise) / (kGateSteepNoise - kLeastNoise)), 0.0f, 1.0f);
        model.steepKnee[v] = std::max(modeSteep, grainSteep);
    }
    model.fromFine = render.detail * ww + (1.0f - render.fineCompression) * fw;
    model.fromWide = keep;
    model.wideShare = static_cast<float>(scales.wideWeight);
    for (int v = 0; v < 256; ++v)
        model.noiseScale[v] = static_cast<float>(1.0 / (render.noiseReach * kNoiseCore * noise[v]));
    if (colourRestoration) {
        const float rho = render.restoration;
        model.colourFromLog = render.saturation * ((1.0f - rho) * (render.detail + fw * keep) + rho);
        model.colourFromSurround = render.saturation * (1.0f - rho) * keep;
    } else {
        model.colourFromLog = render.detail + fw * keep;
        model.colourFromSurround = keep;
    }
    return model;
}

}  // namespace lumenade::retinex::engine
