/*
 * Checks that log lines reach console and file alike, and how the bounded string copy cuts and
 * fills.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/safe_str.h"

namespace {

std::string ReadAll(FILE* f)
{
    std::string s;
    // Going from writing to reading on one stream needs a reposition in between.
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(LogPrintf, WritesConsoleAndFileAndCutsAt511)
{
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    g_pLogFile = file;
    std::string longText(600, 'x');
    testing::internal::CaptureStdout();
    LogPrintf("a %d", 1);
    LogPrintf("%s", longText.c_str());
    LogPrintf("ends in a line end\n");
    std::string console = testing::internal::GetCapturedStdout();
    // Cleared before the file is closed, so no later log line writes to a dead stream.
    g_pLogFile = nullptr;

    // A line end is added even to text that has one, which leaves an empty line.
    std::string expected = "a 1\n" + std::string(511, 'x') + "\nends in a line end\n\n";
    EXPECT_EQ(console, expected);
    EXPECT_EQ(ReadAll(file), expected);
    fclose(file);
}

TEST(SafeStrCopy, CopiesAtMostNMinusOneAndZeroFills)
{
    char buf[8];
    memset(buf, 'Z', sizeof(buf));
    SafeStrCopy(buf, "abc", 6);
    // Zeros fill up to n, here 6; the two bytes beyond stay.
    EXPECT_EQ(0, memcmp(buf, "abc\0\0\0ZZ", 8));

    memset(buf, 'Z', sizeof(buf));
    SafeStrCopy(buf, "abcdefgh", 4);
    EXPECT_EQ(0, memcmp(buf, "abc\0ZZZZ", 8));

    memset(buf, 'Z', sizeof(buf));
    SafeStrCopy(buf, "abc", 0);
    EXPECT_EQ(buf[0], 'Z');

    SafeStrCopy(buf, "abc", 1);
    EXPECT_EQ(buf[0], '\0');
}

}  // namespace
