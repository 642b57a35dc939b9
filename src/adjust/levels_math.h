// The arithmetic of the levels adjustment: the mapping table of one channel
// from its five numbers, the middle marker's position for a gamma and back,
// the channel histogram and the automatic black and white points.
// Display-free.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kLevelsChannelValue = 0;
constexpr int kLevelsChannelRed = 1;
constexpr int kLevelsChannelGreen = 2;
constexpr int kLevelsChannelBlue = 3;

/// Fills the 256 entries: input levels black .. white are spread over the
/// output levels through the exponent 1/gamma (no exponent for a gamma of 0
/// or below); levels outside the input points run past the output points
/// before the result is rounded and limited to 0..255. Equal input points
/// make a threshold.
void BuildLevelsTable(std::uint8_t table[256], int inBlack, double gamma, int inWhite,
                      int outBlack, int outWhite);

/// The position of the input slider's middle marker for a gamma between the
/// black and white points (128 for 0, 1.0, 255). A gamma of 0 or below, for
/// which the mapping uses no exponent, is placed as a gamma of 1.
int MiddleFromGamma(int black, double gamma, int white);

/// The gamma that a middle marker position stands for, cut to two decimals:
/// about 10 at the black point, 1.0 half way, about 0.1 at the white point.
double GammaFromMiddle(int black, int middle, int white);

/// Counts the pixels of each level of a channel in pixelCount pixels of
/// three bytes (red, green, blue): red for channel 1, green for 2, blue for
/// 3, the largest of the three for any other channel (Value).
void CountChannelLevels(const std::uint8_t* rgb, std::size_t pixelCount, int channel,
                        int counts[256]);

/// The automatic black and white points of a histogram of pixelCount pixels:
/// each end is moved inward past about fraction of the pixels. The white
/// point is never below the black point.
void FindAutoLevels(const int counts[256], std::size_t pixelCount, double fraction, int& black,
                    int& white);
