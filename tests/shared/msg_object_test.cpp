// The object stream-in record reads back what it writes in each of its four
// lengths, and its reader refuses a payload that ends before the last field
// its motion bits announce, without moving. The golden bytes of every
// object message are checked end to end in tests/entities/object_test.cpp.
#include "shared/msg_object.h"

#include <gtest/gtest.h>

#include <BitStream.h>

#include <vector>

#include "support/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

MsgObjectStreamIn Record(uint8_t motion)
{
    MsgObjectStreamIn msg{};
    msg.m_nObjectId = 2999;
    msg.m_nModel = 0xABCD;
    msg.m_nAlpha = 7;
    msg.m_vecPosition = CVector(1, 2, 3);
    msg.m_quatRotation = CQuaternion(0, 0, 0.6f, 0.8f);
    msg.m_nFlags = 3;
    msg.m_nMotion = motion;
    if (motion & MsgObjectStreamIn::kMoving) {
        msg.m_nMoveTimeLeft = 70000;
        msg.m_vecMoveTarget = CVector(4, 5, 6);
    }
    if (motion & MsgObjectStreamIn::kRotating) {
        msg.m_nRotateTimeLeft = 5;
        msg.m_quatRotateTarget = CQuaternion(0.6f, 0, 0, 0.8f);
    }
    return msg;
}

TEST(MsgObjectStreamIn, ReadsBackEachLengthAndRefusesShortPayloads)
{
    const struct {
        uint8_t motion;
        uint32_t bytes;
    } cases[] = {{0, 35}, {1, 51}, {2, 55}, {3, 71}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.motion));
        RakNet::BitStream written;
        Record(c.motion).Write(written);
        ASSERT_EQ(written.GetNumberOfBytesUsed(), c.bytes);
        Bytes bytes(written.GetData(), written.GetData() + c.bytes);

        RakNet::BitStream whole(bytes.data(), c.bytes, true);
        MsgObjectStreamIn back{};
        ASSERT_TRUE(back.Read(whole));
        EXPECT_EQ(back.m_nObjectId, 2999);
        EXPECT_EQ(back.m_nModel, 0xABCD);
        EXPECT_EQ(back.m_vecPosition.z, 3.0f);
        EXPECT_EQ(back.m_quatRotation.z, 0.6f);
        EXPECT_EQ(back.m_nFlags, 3);
        EXPECT_EQ(back.m_nMotion, c.motion);
        EXPECT_EQ(back.m_nMoveTimeLeft, Record(c.motion).m_nMoveTimeLeft);
        EXPECT_EQ(back.m_vecMoveTarget.x, Record(c.motion).m_vecMoveTarget.x);
        EXPECT_EQ(back.m_nRotateTimeLeft, Record(c.motion).m_nRotateTimeLeft);
        EXPECT_EQ(back.m_quatRotateTarget.x, Record(c.motion).m_quatRotateTarget.x);

        RakNet::BitStream shorter(bytes.data(), c.bytes - 1, true);
        EXPECT_FALSE(back.Read(shorter)) << HexBytes(bytes);
        EXPECT_EQ(shorter.GetReadOffset(), 0u);
    }
}

}  // namespace
