// Stage 7 of the Retinex engine: the tone curve and its fit.
#include "retinex/engine_tone_curve.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex::engine {

double ToneCurve::MassShifted(double y) const
{
    if (!(massGain > 1) || y >= massTop)
        return y;
    const double width = massTop - massMedian, steeper = massGain - 1;
    if (y >= massMedian)
        return y - steeper * (massTop - y);
    const double u = y - (massMedian - width);
    if (u > 0)
        return y - steeper * width - 0.5 * steeper / width * (width * width - u * u);
    return y - 1.5 * steeper * width;
}

double ToneCurve::Linear(double y) const
{
    y = MassShifted(y);
    if (shadowContrast < 1 && y < median) {
        const double w = kShadowContrastWidth, d = median - y, c = shadowContrast;
        y = median - (d < w ? d - 0.5 * (1.0 - c) * d * d / w : 0.5 * w * (1.0 + c) + c * (d - w));
    }
    double shaped = median + contrast * (y - median);
    if (midSlope > 0 && y > median) {
        const double d = (y - median) / std::min(kMidToneWidth, (high - median) / kMidToneReach);
        shaped += contrast * midSlope * (y - median) * std::exp(-0.5 * d * d);
    }
    double t = (std::exp(shaped - high) - floor) / (1.0 - floor);
    if (t <= 0)
        return 0;
    if (t > kShoulder)
        t = kShoulder + (1.0 - kShoulder) * (1.0 - std::exp(-(t - kShoulder) / (1.0 - kShoulder)));
    return t;
}

double ToneCurve::operator()(double y) const
{
    double x = std::pow(Linear(y), power);
    if (lift > 0 && x > 0 && x < liftBelow) {
        const double u = 1.0 - x / liftBelow;
        x *= std::exp(lift * u * u * std::log(liftBelow / x));
    }
    const double boostReach = std::max(liftBelow, boostTop);
    if (boost > 0 && x > 0 && x < boostReach) {
        const double t = x / boostReach, u = 1.0 - t;
        x *= 1.0 + boost * t * u * u;
    }
    for (const Toe& toe : toes) {
        if (narrowToes) {
            const double q = x / toe.scale;
            x *= 1.0 - toe.depth * std::exp(-q * q);
        } else {
            x *= 1.0 - toe.depth * std::exp(-x / toe.scale);
        }
    }
    return x;
}

void ToneCurve::AddToe(double from, double to)
{
    if (!(from > to && from > 0))
        return;
    const double ratio = to / from;
    double depth = std::exp(1.0) * (1.0 - ratio), scale = from;
    if (depth > 1.0) {
        depth = 1.0;
        scale = std::min(narrowToes ? from / std::sqrt(-std::log(1.0 - ratio)) : -from / std::log(1.0 - ratio),
                         kWidestToe * from);
    }
    toes.push_back({depth, scale});
}

namespace {

// The mean of the curve over the result of the input's darkest fifth, by
// the histogram's bins (each at its middle), and the input's own mean over
// the same pixels (0..1), on the curve's scale: the mean of the channels'
// logs. Its luminance would do for grey, but a saturated colour's mean of
// logs may lie well off its luminance (a deep crimson-violet's a quarter
// above), and against its luminance the fit stopped that much short of the
// gain: such shadows came up by less than grey ones of the same luminance
// (and a green's, whose mean of logs lies below, by more). Without
// that histogram (statistics made by hand), over the result's own darkest
// fifth and the input's luminance.
struct DarkFifth {
    const std::vector<std::uint64_t>* hist = nullptr;
    double wanted = 0;  // the pixels of `hist` taken, from its darkest
    double input = 0;

    DarkFifth(const ToneStats& stats, const LumaStats& in)
    {
        double sum = 0, count = 0;
        for (int v = 0; v <= std::min(stats.darkLuma, 255); ++v) {
            sum += static_cast<double>(v) * static_cast<double>(in.hist[v]);
            count += static_cast<double>(in.hist[v]);
        }
        input = (count > 0 ? sum / count : in.darkFifthMean) / 255.0;
        double total = 0;
        for (std::uint64_t n : stats.darkHist)
            total += static_cast<double>(n);
        const bool own = total > 0;
        if (own)
            input = stats.darkLevel / total / 255.0;
        hist = own ? &stats.darkHist : &stats.hist;
        if (!own)
            for (std::uint64_t n : *hist)
                total += static_cast<double>(n);
        wanted = own ? total : kDarkFifthShare * total;
    }

