// Stage 9 of the Retinex engine: the renderer. Renderer::Run is compiled for
// each vector width (LUMENADE_WIDE_VECTORS) and takes the pixel model and
// SaturatedAround inline (always_inline): both must stay in this translation
// unit, the model by its header engine_pixel_model.h.
#include "retinex/engine_render.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex::engine {

namespace {

// Tone-curve levels are taken as at least this (8-bit steps) where their
// ratio is taken.
constexpr float kLeastLevel = 1e-3f;

// A run of pixels at a time: the pixel model's luminance through the tone
// curves, the colour corrections, the output bytes in place of the input's.
struct Renderer {
    const PixelModel& model;
    // The tone curve at the bins' edges, and the step to the next edge.
    float toneTable[kBins], toneStep[kBins];
    // The vivid colours' curve likewise, and the log of the input's darkest
    // hundredth (kVividDarkShare) plus the log floor and kVividEyeFrom.
    float vividTable[kBins], vividStep[kBins];
    float darkEye;
    float shift[3], shadowCast[3];
    // The share of the neighbourhood's colour taken out with the casts.
    float aroundShare;
    // The knee below white to which textured saturated neighbourhoods are
    // scaled back (kSaturatedHeadroom), and where the roll-off of the
    // brightest channel of saturated colours begins (kSaturatedShoulder
    // below kSaturatedTop).
    float knee = 0, shoulder = 0;

    // A brightest channel rolled off above the shoulder towards
    // kSaturatedTop: its log above the shoulder, t times the shoulder's
    // headroom h to the top, goes to h t / (1 + t). The slope at the shoulder
    // is kept, a level at white comes out half-way up the headroom, and the
    // top is neared only far past white: a smooth gradient keeps its order
    // and most of its slope just past white, and its brightest end stays
    // within a few levels of white.
    float RollOff(float level) const
    {
        if (!(level > shoulder))
            return level;
        const float t = FastLog(level / shoulder) * (1.0f / kSaturatedShoulder);
        return shoulder * FastExp(kSaturatedShoulder * t / (1.0f + t));
    }

