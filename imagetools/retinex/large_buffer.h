// Owned, uninitialised arrays for the engine's planes. Large arrays sit in
// large memory pages: a 12-megapixel plane in small pages takes thousands of
// page faults, which on some machines cost more than the filtering done in it.
#pragma once

#include <cstddef>
#include <utility>

namespace lumenade::retinex {

/// `bytes` of memory, in large pages when there are several megabytes of
/// them; throws std::bad_alloc when memory is short. Release with ReleaseLarge.
void* AllocateLarge(std::size_t bytes);
void ReleaseLarge(void* block);

template <typename T>
class LargeBuffer {
public:
    LargeBuffer() = default;
    /// `count` elements, uninitialised.
    explicit LargeBuffer(std::size_t count)
        : data_(static_cast<T*>(AllocateLarge((count ? count : 1) * sizeof(T)))), size_(count)
    {
    }
    ~LargeBuffer() { ReleaseLarge(data_); }
    LargeBuffer(LargeBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    LargeBuffer& operator=(LargeBuffer&& other) noexcept
    {
        if (this != &other) {
            ReleaseLarge(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    T* Data() { return data_; }
    const T* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace lumenade::retinex
