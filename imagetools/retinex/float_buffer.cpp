// An owned array of floats in large pages.
#include "retinex/float_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace lumenade::retinex {

namespace {

// Two mebibytes, the large page size that the alignment and the advice go by.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

FloatBuffer::FloatBuffer(std::size_t count) : size_(count)
{
    // A zero count still asks for one float, so the request is never zero bytes.
    const std::size_t bytes = (count ? count : 1) * sizeof(float);
    void* p = nullptr;
    // Only arrays of at least two large pages are aligned to a large page; smaller ones get
    // 64-byte alignment.
    const bool large = bytes >= 2 * kLargePage;
    if (::posix_memalign(&p, large ? kLargePage : 64, bytes) != 0)
        throw std::bad_alloc();
    if (large)
        ::madvise(p, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
    data_ = static_cast<float*>(p);
}

FloatBuffer::~FloatBuffer()
{
    std::free(data_);
}

FloatBuffer::FloatBuffer(FloatBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

FloatBuffer& FloatBuffer::operator=(FloatBuffer&& other) noexcept
{
    // Without this check, a self-move would free the array and then keep its pointer.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

}  // namespace lumenade::retinex
