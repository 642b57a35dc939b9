// The memory-information file the external tools read.
#include "platform/memory_info.h"

#include "support/test_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using lumenade::SaturateToUInt32;

TEST(MemoryInfo, LargeMemorySaturatesInsteadOfWrapping)
{
    // Values up to 0xFFFFFFFF pass unchanged. Anything larger, such as 0x100000000, is clamped to
    // 0xFFFFFFFF instead of keeping only its low 32 bits.
    EXPECT_EQ(SaturateToUInt32(0), 0u);
    EXPECT_EQ(SaturateToUInt32(512ull << 20), 512u << 20);
    EXPECT_EQ(SaturateToUInt32(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(SaturateToUInt32(0x100000000ull), 0xFFFFFFFFu);
    EXPECT_EQ(SaturateToUInt32(24ull << 30), 0xFFFFFFFFu);  // would wrap to 0
    EXPECT_GT(lumenade::TotalPhysicalMemory(), 0u);
}

TEST(MemoryInfo, FileHoldsFourLittleEndianBytes)
{
    const std::string dir = lumenade_test::MakeTempDir("mem");
    const std::string path = dir + "/MeMiNfO";
    // The longer old content shows that the file is cut down to exactly four bytes rather than
    // overwritten in place.
    ASSERT_TRUE(lumenade_test::WriteFile(path, "an older, longer content"));
    ASSERT_TRUE(lumenade::WriteMemoryInfoFile(path, 0x12345678u));
    // 0x12345678 is stored low byte first: 78 56 34 12.
    EXPECT_EQ(lumenade_test::ReadFile(path), std::string("\x78\x56\x34\x12", 4));
}

TEST(MemoryInfo, SymbolicLinkIsNotFollowed)
{
    const std::string dir = lumenade_test::MakeTempDir("mem");
    const std::string target = dir + "/precious";
    ASSERT_TRUE(lumenade_test::WriteFile(target, "keep me"));
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/MeMiNfO").c_str()), 0);
    // A symbolic link at the file name makes the write fail, and the file it names keeps its
    // content.
    EXPECT_FALSE(lumenade::WriteMemoryInfoFile(dir + "/MeMiNfO", 1));
    EXPECT_EQ(lumenade_test::ReadFile(target), "keep me");
}

TEST(MemoryInfo, WrittenIntoAnExistingWorkingDirectoryOnly)
{
    const std::string dir = lumenade_test::MakeTempDir("work");
    lumenade::WriteMemoryInfo(dir + "/");
    const std::string bytes = lumenade_test::ReadFile(dir + "/MeMiNfO");
    ASSERT_EQ(bytes.size(), 4u);
    // Rebuilds the value from byte 3 down to byte 0, which reverses the little-endian order.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    EXPECT_EQ(value, SaturateToUInt32(lumenade::TotalPhysicalMemory()));

    // A working folder that does not exist is not created, and no error is raised.
    lumenade::WriteMemoryInfo(dir + "/missing/");
    struct stat st;
    EXPECT_NE(::stat((dir + "/missing").c_str(), &st), 0);
    lumenade::WriteMemoryInfo("");  // nothing to do, nothing written
}
