// The Retinex engine's run: the stages of retinex_engine.h in order.
#include "retinex/retinex_engine.h"

#include "retinex/engine_finish.h"
#include "retinex/engine_input.h"
#include "retinex/engine_render.h"
#include "retinex/large_buffer.h"

#include <optional>

namespace lumenade::retinex {

using namespace engine;

RetinexEngine::RetinexEngine(RetinexOptions options) : m_options(std::move(options)) {}

RetinexReport RetinexEngine::Run(RgbImage image, const std::function<void(int)>& progress) const
{
    RetinexReport report;
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return report;
    auto tell = [&](int percent) {
        if (progress)
            progress(percent);
    };
    tell(0);

    // 1. The negative.
    if (m_options.negative)
        Invert(image);

    // 2. Measuring the input.
    const InputMeasure input = MeasureInput(image, m_options.detectPriorEditing);
    report.inputMedian = input.luma.median;
    report.priorEditingFound = input.editedLikeness > 0;

    // 3. How strongly to render.
    const Rendering render = RenderingFor(m_options.mode, input.editedLikeness);

    // 4. The surrounds, and 5. the pixel model over them.
    const ScaleSplit scales = SplitScales(EffectiveScales(m_options));
    PixelModel model = MakePixelModel(render, scales, input.noise, m_options.colorRestoration);
    SurroundPlanes surrounds(image, scales, model.logPixel, input.noise, FlatBrightMass(input.luma), tell);
    model.logBase = surrounds.LogBase();
    model.logStep = surrounds.LogStep();
    std::optional<ColourLight> light;
    light.emplace(image, model.logPixel, model.logColour, model.colourFromLog);
    const SurroundRows rows = surrounds.Rows(image, model.logPixel, model.logColour, *light);

    // 6. The statistics pass.
    const int darkLuma = static_cast<int>(Percentile(input.luma.hist, kDarkFifthShare));
    ToneStats stats = GatherToneStats(image, rows, model, darkLuma);
    tell(kProgressStatistics);

    // 7. The tone curve, and 8. the colour casts.
    auto shapeOf = [](const Rendering& r) {
        ToneShape shape{r.whiteShare, r.shadowLift, r.shadowBoost, r.blackLift, r.darkFifthGain, r.medianMove,
                        r.narrowToes,  r.midSlope,   r.shadowSlope, 0.0,         r.widenedGain};
        shape.spareDarkFifth = r.spareDarkFifth;
        return shape;
    };
    ToneShape shape = shapeOf(render);
    // A mode that opens the shadows past scenic's, and not too far past,
    // takes scenic's darkest fifth from scenic's own model over the same
    // surrounds, and its curve (before -go, which moves both alike). The
    // rows carry this mode's planes of the colour's light, which scenic's
    // luminance does not take; they shade only the colour the fit looks at
    // for how bright the eye sees the middle tones.
    if (render.pastScenic > 0) {
        const Rendering scenic = RenderingFor(RetinexMode::Scenic, input.editedLikeness);
        PixelModel scenicModel = MakePixelModel(scenic, scales, input.noise, m_options.colorRestoration);
        scenicModel.logBase = model.logBase;
        scenicModel.logStep = model.logStep;
        const ToneStats scenicStats = GatherToneStats(image, rows, scenicModel, darkLuma);
        const ToneCurve scenicTone =
            FitToneCurve(scenicStats, input.luma, m_options.gain, {}, shapeOf(scenic));
        const double scenicDarkFifth = DarkFifthOf(scenicTone, scenicStats, input.luma);
        shape.leastDarkFifth = render.pastScenic * scenicDarkFifth;
        shape.mostDarkFifth = render.mostPastScenic * scenicDarkFifth;
        shape.contrastFrom = scenicTone.contrast;
    }
    const ToneCurve tone = FitToneCurve(stats, input.luma, m_options.gain, m_options.offset, shape);
    const ToneTables tables = MakeToneTables(tone, input.luma);
    const ColourCasts casts = MeasureCasts(stats, tables.tone, m_options.whiteBalance, m_options.blackBalance);

    // 9. Rendering. Where nothing acts on the result after, the output's
    // luminance is counted as each row is written, while it is at hand.
    const bool smoothed = render.smoothing > 0;
    const bool finished = !smoothed && !(m_options.sharpen > 0) && !m_options.autoLevels && m_options.gamma == 1.0;
    const Histogram256 output = RenderImage(image, rows, model, tables, casts, render.hold, finished);
    tell(kProgressRendered);
    // What only the rendering needed goes before the finishing's planes are
    // made, which take over the released planes' pages.
    surrounds.Release();
    light.reset();
    stats = ToneStats();

    // 10. Finishing.
    if (smoothed)
        SmoothTexture(image, render.smoothing);
    if (m_options.sharpen > 0)
        Sharpen(image, m_options.sharpen);
    if (m_options.autoLevels || m_options.gamma != 1.0)
        LevelsAndGamma(image, m_options.autoLevels, m_options.gamma);
    report.outputMedian = finished ? Percentile(output, 0.5) : MeasureLuma(image).median;
    ReleaseSparePages();
    tell(kProgressDone);
    return report;
}

}  // namespace lumenade::retinex
