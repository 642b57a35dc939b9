// The program directory is the folder of the running test executable.
#include "imaging/program_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(ProgramDirectory, IsTheFolderOfTheExecutable)
{
    std::string dir = lumenade::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_NE(dir.back(), '/');
    EXPECT_EQ(::access((dir + "/test_core").c_str(), X_OK), 0) << dir;
}
