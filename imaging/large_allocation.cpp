// Big pixel buffers in large memory pages.
#include "imaging/large_allocation.h"

#include <cstdlib>
#include <new>
#include <opencv2/core.hpp>

namespace lmtool {

namespace {

// OpenCV's standard allocator, with the buffers from AllocateLarge.
class LargeMatAllocator : public cv::MatAllocator
{
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        // Steps are built from the last dimension back, each one the byte size of everything after
        // it. For an 8-bit 3-channel matrix of 200 x 100, step[1] = 3, step[0] = 300 and total =
        // 60000.
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                // Steps given by the caller over the caller's own data are kept.
                if (data0 && step[i] != cv::Mat::AUTO_STEP)
                    total = step[i];
                else
                    step[i] = total;
            }
            total *= size_t(sizes[i]);
        }
        uchar* data = data0 ? static_cast<uchar*>(data0) : static_cast<uchar*>(AllocateLarge(total));
        if (!data)
            throw std::bad_alloc();
        cv::UMatData* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        // The caller's memory is marked so that deallocate leaves it alone.
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override
    {
        // The data is host memory only, so there is nothing more to do here.
        return u != nullptr;
    }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED))
            std::free(u->origdata);
        delete u;
    }
};

}  // namespace

void UseLargeAllocationsForMatrices()
{
    // The allocator is static so that it outlives every matrix that refers to it.
    static LargeMatAllocator allocator;
    cv::Mat::setDefaultAllocator(&allocator);
}

}  // namespace lmtool
