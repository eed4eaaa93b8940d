/*
 * Writes small files into a temporary folder and checks which paths platform::OpenRegularFile
 * accepts and what reads at given offsets return.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

TEST(OpenRegularFile, ReadsAtOffsetsAndStopsAtTheEnd)
{
    TempDir dir;
    dir.Write("f", "0123456789");
    uint64_t size = 0;
    platform::File* file = platform::OpenRegularFile(dir.File("f").c_str(), &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 10u);
    char buf[8] = {};
    EXPECT_EQ(platform::ReadFileAt(file, 3, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // Eight bytes are asked for but only 10 - 7 = 3 remain, so the count comes back short.
    EXPECT_EQ(platform::ReadFileAt(file, 7, buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(platform::ReadFileAt(file, 20, buf, 8), 0u);
    platform::CloseFile(file);
}

TEST(OpenRegularFile, RefusesAnythingButARegularFile)
{
    TempDir dir;
    dir.Write("sub/x", "x");
    // Opening a pipe for reading normally blocks until a writer appears, so the refusal has to
    // come without that wait.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    uint64_t size = 0;
    for (const char* name : {"pipe", "sub", "missing"})
        EXPECT_EQ(platform::OpenRegularFile(dir.File(name).c_str(), &size), nullptr) << name;
}

}  // namespace
