// Splitting work over all cores: a range of indices cut into chunks that a
// set of worker threads take in turn.
#pragma once

#include <functional>

namespace lumenade::retinex {

/// Number of worker threads the engine uses (the cores this process may run on).
int WorkerCount();

/// Calls body(first, last) for consecutive chunks of [begin, end) of about
/// `grain` indices each, on up to WorkerCount() threads, and returns when all
/// chunks are done. Runs inline when the range is a single chunk.
void ParallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);

}  // namespace lumenade::retinex