    double Of(const ToneCurve& tone) const
    {
        const std::vector<std::uint64_t>& bins = *hist;
        double taken = 0, sum = 0;
        for (int i = 0; i < kBins && taken < wanted; ++i) {
            const double n = std::min(static_cast<double>(bins[i]), wanted - taken);
            if (n > 0)
                sum += n * tone(kYMin + (i + 0.5) / kBinsPerUnit);
            taken += n;
        }
        return taken > 0 ? sum / taken : 0;
    }
};

}  // namespace

ToneCurve FitToneCurve(const ToneStats& stats, const LumaStats& input, std::optional<double> gain,
                       std::optional<double> offset, const ToneShape& shape)
{
    const double whiteShare = shape.whiteShare * kWhiteShare;
    double yLow = LumaPercentile(stats, kBlackShare);
    double yHigh = LumaPercentile(stats, 1.0 - whiteShare);
    const double yMedian = LumaPercentile(stats, 0.5);
    // A median below its target is lifted the share `medianMove` of the way.
    const double fullTarget = MedianTarget(input.median);
    double neutralTarget =
        (fullTarget - (1.0 - shape.medianMove) * std::max(0.0, fullTarget - input.median)) / 255.0;
    // The eye sees a saturated colour far brighter than its luminance, the
    // mean of its channels' logs, says: a yellow about twice as bright. Where
    // the middle tones are such colours, placing their luminance at the
    // target pushes them far past white, and they come out pale or scaled
    // back flat. There the median is placed by how bright the eye sees it, no
    // brighter than kMostSeenMedian, and the white point is where the
    // brightest pixels' brightest channel reaches white rather than their
    // luminance.
    {
        double middle[3];
        MeanColourBetween(stats, kMiddleFrom, kMiddleTo, middle);
        const double seen = SeenOverLuminance(middle);
        if (neutralTarget * seen > kMostSeenMedian) {
            neutralTarget = kMostSeenMedian / seen;
            double top[3];
            MeanColourBetween(stats, 1.0 - whiteShare, 1.0, top);
            yHigh += std::max({0.0, top[0], top[1], top[2]});
        }
    }
    if (yHigh - yLow < kMinRange) {
        const double mid = 0.5 * (yHigh + yLow);
        yLow = mid - 0.5 * kMinRange;
        yHigh = mid + 0.5 * kMinRange;
    }
    ToneCurve tone;
    tone.contrast = gain ? *gain / kNeutralGain : 1.0;
    tone.median = yMedian;
    tone.high = yHigh;
    tone.floor = std::exp(yLow - yHigh);
    // Where the upper half of the picture lies within a narrow range below
    // its top (fog, haze, an overcast sky filling most of it) and the
    // input's median above its target, the stretch took that range to white
    // and the power could not bring it back: the mass came out bleached, in
    // the shoulder, its gradient to the horizon, which the surrounds had
    // already compressed, squeezed into a few levels. Such a mass keeps the
    // input's own: its tones from the median up get the slope that gives
    // them most of the input's ratio of its top to its median, and its top
    // comes out at the input's top raised by kMassClearing of its headroom;
    // the black point stays where it was. An even field, whose top stands
    // above its median by no more than its texture and grain, has no
    // gradient to lose and stays in the shoulder, which holds down the band
    // of light the surrounds draw along a dark edge in it (taken out of the
    // shoulder, it came out twice as strong after a second run).
    // `topOut`: where the mass's top comes out, 0 where there is no mass.
    const double yTop = LumaPercentile(stats, 1.0 - kMassTopShare);
    double topOut = 0;
    {
        const double width = std::max(yTop - yMedian, 1e-3);
        // The input's top over its median in logs: the mass's gradient.
        const double inTop = std::max(Percentile(input.hist, 1.0 - kMassTopShare), 1.0);
        const double spread = std::log(inTop / std::max(input.median, 1.0));
        const double strength =
            (1.0 - std::clamp((width - kMassNear) / (kMassFar - kMassNear), 0.0, 1.0)) *
            std::clamp((input.median - fullTarget) / kMassAboveTarget, 0.0, 1.0) *
            std::clamp((spread - kMassLeastSpread) / (kMassSpread - kMassLeastSpread), 0.0, 1.0);
        if (strength > 0) {
            const double slope = std::clamp(kMassKeep * spread / width, 1.0, kMostMassGain);
            // No brighter than the stretch put it (a mass blown in the
            // input stays where the stretch and the renderer's near-white
            // hold take it), and short of the full strength, between there
            // and where the stretch put it.
            const double stretched = tone.Linear(yTop);
            const double top = std::min(stretched, (inTop + kMassClearing * (255.0 - inTop)) / 255.0);
            topOut = std::exp(strength * std::log(top) + (1.0 - strength) * std::log(stretched));
            tone.massGain = 1.0 + strength * (slope - 1.0);
            tone.massMedian = yTop - width;
            tone.massTop = yTop;
            // high and floor such that the mass's top comes out at topOut
            // and the black point, moved down by the mass's slope, at 0.
            // Before the shoulder:
            const double linear =
                topOut <= kShoulder
                    ? topOut
                    : kShoulder - (1.0 - kShoulder) * std::log(1.0 - (topOut - kShoulder) / (1.0 - kShoulder));
            const double r = std::exp(tone.MassShifted(yLow) - yTop);
            const double a = linear / (1.0 - r + linear * r);
            tone.high = yTop - std::log(a);
            tone.floor = r * a;
        }
    }
    double target = neutralTarget;
    tone.lift = shape.shadowLift;
    tone.boost = shape.shadowBoost;
    tone.midSlope = shape.midSlope;
    tone.narrowToes = shape.narrowToes;
    tone.liftBelow = neutralTarget;
    // The power that puts the median at the target, toes included. A
    // brighter target asked for with -go may lift the dark end further.
    auto placeMedian = [&](ToneCurve& curve) {
        const double leastPower = kLeastLift * std::min(1.0, neutralTarget / target);
        const double t = curve.Linear(yMedian);
        if (!(t > kPlaceableMedian && t < 1.0 - kPlaceableMedian)) {
            curve.power = 1;
            return;
        }
        curve.power = std::clamp(std::log(target) / std::log(t), leastPower, 1.0);
        if (curve.toes.empty())
            return;
        double lo = leastPower, hi = 1.0;  // a higher power, a darker median
        for (int i = 0; i < kBisections; ++i) {
            curve.power = 0.5 * (lo + hi);
            (curve(yMedian) > target ? lo : hi) = curve.power;
        }
    };
    placeMedian(tone);
    // Blacks stay about as deep as the input's: where the curve would lift
    // the darkest pixels past what their input allows, a toe takes them down,
    // with their detail and without moving the mid-tones; the median is
    // placed again, and the toes fitted to that, a few times. Where the toes
    // are not enough, the black point moves up. -go then moves the median
    // with the toes in place: a brighter picture asked for lifts the blacks
    // too.
    // Each guard's darkest result and what its input allows it, the same
    // for every curve tried.
    struct Guarded {
        double yDark, allowed;
    };
    std::vector<Guarded> guarded;
    for (const BlackGuard& guard : kBlackGuards)
        guarded.push_back({LumaPercentile(stats, guard.share),
                           BlackAllowed(Percentile(input.hist, guard.share), shape.blackLift * guard.lift)});
    // The toes and the black point move a mass's top a little, a wide toe
    // by several per cent: the stretch is moved until the top comes out
    // where it should again, its black point with it.
    auto placeMass = [&](ToneCurve& curve) {
        for (int round = 0; topOut > 0 && round < kToeRounds; ++round) {
            const double now = curve(yTop);
            if (!(now > 0) || std::abs(std::log(topOut / now)) < kMassTopNear)
                return;
            const double move = std::log(topOut / now);
            curve.high -= move;
            curve.floor *= std::exp(move);
        }
    };
    auto keepBlacks = [&](ToneCurve& curve) {
        for (int round = 0; round < kToeRounds; ++round) {
            curve.toes.clear();
            for (const auto& [yDark, allowed] : guarded)
                curve.AddToe(curve(yDark), allowed);
            if (curve.toes.empty())
                break;
            placeMedian(curve);
            placeMass(curve);
        }
        for (const auto& [yDark, allowed] : guarded) {
            double lo = curve.floor,
                   hi = std::exp(curve.median + curve.contrast * (yDark - curve.median) - curve.high);
            if (!(curve(yDark) > allowed && hi > lo && hi < 1))
                continue;
            for (int i = 0; i < kBisections; ++i) {
                curve.floor = 0.5 * (lo + hi);
                (curve(yDark) > allowed ? lo : hi) = curve.floor;
            }
            curve.floor = hi;
        }
        placeMass(curve);
    };
    // The darkest fifth comes up by the mode's darkFifthGain at least. Where
    // the result's median already lies above its target the power stays 1,
    // and the black point, set on the result's own darkest pixels, takes the
    // dark tones of a backlit scene down to or below the input's: the lift
    // below the target is raised until the result's darkest fifth comes up
    // so far (as far as kMostShadowLift allows), and the toes then keep the
    // blacks as deep as before.
    ToneCurve fitted = tone;
    keepBlacks(fitted);
    const DarkFifth darkFifth(stats, input);
    // `from` with its `field` set, the blacks kept, to the value nearest
    // `failing` that still keeps the darkest fifth at `least` or more, by
    // bisection towards it from `holding`; `atHolding`, the curve at
    // `holding`, where no value tried keeps it. The field may rise or fall
    // from `holding` to `failing`.
    auto nearestHolding = [&](const ToneCurve& from, double ToneCurve::*field, double holding, double failing,
                              double least, const ToneCurve& atHolding) {
        ToneCurve reached = atHolding;
        for (int i = 0; i < kBisections; ++i) {
            ToneCurve trial = from;
            trial.*field = 0.5 * (failing + holding);
            keepBlacks(trial);
            if (darkFifth.Of(trial) < least) {
                failing = trial.*field;
            } else {
                holding = trial.*field;
                reached = trial;
            }
        }
        return reached;
    };
    // The least value of `field` between lo and hi that brings the darkest
    // fifth up to `wanted`; `atMost`, the curve at hi, brings it up so far.
    auto leastReaching = [&](const ToneCurve& from, double ToneCurve::*field, double lo, double hi, double wanted,
                             const ToneCurve& atMost) { return nearestHolding(from, field, hi, lo, wanted, atMost); };
    const double darkWanted = shape.darkFifthGain * darkFifth.input;
    if (darkFifth.Of(fitted) < darkWanted && shape.shadowLift < kMostShadowLift) {
        ToneCurve lifted = tone;
        lifted.lift = kMostShadowLift;
        keepBlacks(lifted);
        if (darkFifth.Of(lifted) > darkWanted) {
            fitted = leastReaching(tone, &ToneCurve::lift, shape.shadowLift, kMostShadowLift, darkWanted, lifted);
        } else {
            // Short of the gain even at the lift's most, the lift is kept
            // where it opens the darkest fifth by more than a trace, or
            // where its toes take a median the stretch left above its target
            // back towards it (the power, at 1, darkens nothing). Elsewhere
            // it flattens the shadows for nothing, or its toes take the
            // darkest fifth down further than the lift raised it.
            const double median = std::abs(fitted(yMedian) - target), liftedMedian = std::abs(lifted(yMedian) - target);
            if (darkFifth.Of(lifted) > kLeastDarkFifthGain * darkFifth.Of(fitted) ||
                liftedMedian < median - kMedianNearer)
                fitted = lifted;
        }
    }
    // Where the power places the median at its target, a darkest fifth
    // asked to come up to near that target lies where the lift has next to
    // no strength left, and the median's target leaves the boost that
    // reaches up to the median no room (see kWidenedBoostFrom): a sunlit
    // meadow's grass and dark woods came up by x1.25 at the lift's most.
    // There the tones below the median get less slope in logs, as little as
    // kLeastShadowContrast of it, until the fifth comes up by the gain: the
    // median and every tone above it stay, and the fifth keeps its order and
    // more than half its spread in logs, flattened in proportion rather than
    // lifted most at its foot, which the toes would then pin.
    // A fifth short by no more than kShadowContrastMargin stays: that trace
    // of light costs a grey picture's local contrast more than it shows. The
    // way is taken by a share growing from kShadowContrastAskFrom of the
    // target and from kShadowContrastPowerFrom of the power, each over
    // kShadowContrastFade: a power far below 1 brightens the picture's
    // shadows of its own, and there the flattening took a dim, soft scene
    // as far as high-contrast's boost takes it, and a first result looking
    // untouched, run again, came out flatter and darker in its lights.
    // A picture that looks edited already is left alone.
    {
        const double now = darkFifth.Of(fitted);
        const double asked = darkWanted / neutralTarget;
        const double share =
            std::clamp((asked - kShadowContrastAskFrom) / kShadowContrastFade, 0.0, 1.0) *
            std::clamp((fitted.power - kShadowContrastPowerFrom) / kShadowContrastFade, 0.0, 1.0);
        if (!(shape.widenedGain > 0) && share > 0 && fitted.power < 1 && fitted(yMedian) < target + kMedianNearer &&
            now < (1.0 - kShadowContrastMargin) * darkWanted) {
            const double wanted = now + share * (darkWanted - now);
            ToneCurve flattest = fitted;
            flattest.shadowContrast = kLeastShadowContrast;
            keepBlacks(flattest);
            if (darkFifth.Of(flattest) > wanted)
                fitted = leastReaching(fitted, &ToneCurve::shadowContrast, 1.0, kLeastShadowContrast, wanted, flattest);
        }
    }
    // A bright picture's darkest fifth, asked to come up to near the
    // median's target, lies where the lift has next to no strength left.
    // Where the stretch also left the median above its target, the boost
    // reaches up to the median and rises until the fifth comes up so far
    // (or to another mode's darkest fifth, whichever is further), as far as
    // kMostShadowBoost takes it. The median and the tones above it stay
    // where they are, and the blacks, to which the boost adds next to
    // nothing, as deep. The way up to that fifth is taken by a share that
    // grows from kWidenedBoostFrom over kWidenedBoostFade of the target, so
    // that two pictures asking just short of it and just past it come out
    // alike.
    const double widenedWanted =
        std::max(shape.widenedGain > 0 ? shape.widenedGain * darkFifth.input : darkWanted, shape.leastDarkFifth);
    const double widenedShare =
        std::clamp((widenedWanted / neutralTarget - kWidenedBoostFrom) / kWidenedBoostFade, 0.0, 1.0);
    const double unwidened = darkFifth.Of(fitted);
    if (unwidened < widenedWanted && widenedShare > 0 && fitted(yMedian) > neutralTarget + kMedianNearer) {
        const double wanted = unwidened + widenedShare * (widenedWanted - unwidened);
        ToneCurve own = fitted;
        own.boostTop = fitted(yMedian);
        ToneCurve widest = own;
        widest.boost = kMostShadowBoost;
        keepBlacks(widest);
        if (darkFifth.Of(widest) > kLeastDarkFifthGain * unwidened)
            fitted = darkFifth.Of(widest) > wanted
                         ? leastReaching(own, &ToneCurve::boost, own.boost, kMostShadowBoost, wanted, widest)
                         : widest;
    }
    // A mode that opens its shadows past another's asks its darkest fifth
    // to come up to leastDarkFifth, by a stronger shadow boost, as far as
    // kMostShadowBoost takes it.
    if (fitted.boost > 0 && darkFifth.Of(fitted) < shape.leastDarkFifth) {
        const ToneCurve own = fitted;
        fitted.boost = kMostShadowBoost;
        keepBlacks(fitted);
        if (darkFifth.Of(fitted) <= darkFifth.Of(own))
            fitted = own;
        else if (darkFifth.Of(fitted) > shape.leastDarkFifth)
            fitted = leastReaching(own, &ToneCurve::boost, own.boost, kMostShadowBoost, shape.leastDarkFifth, fitted);
    }
    // A mode whose darkest fifth comes up far past another's, past
    // mostDarkFifth, spends the rest on slope: the contrast about the median
    // rises, as far as kMostToneContrast times the curve's own (or the other
    // mode's, contrastFrom, where that is more, so that the mode keeps ahead
    // of it), until the darkest fifth comes back down to mostDarkFifth. Such
    // shadows lie deep and flat, and their edges against the lit parts carry
    // the picture's local contrast: lifted that far they came out flatter
    // than the other mode's. Where the median lies in those shadows the
    // contrast takes them no deeper, only the lit parts into the shoulder,
    // and the curve stays. A mode without another's to go by does the same
    // past spareDarkFifth times its own gain (see kSpareDarkFifth), and only
    // where the contrast brings its darkest fifth back down so far: short of
    // that the shadows hold the median, and the contrast at its most only
    // steepened their grain (a flat noisy shadow's by a tenth more than its
    // light's).
    const bool byOwnGain = !(shape.mostDarkFifth > 0);
    const double mostDarkFifth = byOwnGain ? shape.spareDarkFifth * darkWanted : shape.mostDarkFifth;
    if (mostDarkFifth > 0 && darkFifth.Of(fitted) > mostDarkFifth) {
        const ToneCurve own = fitted;
        ToneCurve steepest = own;
        steepest.contrast = kMostToneContrast * std::max(own.contrast, shape.contrastFrom);
        keepBlacks(steepest);
        const double deepest = darkFifth.Of(steepest);
        if (deepest < mostDarkFifth)
            fitted = nearestHolding(own, &ToneCurve::contrast, own.contrast, steepest.contrast, mostDarkFifth, own);
        else if (deepest < darkFifth.Of(own) && !byOwnGain)
            fitted = steepest;
    }
    tone = fitted;
    tone.slopeMost = shape.shadowSlope;
    tone.slopeHold =
        std::clamp((input.low - kShadowSlopeLowFrom) / (kShadowSlopeLowTo - kShadowSlopeLowFrom), 0.0, 1.0);
    if (offset) {
        target = std::clamp(neutralTarget * std::exp(*offset - kNeutralOffset), kOffsetTargetLeast, kOffsetTargetMost);
        placeMedian(tone);
    }
    return tone;
}

