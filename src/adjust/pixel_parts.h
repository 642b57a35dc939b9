// Splitting a run of pixels into parts that a few threads work on at once.
#pragma once

#include <cstddef>
#include <functional>

namespace lumenade {

/// Fewest pixels worth a thread of their own.
constexpr std::size_t kMinPixelsPerPart = std::size_t(1) << 20;

/// How many parts a run of pixels is split into: requested when above 0
/// (at most one per pixel), otherwise one per processor the program may use
/// (at most four) with at least kMinPixelsPerPart pixels each. At least 1.
unsigned PixelParts(std::size_t pixels, unsigned requested = 0);

/// First pixel of part i of n over a run of pixels; part i ends where part
/// i + 1 begins.
inline std::size_t PartBegin(std::size_t pixels, unsigned i, unsigned n)
{
    return pixels / n * i + pixels % n * i / n;
}

/// Calls part(i) for every i below parts: part 0 on the calling thread, the
/// others each on a thread of its own (or on the calling thread when no
/// thread can be had). Returns when all are done.
void RunParts(unsigned parts, const std::function<void(unsigned)>& part);

}  // namespace lumenade
