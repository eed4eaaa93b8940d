// The client messages of fixed fields and of texts: golden bytes, reading
// back, refusal of what is short without moving, and the bounds of the
// texts (cut or refused, the rest of a cut text skipped).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BitStream.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_world_reports.h"
#include "support/record_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ClientMessages, FixedFieldsOnTheWire)
{
    ExpectWire(MsgAdminTarget{0x2A}, "2a");
    ExpectWire(MsgClassSelect{0xFF}, "ff");
    ExpectWire(MsgDeathReport{1, 2, 3}, "010203");
    ExpectWire(MsgClientEvent168{1, 2}, "0102");
    ExpectWire(MsgClientEvent169{0x01020304, 5, 6}, "01020304" "05" "06");
    ExpectWire(MsgEnterVehicleRequest{0x0102, 3, 4, 5}, "0102" "03" "04" "05");
    ExpectWire(MsgClientEvent172{1, 2, 3}, "010203");
    ExpectWire(MsgWeaponShot{9, CVector(1, 2, 3), CVector(4, 5, 6)},
               "09" "40400000" "40000000" "3f800000" "40c00000" "40a00000" "40800000");
    ExpectWire(MsgProjectileLaunch{9, CVector(1, 2, 3), CVector(4, 5, 6), CQuaternion()},
               "09" "40400000" "40000000" "3f800000" "40c00000" "40a00000" "40800000"
               "3f800000" "00000000" "00000000" "00000000");  // w, z, y, x
    ExpectWire(MsgProjectileExplode{0x0102, CVector(1, 2, 3), 0x0304},
               "0102" "40400000" "40000000" "3f800000" "0304");
    ExpectWire(MsgWeaponRemoved{0x1F}, "1f");
    ExpectWire(MsgReportedNumber{1.5}, "3ff8000000000000");
    ExpectWire(MsgPickupClaim{0x12345678}, "12345678");
    ExpectWire(MsgVehicleExplodeReport{0x0102, 0x03040506, 7}, "0102" "03040506" "07");
    ExpectWire(MsgVehicleByte{0x0102, 3}, "0102" "03");
    ExpectWire(MsgObjectShot{0x0102, 3}, "0102" "03");
    ExpectWire(MsgObjectTouch{0x0102}, "0102");
    // The bit follows the id directly; 17 bits fill three bytes.
    ExpectWire(MsgCrossingReport{0x0102, true}, "0102" "80");
    ExpectWire(MsgCrossingReport{0x0102, false}, "0102" "00");
}

TEST(ClientMessages, ValuesTheFieldsStandFor)
{
    EXPECT_EQ(MsgClassSelect{1}.GetStep(), 1);
    EXPECT_EQ(MsgClassSelect{255}.GetStep(), -1);
    EXPECT_EQ(MsgClassSelect{2}.GetStep(), 0);
    EXPECT_EQ(MsgClassSelect{0}.GetStep(), 0);
    EXPECT_EQ(MsgPickupClaim{0x12345ABC}.GetPickupId(), 0x2BCu);
}

// A length field, then that many bytes of text.
Bytes TextMessage(int lengthBits, uint32_t length, uint32_t present, char fill = 't')
{
    RakNet::BitStream bs;
    if (lengthBits == 16)
        bs.Write(static_cast<uint16_t>(length));
    else
        bs.Write(length);
    std::string text(present, fill);
    bs.Write(text.data(), present);
    return Bytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

template <typename Message>
bool ReadBytes(const Bytes& bytes, Message* message, RakNet::BitSize_t* unread = nullptr,
               RakNet::BitSize_t* offset = nullptr)
{
    RakNet::BitStream bs(const_cast<uint8_t*>(bytes.data()), bytes.size(), false);
    bool ok = message->Read(bs);
    if (unread)
        *unread = bs.GetNumberOfUnreadBits();
    if (offset)
        *offset = bs.GetReadOffset();
    return ok;
}

// Chat and commands keep 511 bytes and skip the rest; a text whose kept
// part is missing is refused.
TEST(ClientMessages, ChatIsCutAt511)
{
    MsgChatText chat{};
    RakNet::BitSize_t unread = 1, offset = 1;
    ASSERT_TRUE(ReadBytes(TextMessage(16, 600, 600), &chat, &unread));
    EXPECT_EQ(strlen(chat.m_szText), 511u);
    EXPECT_EQ(unread, 0u);
    ASSERT_TRUE(ReadBytes(TextMessage(16, 511, 511), &chat));
    EXPECT_EQ(strlen(chat.m_szText), 511u);
    EXPECT_FALSE(ReadBytes(TextMessage(16, 600, 300), &chat, nullptr, &offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_FALSE(ReadBytes(Bytes{0x00}, &chat, nullptr, &offset));
    EXPECT_EQ(offset, 0u);

    MsgPrivateMessage message{};
    message.m_nTargetId = 3;
    strcpy(message.m_Text.m_szText, "hi");
    ExpectWire(message, "03" "0002" "6869");
}

// The login keeps its length, so that a zero inside it stays part of it,
// and is cut to 127 bytes.
TEST(ClientMessages, LoginKeepsItsLength)
{
    MsgAdminLogin login{};
    const Bytes withZero = {0, 0, 0, 5, 'a', 'b', 0, 'c', 'd'};
    ASSERT_TRUE(ReadBytes(withZero, &login));
    EXPECT_EQ(login.m_nLength, 5u);
    EXPECT_EQ(memcmp(login.m_szText, "ab\0cd", 6), 0);
    ASSERT_TRUE(ReadBytes(TextMessage(32, 200, 200), &login));
    EXPECT_EQ(login.m_nLength, 127u);
    EXPECT_EQ(strlen(login.m_szText), 127u);
    ExpectWire(login, "0000007f" + HexBytes(Bytes(127, 't')));
}

// A report is read whole up to 15000 bytes and refused above, without
// moving.
TEST(ClientMessages, ReportUpTo15000)
{
    MsgClientReport report;
    ASSERT_TRUE(ReadBytes(TextMessage(16, 15000, 15000), &report));
    EXPECT_EQ(report.m_nLength, 15000u);
    EXPECT_EQ(strlen(report.m_pText.get()), 15000u);
    MsgClientReport refused;
    RakNet::BitSize_t offset = 1;
    EXPECT_FALSE(ReadBytes(TextMessage(16, 15001, 15001), &refused, nullptr, &offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(refused.m_pText, nullptr);
    EXPECT_FALSE(ReadBytes(TextMessage(16, 200, 100), &refused, nullptr, &offset));
    EXPECT_EQ(offset, 0u);
    ASSERT_TRUE(ReadBytes(TextMessage(16, 0, 0), &report));
    EXPECT_STREQ(report.m_pText.get(), "");
}

}  // namespace