double DarkFifthOf(const ToneCurve& tone, const ToneStats& stats, const LumaStats& input)
{
    return DarkFifth(stats, input).Of(tone);
}

double LightnessOf(double v)
{
    // sRGB decoding, then CIE L* of the relative luminance.
    const double c = v / 255.0;
    const double y = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

double ValueOfLightness(double l)
{
    const double y = l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / 903.3;
    const double c = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
    return 255.0 * std::clamp(c, 0.0, 1.0);
}

double BlackAllowed(double low, double lift)
{
    const double l = LightnessOf(low);
    return std::max(ValueOfLightness(l + lift + kDeepBlackGrowth * std::max(0.0, l - kDeepBlack)) / 255.0,
                    kLeastBlackAllowed);
}

double SeenOverLuminance(const double colour[3])
{
    return kEyeShare[0] * std::exp(colour[0]) + kEyeShare[1] * std::exp(colour[1]) +
           kEyeShare[2] * std::exp(colour[2]);
}

std::vector<float> ToneTable(const ToneCurve& tone)
{
    const double binWidth = 1.0 / kBinsPerUnit;
    std::vector<float> table(kBins + 1);
    for (int i = 0; i <= kBins; ++i)
        table[i] = static_cast<float>(255.0 * tone(kYMin + i * binWidth));
    if (!(tone.slopeMost > 0 && tone.slopeHold > 0))
        return table;
    // From the top down to the foot, no value lies further below the one
    // above it than the held slope allows, by slopeHold of the way.
    const double fall = std::exp(-tone.slopeMost * binWidth);
    double held = table[kBins];
    int i = kBins - 1;
    for (; i >= 0 && table[i] >= kShadowSlopeFoot; --i) {
        held = std::max(static_cast<double>(table[i]), (held + 1.0) * fall - 1.0);
        table[i] = static_cast<float>(table[i] + tone.slopeHold * (held - table[i]));
    }
    // Below the foot, the curve's own values times the foot's lift to the
    // power of their share of the foot's value: 1 at black.
    if (i >= 0) {
        const double foot = std::max(255.0 * tone(kYMin + (i + 1) * binWidth), 1e-6);
        const double lift = table[i + 1] / foot;
        for (; i >= 0; --i)
            table[i] = static_cast<float>(table[i] * std::pow(lift, std::min(table[i] / foot, 1.0)));
    }
    return table;
}

std::vector<float> VividTable(const std::vector<float>& toneTable)
{
    const double binWidth = 1.0 / kBinsPerUnit;
    std::vector<float> vivid(toneTable);
    // The slope of log(value + a step) over a few bins either side.
    auto logSlope = [&](int i) {
        const int lo = std::max(0, i - kVividSlopeBins), hi = std::min(kBins, i + kVividSlopeBins);
        return std::log((toneTable[hi] + kVividSlopeStep) / (toneTable[lo] + kVividSlopeStep)) / ((hi - lo) * binWidth);
    };
    int foot = kBins - 1;
    while (foot > 0 && !(toneTable[foot] > kVividSlopeAbove && logSlope(foot) >= kVividSlope))
        --foot;
    for (int i = 0; i < foot; ++i)
        vivid[i] = std::max(toneTable[i],
                            static_cast<float>(toneTable[foot] * std::exp(-kVividSlope * (foot - i) * binWidth)));
    return vivid;
}

}  // namespace lumenade::retinex::engine
