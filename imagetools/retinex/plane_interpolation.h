// Where the pixels of a row or column fall between the samples of a plane
// made smaller by box averaging.
#pragma once

#include <vector>

namespace lumenade::retinex {

/// For each of `full` positions, the sample of a plane decimated by `factor`
/// (`count` samples) at or before it, and the share of the next one. Sample
/// j stands for the block centred on factor * j + (factor - 1) / 2; past the
/// last sample the share is 0.
void DecimatedInterpolation(int full, int count, int factor, std::vector<int>& index,
                            std::vector<float>& share);

}  // namespace lumenade::retinex
