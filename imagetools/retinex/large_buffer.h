// Owned, uninitialised arrays for the engine's planes. Large arrays sit in
// large memory pages: a 12-megapixel plane in small pages takes thousands of
// page faults, which on some machines cost more than the filtering done in it.
#pragma once

#include <cstddef>
#include <utility>

namespace lumenade::retinex {

/// `bytes` of memory, in large pages when there are several megabytes of
/// them; throws std::bad_alloc when memory is short. Release with ReleaseLarge.
/// A block of several megabytes keeps its pages once released, and a later
/// one takes them over before any page new to the process: memory the
/// process has not touched yet costs a page fault and the zeroing of the
/// page by the system.
void* AllocateLarge(std::size_t bytes);
void ReleaseLarge(void* block);

/// Gives the pages that released blocks left back to the system.
void ReleaseSparePages();

template <typename T>
class LargeBuffer {
public:
    LargeBuffer() = default;
    /// `count` elements, uninitialised.
    explicit LargeBuffer(std::size_t count)
        : m_data(static_cast<T*>(AllocateLarge((count ? count : 1) * sizeof(T)))), m_size(count)
    {
    }
    ~LargeBuffer() { ReleaseLarge(m_data); }
    LargeBuffer(LargeBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    LargeBuffer& operator=(LargeBuffer&& other) noexcept
    {
        if (this != &other) {
            ReleaseLarge(m_data);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace lumenade::retinex