    // The neighbourhood of each pixel of a run, kPastWhiteReach pixels either
    // side along its row, weighed by how saturated each pixel is (a paler
    // one takes its own brightest channel, see Run, and is no neighbour of a
    // saturated one): how saturated it is, and the weighed means of its
    // brightest channels' logColour over the log of their eye-weighted sum
    // plus the chroma floor, and of the log of that sum plus the log floor;
    // and how much of the grain to take out by the spread of the first (see
    // kEvenReach). The neighbourhood reaches past the ends of the run into
    // the rest of the row, so that the run's ends leave no seam. False, with
    // nothing filled in, where no pixel of the neighbourhoods is saturated.
    struct Around {
        float saturated[kRun], grain[kRun], eye[kRun], even[kRun];
    };
    static constexpr int kAround = kRun + 2 * kPastWhiteReach;
    __attribute__((always_inline)) static bool SaturatedAround(const Surrounds& at, int i, int count, Around& around)
    {
        // The pixels of the run and of its margins, from `lo` on.
        const int lo = std::max(0, i - kPastWhiteReach), hi = std::min(at.width, i + count + kPastWhiteReach);
        const int n = hi - lo, first = i - lo;
        const float* eyeColour = at.eyeColour + lo;
        const float* eyeLuma = at.eyeLuma + lo;
        const float* lc[3] = {at.logColour[0] + lo, at.logColour[1] + lo, at.logColour[2] + lo};
        float weight[kAround], grainAt[kAround], eyeAt[kAround], squareAt[kAround];
        int anySaturated = 0;
        for (int k = 0; k < n; ++k) {
            const float c0 = lc[0][k], c1 = lc[1][k], c2 = lc[2][k];
            const float t = Max(c0, Max(c1, c2));
            const float w = Ramp(t - (c0 + c1 + c2) * (1.0f / 3.0f), kSaturatedFrom, kSaturatedTo);
            weight[k] = w;
            grainAt[k] = w * (t - eyeColour[k]);
            squareAt[k] = grainAt[k] * (t - eyeColour[k]);
            eyeAt[k] = w * eyeLuma[k];
        }
        // Apart from the loop above, which does not vectorise with it.
        for (int k = 0; k < n; ++k)
            anySaturated |= weight[k] > 0.0f;
        if (!anySaturated)
            return false;
        float sumWeight[kAround + 1], sumGrain[kAround + 1], sumEye[kAround + 1], sumSquare[kAround + 1];
        sumWeight[0] = sumGrain[0] = sumEye[0] = sumSquare[0] = 0.0f;
        for (int k = 0; k < n; ++k) {
            sumWeight[k + 1] = sumWeight[k] + weight[k];
            sumGrain[k + 1] = sumGrain[k] + grainAt[k];
            sumEye[k + 1] = sumEye[k] + eyeAt[k];
            sumSquare[k + 1] = sumSquare[k] + squareAt[k];
        }
        // The share of the grain to take out, by the spread of the
        // neighbourhood's colours, from their mean square and mean.
        auto Even = [](float meanSquare, float mean) {
            const float spread = Max(meanSquare - mean * mean, 0.0f);
            return 1.0f / (1.0f + spread * (1.0f / (kEvenReach * kEvenReach)));
        };
        // The pixels whose neighbourhood lies within the row, in a loop that
        // vectorises, then those near the row's ends.
        constexpr int kSpan = 2 * kPastWhiteReach + 1;
        constexpr float kPerSpan = 1.0f / kSpan;
        const int from = std::min(count, std::max(0, kPastWhiteReach - first));
        const int to = std::max(from, std::min(count, n - kPastWhiteReach - first));
        for (int j = from; j < to; ++j) {
            const int k = j + first - kPastWhiteReach;
            const float w = sumWeight[k + kSpan] - sumWeight[k];
            const float per = 1.0f / Max(w, 1e-3f);
            around.saturated[j] = w * kPerSpan;
            around.grain[j] = (sumGrain[k + kSpan] - sumGrain[k]) * per;
            around.eye[j] = (sumEye[k + kSpan] - sumEye[k]) * per;
            around.even[j] = Even((sumSquare[k + kSpan] - sumSquare[k]) * per, around.grain[j]);
        }
        auto atEnd = [&](int j) {
            const int a = std::max(0, j + first - kPastWhiteReach), b = std::min(n, j + first + kPastWhiteReach + 1);
            const float w = sumWeight[b] - sumWeight[a];
            const float per = 1.0f / Max(w, 1e-3f);
            around.saturated[j] = w / static_cast<float>(b - a);
            around.grain[j] = (sumGrain[b] - sumGrain[a]) * per;
            around.eye[j] = (sumEye[b] - sumEye[a]) * per;
            around.even[j] = Even((sumSquare[b] - sumSquare[a]) * per, around.grain[j]);
        };
        for (int j = 0; j < from; ++j)
            atEnd(j);
        for (int j = to; j < count; ++j)
            atEnd(j);
        return true;
    }

    // The tone curve at each level y of a run, the vivid colours' curve
    // mixed in by `vivid` (where anyVivid): the curve at the level's bin,
    // the step to the next bin's and the level's share of the way. The
    // table look-ups apart from the arithmetic, so that the loops vectorise.
    __attribute__((always_inline)) void ToneAt(const float* y, int count, const float* vivid, bool anyVivid,
                                               float* share, float* base, float* step) const
    {
        int bin[kRun];
        for (int j = 0; j < count; ++j) {
            const float f = Min(Max((y[j] - kYMin) * kBinsPerUnit, 0.0f), static_cast<float>(kBins));
            const int k = std::min(static_cast<int>(f), kBins - 1);
            bin[j] = k;
            share[j] = f - static_cast<float>(k);
        }
        for (int j = 0; j < count; ++j) {
            base[j] = toneTable[bin[j]];
            step[j] = toneStep[bin[j]];
        }
        if (anyVivid)
            for (int j = 0; j < count; ++j) {
                base[j] += vivid[j] * (vividTable[bin[j]] - base[j]);
                step[j] += vivid[j] * (vividStep[bin[j]] - step[j]);
            }
    }

