// Shared by the fuzzers: reading every byte of a decoded picture, so that a
// buffer shorter than its size claims shows under the sanitizers.
#pragma once

#include <cstddef>

inline void TouchEveryByte(const unsigned char* bytes, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    volatile unsigned sink = sum;
    (void)sink;
}
