// An owned, uninitialised array of floats for the engine's planes. Large
// arrays sit in large memory pages: a 12-megapixel plane in small pages takes
// thousands of page faults, which on some machines cost more than the
// filtering done in it.
#pragma once

#include <cstddef>

namespace lumenade::retinex {

class FloatBuffer {
public:
    FloatBuffer() = default;
    /// `count` floats, uninitialised; throws std::bad_alloc when memory is short.
    explicit FloatBuffer(std::size_t count);
    ~FloatBuffer();
    FloatBuffer(FloatBuffer&& other) noexcept;
    FloatBuffer& operator=(FloatBuffer&& other) noexcept;
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    float* Data() { return data_; }
    const float* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    float* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace lumenade::retinex
