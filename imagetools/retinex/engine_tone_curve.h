// Stage 7 of the Retinex engine: fitting the tone curve that maps the
// model's log luminance to 0..1 for this picture. Its robust extremes
// (percentiles, not the absolute minimum and maximum) become black and
// white, -g scales the log distances from the median, a soft shoulder keeps
// highlights from clipping flat, a power places the median at a brightness
// that suits the input (no brighter than the eye may see it where the middle
// tones are saturated colours), a lift below that brightness brings the
// input's darkest fifth up by the mode's gain where the power cannot (in a
// bright picture a boost reaching up to the median, where the lift cannot),
// and toes keep the darkest pixels about as deep as the input's own; -go
// then moves the median. A flat bright mass filling most of the picture (a
// fog) keeps about its input's level and gradient instead of being taken
// to white.
#pragma once

#include "retinex/engine_input.h"
#include "retinex/engine_statistics.h"

#include <optional>
#include <vector>

namespace lumenade::retinex::engine {

// The tone curve from log luminance to 0..1: the range [floor, 1] of
// exp(shaped - high) spans the scale, with `shaped` the log luminance at
// `contrast` times its distance from the median; then the shoulder, the
// power, the shadow lift, the shadow boost and the toes. The lift takes
// lift u^2 off the power of values x below liftBelow, u = 1 - x / liftBelow,
// towards liftBelow: smooth where it ends, the most near black, which the
// toes then keep deep; it is what brings a darkest fifth up to its mode's
// gain. The boost raises values below liftBelow by boost t u^2 of
// themselves, t = x / liftBelow: the most a third of the way up, smooth where
// it ends, and next to nothing near black. A mode that opens its shadows
// further than that gain takes the boost: a lift of the power strong enough
// for it lifted the blacks most, and the toes that then kept them deep
// pulled the whole dark fifth down further than the lift had raised it.
// A mode that opens them past another mode's darkest fifth raises its boost
// to get there (ToneShape's leastDarkFifth), and one that opens them far
// past it raises its contrast to come back down (mostDarkFifth). Where
// boostTop lies above liftBelow, the boost reaches up to boostTop instead
// (t = x / boostTop): a bright picture's darkest fifth, asked to come up to
// near the target, lies where the lift has no strength left (see
// kWidenedBoostFrom).
struct ToneCurve {
    double contrast = 1, median = 0, high = 0, floor = 0, power = 1;
    double lift = 0, boost = 0, liftBelow = 0, boostTop = 0;
    // The tones just above the median get 1 + midSlope times the slope the
    // contrast gives them (see kMidToneWidth); the median and the tones below
    // it stay where they are.
    double midSlope = 0;
    // Narrow toes fall off as exp(-(x / s)^2) rather than exp(-x / s): they
    // keep the blacks as deep and reach far less into the tones above them.
    bool narrowToes = false;
    // The most slope in logs that the table keeps above kShadowSlopeFoot (0
    // none), and the share of the way to that hold it goes (0..1).
    double slopeMost = 0, slopeHold = 0;
    // A flat bright mass, the upper half of the picture within a narrow
    // range below its top (see kMassNear): its tones from massMedian
    // up to massTop get massGain times their slope, the tones up to as far
    // again below massMedian a slope rising from 1 to that, and everything
    // below comes down by what the steeper slope spans (1: none).
    double massGain = 1, massMedian = 0, massTop = 0;
    // The tones below the median get shadowContrast times their slope from
    // kShadowContrastWidth below it down, the slope falling to that from 1 at
    // the median (1: none); the median and the tones above it stay.
    double shadowContrast = 1;

    // y as the mass's slope takes it, the same above massTop.
    double MassShifted(double y) const;

    // The curve before its power and toes.
    double Linear(double y) const;
    double operator()(double y) const;

    // Brings the value `from` down toward `to` (both 0..1) with a toe that
    // leaves values well above `from` alone: x (1 - r exp(-x / s)), s
    // normally `from`, wider where even r = 1 would not be enough, but never
    // so wide that it reaches the mid-tones: then `from` stays above `to`.
    void AddToe(double from, double to);

    struct Toe {
        double depth, scale;
    };
    std::vector<Toe> toes;
};

// What a mode asks of the curve: the share of pixels in the shoulder, times
// kWhiteShare, the shadow lift below the median's target, how far the
// darkest pixels may come up, times the black guards' lift, whether its
// toes are narrow, the least gain of the darkest fifth, and the share of the
// way from the input's median to its target that the median moves, the
// extra slope of the tones just above the median, and the most slope in
// logs of its shadows where the input has no blacks (see Rendering); and
// the least mean, on the curve's scale (0..1), that the darkest fifth
// comes up to by a rise of the shadow boost (0 none; see leastDarkFifth
// in FitToneCurve), and the most it is left at before the contrast rises
// to take it back down (0 none; see mostDarkFifth in FitToneCurve); and the
// gain of the darkest fifth that the boost reaching up to the median goes
// for (0: darkFifthGain; see kWidenedBoostFrom); for a mode without a
// mostDarkFifth, how many times darkFifthGain its darkest fifth may come up
// before the contrast rises likewise (0 none; see kSpareDarkFifth); and the
// contrast of another mode's curve that the rise is taken from where it
// lies above the curve's own (0 none).
struct ToneShape {
    double whiteShare = 1, shadowLift = 0, shadowBoost = 0, blackLift = 1, darkFifthGain = 1, medianMove = 1;
    bool narrowToes = false;
    double midSlope = 0;
    double shadowSlope = 0;
    double leastDarkFifth = 0;
    double widenedGain = 0;
    double mostDarkFifth = 0;
    double spareDarkFifth = 0;
    double contrastFrom = 0;
};

// The curve for the result's statistics `stats` and the input's luminance
// `input`, with the contrast -g and the brightness -go where given.
ToneCurve FitToneCurve(const ToneStats& stats, const LumaStats& input, std::optional<double> gain,
                       std::optional<double> offset, const ToneShape& shape = {});

// The mean of `tone` over the result of the input's darkest fifth, on the
// curve's scale (0..1), as the fit takes it.
double DarkFifthOf(const ToneCurve& tone, const ToneStats& stats, const LumaStats& input);

// L* of a grey of 8-bit value v, and the 8-bit value of a grey of L* l.
double LightnessOf(double v);
double ValueOfLightness(double l);

// How bright, on the 0..1 tone scale, dark pixels of the result may come out
// for input of luminance `low`, lifted by `lift` in L*.
double BlackAllowed(double low, double lift);

// How much brighter the eye sees a pixel of colour d than its luminance.
double SeenOverLuminance(const double colour[3]);

// The curve on the 0..255 scale at the kBins + 1 edges of the histogram's
// bins, its shadows' slope held as slopeMost and slopeHold ask.
std::vector<float> ToneTable(const ToneCurve& tone);

// The vivid colours' curve from the tone curve's table: from the top down the
// tone curve, until its slope in logs reaches kVividSlope; on down at that
// slope below, where that is brighter.
std::vector<float> VividTable(const std::vector<float>& toneTable);

}  // namespace lumenade::retinex::engine
