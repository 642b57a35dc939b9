// The arithmetic of the levels adjustment.
#include "adjust/levels_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void BuildLevelsTable(std::uint8_t table[256], int inBlack, double gamma, int inWhite,
                      int outBlack, int outWhite)
{
    const bool useExponent = gamma > 0.0;
    const double exponent = useExponent ? 1.0 / gamma : 1.0;
    for (int i = 0; i < 256; ++i) {
        // e is the level's place between the input points, 0 at black and 1 at white. With equal
        // points it stays the raw distance, so with inBlack = inWhite = 100 and full output, level
        // 100 maps to 0 and 101 to 255.
        double e = i - inBlack;
        if (inWhite != inBlack)
            e /= static_cast<double>(inWhite - inBlack);
        if (useExponent)
            e = e >= 0.0 ? std::pow(e, exponent) : -std::pow(-e, exponent);
        const double v = outBlack + e * (outWhite - outBlack) + 0.5;
        // Limit before converting: a threshold with a large exponent gives
        // values far outside any integer.
        int entry;
        // The negated test also sends NaN to 0, which an infinite e times a zero output range
        // would give.
        if (!(v > 0.0))
            entry = 0;
        else if (v >= 255.0)
            entry = 255;
        else
            entry = static_cast<int>(v);
        table[i] = static_cast<std::uint8_t>(entry);
    }
}

int MiddleFromGamma(int black, double gamma, int white)
{
    if (!(gamma > 0.0) || !std::isfinite(gamma))
        gamma = 1.0;
    const double d = black / 255.0 * 256.0;
    const double e = (white / 255.0 * 256.0 - d) * 0.5;
    // With 0, 1.0, 255: d = 0, e = 128 and log10(1) = 0, so 128.5 truncates to 128; a gamma of 10
    // subtracts e and gives 0.
    return static_cast<int>(d + e + std::log10(1.0 / gamma) * e + 0.5);
}

double GammaFromMiddle(int black, int middle, int white)
{
    const double x = (white - black + 1) * 0.5;
    const double t = (middle - (black + x)) / x;
    // Truncated to hundredths, not rounded: middle 128 on 0..255 gives x = 128, t = 0 and a gamma
    // of 1.0.
    return static_cast<int>(100.0 / std::pow(10.0, t)) / 100.0;
}

void CountChannelLevels(const std::uint8_t* rgb, std::size_t pixelCount, int channel,
                        int counts[256])
{
    std::fill(counts, counts + 256, 0);
    if (!rgb)
        return;
    const std::uint8_t* p = rgb;
    const std::uint8_t* end = rgb + 3 * pixelCount;
    switch (channel) {
    case kLevelsChannelRed:
    case kLevelsChannelGreen:
    case kLevelsChannelBlue:
        for (p += channel - 1; p < end; p += 3)
            ++counts[*p];
        break;
    default:
        for (; p < end; p += 3)
            ++counts[std::max({p[0], p[1], p[2]})];
        break;
    }
}

void FindAutoLevels(const int counts[256], std::size_t pixelCount, double fraction, int& black,
                    int& white)
{
    const long long target = static_cast<long long>(pixelCount * fraction + 0.5);
    black = 0;
    long long sum = 0;
    for (int i = 0; i < 255; ++i) {
        sum += counts[i];
        // Stops at the first level whose running sum is nearer the target than adding the next
        // level would be, and ties go on. Target 6 with counts 4, 3, 5: at level 1 the sum 7 is
        // off by 1, against 6 for 12, so black is 2.
        if (std::llabs(sum - target) < std::llabs(sum + counts[i + 1] - target)) {
            black = i + 1;
            break;
        }
    }
    white = 255;
    sum = 0;
    for (int i = 255; i > 0; --i) {
        sum += counts[i];
        if (std::llabs(sum - target) < std::llabs(sum + counts[i - 1] - target)) {
            white = i - 1;
            break;
        }
    }
    if (white < black)
        white = black;
}
