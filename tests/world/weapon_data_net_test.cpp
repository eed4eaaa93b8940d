// What players receive of the weapon data: real clients over loopback
// against a started network manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shared/message_ids.h"
#include "shared/network_manager.h"
#include "support/test_server.h"
#include "testclient/test_client.h"
#include "world/weapon_data.h"

namespace {

using testclient::CTestClient;
using Bytes = std::vector<uint8_t>;

constexpr int kQuietMs = 300;  // how long a client listens for what must not come

// Each test drives CWeaponData's static calls and reads the resulting message 222 from two joined
// clients. The bytes are the identifier, an entry count, then six bytes per entry: weapon, field
// and a 32-bit value, high byte first.
class WeaponDataNet : public testing::Test {
protected:
    void SetUp() override
    {
        // The overrides are global, so one left by an earlier test would show up in the joining
        // player's list.
        g_WeaponData.clear();
        ASSERT_TRUE(m_loopback.Started());
        m_nFirst = m_loopback.ConnectJoined(m_first);
        ASSERT_NE(m_nFirst, kNoPlayerIndex);
        ASSERT_NE(m_loopback.ConnectJoined(m_second), kNoPlayerIndex);
        g_pNetworkManager = &m_loopback.Net();
    }
    void TearDown() override
    {
        // Cleared here because m_loopback, which owns the manager, is destroyed only after
        // TearDown.
        g_pNetworkManager = nullptr;
        g_WeaponData.clear();
    }

    // The next 222 of the client, identifier included; empty when none came.
    static Bytes Next(CTestClient& client, int timeoutMs = 3000)
    {
        auto message = client.WaitFor(MSG_WEAPON_DATA, timeoutMs);
        return message ? message->bytes : Bytes{};
    }
    // Takes one message from each client, so successive calls also check the order of sending.
    void ExpectBoth(const Bytes& expected)
    {
        EXPECT_EQ(Next(m_first), expected);
        EXPECT_EQ(Next(m_second), expected);
    }

    CLoopbackServer m_loopback{4, 4, ""};
    CTestClient m_first, m_second;
    uint32_t m_nFirst = kNoPlayerIndex;
};

TEST_F(WeaponDataNet, EverySetAndResetReachesEveryPlayer)
{
    ASSERT_TRUE(CWeaponData::Set(0, 3, 99.9));
    // Field 3 travels as an integer, 99.9 cut to 99; field 2 below travels as float bits, 2.5
    // being 0x40200000.
    ExpectBoth({222, 1, 0, 3, 0, 0, 0, 99});
    ASSERT_TRUE(CWeaponData::Set(1, 2, 2.5));
    ExpectBoth({222, 1, 1, 2, 0x40, 0x20, 0x00, 0x00});
    // An unchanged value goes out again.
    ASSERT_TRUE(CWeaponData::Set(1, 2, 2.5));
    ExpectBoth({222, 1, 1, 2, 0x40, 0x20, 0x00, 0x00});
    ASSERT_TRUE(CWeaponData::Set(33, 1, -1.0));
    ExpectBoth({222, 1, 33, 1, 0xFF, 0xFF, 0xFF, 0xFF});

    ASSERT_TRUE(CWeaponData::ResetField(1, 2));
    // A field reset sets the high bit of the field byte, 0x80 | 2 = 0x82, with all value bits set.
    ExpectBoth({222, 1, 1, 0x82, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(CWeaponData::ResetWeapon(33));
    ExpectBoth({222, 1, 33, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    CWeaponData::ResetAll();
    ExpectBoth({222, 1, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF});
}

TEST_F(WeaponDataNet, RefusedSetsAndResetsOfNothingSendNothing)
{
    // One existing override lets the resets below miss in different ways: another field of weapon
    // 5, and weapons with nothing set.
    ASSERT_TRUE(CWeaponData::Set(5, 5, 1.0));
    ExpectBoth({222, 1, 5, 5, 0, 0, 0, 1});

    EXPECT_FALSE(CWeaponData::Set(34, 1, 1.0));
    EXPECT_FALSE(CWeaponData::Set(0, 26, 1.0));
    // A reset that finds nothing still returns true; only the refused sets return false.
    EXPECT_TRUE(CWeaponData::ResetField(5, 6));
    EXPECT_TRUE(CWeaponData::ResetField(6, 5));
    EXPECT_TRUE(CWeaponData::ResetWeapon(4));
    EXPECT_TRUE(CWeaponData::ResetWeapon(-1));
    EXPECT_FALSE(m_first.Received(MSG_WEAPON_DATA, kQuietMs));
    // No further wait is needed, as the first client's quiet period has covered both.
    EXPECT_FALSE(m_second.Received(MSG_WEAPON_DATA, 0));

    // With nothing set, resetting everything is still told.
    CWeaponData::ResetAll();
    ExpectBoth({222, 1, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    CWeaponData::ResetAll();
    ExpectBoth({222, 1, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF});
}

TEST_F(WeaponDataNet, AJoiningPlayerGetsTheOverridesInMessagesOfTwenty)
{
    CWeaponData::SendAllTo(m_nFirst);
    EXPECT_FALSE(m_first.Received(MSG_WEAPON_DATA, kQuietMs));

    // Set in descending order, so the ascending list expected below cannot come from insertion
    // order.
    for (int32_t weapon = 33; weapon >= 31; --weapon) {
        for (int32_t field = 15; field >= 1; --field)
            ASSERT_TRUE(CWeaponData::Set(weapon, field, field));
    }
    // Drains the 45 single-entry broadcasts, 3 weapons by 15 fields, which would otherwise be read
    // as the joining player's list.
    for (int i = 0; i < 45; ++i) {
        ASSERT_FALSE(Next(m_first).empty());
        ASSERT_FALSE(Next(m_second).empty());
    }

    CWeaponData::SendAllTo(m_nFirst);
    Bytes all;
    for (size_t count : {20u, 20u, 5u}) {
        Bytes message = Next(m_first);
        // Full messages hold 2 + 6 * 20 = 122 bytes, the last 2 + 6 * 5 = 32.
        ASSERT_EQ(message.size(), 2 + 6 * count);
        EXPECT_EQ(message[0], 222);
        EXPECT_EQ(message[1], count);
        all.insert(all.end(), message.begin() + 2, message.end());
    }
    Bytes expected;
    for (int k = 0; k < 45; ++k) {
        // k = 20, the second message's first entry, gives weapon 32, field 6: a weapon's fields
        // may be split between messages.
        uint8_t weapon = static_cast<uint8_t>(31 + k / 15);
        uint8_t field = static_cast<uint8_t>(1 + k % 15);
        uint32_t value = CWeaponData::Encode(field, field);
        expected.insert(expected.end(), {weapon, field, static_cast<uint8_t>(value >> 24),
                                         static_cast<uint8_t>(value >> 16),
                                         static_cast<uint8_t>(value >> 8),
                                         static_cast<uint8_t>(value)});
    }
    EXPECT_EQ(all, expected);
    EXPECT_FALSE(m_second.Received(MSG_WEAPON_DATA, kQuietMs));
}

}  // namespace
