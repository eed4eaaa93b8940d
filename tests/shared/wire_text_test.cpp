/*
 * Writes texts into RakNet bit streams and reads them back, or reads bytes made by hand. A text
 * travels as a big-endian length of 8, 16 or 32 bits followed by its characters. WriteText
 * shortens what the length cannot count. ReadText has a form that fills a fixed buffer, where
 * TextOverflow chooses between cutting and refusing, and one that fills a std::string up to a
 * limit.
 */
#include "shared/wire_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BitStream.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const RakNet::BitStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(WireText, WritesBigEndianLengthAndBytesWithoutTerminator)
{
    struct Case {
        TextLengthBits bits;
        Bytes expected;
    };
    const Case cases[] = {
        {TEXT_LENGTH_8, {2, 'h', 'i'}},
        {TEXT_LENGTH_16, {0, 2, 'h', 'i'}},
        {TEXT_LENGTH_32, {0, 0, 0, 2, 'h', 'i'}},
    };
    for (const Case& c : cases) {
        RakNet::BitStream stream;
        WriteText(stream, c.bits, "hi");
        EXPECT_EQ(Written(stream), c.expected) << int(c.bits);
    }
}

TEST(WireText, CutsATextTheLengthFieldCannotHold)
{
    std::string text(300, 'x');
    RakNet::BitStream stream;
    // Eight bits count up to 255, so 255 of the 300 characters go out behind one length byte: 256
    // bytes.
    WriteText(stream, TEXT_LENGTH_8, text.c_str());
    Bytes bytes = Written(stream);
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[0], 255);
}

TEST(WireText, ReadsBehindPackedBits)
{
    RakNet::BitStream stream;
    // One bit in front shifts all that follows off the byte boundaries, so the reader cannot
    // simply copy whole bytes; the 9 behind the text shows that it stopped at the right bit.
    stream.Write1();
    WriteText(stream, TEXT_LENGTH_16, "abc");
    stream.Write(static_cast<uint8_t>(9));
    bool bit = stream.ReadBit();
    char text[8];
    ASSERT_TRUE(ReadText(stream, TEXT_LENGTH_16, text, sizeof(text), TextOverflow::Refuse));
    uint8_t after = 0;
    ASSERT_TRUE(stream.Read(after));
    EXPECT_TRUE(bit);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(after, 9);
}

TEST(WireText, ReadsAnEmptyTextBehindPackedBits)
{
    RakNet::BitStream stream;
    stream.Write1();
    WriteText(stream, TEXT_LENGTH_8, "");
    stream.Write(static_cast<uint8_t>(9));
    stream.ReadBit();
    // Filled beforehand, so that an empty result proves that ReadText wrote the terminator.
    char text[8] = "x";
    ASSERT_TRUE(ReadText(stream, TEXT_LENGTH_8, text, sizeof(text), TextOverflow::Cut));
    uint8_t after = 0;
    ASSERT_TRUE(stream.Read(after));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(after, 9);
}

// What a reader does with texts of every kind of length, into a buffer of
// 4 bytes (3 characters).
TEST(WireText, BoundsEveryReadByItsBuffer)
{
    struct Case {
        const char* what;
        Bytes wire;
        TextOverflow overflow;
        bool ok;
        const char* text;
        int nextByte;  // the byte read after the text, -1 when none is left
    };
    const Case cases[] = {
        {"fits", {3, 'a', 'b', 'c', 7}, TextOverflow::Cut, true, "abc", 7},
        {"empty", {0, 7}, TextOverflow::Refuse, true, "", 7},
        {"cut, rest skipped", {5, 'a', 'b', 'c', 'd', 'e', 7}, TextOverflow::Cut, true, "abc", 7},
        {"cut, rest missing", {5, 'a', 'b', 'c', 'd'}, TextOverflow::Cut, true, "abc", -1},
        {"refused", {5, 'a', 'b', 'c', 'd', 'e'}, TextOverflow::Refuse, false, "", 0},
        {"bytes missing", {3, 'a', 'b'}, TextOverflow::Cut, false, "", 0},
        {"length missing", {}, TextOverflow::Cut, false, "", 0},
    };
    for (const Case& c : cases) {
        // The stream does not copy the bytes (third argument false), so they have to live as long
        // as it does.
        Bytes wire = c.wire;
        RakNet::BitStream stream(wire.data(), static_cast<unsigned>(wire.size()), false);
        // No zero anywhere, so the empty text expected after a failure has to come from ReadText.
        char text[4] = {'z', 'z', 'z', 'z'};
        bool ok = ReadText(stream, TEXT_LENGTH_8, text, sizeof(text), c.overflow);
        ASSERT_EQ(ok, c.ok) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
        if (!c.ok)
            continue;
        uint8_t next = 0;
        bool more = stream.Read(next);
        // A length of 5 with four characters present still succeeds when cutting, as the three
        // that fit are there; nothing is left to read then, hence -1.
        EXPECT_EQ(more ? next : -1, c.nextByte) << c.what;
    }
}

TEST(WireText, ReadsWholeTextsUpToALimit)
{
    Bytes wire = {0, 5, 'h', 'e', 'l', 'l', 'o'};
    std::string text;
    RakNet::BitStream exact(wire.data(), static_cast<unsigned>(wire.size()), false);
    ASSERT_TRUE(ReadText(exact, TEXT_LENGTH_16, 5, &text));
    EXPECT_EQ(text, "hello");

    RakNet::BitStream tooLong(wire.data(), static_cast<unsigned>(wire.size()), false);
    // text still holds "hello" here, so finding it empty shows that a refusal clears it.
    EXPECT_FALSE(ReadText(tooLong, TEXT_LENGTH_16, 4, &text));
    EXPECT_TRUE(text.empty());

    // Six bytes hold the length and four of the five characters, so it is the missing byte that
    // fails and not the limit of 100.
    RakNet::BitStream truncated(wire.data(), 6, false);
    EXPECT_FALSE(ReadText(truncated, TEXT_LENGTH_16, 100, &text));
}

}  // namespace
