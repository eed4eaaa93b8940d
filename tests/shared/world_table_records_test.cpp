// The records of the key binds, markers, radio streams and screen elements
// read back what they write, and their readers refuse what is short or
// malformed without moving. Their golden bytes are checked end to end in
// tests/world/.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BitStream.h"
#include "shared/msg_element_values.h"
#include "shared/msg_key_binds.h"
#include "shared/msg_marker_create.h"
#include "shared/msg_radio_stream.h"
#include "shared/msg_screen_show.h"
#include "shared/wire_text.h"
#include "support/record_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes (last argument true), so the stream outlives a temporary such as {0xFF} and
// does not write through the const_cast.
RakNet::BitStream Stream(const Bytes& bytes)
{
    return RakNet::BitStream(const_cast<uint8_t*>(bytes.data()), bytes.size(), true);
}

// Read refuses the bytes and leaves the read position where it was.
template <typename Read>
void ExpectRefused(const Bytes& bytes, Read read)
{
    RakNet::BitStream bs = Stream(bytes);
    EXPECT_FALSE(read(bs)) << HexBytes(bytes);
    // The offset is in bits, so 0 means that not even the first field was consumed.
    EXPECT_EQ(bs.GetReadOffset(), 0u) << HexBytes(bytes);
}

TEST(WorldTableRecords, KeyBinds)
{
    MsgKeyBinds list;
    list.Add({1, 0, 44, 0, 0});
    list.Add({49, 1, 1, 2, 3});
    RakNet::BitStream bs;
    list.Write(bs);
    MsgKeyBinds back;
    ASSERT_TRUE(back.Read(bs));
    EXPECT_FALSE(back.m_bClearAll);
    ASSERT_EQ(back.m_nCount, 2);
    EXPECT_EQ(back.m_aEntries[1].m_nSlot, 49);
    EXPECT_EQ(back.m_aEntries[1].m_nKey3, 3);

    // 0xFF in place of the count means clear everything. back still holds two entries, so the
    // count of 0 shows that a read replaces the old contents.
    RakNet::BitStream clear = Stream({0xFF});
    ASSERT_TRUE(back.Read(clear));
    EXPECT_TRUE(back.m_bClearAll);
    EXPECT_EQ(back.m_nCount, 0);

    // No count, a count of 0, one above the 50 that a list holds, one entry with four of its five
    // bytes, and two entries with the bytes of one.
    for (const Bytes& bad :
         {Bytes{}, Bytes{0}, Bytes{51}, Bytes{1, 0, 0, 0, 0}, Bytes{2, 1, 1, 1, 1, 1}})
        ExpectRefused(bad, [](RakNet::BitStream& s) { MsgKeyBinds m; return m.Read(s); });

    MsgKeyBinds full;
    for (uint8_t slot = 0; slot < 50; ++slot)
        ASSERT_TRUE(full.Add({slot, 0, 1, 0, 0}));
    // Slots 0 to 49 have filled the list; a further Add reports its failure only through the
    // result.
    EXPECT_FALSE(full.Add({50, 0, 1, 0, 0}));

    MsgKeyBindEvent event{7, 1};
    EXPECT_EQ(Hex(event), "0701");
    ExpectRefused({7}, [](RakNet::BitStream& s) { MsgKeyBindEvent e; return e.Read(s); });
}

TEST(WorldTableRecords, MarkerAndElementValues)
{
    MsgMarkerCreate marker{3, CVector(1, 2, 3), 44, 0xDEADBEEF, 7};
    RakNet::BitStream bs;
    marker.Write(bs);
    // 1 + 12 for the position + 1 + 4 + 1 = 19, so the 18 zero bytes below are one short.
    EXPECT_EQ(bs.GetNumberOfBytesUsed(), 19u);
    MsgMarkerCreate back{};
    ASSERT_TRUE(back.Read(bs));
    EXPECT_EQ(back.m_vecPosition.x, 1.0f);
    EXPECT_EQ(back.m_vecPosition.z, 3.0f);
    EXPECT_EQ(back.m_nValue2, 0xDEADBEEFu);
    ExpectRefused(Bytes(18, 0), [](RakNet::BitStream& s) { MsgMarkerCreate m; return m.Read(s); });

    // The id comes first, then the words in order, each with its high byte first: 9 bytes, so 8
    // are refused.
    MsgElementWordPair pair{9, {0x01020304, 0x05060708}};
    EXPECT_EQ(Hex(pair), "09" "01020304" "05060708");
    RakNet::BitStream pairStream;
    pair.Write(pairStream);
    MsgElementWordPair pairBack;
    ASSERT_TRUE(pairBack.Read(pairStream));
    EXPECT_EQ(std::get<1>(pairBack.m_Values), 0x05060708u);
    ExpectRefused(Bytes(8, 0),
                  [](RakNet::BitStream& s) { MsgElementWordPair m; return m.Read(s); });
    ExpectRefused({}, [](RakNet::BitStream& s) { MsgElementId m; return m.Read(s); });
}

