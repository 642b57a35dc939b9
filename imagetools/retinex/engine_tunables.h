// Every tunable of the Retinex engine, by stage in the order the stages run
// (see retinex_engine.h), each with its unit or range and what it changes.
// The stages take their numbers from here only.
#pragma once

#include <cstddef>

namespace lumenade::retinex::engine {

// ---------------------------------------------------------------------------
// Shared by several stages
// ---------------------------------------------------------------------------

// Offset added to 8-bit values before their log for the luminance (8-bit
// steps). The log of a bare value makes 3 and 6 as far apart as 100 and 200,
// so shadow noise would be amplified into blotches; the offset gives the log
// a gentle toe.
constexpr float kLogFloor = 12.0f;
// Offset added before the log for the colour (8-bit steps): dark pixels carry
// mostly noise in their channel ratios, and this keeps it from being coloured.
constexpr float kChromaFloor = 6.0f;
// Pixels the per-pixel passes (statistics, rendering) take at a time.
constexpr int kRun = 256;

// The histogram of the Retinex result's log luminance: kBins bins over
// [kYMin, kYMax] (natural log units).
constexpr int kBins = 4096;
constexpr float kYMin = -10.0f;
constexpr float kYMax = 12.0f;
constexpr float kBinsPerUnit = kBins / (kYMax - kYMin);
// Coarse luminance bins in which the statistics pass sums the colour, for the
// colour of the highlights, the mid-tones and the shadows.
constexpr int kCoarseBins = 128;

// ---------------------------------------------------------------------------
// 2. Measuring the input
// ---------------------------------------------------------------------------

// The noise estimate: blocks of kNoiseBlock x kNoiseBlock pixels (one in four
// looked at), in brightness bands of kNoiseBand levels of luminance; a band
// needs kNoiseFewestBlocks blocks to have a level of its own, else it takes
// the picture's. The quietest 1/kNoiseQuietPart of the blocks, whose residual
// is only noise, sets the level.
constexpr int kNoiseBlock = 16;
constexpr int kNoiseBand = 32;
constexpr int kNoiseBands = 256 / kNoiseBand;
constexpr int kNoiseFewestBlocks = 50;
constexpr int kNoiseQuietPart = 10;  // the quietest 1/this of the blocks
// A band's level is at most this many times that of the next band with a
// level of its own, and so on band by band. Where texture fills every block
// of a band (rocks, lit leaves, skin), even its quietest blocks are texture,
// and the band found two to four times its neighbours' level: the noise gate
// then took that band's texture for grain and flattened it (a mountain crop's
// ridges, x0.95 of their local contrast). The grain of a photograph rises
// with its brightness far more gently than that (a dark forest's by a third
// a band at most, added grain not at all).
constexpr double kNoiseBandRise = 1.5;
// The residual against the pixels two away over that against the nearest,
// in the quietest blocks: grain's (kNoiseGrainRatio; 1 for white grain, a
// little more since those blocks are the ones whose nearest residual came
// out least), and that of a photograph's fine texture, at and above which
// none of it is grain (kNoiseTextureRatio: clean JPEG photographs' quietest
// blocks read 2.0 to 2.6, added grain over them 1.15 to 1.9). Between the
// two, the share of the residual's variance taken as grain falls off with
// the ratio's square. Texture smoother than that ratio, as strong as the
// grain over it or more, takes some of the grain with it (a third at three
// times the grain).
constexpr double kNoiseGrainRatio = 1.15;
constexpr double kNoiseTextureRatio = 2.2;
// Blocks holding a luminance below the first or above the second (8-bit) are
// clipped and left out of the estimate.
constexpr int kNoiseClipLow = 2;
constexpr int kNoiseClipHigh = 253;
// The least noise level assumed, in 8-bit steps: the rounding to 8 bits.
constexpr double kLeastNoise = 0.3;

// The percentile of the pixels' brightest channel taken as the top of the
// input's range, for the already-edited check (share of pixels, 0..1).
constexpr double kBrightestShare = 0.99;
// A picture that has been through levels or a Retinex uses the whole range
// and has open shadows: its 1st percentile of luminance at most
// kEditedLowest, its brightest channel's top at least kEditedBrightest, its
// median at least kEditedMedian (all 8-bit) and the mean of its darkest fifth
// at least kEditedDarkFifth of the median. A photograph as the camera left it
// can have all that: a high-key landscape whose sliver of black crevices
// reaches the bottom of the range and whose sunlit rock keeps the darkest
// fifth open. It still has both ends as they came, though: its blown snow
// and clouds white in luminance too (99th percentile at kEditedLumaTop or
// above, 8-bit; a first run leaves 251 and below) while its deepest shadows
// stay deep (5th percentile below kEditedDarkTwentieth of the median, share
// 0..1: about a third, where a first run lifts it to two fifths and more,
// also where it keeps blown whites white).
constexpr double kEditedLowest = 32;
constexpr double kEditedBrightest = 235;
constexpr double kEditedMedian = 60;
constexpr double kEditedDarkFifth = 0.45;
constexpr double kEditedLumaTop = 253;
constexpr double kEditedDarkTwentieth = 0.36;
// A picture can look like the engine's own result by degrees, short of all
// of the above: its brightest channel stretched to white (its 99th
// percentile from kEditedWhiteFrom up to kEditedWhiteTo, 8-bit) and its
// median already where the tone curve would place it (from
// kEditedMedianShort below the target the tone curve takes for that median
// up to the target, 8-bit steps; the result of a first run lies there or
// above). The likeness is the product of the two, none for blown whites over
// deep shadows as above; the rendering's strength falls with it, so that a
// run on its own result does less and less. Untouched photographs mostly
// fall short of one of the two: their brightest channel short of white (hazy
// or dim ones), or their median well under the target (the engine brightens
// them).
constexpr double kEditedWhiteFrom = 248;
constexpr double kEditedWhiteTo = 252;
constexpr double kEditedMedianShort = 10;

// ---------------------------------------------------------------------------
// 3. How strongly a mode renders
// ---------------------------------------------------------------------------

// compression: share of the log surround taken out (0..1); detail: gain on
// pixel-over-surround detail (1 keeps it); restoration: share of the pixel
// colour taken from the input (0..1); saturation: colour gain (1 keeps it);
// fineCompression: the share taken out of the fine surround's light (the
// edges of regions and objects), compression's own where the mode keeps
// them in step (0..1); noiseCompression: the share taken out of detail
// within the noise core, which otherwise gets the slope of the light as a
// whole, compression's own where the mode keeps them in step (0..1);
// noiseReach: the noise core's reach, times kNoiseCore;
// whiteShare: the share of pixels the tone curve takes into its highlight
// shoulder, times kWhiteShare; shadowLift: how far the tone curve lifts the
// tones below the median, as a power taken off them (0 none, 0..1; see
// ToneCurve); shadowBoost: how far the tone curve raises the tones below the
// median by a share of themselves (0 none; 1 lifts those a third of the way
// up to the median's target by 15 %, see ToneCurve); blackLift: how far the
// darkest pixels may come up, times the black guards' lift; narrowToes:
// whether the toes that keep the blacks deep are narrow ones (see
// ToneCurve); darkFifthGain: the least the tone curve lifts the input's
// darkest fifth by, on the mean (1 or more); hold: the share of the rendered change from the input
// that the result keeps (0..1, 1 all of it); smoothing: the share of the
// result's fine texture (see kSmoothSigma) taken out where it is no edge
// (0..1, 0 none); medianMove: the share of the way from the input's median
// to the tone curve's target for it that the curve takes the median (0..1,
// 1 all the way; every mode's own is 1); midSlope: the extra slope the tone
// curve gives the tones just above the median (0 none; see kMidToneWidth);
// shadowSlope: the most slope in logs the tone curve's table keeps where
// the input has no blacks (0 none; see kShadowSlopeFoot).
// pastScenic: how far past scenic's darkest fifth, on the tone curve's
// scale, the mode's shadow boost rises to take its own (x this; 0 none, see
// kMostShadowBoost); mostPastScenic: how far past scenic's darkest fifth,
// on the same scale, the mode leaves its own before the tone curve spends
// the rest on contrast (x this; 0 none, see kMostToneContrast).
// widenedGain: the gain of the darkest fifth that the boost reaching up to
// the median goes for (0: darkFifthGain, every mode's own; see
// kWidenedBoostFrom). spareDarkFifth: for a mode that does not go by
// another's darkest fifth, how many times its darkFifthGain the darkest
// fifth may come up before the tone curve spends the rest on contrast (0
// none; see kSpareDarkFifth).
// The tone curve stretches the result's range to the scale
// whatever the gains, so a mode differs by what it takes out of that range
// (the wide light) and where on the curve it puts its tones, not by its
// gains alone; and a gentler mode by how much of that stretch it keeps.
struct Rendering {
    float compression;
    float detail;
    float restoration;
    float saturation;
    float fineCompression;
    float noiseCompression;
    float noiseReach;
    double whiteShare;
    double shadowLift;
    double shadowBoost;
    double blackLift;
    bool narrowToes;
    double darkFifthGain;
    float hold;
    float smoothing;
    double medianMove = 1.0;
    double midSlope = 0.0;
    double shadowSlope = 0.0;
    double pastScenic = 0.0;
    double mostPastScenic = 0.0;
    double widenedGain = 0.0;
    double spareDarkFifth = 0.0;
};
// A photograph is brightened to show its shadows: the darkest fifth comes
// up by kDarkFifthGain at least, short of which a backlit scene's dark land
// hardly looked touched (x1.1 to x1.3). The gain is set on the tone curve's
// scale, the mean of the channels' logs, and what the eye sees of a
// shadow's brightness comes out a few per cent either side of it with the
// shadow's colour (warm greens and browns below): half again on that scale
// keeps dark foliage and backlit land opened as far as grey shadows are.
constexpr double kDarkFifthGain = 1.5;
// Where the input's darkest pixels lie well above black, the tone curve's
// slope in logs is held to 3.25 (see kShadowSlopeFoot): at 4, a hazy sky's
// grain still came out as dark flecks 2.5 times as many as a plain lift's.
constexpr double kShadowSlope = 3.25;
// Shadows that the compressed light and the stretch open far past the gain
// (dark cloth, a black helmet, a table in shade beside a white cup: x2.9 to
// x5.2) leave what is lit little of the scale: a face, a sky and a cup's
// glaze came out with x0.8 to x0.9 of their local contrast. Past
// kSpareDarkFifth times the gain, the tone curve's contrast rises instead,
// until the darkest fifth comes back down to that (see mostPastScenic).
// Such shadows still come up by about twice. At 2 the face kept x0.98; at
// 1.3 a sunset's boats, opened x2.1, took the contrast too, and a second
// run on that result, taken for a photograph, changed it by more than half
// as much as the first run had.
constexpr double kSpareDarkFifth = 1.4;
constexpr Rendering kScenic = {0.62f, 1.15f, 0.75f, 1.05f, 0.62f, 0.62f, 1.0f, 1.0, 0.0, 0.0, 1.0, false,
                               kDarkFifthGain, 1.0f, 0.0f, 1.0, 0.0, kShadowSlope, 0.0, 0.0, 0.0, kSpareDarkFifth};
// Skin: lift the light gently, add no texture, keep the skin tones. The tone
// curve brings every mode's median to the same target and stretches its range
// to the whole scale, so gentler gains alone changed a face about as much as
// scenic; the result keeps kPortraitHold of that change, and the skin's fine
// texture and grain are smoothed (edges, eyes and hair keep theirs).
constexpr float kPortraitHold = 0.75f;
constexpr float kPortraitSmoothing = 0.75f;
constexpr Rendering kPortrait = {0.45f, 1.0f, 0.9f, 1.0f, 0.45f, 0.45f, 1.0f, 1.0, 0.0, 0.0, 1.0, false,
                                 kDarkFifthGain, kPortraitHold, kPortraitSmoothing, 1.0, 0.0, kShadowSlope,
                                 0.0, 0.0, 0.0, kSpareDarkFifth};
// Open shadows and strong local contrast. The tone curve stretches the
// result between the same percentiles as scenic's, and in most photographs
// those ends are the light of regions and objects, which the fine surround
// carries with a share of the detail gain: a stronger gain alone, with the
// edges of regions at scenic's strength, came out as scenic's range of
// tones scaled up, and the stretch undid it. So the fine surround's light
// is compressed as much as the wide light, which leaves it about scenic's
// slope at twice the detail gain; detail within the noise core keeps
// scenic's slope (taken out with the light, it came out flatter than the
// picture's grain after the curve); the noise core reaches 4 times the
// noise, not 5, which still holds grain of twice the noise; 3 % of the
// pixels go into the shoulder; the shadows below the median are lifted, and
// the darkest pixels allowed 5 L* up rather than 4, held there by narrow
// toes: the compressed light lifts a photograph's deepest crevices too, and
// an ordinary toe that took them back down darkened the whole dark fifth.
// Its darkest fifth comes up by 1.6 at least, past scenic's: the shadow
// boost opens it further still wherever the lift can. A tenth past scenic's
// half again asked a lift that flattened grainy leaves under a sky back to
// scenic's texture (x1.08 of it). None of this raised the local contrast of
// the tones above the median (foliage against a sky, a forest's lit leaves)
// much past scenic's: the stretch is set by the strongest detail, which the
// doubled gain takes to the ends, and the boost spends the curve's slope
// below the median. So the tones just above the median get up to twice the
// slope (midSlope 1); below it, where the shadows' lift lies, a steeper
// curve took the darkest fifth down to scenic's. Where the input has no
// blacks, its curve's slope is held further than scenic's (2.75): held as
// far, a dark bokeh opened only x1.09 as far as scenic's held one; held to
// 2.5, the darkest pixels of grainy leaves came up 7 L* and more, past the
// few the mode allows them. Its darkest fifth comes up past scenic's own by
// pastScenic, on the tone curve's scale (scenic's model and curve worked out
// over the same surrounds), by a stronger shadow boost: its gain alone is no
// measure of scenic's. A seventh, since what the eye sees of a shadow comes
// out a few per cent either side of that scale. A dim, soft scene of grey
// ridges, whose shadows scenic's lift opens as far as its own gain asks and
// whose median the stretch leaves at its target, came out at x1.03
// of scenic's darkest fifth; a dark forest, far past both gains, at x1.07.
// The other way, where the shadows are wide and flat (dark cloth, a black
// helmet, a dark backdrop), the compressed light alone opened them two and
// a half times as far as scenic's: their edges against the lit parts, most
// of such a picture's local contrast, came out flatter than scenic's
// (x0.95). Past 1.6 times scenic's darkest fifth the curve's contrast rises
// instead, until the darkest fifth comes back down to that (mostPastScenic):
// at 1.55 foliage deep in shade under a sky came out x1.48 of scenic's
// darkest fifth, short of the half again the mode opens it by. The extra
// slope of the tones just above the median rises with that contrast; a
// steeper midSlope (1.5) in every picture instead took a kite's bright
// clouds flatter towards white, with half again as many edges haloed
// (15 % -> 22 %).
constexpr Rendering kHighContrast = {0.8f, 2.0f, 0.7f, 1.12f, 0.8f, 0.62f, 0.8f, 7.5, 0.0, 1.2, 1.25, true,
                                     1.6, 1.0f, 0.0f, 1.0, 1.0, 2.75, 1.15, 1.6};
// A picture that looks edited already renders with this share of the mode's
// compressions, of its detail gain above 1, of its shadow lift and boost, of
// its darkest fifth's gain above 1 and of the median's move to its target
// (0..1), one that looks so in part with a share between it and 1, by its
// likeness (see kEditedWhiteFrom). At a half, a second run on a first result
// still changed it a third to more than half as much as the first run had
// changed the photograph: the tone curve stretches again what the model
// compresses less. A first result whose darkest pixels the black guards held
// down keeps its median short of the target for it (a night sky lifted from
// 14 to 72 against 110), and with the whole move a second run lifted it
// again as far (to 115).
constexpr float kEditedStrength = 0.25f;
// A picture that looks edited already keeps this share of the change its
// gentler rendering makes (0..1), one that looks so in part a share between
// it and 1, by its likeness, as portrait keeps kPortraitHold of its own. The
// tone curve stretches every result to the whole scale again whatever the
// gains: a bright first result whose median lies above the target and whose
// whites fall short of white (cups on a pale cloth, which the first run
// changes little) was still changed 0.6 times as much by a second run as by
// the first at the edited strength.
constexpr float kEditedHold = 0.5f;

// ---------------------------------------------------------------------------
// 4. The surrounds
// ---------------------------------------------------------------------------

// Scales up to this sigma (pixels) are fine ones: their surround is
// edge-aware and their detail is held back where it is no stronger than the
// noise. Wider ones carry the light of whole regions.
constexpr double kFineSigma = 64.0;
// Scales whose weights add up to less than this, in magnitude, are left out.
constexpr double kLeastScaleWeight = 1e-6;
// Standard deviation of the log luminance in a fine window that marks it as
// holding an edge (about a 12 % step either way).
constexpr float kEdge = 0.12f;
// From this level up (8-bit) a fine window's edge shrinks as the square of
// this over the window's level: a sky of 210 over a ridge of 150 is a
// 60-level edge but only about 0.3 in the log, which kEdge took for detail,
// so the fine surrounds reached across it and drew a bright band along the
// sky's side of the ridge, next to a sun and around lamps (about a tenth of
// the step). From 88 up, and in proportion to the level (a step of as many
// levels as kEdge is at 88), the bright edges of a sunset's clouds and
// reflections lost their saturated detail on a second run, and a bokeh's
// high-contrast local contrast fell short of scenic's by more.
constexpr float kEdgeBrightFrom = 155.0f;
// A fine window whose spread of the log luminance is no more than this many
// times the picture's noise there (in the log, at the window's level) holds
// no edge either: its epsilon is at least that spread squared. Dark grain of
// a few steps is a spread past kEdge in the log (5 steps at 16 about 0.18),
// where every window counted as an edge and the surround followed each
// pixel: the grain then went out with the surround's light, past the noise
// gate, and a dark field of noisy stars came up with x1.8 of its picture's
// slope in grain. At twice the noise a window of grain alone keeps a fifth
// of it in its surround (x1.56). Three times held back more (x1.37), but
// reached up into the mid-tones of grainy forests, whose first result then
// came out a few steps dimmer at the top and a second run took it for a
// photograph.
constexpr float kEdgeNoise = 2.0f;
// Log luminances this far apart, and more, count as the two sides of an edge
// for the wide surrounds: each side's wide surround is mostly its own.
constexpr float kWideEdge = 0.5f;
// The side, in pixels, of the square a cell of the colour's light planes
// stands for.
constexpr int kLightCell = 2;
// The cells, in pixels, over which the texture of the brightest channel is
// measured, and the step whose second differences are set against those of
// neighbouring pixels (see ColourLight::Texture).
constexpr int kTextureCell = 8;
constexpr int kTextureStep = 4;
// Each second difference counts up to kTextureHold (logs); where a step over
// kTextureStep pixels either side, or half the second difference, exceeds
// kTextureEdge the place is an edge or a line and is left out.
constexpr float kTextureHold = 0.04f;
constexpr float kTextureEdge = 0.15f;

// ---------------------------------------------------------------------------
// 5. The pixel model
// ---------------------------------------------------------------------------

// Detail within this many times the noise level (at the surround's
// brightness) is rendered like the surround's light, not amplified.
constexpr float kNoiseCore = 5.0f;
// The noise gate's knee: with u the detail over the core, the share of the
// detail gain held back is (1 + kGateHold u^2) / ((1 + kGateHold u^2 +
// |u|^3) (1 + kGateFade u^2)). The steep knee it replaces, 1 / (1 + |u|^3),
// rose to a slope of 1.4 in scenic just past one core: through a tone curve
// stretching the shadows, the one-step corners of a clean gradient's
// rounding came out as dark specks twice a plain lift's. This one starts as
// the steep knee does (1 - |u|^3, so grain of once or twice the noise stays
// at the flat slope), holds back two thirds at one core and half at one and
// a half (the steep knee a half and a quarter), and the fade hands the rest
// back past twice the core, at a slope a tenth above the detail's at most
// (scenic 1.24). A square root in its place, 1 / sqrt(1 + u^2), held the
// corners as well but let nearly twice as much grain through at a third of
// the core (5 % of the gain above the flat slope, against 3 %: noise x1.28
// -> x1.30 on a grainy cup, x1.30 -> x1.33 on a second run of a flower on
// black).
constexpr float kGateHold = 1.5f;
constexpr float kGateFade = 1.0f / 16;
// A mode whose detail gain asks for far more texture than scenic's takes
// the steep knee instead, by the share its detail gain stands from scenic's
// (kGateGentleDetail, none) towards high-contrast's (kGateSteepDetail, all).
// The gentle knee holds back up to three quarters of a core's worth of
// stronger detail, at the detail gain less the flat slope: 1.6 in
// high-contrast, twice scenic's. It left high-contrast with less than a
// tenth more local contrast than scenic's on foliage, dark water and grainy
// rooms, and none more on fine leaves of a few steps with a step of grain
// (x1.00; x1.22 with the steep knee). A mode that doubles the texture takes
// a clean gradient's rounding steps up with it; scenic and portrait, and a
// second run (whose detail gain comes down towards 1), keep the gentle knee.
constexpr float kGateGentleDetail = kScenic.detail;
constexpr float kGateSteepDetail = kHighContrast.detail;
// The gentle knee is for the rounding's corners: at a brightness whose
// noise is the rounding's (kLeastNoise) a step lies at two thirds of the
// core, where the steep knee overshoots. Where the noise is grain, three
// times the rounding's (kGateSteepNoise) and more, a step lies at about a
// fifth of the core, where both knees hold it back alike, and the gentle
// one only holds back texture: a grainy sunset's boats, run again, lost
// local contrast (x0.90 -> x0.87 of the first result's). Between the two,
// the share of the steep knee rises with the noise.
constexpr double kGateSteepNoise = 3 * kLeastNoise;
// The share of the pixel's grain in the luminance taken as the eye sees it
// (the log of the channels' eye-weighted sum), the rest as the plain mean of
// their logs, whose grain is mostly that of the darkest channel (0..1). The
// fine surround follows a share of the plain mean's grain; where the colour
// carries strong grain of its own that share would show once the detail is
// taken the eye's way. Half and half keeps both small.
constexpr float kEyeGrain = 0.5f;
// A pixel whose mean of logs dips alone below its neighbours' along the row
// further than this many times the dip the eye sees has a channel that its
// grain took to about nothing: the part the eye does not see is taken the
// eye's way whole, in the luminance and in the colour.
constexpr float kLoneSeen = 0.5f;
// A pixel, or a pair, standing alone out of its eight neighbours, as the
// eye sees it, by up to about this many 8-bit steps from their median (at
// its surround's level) is taken as a speck rather than detail, and comes
// up with the picture's light instead of being amplified; by more, it fades
// quickly into detail (a star, a glint). The noise gate alone misses such
// specks in clean pictures (a downsized JPEG's noise level is about the
// rounding), where they came out as dark flecks several times deeper than
// the lift. Taken along the row alone, and against the nearer neighbour,
// the gate missed pairs and the dips of the water's gentle mottling, and
// clean dark water kept five times the lift's specks. Through a tone curve
// that stretches the shadows even that slope took a speck deeper than a
// plain lift of its neighbourhood would: its step through the curve is held
// to its own depth. So is the part of it that the noise gate takes in a
// grainy picture, which the gate's slope and the curve took twice as deep.
constexpr float kLoneSteps = 5.0f;

// ---------------------------------------------------------------------------
// 6. The statistics pass
// ---------------------------------------------------------------------------

// The share of the input's pixels, from the darkest, whose result is
// gathered apart: the darkest fifth, which the tone curve lifts by a mode's
// darkFifthGain.
constexpr double kDarkFifthShare = 0.2;
// Pictures of at least this many pixels have the statistics of their Retinex
// result taken on every other row: the percentiles of millions of pixels
// hardly move.
constexpr std::ptrdiff_t kSampledFrom = std::ptrdiff_t{1} << 20;
// The cast is judged on pixels whose input luminance lies above the first and
// below the second (8-bit): neither near black nor near white.
constexpr int kCastLumaAbove = 24;
constexpr int kCastLumaBelow = 232;
// The cast as the picture shows it, which the rendering must not make
// stronger (see MeasureCasts), is the chroma of the mean CIELAB colour of
// the input's pixels of L* kCastLightFrom to kCastLightTo and chroma below
// kCastChromaBelow: saturated objects' own colour is no cast.
constexpr float kCastLightFrom = 15.0f;
constexpr float kCastLightTo = 95.0f;
constexpr float kCastChromaBelow = 40.0f;
// About this many pixels of the rows gathered, evenly spread along each
// row, are sampled for it, with what the renderer makes of their colour.
constexpr std::ptrdiff_t kCastSamples = 200000;

// ---------------------------------------------------------------------------
// 7. The tone curve
// ---------------------------------------------------------------------------

// Share of pixels allowed to reach black, and beyond the shoulder's far end.
constexpr double kBlackShare = 0.001;
constexpr double kWhiteShare = 0.004;
// Narrowest log range stretched to the full scale: a flat picture stays flat
// instead of having its noise blown up.
constexpr double kMinRange = 0.8;
// Where the highlight shoulder starts, on the 0..1 tone scale.
constexpr double kShoulder = 0.85;
// How far above the median a mode's mid-tone slope reaches, in log
// luminance: the extra slope falls off as exp(-d^2 / 2) with d the distance
// over this width, so the tones up to half a log step above the median (1.6
// times its light) get most of it and those near the white point next to
// none. Where the white point lies closer to the median than kMidToneReach
// widths (a flat, dim scene), the width shrinks to fit: the full width
// pushed a sixth of such a scene past white.
constexpr double kMidToneWidth = 0.5;
constexpr double kMidToneReach = 2.5;
// A flat bright mass (fog, haze, an overcast sky; see ToneCurve's
// massGain): where the result's median lies within kMassNear in logs of the
// mass's top (the result's 1 - kMassTopShare percentile: above it lie the
// bands of light along the edges of dark objects and the glints), the mass
// keeps its input's tones in full, and not at all from kMassFar on; only
// where the input's median lies above the target the tone curve takes for
// it, in full from kMassAboveTarget (8-bit steps) above it: a darker mass
// the stretch brings up as any picture, towards its target or past it, and
// only a brighter one needed a power above 1 to come back; and only where
// the input's top stands above its median by kMassLeastSpread in logs, in
// full from kMassSpread: an even field's texture and grain span about 4 %.
// The mass's slope gives it kMassKeep of the input's ratio of its top to
// its median in logs (with the rise of the slope below the median, about
// the input's gradient across it), at most kMostMassGain; its top comes up
// by kMassClearing of its headroom to white, to within kMassTopNear in
// logs: a fog comes out a little clearer, still a fog, and a second run
// leaves it about as it was.
constexpr double kMassNear = 0.06;
constexpr double kMassFar = 0.1;
constexpr double kMassTopShare = 0.05;
constexpr double kMassAboveTarget = 10.0;
constexpr double kMassLeastSpread = 0.05;
constexpr double kMassSpread = 0.08;
constexpr double kMassKeep = 0.75;
constexpr double kMostMassGain = 3.0;
constexpr double kMassClearing = 0.1;
constexpr double kMassTopNear = 0.002;
// A flat bright mass in the input for the wide surrounds (see
// FlatBrightMass): its median above its target as for the tone curve's
// mass, and its top (the 99th percentile) above its median by no more than
// kOwnBandNear in logs, not at all from kOwnBandFar (a fog's lies about 0.11
// above, a landscape's with a sky or with lights 0.5 and more). There the
// band along moderate edges is taken by each pixel at its own level (see
// WideEdges::SetOwnLevelBand): the plane's samples that straddle the edges
// of its dark objects drew a band of light along them.
constexpr double kOwnBandNear = 0.2;
constexpr double kOwnBandFar = 0.3;
// -g and -go scale the contrast and shift the median's target around these.
constexpr float kNeutralGain = 175.0f;
constexpr float kNeutralOffset = -0.575f;
// The median's target on the 0..255 scale: kTargetFromMedian times the
// input's median plus kTargetBase, held to [kTargetLeast, kTargetMost]: dark
// pictures come up to a normal brightness, bright ones keep about their own.
constexpr double kTargetFromMedian = 0.6;
constexpr double kTargetBase = 75.0;
constexpr double kTargetLeast = 110.0;
constexpr double kTargetMost = 150.0;
// The target -go may ask for, on the 0..1 tone scale.
constexpr double kOffsetTargetLeast = 0.05;
constexpr double kOffsetTargetMost = 0.9;
// The share of pixels, around the median, whose colour says how much brighter
// the eye sees the middle tones than their luminance.
constexpr double kMiddleFrom = 0.4;
constexpr double kMiddleTo = 0.6;
// The brightest, on the 0..1 scale, that the eye may see the median at.
constexpr double kMostSeenMedian = 0.75;
// A median the curve places outside (this, 1 - this) is left at power 1.
constexpr double kPlaceableMedian = 0.001;
// The least power of the tone curve: the most it lifts the dark end.
constexpr double kLeastLift = 0.4;
// The widest toe, in units of the value it brings down.
constexpr double kWidestToe = 2.0;
// The darkest pixels keep their depth: the share of pixels, from the bottom,
// and how far in L* the curve may lift the input's lightness there.
struct BlackGuard {
    double share, lift;
};
constexpr BlackGuard kBlackGuards[] = {{0.01, 4.0}};
// Past this L* of the input the allowance grows kDeepBlackGrowth times as
// fast: such a picture has no deep blacks to keep.
constexpr double kDeepBlack = 10.0;
constexpr double kDeepBlackGrowth = 3.0;
// The least value the blacks are allowed, on the 0..1 tone scale.
constexpr double kLeastBlackAllowed = 1e-3;
// The most lift below the median's target (see ToneCurve) that the tone
// curve takes for the darkest fifth to come up by a mode's darkFifthGain:
// by a half the darkest tones of the lift's reach keep their order with
// room to spare.
constexpr double kMostShadowLift = 0.5;
// The most a mode's shadow boost may rise to (see ToneCurve): at 3 the
// tones just below the median keep two fifths of their slope.
constexpr double kMostShadowBoost = 3.0;
// A darkest fifth asked to come up to this share of the median's target or
// more (0..1) lies where the lift, fading as the square of the way left to
// the target, keeps an eighth of its strength or less: the grey walls round
// blown lamps and a twilight's water came up by x1.1 to x1.3 against the
// gain's x1.5 at the lift's most. Where the stretch left the median above
// its target, the shadow boost there reaches up to the median (see
// ToneCurve) and rises until the fifth comes up so far. Not from half the
// target: the boost flattens the tones just below its reach, and a vivid
// colour's grain came out half as strong again as a grey's as bright, while
// grainy leaves under a sky came up so far that high-contrast no longer
// kept ahead of scenic. Nor where the power placed the median at its
// target: there the boost reaches no further than high-contrast's own, and
// in a dim, soft scene high-contrast's darkest fifth came out at x1.02 of
// scenic's. A lift reaching past the target instead flattened the
// fifth's own tones (a twilight's reeds came out grey, local contrast
// x1.36 -> x1.03) and, lifting near black most, set the toes that keep the
// blacks deep against it: a dark patch came out as a black blot in a lifted
// rim. A first result run again has its darkest fifth at the bright end of
// the black point's stretch, which takes much of it back down: a picture
// that looks edited already takes the widened boost only as far as keeps
// its darkest fifth where its input had it (Rendering's widenedGain, 1),
// one that looks so only somewhat a share of its gain above 1, by its likeness.
constexpr double kWidenedBoostFrom = 0.65;
// The boost reaching up to the median takes the whole way to the fifth
// asked for from this much of the median's target above kWidenedBoostFrom,
// a share of it growing in proportion on the way: switched on whole, a
// second run asking 0.647 of its target came out as the first had, and one
// asking 0.651 lifted its darkest fifth from x1.15 to x1.46 and its
// hillside washed out.
constexpr double kWidenedBoostFade = 0.1;
// Where the power places the median, the least share of their slope in logs
// that the tones below it keep for the darkest fifth to come up by a mode's
// gain (see ToneCurve's shadowContrast): at a half a sunlit meadow's grass
// and woods came up by x1.44 and kept x1.5 of the input's local contrast.
constexpr double kLeastShadowContrast = 0.5;
// How far below the median, in logs, that slope falls from 1 to its own:
// from 0.3 a meadow's fifth did not come up by the gain even at 0.4 of it.
constexpr double kShadowContrastWidth = 0.1;
// The slope is taken from this share of the median's target asked of the
// darkest fifth, and from this power, each growing over kShadowContrastFade.
constexpr double kShadowContrastAskFrom = 0.6;
constexpr double kShadowContrastPowerFrom = 0.8;
constexpr double kShadowContrastFade = 0.1;
// A darkest fifth short of the gain by no more than this share stays: a grey
// peak's fifth, short by 1.5 %, lost its local contrast's last hundredth.
constexpr double kShadowContrastMargin = 0.02;
// The most a mode whose darkest fifth comes up past its mostPastScenic
// raises the tone curve's contrast by (times the curve's own, from -g, or
// scenic's where scenic raised its own past its kSpareDarkFifth): a
// portrait's black cloth and helmet came back down at 1.3, and the
// highlights the contrast takes into the shoulder stayed a trace (0.3 % of
// the pixels clipped at most). Taken from its own alone where scenic had
// raised its contrast, the portrait's high-contrast result kept only x1.07
// of scenic's local contrast.
constexpr double kMostToneContrast = 1.5;
// Short of a mode's gain at kMostShadowLift, the lift is kept only where it
// opens the darkest fifth by kLeastDarkFifthGain at least. A lift that
// opens it by less (a third of a level in a shadow of 30) flattens the
// shadows' tones all the same, by a twentieth and more: a bright picture's
// high-contrast result came out with less local contrast than scenic's.
constexpr double kLeastDarkFifthGain = 1.01;
// It is kept too where its toes bring a median that the stretch left above
// its target nearer the target by kMedianNearer at least (0..1 scale, half
// a level): without them the power, at 1, darkens nothing, and an opened
// picture run again came up a whole band brighter.
constexpr double kMedianNearer = 0.5 / 255.0;
// Rounds of fitting the toes and placing the median again.
constexpr int kToeRounds = 3;
// A picture whose darkest pixels lie well above black (haze, a dark
// out-of-focus background) has no blacks for the curve's foot to keep deep,
// yet the stretch that opens its darkest fifth from the black point rose to
// seven times the slope in logs just above it: the one-step mottling of a
// smooth dark bokeh and the grain of hazy shadows came out as dark flecks
// three times as many as a plain lift of their neighbourhood makes. There
// the table's slope in logs (of the value plus one step, 0..255 scale) is
// held to the mode's shadowSlope from the top down, to kShadowSlopeFoot
// (0..255); below it the values keep the curve's own, brought up by the
// foot's lift less and less towards black, so that a vivid colour with an
// empty channel, whose mean of logs lies far down, keeps its grain as it
// was. The hold comes in as the input's 1st percentile of luminance (8-bit)
// rises from kShadowSlopeLowFrom to kShadowSlopeLowTo: below, the input has
// blacks (L* 10 and less), and the foot keeps them deep (held, a dark
// forest's blacks came up 5 L* further).
constexpr double kShadowSlopeFoot = 16.0;
constexpr double kShadowSlopeLowFrom = 30.0;
constexpr double kShadowSlopeLowTo = 40.0;
// Halvings of the interval in the searches for a power or a black point.
constexpr int kBisections = 30;

// The vivid colours' curve: the tone curve down to where its slope in logs
// reaches kVividSlope, on down at that slope below. The slope is that of
// log(value + kVividSlopeStep) (0..255 scale) over kVividSlopeBins bins
// either side, taken only where the value lies above kVividSlopeAbove.
constexpr double kVividSlope = 2.0;
constexpr int kVividSlopeBins = 4;
constexpr double kVividSlopeStep = 1.0;
constexpr float kVividSlopeAbove = 1.0f;

// ---------------------------------------------------------------------------
// 8. Colour casts
// ---------------------------------------------------------------------------

// Share of the global cast that white balance removes, and its largest step
// (log units).
constexpr float kWhiteBalanceShare = 0.35f;
constexpr float kWhiteBalanceLimit = 0.15f;
// Lifted at the same chromaticity, a cast grows with the lightness, and
// white balance with the neighbourhoods' colour taken out greys a large
// area of one colour (a blue sky is its own neighbourhood). The rendered
// cast is held between kCastLeast and 1 times the input's, less the share
// of it white balance takes out: by taking out more of it, at most
// kCastHoldLimit more in each channel (logs), or less of white balance's
// shift and then of the neighbourhoods' colour, found in kCastHoldSteps
// halvings.
constexpr double kCastLeast = 0.99;
// Where giving up white balance's shift is not enough, less of the
// neighbourhoods' colour comes out with the casts: down to this share of it
// (0..1; 0 leaves each pixel its own colour, less the casts it carries).
constexpr double kLeastAroundShare = 0.0;
// White balance takes its share of a cast out of the rendered cast as far as
// the cast is warm: fully where its CIELAB b* is at least kWarmCastFrom of
// its chroma (0..1), not at all where b* is 0 or less (a cool cast in a
// daylight picture is mostly its blue sky and water).
constexpr float kWarmCastFrom = 0.5f;
constexpr float kCastHoldLimit = 0.5f;
// The cast held keeps the input's hue. Where the hold along the rendered
// cast's mean colour in logs misses the mean CIELAB colour the goal asks for
// by more than kCastHoldSlack (CIELAB a*, b*: half of a just noticeable
// difference), the shift is found in CIELAB instead, in up to kCastHueSteps
// steps by the slope of the rendered mean a* and b* over shifts of
// kCastProbe (logs): small against the casts a picture carries, large
// against the samples' rounding.
constexpr double kCastHoldSlack = 0.5;
constexpr int kCastHueSteps = 3;
constexpr float kCastProbe = 0.01f;
constexpr int kCastHoldSteps = 8;
// The hold judges the cast on its samples only where they are at least
// kCastHoldFrom of the pixels looked at, fully from kCastHoldTo (shares,
// 0..1), and acts that share of the way. A picture of saturated objects on
// black has only a few, which noise took into the range (a saturated
// colour's least saturated pixels, a black's brightest): their colour is
// the noise's, no cast, and held to it the picture's colour moved by a
// different step on each run.
constexpr double kCastHoldFrom = 0.003;
constexpr double kCastHoldTo = 0.01;
// Share of pixels, from the top, whose colour is the highlight cast.
constexpr double kHighlightShare = 0.03;
// Share of pixels, from the bottom, whose colour black balance removes, and
// how far up it reaches, on the 0..1 tone scale.
constexpr double kBlackBalanceShare = 0.02;
constexpr float kBlackBalanceReach = 0.3f;

// ---------------------------------------------------------------------------
// 9. Rendering
// ---------------------------------------------------------------------------

// Vivid colours take their own curve more and more as their light (the log
// of the eye-weighted sum over the mean of the logs) goes from kVividFrom to
// kVividTo, and as their level the eye sees goes from kVividEyeFrom to
// kVividEyeTo (logs) above the input's darkest kVividDarkShare: a vivid
// colour's mean of logs lies far below what the eye sees of it, and where the
// tone curve is steep there its shading and grain would come out several
// times stronger than the picture's, while a dark one among the picture's
// blacks stays on the curve that keeps them deep.
constexpr float kVividFrom = 0.25f, kVividTo = 0.4f;
constexpr float kVividEyeFrom = 0.2f, kVividEyeTo = 0.6f;
constexpr double kVividDarkShare = 0.01;
// Near white: input pixels whose brightest channel reaches past kProtectFrom
// (8-bit) keep, more and more up to kProtectFull, at least kProtectTo of
// their own luminance: a blown sky or sun has no detail to recover and would
// only turn grey. From kProtectFull it is all of it, so that white stays
// white, and a second run finds the same white and keeps it: held short of
// white, a blown sun came out a little greyer on each run, and so did blown
// whites that grain or a JPEG's rounding left at 251 to 254 while the
// protection reached all of it only at 255.
constexpr float kProtectFrom = 232.0f;
constexpr float kProtectFull = 250.0f;
constexpr float kProtectTo = 1.0f;
// Input pixels whose darkest channel goes from kOwnColourFrom to
// kOwnColourTo (8-bit) keep more and more, and then all, of their own
// colour: near white there is no cast to take out, and a neighbourhood's
// colour taken out of a white sky paints it in the opposite hue.
constexpr float kOwnColourFrom = 130.0f;
constexpr float kOwnColourTo = 200.0f;
// The shadow floor: a pixel of the result keeps at least kShadowKeep of its
// own level (its mean of logs, its grain taken the eye's way, less the log
// floor), up to kShadowKeepBelow in 8-bit steps, so that a vivid colour with a
// channel at about nothing does not go below the black point. A black input
// stays black.
constexpr float kShadowKeep = 0.85f;
constexpr float kShadowKeepBelow = 64.0f;
// Past white, a saturated colour is scaled back whole to the brightness at
// which its neighbourhood's colour reaches white, not its own brightest
// channel's, whose grain would otherwise show in every channel. Its
// neighbourhood: the pixels up to kPastWhiteReach places either side along
// the row. How far, in logs, the pixel's brightest channel over its
// eye-weighted sum may differ from its neighbourhood's and still be taken as
// grain (stronger is colour detail, which keeps its own).
constexpr int kPastWhiteReach = 16;
constexpr float kPastWhiteColourReach = 0.2f;
// The neighbourhood of a saturated colour is scaled back to this far below
// white (logs), not to white itself, and its pixels' brightness against it
// (their eye-weighted sums' logs against the neighbourhood's) is kept within
// kSaturatedDetailReach (logs), or the noise gate's reach where that is
// wider; the brightest channel above the knee rolls off towards white.
// Scaled to white, with detail beyond the noise taken to the pixel's own
// brightest channel, a lifted red cup or a lit wooden table came out at 255
// in half its pixels and more, its texture's bright half gone. The reach
// keeps a textured object's shading and glints whole up to about a log
// either way (x / (1 + |x / r|^3) takes a ninth off a whole log at 2):
// held to a quarter of a log, every step of more than a tenth of a log was
// flattened, and a glazed cup, a lit wooden table or a face lifted towards
// the knee kept two thirds to four fifths of their local contrast in the
// brightest channel.
// Only a textured neighbourhood takes the knee and the wider reach, more
// and more from kSaturatedTextureFrom to kSaturatedTextureTo of texture
// (logs, see ColourLight::Texture); a smooth one, its detail within the
// noise's reach, is rolled off from kSaturatedShoulder (logs) below
// kSaturatedTop towards kSaturatedTop, so that a smooth petal keeps its
// bright end and its shading, and grain that white cut off stays cut off.
// Scaled to white whatever its level, a smooth saturated gradient past
// white (a sunset sky, the shading of a glazed cup) came out at 255 over
// all of its part past white. The roll-off also takes the brightest
// channel of a textured object above the shoulder.
constexpr float kSaturatedHeadroom = 0.12f;
constexpr float kSaturatedTop = 253.0f;
constexpr float kSaturatedShoulder = 0.05f;
constexpr float kSaturatedDetailReach = 2.0f;
constexpr float kSaturatedTextureFrom = 0.003f;
constexpr float kSaturatedTextureTo = 0.008f;
// Colours whose brightest channel's log colour lies kSaturatedFrom above the
// mean of the three are more and more, from kSaturatedTo fully, saturated
// enough to be so scaled; paler ones keep their own brightest channel, whose
// grain is about that of the others (logs).
constexpr float kSaturatedFrom = 0.15f;
constexpr float kSaturatedTo = 0.4f;
// The grain taken out past white falls off as the spread of the
// neighbourhood's colours (logs) grows past this: a neighbourhood of more than
// one colour is no measure of the pixel's grain.
constexpr float kEvenReach = 0.1f;

// The neutral hold: a pixel of the input's CIELAB chroma c comes out with
// at most sqrt(kNeutralHoldFloor^2 + (c (1 + (c / kNeutralHoldSteep)^2))^2),
// its colour drawn toward its grey at the same brightness: about its own
// chroma near neutral, rising steeply past kNeutralHoldSteep so that
// colours are not held (8 at 5, 38 at 10, 60 at 12). A pixel is lifted at
// about its own chromaticity, and CIELAB chroma grows with the lightness,
// several times over from near black: a black's JPEG colour noise came up
// with the lift as a coloured mottle; and the neighbourhood's colour, taken
// out where a pixel's noise leans its way and not where it leans the
// other, left blacks beside magenta galaxies greenish (chroma 1.5 -> 5.8).
constexpr float kNeutralHoldFloor = 0.5f;
constexpr float kNeutralHoldSteep = 6.0f;
// From this input chroma on the hold allows 180 and more, past the chroma of
// any colour the output can hold (about 134, a pure blue): such pixels are
// not looked at.
constexpr float kNeutralHoldNone = 18.0f;

// The casts come out of a pixel only as far as its own colour carries them
// (see Renderer::Run); a cast smaller than this (its square, in logs
// squared) is taken as none, and the pixel's colour is left as it is.
constexpr float kLeastCast = 1e-6f;

// ---------------------------------------------------------------------------
// 10. Finishing
// ---------------------------------------------------------------------------

// Smoothing the fine texture (a mode's `smoothing`): a guided filter of the
// result's luminance by itself with Gaussian windows of kSmoothSigma pixels;
// in a window whose luminance spreads (standard deviation, 8-bit levels) by
// kSmoothLevels it takes out half the texture, by much less nearly all of
// it, by much more (an edge) next to nothing. Grain, pores and freckles
// spread by a few levels up to about ten; the edges of eyes, lips, teeth and
// hair by tens. At 6 the freckles of a face stayed clearly marked.
constexpr double kSmoothSigma = 2.0;
constexpr float kSmoothLevels = 8.0f;

// The largest sharpening amount: beyond it every edge already clips to black
// and white; it also keeps the amount a finite float.
constexpr double kMaxSharpen = 1000.0;
// Share of each channel's pixels automatic levels clips at either end, and
// the narrowest range (8-bit) it stretches; narrower ones stay as they are.
constexpr double kLevelsClip = 0.003;
constexpr double kLevelsNarrowest = 16;

// ---------------------------------------------------------------------------
// Progress, in per cent, reported as the stages end
// ---------------------------------------------------------------------------

constexpr int kProgressFineSurround = 30;
constexpr int kProgressWideSurrounds = 52;  // spread over the three channels
constexpr int kProgressSurrounds = 86;
constexpr int kProgressStatistics = 88;
constexpr int kProgressRendered = 93;
constexpr int kProgressDone = 99;

}  // namespace lumenade::retinex::engine