    // A run of up to kRun pixels, the first of them pixel i of the row whose
    // surrounds are `at`: the bytes apart and the table look-ups first, then
    // the arithmetic in loops the compiler vectorises. With `luma`, the
    // result's 8-bit luminance goes there too, from the channels while they
    // are still apart.
    LUMENADE_WIDE_VECTORS void Run(std::uint8_t* px, const Surrounds& at, int i, int count,
                                   std::uint8_t* luma) const
    {
        float y[kRun], colour[3][kRun], share[kRun], base[kRun], step[kRun], lift[kRun], cap[kRun],
            own[kRun], out[3][kRun], logOut[3][kRun];
        std::uint8_t ch[3][kRun], res[3][kRun];
        const float shadowScale = 1.0f / (255.0f * kBlackBalanceReach);
        PixelModel::Seen seen;
        model.EvalRun(at, i, count, y, colour, seen);
        const float* lc[3] = {at.logColour[0] + i, at.logColour[1] + i, at.logColour[2] + i};
        // Vivid colours more and more on their own curve, by their light and
        // their level as the eye sees them, both from smooth planes, so that
        // the share does not follow the grain.
        const float* light = at.lightOfLuma + i;
        const float* level = at.fine ? at.fine + i : at.luma + i;
        float vivid[kRun];
        int anyVivid = 0;
        for (int j = 0; j < count; ++j) {
            const float v = Ramp(level[j] + light[j] - darkEye, 0.0f, kVividEyeTo - kVividEyeFrom) *
                            Ramp(light[j], kVividFrom, kVividTo);
            vivid[j] = v;
            anyVivid |= v > 0.0f;
        }
        ToneAt(y, count, vivid, anyVivid, share, base, step);
        // A speck comes out as deep as a plain lift of its neighbourhood
        // brings it, and no deeper: the slope of the picture's light that
        // the model gives it, through a tone curve that stretches the
        // shadows, took it half as deep again and more. Its step through
        // the curve is held to its own depth in logs.
        float speckY[kRun], speckShare[kRun], speckBase[kRun], speckStep[kRun];
        for (int j = 0; j < count; ++j)
            speckY[j] = y[j] - seen.speckLight[j];
        ToneAt(speckY, count, vivid, anyVivid, speckShare, speckBase, speckStep);
        for (int j = 0; j < count; ++j) {
            const float without = Max(speckBase[j] + speckShare[j] * speckStep[j], kLeastLevel);
            const float with = Max(base[j] + share[j] * step[j], kLeastLevel);
            const float reach = Abs(seen.speck[j]);
            const float held = Min(Max(FastLog(with / without), -reach), reach);
            base[j] = reach > 0.0f ? without * FastExp(held) : with;
            share[j] = 0.0f;
        }
        float keep[kRun];
        for (int j = 0; j < count; ++j)
            keep[j] = Min(kShadowKeep * (FastExp(seen.own[j]) - kLogFloor), kShadowKeepBelow);
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 3; ++c)
                ch[c][j] = px[3 * j + c];
        for (int j = 0; j < count; ++j) {
            const int r = ch[0][j], g = ch[1][j], b = ch[2][j];
            // Near-white input keeps at least about its own luminance. A
            // speck is taken at its neighbours' level (its depth put back):
            // at its own, a dip of grain in a blown light was protected
            // less than its neighbours and came out three times as deep.
            const int top8 = std::max(r, std::max(g, b));
            const float p =
                Ramp(static_cast<float>(top8) * FastExp(-Min(seen.speck[j], 0.0f)), kProtectFrom, kProtectFull);
            lift[j] = p * p;
            cap[j] = kProtectTo * LumaOf(r, g, b);
            // Near-white input keeps its own colour.
            const int low8 = std::min(r, std::min(g, b));
            own[j] = Ramp(static_cast<float>(low8), kOwnColourFrom, kOwnColourTo);
        }
        int anyOver = 0, anyNearKnee = 0;
        for (int j = 0; j < count; ++j) {
            const float lum = Max(base[j] + share[j] * step[j], keep[j]);
            const float l = lum + lift[j] * Max(0.0f, cap[j] - lum);
            const float shadowWeight = Max(0.0f, 1.0f - l * shadowScale);
            const float o = own[j], other = 1.0f - o;
            const float mean = (lc[0][j] + lc[1][j] + lc[2][j]) / 3;
            // The casts, the picture's and the neighbourhood's, come out of
            // the pixel only as far as its own colour carries them: its
            // colour less the neighbourhood's, against what is taken out,
            // both as hue and saturation (less their mean over the
            // channels). A neutral pixel, whatever its level, has none of a
            // cast to give, and taking one out would colour it the opposite
            // way; a pixel of the cast's colour gives it all.
            const float a0 = seen.around[0][j], a1 = seen.around[1][j], a2 = seen.around[2][j];
            const float own0 = colour[0][j] - a0, own1 = colour[1][j] - a1, own2 = colour[2][j] - a2;
            const float t0 = shift[0] + shadowWeight * shadowCast[0] - aroundShare * a0;
            const float t1 = shift[1] + shadowWeight * shadowCast[1] - aroundShare * a1;
            const float t2 = shift[2] + shadowWeight * shadowCast[2] - aroundShare * a2;
            const float ownMean = (own0 + own1 + own2) * (1.0f / 3.0f), tMean = (t0 + t1 + t2) * (1.0f / 3.0f);
            const float along = (own0 - ownMean) * (t0 - tMean) + (own1 - ownMean) * (t1 - tMean) +
                                (own2 - ownMean) * (t2 - tMean);
            const float size = (t0 - tMean) * (t0 - tMean) + (t1 - tMean) * (t1 - tMean) + (t2 - tMean) * (t2 - tMean);
            const float carried = Min(Max(along / Max(size, kLeastCast), 0.0f), 1.0f);
            const float x0 = other * (own0 - carried * t0) + o * (lc[0][j] - mean);
            const float x1 = other * (own1 - carried * t1) + o * (lc[1][j] - mean);
            const float x2 = other * (own2 - carried * t2) + o * (lc[2][j] - mean);
            logOut[0][j] = x0;
            logOut[1][j] = x1;
            logOut[2][j] = x2;
            out[0][j] = l * FastExp(x0);
            out[1][j] = l * FastExp(x1);
            out[2][j] = l * FastExp(x2);
        }
        // Near neutral, no more chroma than the input's allows (see
        // kNeutralHoldFloor): which pixels it holds in a loop that
        // vectorises, then those. The result's CIELAB is worked out only
        // for the pixels whose input chroma is short of kNeutralHoldNone,
        // gathered side by side: the rest are passed by on the input's
        // (a quarter of the speed bench's photograph, most of a colourful
        // one).
        const LabTables& lab = LabTables::Get();
        float chroma[kRun];
        lab.ChromaRun(px, count, chroma);
        int near[kRun], nearCount = 0;
        float nearChroma[kRun], nearOut[3][kRun];
        for (int j = 0; j < count; ++j) {
            near[nearCount] = j;
            nearChroma[nearCount] = chroma[j];
            for (int c = 0; c < 3; ++c)
                nearOut[c][nearCount] = out[c][j];
            nearCount += chroma[j] < kNeutralHoldNone;
        }
        const float* const nearV[3] = {nearOut[0], nearOut[1], nearOut[2]};
        HoldNeutral(lab, nearChroma, nearV, nearCount, [&](int k, float share) {
            const int j = near[k];
            float x[3] = {logOut[0][j], logOut[1][j], logOut[2][j]}, v[3] = {out[0][j], out[1][j], out[2][j]};
            HoldBy(share, x, v);
            for (int c = 0; c < 3; ++c)
                out[c][j] = v[c];
        });
        // Darker than its neighbourhood by the most that grain and detail
        // can take (x / (1 + |x / r|^3) is at most 0.53 r), a pixel below
        // the knee may still stand for a neighbourhood above it (the reach
        // taken as at most a log: a pixel that much darker than its
        // neighbourhood is no grain of it). With kSaturatedDetailReach a log
        // or more, the reach is that log for every pixel, and its widening
        // is worked out once for the run.
        constexpr bool kReachWholeLog = kSaturatedDetailReach >= 1.0f;
        const float wholeLog = FastExp(0.53f * (kPastWhiteColourReach + 1.0f));
        for (int j = 0; j < count; ++j) {
            const float v0 = out[0][j], v1 = out[1][j], v2 = out[2][j];
            anyOver |= Max(v0, Max(v1, v2)) > 255.0f;
            const float reach =
                kPastWhiteColourReach + Min(Max(kSaturatedDetailReach, 1.0f / Max(seen.perNoise[j], 1e-3f)), 1.0f);
            const float widening = kReachWholeLog ? wholeLog : FastExp(0.53f * reach);
            anyNearKnee |= Max(v0, Max(v1, v2)) * widening > knee;
        }
        Around around;
        if ((anyOver || anyNearKnee) && SaturatedAround(at, i, count, around)) {
            const float cfl = model.colourFromLog;
            // First the brightest channel each pixel would have as its
            // neighbourhood rolls off, and the share a textured one is
            // scaled by to the knee, so that the roll-off above the shoulder
            // (a log and an exponential each) is worked out only for a run
            // that has a pixel past the shoulder: most runs of a darker
            // picture have none.
            float levelOf[kRun], rollOf[kRun], kneeOf[kRun], kneeRollOf[kRun];
            int anyRoll = 0, anyKneeRoll = 0;
            for (int j = 0; j < count; ++j) {
                const float top = Max(out[0][j], Max(out[1][j], out[2][j]));
                // Scaled by its own brightest channel, a saturated colour
                // would lose the brightness the rest of the model gave it:
                // what is left is each channel against that channel, with
                // the grain of both. It takes the brightness at which its
                // neighbourhood's colour comes out instead (rolled off
                // towards white, or at the knee below white where the
                // neighbourhood is textured): its own
                // less the grain of its brightest channel over its
                // eye-weighted sum against the neighbourhood's (in
                // logColour, through the colour's gain), times its own
                // brightness over its neighbourhood's; the grain within its
                // reach and only as far as the neighbourhood is of one
                // colour, the brightness within the noise's reach (for a
                // textured neighbourhood within kSaturatedDetailReach where
                // that is wider), stronger differences being edges, which
                // keep their own. Scaled to white whatever its level, a
                // smooth neighbourhood past white came out flat at white,
                // its shading gone; rolled off, it keeps its order and its
                // brightest end stays within a few levels of white, where
                // the grain that white cuts off stays cut off. At the roll-off
                // every pixel of a textured object brighter than its
                // neighbourhood would be squeezed into those few levels; a
                // smooth one has no such pixels, and its grain would show
                // below the knee.
                const float o = own[j];
                const float gain = (1.0f - o) * cfl + o;
                float grain = around.even[j] * gain *
                              (Max(lc[0][j], Max(lc[1][j], lc[2][j])) - at.eyeColour[i + j] - around.grain[j]);
                const float ug = grain * (1.0f / kPastWhiteColourReach);
                grain = grain / (1.0f + ug * ug * Abs(ug));
                {
                    float detail = at.eyeLuma[i + j] - around.eye[j];
                    const float ud = detail * seen.perNoise[j];
                    detail = detail / (1.0f + ud * ud * Abs(ud));
                    // The brightest channel the pixel would have as its
                    // neighbourhood rolls off, its grain and detail then
                    // put back.
                    const float ahead = FastExp(grain + detail);
                    const float level = top / ahead;
                    levelOf[j] = level;
                    anyRoll |= level > shoulder;
                }
                float detail = at.eyeLuma[i + j] - around.eye[j];
                const float ud = detail * Min(seen.perNoise[j], 1.0f / kSaturatedDetailReach);
                detail = detail / (1.0f + ud * ud * Abs(ud));
                const float ks = Min(1.0f, knee / Max(top, 1.0f) * FastExp(grain + detail));
                kneeOf[j] = ks;
                anyKneeRoll |= ks * top > shoulder;
            }
            if (anyRoll) {
                for (int j = 0; j < count; ++j) {
                    const float level = levelOf[j];
                    rollOf[j] = level > shoulder ? RollOff(level) / level : 1.0f;
                }
            } else {
                std::fill(rollOf, rollOf + count, 1.0f);
            }
            // Above the shoulder the brightest channel rolls off, and the
            // others with it, so that the detail brighter than its
            // neighbourhood keeps its steps instead of being cut off at
            // white.
            if (anyKneeRoll) {
                for (int j = 0; j < count; ++j) {
                    const float top = Max(out[0][j], Max(out[1][j], out[2][j]));
                    const float ks = kneeOf[j];
                    kneeRollOf[j] = ks * top > shoulder ? RollOff(ks * top) / top : ks;
                }
            } else {
                std::copy(kneeOf, kneeOf + count, kneeRollOf);
            }
            // A pixel brighter than the level it rolls off to, above the
            // shoulder, rolls off from there towards white (x / (1 + x) of
            // its step over the headroom left, the slope kept), so that its
            // grain and detail keep their steps instead of being cut off at
            // white. Its own grain below takes it at most 0.53
            // kPastWhiteColourReach in logs past that level, so a run whose
            // pixels all stay further than that below the shoulder has none
            // that does.
            float brightest = 0.0f;
            for (int j = 0; j < count; ++j)
                brightest = Max(brightest, rollOf[j] * Max(out[0][j], Max(out[1][j], out[2][j])));
            if (brightest * FastExp(0.6f * kPastWhiteColourReach) > shoulder) {
                for (int j = 0; j < count; ++j) {
                    const float top = Max(out[0][j], Max(out[1][j], out[2][j]));
                    const float o = own[j];
                    const float gain = (1.0f - o) * cfl + o;
                    const float level = levelOf[j];
                    float ks = rollOf[j];
                    // Its own grain in the brightest channel, the part
                    // of that channel's step its eye-weighted sum does not
                    // share (grain in brightness alone moves both alike and
                    // has none), is no brightness: taken into the roll-off,
                    // a channel's grain scaled the others the opposite way
                    // and came out as grain in brightness. It rides on the
                    // brightness the pixel rolls off to, a channel taken
                    // past white by it giving the others what it loses.
                    const float eyeAround = FastExp(around.eye[j]) - kLogFloor;
                    const float topAround = FastExp(around.grain[j]) * (eyeAround + kChromaFloor) - kChromaFloor;
                    const float eyeOwn = FastExp(at.eyeColour[i + j]) - kChromaFloor;
                    const float shared = Max(eyeOwn + topAround - eyeAround, 0.0f) + kChromaFloor;
                    float ownGrain = around.even[j] * gain *
                                     (Max(lc[0][j], Max(lc[1][j], lc[2][j])) - FastLog(shared));
                    const float uo = ownGrain * (1.0f / kPastWhiteColourReach);
                    ownGrain = ownGrain / (1.0f + uo * uo * Abs(uo));
                    const float plain = top / FastExp(ownGrain);
                    const float from = Max(ks * level, shoulder), bright = ks * plain;
                    if (bright > from) {
                        const float room = Max(255.0f - from, 1.0f);
                        const float u = (bright - from) / room;
                        ks = (from + room * u / (1.0f + u)) / plain;
                    }
                    rollOf[j] = ks;
                }
            }
            for (int j = 0; j < count; ++j) {
                // Past white: keep hue and saturation, give up brightness.
                // The luminance is the mean of the channels' logs, far below
                // what the eye sees of a saturated colour: turned toward its
                // grey, the colour would come out pale, the paler the less
                // saturated it is.
                const float v0 = out[0][j], v1 = out[1][j], v2 = out[2][j];
                const float top = Max(v0, Max(v1, v2));
                const float toWhite = 255.0f / Max(top, 1.0f);
                const float k = top > 255.0f ? toWhite : 1.0f;
                const float o = own[j];
                // A smooth neighbourhood is rolled off, a textured one
                // scaled to the knee, the share `textured` of the way.
                const float textured = Ramp(at.texture[i + j], kSaturatedTextureFrom, kSaturatedTextureTo);
                const float saturated = around.saturated[j] * (1.0f - o);
                const float pale = 1.0f - saturated;
                float oldOut[3];
                {
                    const float ks = rollOf[j];
                    // A channel that this takes past white gives the
                    // brightness it loses to the others.
                    const float w0 = ks * v0, w1 = ks * v1, w2 = ks * v2;
                    const float lost = kEyeShare[0] * Max(w0 - 255.0f, 0.0f) + kEyeShare[1] * Max(w1 - 255.0f, 0.0f) +
                                       kEyeShare[2] * Max(w2 - 255.0f, 0.0f);
                    const float rest = (w0 < 255.0f ? kEyeShare[0] : 0.0f) + (w1 < 255.0f ? kEyeShare[1] : 0.0f) +
                                       (w2 < 255.0f ? kEyeShare[2] : 0.0f);
                    const float add = lost / Max(rest, 1e-3f);
                    oldOut[0] = saturated * ToByteRange(w0 + add) + pale * ToByteRange(k * v0);
                    oldOut[1] = saturated * ToByteRange(w1 + add) + pale * ToByteRange(k * v1);
                    oldOut[2] = saturated * ToByteRange(w2 + add) + pale * ToByteRange(k * v2);
                }
                if (!(textured > 0.0f)) {
                    out[0][j] = oldOut[0] + 0.5f;
                    out[1][j] = oldOut[1] + 0.5f;
                    out[2][j] = oldOut[2] + 0.5f;
                    continue;
                }
                const float kr = kneeRollOf[j];
                const float w0 = kr * v0, w1 = kr * v1, w2 = kr * v2;
                // A pale pixel (a blown glint, a white among saturated
                // colours) is none of them, whatever its neighbourhood.
                const float n0 = saturated * ToByteRange(w0) + pale * ToByteRange(k * v0);
                const float n1 = saturated * ToByteRange(w1) + pale * ToByteRange(k * v1);
                const float n2 = saturated * ToByteRange(w2) + pale * ToByteRange(k * v2);
                out[0][j] = oldOut[0] + textured * (n0 - oldOut[0]) + 0.5f;
                out[1][j] = oldOut[1] + textured * (n1 - oldOut[1]) + 0.5f;
                out[2][j] = oldOut[2] + textured * (n2 - oldOut[2]) + 0.5f;
            }
        } else if (anyOver) {
            for (int j = 0; j < count; ++j) {
                const float v0 = out[0][j], v1 = out[1][j], v2 = out[2][j];
                const float top = Max(v0, Max(v1, v2));
                const float k = top > 255.0f ? 255.0f / top : 1.0f;
                out[0][j] = ToByteRange(k * v0) + 0.5f;
                out[1][j] = ToByteRange(k * v1) + 0.5f;
                out[2][j] = ToByteRange(k * v2) + 0.5f;
            }
        } else {
            // No pixel of the run past white: the same without the division.
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < count; ++j)
                    out[c][j] = ToByteRange(out[c][j]) + 0.5f;
        }
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < count; ++j)
                res[c][j] = static_cast<std::uint8_t>(static_cast<int>(out[c][j]));
        if (luma)
            for (int j = 0; j < count; ++j)
                luma[j] = static_cast<std::uint8_t>(LumaOf(res[0][j], res[1][j], res[2][j]));
        // The channels written one by one: a loop over them inside kept the
        // loop over the pixels from vectorising.
        for (int j = 0; j < count; ++j) {
            px[3 * j] = res[0][j];
            px[3 * j + 1] = res[1][j];
            px[3 * j + 2] = res[2][j];
        }
    }
};

}  // namespace

