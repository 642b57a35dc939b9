// The engine's large buffers: blocks of several megabytes take over the pages
// of released ones, and no two blocks in use ever share a byte.
#include "retinex/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using lumenade::retinex::LargeBuffer;
using lumenade::retinex::ReleaseSparePages;

constexpr std::size_t kMB = std::size_t(1) << 20;

std::size_t Count(const LargeBuffer<std::uint8_t>& b, std::uint8_t v)
{
    return static_cast<std::size_t>(std::count(b.Data(), b.Data() + b.Size(), v));
}

// Released blocks' bytes turn up in a later block too big for any one of
// them, its pages taken from both; smaller blocks share a released one
// between them. Once the spare pages are given back, a block is new memory
// again.
TEST(LargeBuffer, LaterBlocksTakeTheReleasedPages)
{
    ReleaseSparePages();
    {
        LargeBuffer<std::uint8_t> a(8 * kMB), b(6 * kMB);
        std::memset(a.Data(), 'a', a.Size());
        std::memset(b.Data(), 'b', b.Size());
    }
    {
        LargeBuffer<std::uint8_t> c(20 * kMB);
        EXPECT_EQ(Count(c, 'a'), 8 * kMB);
        EXPECT_EQ(Count(c, 'b'), 6 * kMB);
        std::memset(c.Data(), 'c', c.Size());
    }
    {
        LargeBuffer<std::uint8_t> d(5 * kMB), e(5 * kMB);
        EXPECT_EQ(Count(d, 'c'), d.Size());
        EXPECT_EQ(Count(e, 'c'), e.Size());
    }
    ReleaseSparePages();
    LargeBuffer<std::uint8_t> fresh(8 * kMB);
    EXPECT_EQ(Count(fresh, 0), fresh.Size());
}

// Blocks made and released in turn, of sizes that fit a released block
// whole, take its first pages, or need several: each keeps what was written
// to it while the others are written.
TEST(LargeBuffer, BlocksInUseNeverOverlap)
{
    ReleaseSparePages();
    struct Step {
        int make;     // the block made, 0 for none
        double mb;    // its size
        int release;  // the block released after it, 0 for none
    };
    const Step steps[] = {{1, 12, 0}, {2, 4.5, 0},  {3, 30, 1}, {4, 5, 0}, {5, 3.99, 3},  {6, 0.5, 0},
                          {7, 13, 2}, {8, 9.01, 4}, {9, 40, 0}, {10, 4, 7}, {11, 24, 9}, {12, 6, 0}};
    std::map<int, std::unique_ptr<LargeBuffer<std::uint8_t>>> live;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "block " << s.make);
        auto block = std::make_unique<LargeBuffer<std::uint8_t>>(static_cast<std::size_t>(s.mb * kMB));
        std::memset(block->Data(), s.make, block->Size());
        live[s.make] = std::move(block);
        live.erase(s.release);
        for (const auto& [id, b] : live)
            ASSERT_EQ(Count(*b, static_cast<std::uint8_t>(id)), b->Size()) << "block " << id;
    }
    live.clear();
    ReleaseSparePages();
}

}  // namespace
