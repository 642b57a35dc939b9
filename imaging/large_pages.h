// Big buffers in large memory pages. A 12-megapixel plane takes thousands of
// page faults in small pages, which costs more than most of the arithmetic
// done in it; large pages cut that by a factor of 512.
#pragma once

#include <cstddef>

namespace lmtool {

/// A large memory page, and the least buffer that AllocateLarge puts in them.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeFrom = 2 * kLargePage;

/// Allocates "bytes" that can be released with free(); buffers of several
/// megabytes are aligned to and advised into large pages, smaller ones
/// aligned to a cache line. Null on failure.
void* AllocateLarge(std::size_t bytes);

}  // namespace lmtool
