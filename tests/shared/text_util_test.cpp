/*
 * Checks the text helpers on literals: copying in lower case into a bounded buffer, prefix, suffix
 * and order tests that ignore case, and finding the file name in a path.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shared/text_util.h"

namespace {

TEST(StrCopyLower, LowersAndCutsToNMinusOne)
{
    char buf[6];
    memset(buf, 'Z', sizeof(buf));
    // The size counts the terminator, so 6 leaves room for five characters.
    StrCopyLower(buf, "WeApOnS/", 6);
    EXPECT_STREQ(buf, "weapo");
    StrCopyLower(buf, "A\xC9", 6);  // bytes above 127 stay as they are
    EXPECT_STREQ(buf, "a\xC9");
    buf[0] = 'Z';
    // With a size of 0 not even a terminator may be written.
    StrCopyLower(buf, "abc", 0);
    EXPECT_EQ(buf[0], 'Z');
}

TEST(TextUtil, PrefixAndSuffixTestsIgnoreCase)
{
    struct Case {
        const char* text;
        const char* affix;
        bool starts;
        bool ends;
    } cases[] = {
        {"weapons/W100.7z", "WEAPONS/", true, false},
        {"weapons/W100.7z", ".7Z", false, true},
        {"abc", "", true, false},
        {"", "", true, false},
        {"ab", "abc", false, false},
        {"abc", "abc", true, true},
        {"xabc", "bc", false, true},
    };
    // An empty affix counts as a prefix but not as a suffix, even of an empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(StrStartsWithNoCase(c.text, c.affix), c.starts) << c.text << " / " << c.affix;
        EXPECT_EQ(StrEndsWithNoCase(c.text, c.affix), c.ends) << c.text << " / " << c.affix;
    }
}

TEST(TextUtil, CompareNoCaseOrdersLikeLowerCase)
{
    EXPECT_EQ(StrCompareNoCase("Store", "sTORE"), 0);
    EXPECT_LT(StrCompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(StrCompareNoCase("abcd", "ABC"), 0);
    EXPECT_LT(StrCompareNoCase("", "a"), 0);
}

TEST(GetFileNamePart, TakesTheTextAfterTheLastSeparator)
{
    const char* path = "weapons\\deep/w100.7z";
    // The result points into the argument, behind the last separator of either kind: 7 + 1 + 4 + 1
    // = 13.
    EXPECT_EQ(GetFileNamePart(path), path + 13);
    const char* back = "a/b\\c";
    EXPECT_EQ(GetFileNamePart(back), back + 4);
    // Without a separator the result is null, not the whole text, while a trailing separator gives
    // an empty name.
    EXPECT_EQ(GetFileNamePart("w100.7z"), nullptr);
    const char* trailing = "dir/";
    EXPECT_STREQ(GetFileNamePart(trailing), "");
}

}  // namespace