TEST(WorldTableRecords, RadioStream)
{
    MsgRadioStream stream{11, "text", "name", 1};
    RakNet::BitStream bs;
    stream.Write(bs);
    // The record holds its texts as pointers, so Read is given strings for the characters; keep
    // them alive while back is in use.
    std::string text, name;
    MsgRadioStream back{};
    ASSERT_TRUE(back.Read(bs, &text, &name));
    EXPECT_STREQ(back.m_pszText, "text");
    EXPECT_STREQ(back.m_pszName, "name");
    EXPECT_EQ(back.m_bFlag, 1);

    // Null texts go out as length 0, and the flag is a single bit that takes up the last byte.
    EXPECT_EQ(Hex(MsgRadioStream{12, nullptr, nullptr, 0}), "0c" "00" "00" "00");
    // Without its flag bit, or with a text longer than the stream.
    for (const Bytes& bad : {Bytes{12, 0, 0}, Bytes{12, 2, 'a'}, Bytes{}}) {
        ExpectRefused(bad, [&](RakNet::BitStream& s) {
            MsgRadioStream m{};
            return m.Read(s, &text, &name);
        });
    }
}

TEST(WorldTableRecords, ShowMessagesCountTheirZero)
{
    // 70000 is above 65535, so it comes back only if the coordinate keeps more than 16 bits.
    MsgScreenTextShow text{4, "abc", 70000, 5, 0xFF00FF00, 1};
    RakNet::BitStream bs;
    text.Write(bs);
    std::string read;
    MsgScreenTextShow back{};
    ASSERT_TRUE(back.Read(bs, &read));
    EXPECT_STREQ(back.m_pszText, "abc");
    EXPECT_EQ(back.m_nX, 70000u);
    EXPECT_EQ(back.m_bFlag, 1);

    // An empty image name still has a count of 1, for its zero.
    MsgScreenImageShow image{2, "", 1, 2, 3, 4, 0.5f, 6, 1};
    RakNet::BitStream imageStream;
    image.Write(imageStream);
    MsgScreenImageShow imageBack{};
    ASSERT_TRUE(imageBack.Read(imageStream, &read));
    EXPECT_STREQ(imageBack.m_pszImage, "");
    EXPECT_EQ(imageBack.m_fAngle, 0.5f);

    // A count of 0, a text without its zero, a short fixed part.
    const Bytes tail(13, 0);
    // Puts 13 bytes behind the text, so that the first two cases fail on the text itself and not
    // for want of data.
    auto withTail = [&](Bytes head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    for (const Bytes& bad : {withTail({4, 0}), withTail({4, 2, 'a', 'b'}), Bytes{4, 1, 0, 0}}) {
        ExpectRefused(bad, [&](RakNet::BitStream& s) {
            MsgScreenTextShow m{};
            return m.Read(s, &read);
        });
    }
    // read was already empty after the image, so this shows that no refused read left part of a
    // text in it.
    EXPECT_TRUE(read.empty());
}

TEST(WorldTableRecords, TerminatedTextsFitTheirField)
{
    RakNet::BitStream bs;
    // Null is written like an empty text: a count of 1 and the zero.
    WriteTerminatedText(bs, TEXT_LENGTH_8, nullptr);
    EXPECT_EQ(HexBytes(bs.GetData(), bs.GetNumberOfBytesUsed()), "0100");

    const std::string longText(400, 'x');
    RakNet::BitStream cut;
    WriteTerminatedText(cut, TEXT_LENGTH_8, longText.c_str());
    // The count byte holds 255 at most and includes the zero, so 254 characters and the zero
    // follow it: 256 bytes.
    ASSERT_EQ(cut.GetNumberOfBytesUsed(), 256u);
    EXPECT_EQ(cut.GetData()[0], 0xFF);
    EXPECT_EQ(cut.GetData()[255], 0);
    std::string back;
    // The limit counts characters without the zero, so 254 accepts a count of 255.
    EXPECT_TRUE(ReadTerminatedText(cut, TEXT_LENGTH_8, 254, &back));
    EXPECT_EQ(back, longText.substr(0, 254));
}

}  // namespace