ToneTables MakeToneTables(const ToneCurve& curve, const LumaStats& input)
{
    ToneTables tables;
    tables.tone = ToneTable(curve);
    tables.vivid = VividTable(tables.tone);
    tables.darkEye =
        static_cast<float>(std::log(Percentile(input.hist, kVividDarkShare) + kLogFloor) + kVividEyeFrom);
    return tables;
}

Histogram256 RenderImage(const RgbImage& image, const SurroundRows& rows, const PixelModel& model,
                         const ToneTables& tables, const ColourCasts& casts, float hold, bool countOutput)
{
    Renderer renderer{model, {}, {}, {}, {}, tables.darkEye, {}, {}, casts.around};
    // A curve at the bins' edges into a renderer's table and steps.
    auto setCurve = [](const std::vector<float>& curve, float* table, float* step) {
        for (int i = 0; i < kBins; ++i) {
            table[i] = curve[i];
            step[i] = curve[i + 1] - curve[i];
        }
    };
    setCurve(tables.tone, renderer.toneTable, renderer.toneStep);
    setCurve(tables.vivid, renderer.vividTable, renderer.vividStep);
    renderer.knee = 255.0f * std::exp(-kSaturatedHeadroom);
    renderer.shoulder = kSaturatedTop * std::exp(-kSaturatedShoulder);
    for (int c = 0; c < 3; ++c) {
        renderer.shift[c] = casts.shift[c];
        renderer.shadowCast[c] = casts.shadow[c];
    }
    const int w = image.width;
    Histogram256 hist{};
    // By bands of rows, whose first and last rows' lone codes were kept
    // before any row was rendered in place (see SurroundRows).
    ParallelGather<LumaCounts>(
        0, image.height, kRowBand,
        [&](int y0, int y1, LumaCounts& counts) {
            SurroundRows::Scratch& scratch = SurroundRows::ThreadScratch();
            std::vector<std::uint8_t> luma(countOutput ? w : 0);
            const bool held = hold < 1.0f;
            // Unless the gentler mode changes the bytes after, the output's
            // luminance comes from the renderer.
            std::uint8_t* runLuma = countOutput && !held ? luma.data() : nullptr;
            std::vector<std::uint8_t> input(held ? 3 * static_cast<std::size_t>(w) : 0);
            for (int row = y0; row < y1; ++row) {
                std::uint8_t* line = image.pixels + row * image.stride;
                const Surrounds at = rows.Row(row, scratch);
                if (held)
                    std::copy(line, line + 3 * w, input.begin());
                for (int x0 = 0; x0 < w; x0 += kRun)
                    renderer.Run(line + 3 * x0, at, x0, std::min(kRun, w - x0), runLuma ? runLuma + x0 : nullptr);
                // A gentler mode keeps only part of the change: between two
                // pictures whose blacks, whites and colours are sound.
                if (held)
                    for (int k = 0; k < 3 * w; ++k)
                        line[k] = static_cast<std::uint8_t>(input[k] + hold * (line[k] - input[k]) + 0.5f);
                if (countOutput) {
                    if (!runLuma)
                        LumaRow(line, w, luma.data());
                    counts.Count(luma.data(), w);
                }
            }
        },
        [&](const LumaCounts& counts) {
            if (countOutput)
                counts.AddTo(hist);
        });
    return hist;
}

}  // namespace lumenade::retinex::engine
