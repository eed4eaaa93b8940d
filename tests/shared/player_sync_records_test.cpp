// The synchronisation records on the wire: each is reversed as a whole, so
// its fields stand last first, each big-endian, vectors as z, y, x and the
// vehicle's rotation as w, z, y, x. Distinct values in every field show
// each one at its place.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/msg_player_sync.h"
#include "shared/player_sync_records.h"
#include "shared/vehicle_sync_data.h"
#include "support/record_check.h"

namespace {

OnFootSyncData OnFoot()
{
    return {CVector(1, 2, 3), 4.0f, CVector(5, 6, 7), 0x0102, 0x0304, 0x0506, 0x07, 0x08, 0x09,
            0x0A, 0x0B, 0x0C};
}

VehicleSyncData Vehicle()
{
    VehicleSyncData v{};
    v.m_vecPosition = CVector(1, 2, 3);
    v.m_vecSpeed = CVector(4, 5, 6);
    CQuaternion rotation;
    rotation.x = 7;
    rotation.y = 8;
    rotation.z = 9;
    rotation.w = 10;
    v.m_quatRotation = rotation;
    v.m_nDamageData = 0x11121314;
    v.m_fHealth = 1000.0f;
    v.m_bRespawnFlag = 0x15;
    v.m_afSyncFloats[0] = 0.5f;
    v.m_afSyncFloats[1] = 0.25f;
    v.m_nExtra = 0x1617;
    return v;
}

const char* const kOnFootWire =
    "0c" "0b" "0a" "09" "08" "07"    // flags, weapon, byte 37, action, armour, health
    "0506" "0304" "0102"             // ammunition, carrier, keys
    "40e00000" "40c00000" "40a00000"  // speed z, y, x
    "40800000"                       // heading
    "40400000" "40000000" "3f800000";  // position z, y, x

const char* const kVehicleWire =
    "1617"                                       // extra
    "3e800000" "3f000000"                        // second and first sync value
    "15"                                         // respawn flag
    "447a0000"                                   // health 1000
    "11121314"                                   // damage
    "41200000" "41100000" "41000000" "40e00000"  // rotation w, z, y, x
    "40c00000" "40a00000" "40800000"             // speed z, y, x
    "40400000" "40000000" "3f800000";            // position z, y, x

TEST(PlayerSyncRecords, FieldsStandLastFirst)
{
    EXPECT_EQ(Hex(OnFoot()), kOnFootWire);
    AimSyncData aim{CVector(1, 2, 3), CVector(4, 5, 6)};
    EXPECT_EQ(Hex(aim), "40c00000" "40a00000" "40800000" "40400000" "40000000" "3f800000");
    InCarSyncData inCar{0x0102, 0x0304, 0x0506, 0x07, 0x08, 0x09};
    EXPECT_EQ(Hex(inCar), "09" "08" "07" "0506" "0304" "0102");
    PassengerSyncData passenger{0x0102, 0x03, 0x04, 0x05};
    EXPECT_EQ(Hex(passenger), "05" "04" "03" "0102");
    FarPlayerBlip blip{0x01, 0x0203, 0x0405, 0x0607};
    EXPECT_EQ(Hex(blip), "0607" "0405" "0203" "01");
    EXPECT_EQ(Hex(Vehicle()), kVehicleWire);

    ExpectRoundTrip(OnFoot());
    ExpectRoundTrip(aim);
    ExpectRoundTrip(inCar);
    ExpectRoundTrip(passenger);
    ExpectRoundTrip(blip);
    ExpectRoundTrip(Vehicle());
}

// The messages put their heads before the records; the vehicle record keeps
// its vectors aligned inside them.
TEST(PlayerSyncRecords, ClientMessagesCarryTheRecordsBehindTheirHeads)
{
    const std::string onFoot = kOnFootWire;
    ExpectWire(MsgOnFootSync{0x01020304, OnFoot()}, "01020304" + onFoot);
    ExpectWire(MsgAimSync{5, OnFoot(), {CVector(1, 1, 1), CVector(2, 2, 2)}},
               "00000005" + onFoot + "40000000" "40000000" "40000000" "3f800000" "3f800000"
                                     "3f800000");
    MsgDriverSync driver{7, {1, 2, 3, 4, 5, 6}, Vehicle()};
    ExpectWire(driver, "00000007" "06" "05" "04" "0003" "0002" "0001" + std::string(kVehicleWire));
    ExpectWire(MsgPassengerSync{8, {9, 10, 11, 12}}, "00000008" "0c" "0b" "0a" "0009");
    ExpectWire(MsgUnoccupiedSync{0x0102, 0x0304, Vehicle()},
               "0102" "0304" + std::string(kVehicleWire));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&driver.m_Vehicle) % alignof(CVector), 0u);
}

// The relays carry the sender's one-byte id in place of the sequence; the
// blip list counts from 0.
TEST(PlayerSyncRecords, RelaysCarryTheSenderIdBeforeTheRecords)
{
    const std::string onFoot = kOnFootWire;
    ExpectWire(MsgOnFootRelay{0x2A, OnFoot()}, "2a" + onFoot);
    ExpectWire(MsgAimRelay{1, OnFoot(), {CVector(1, 1, 1), CVector(2, 2, 2)}},
               "01" + onFoot + "40000000" "40000000" "40000000" "3f800000" "3f800000" "3f800000");
    MsgDriverRelay driver{3, {1, 2, 3, 4, 5, 6}, Vehicle()};
    ExpectWire(driver, "03" "06" "05" "04" "0003" "0002" "0001" + std::string(kVehicleWire));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&driver.m_Vehicle) % alignof(CVector), 0u);
    ExpectWire(MsgPassengerRelay{4, {9, 10, 11, 12}}, "04" "0c" "0b" "0a" "0009");

    MsgFarPlayers none;
    ExpectWire(none, "00");
    MsgFarPlayers two;
    two.Add({1, 0x0203, 0x0405, 0x0607});
    two.Add({8, -1, 0, 1});
    ExpectWire(two, "02" "0607" "0405" "0203" "01" "0001" "0000" "ffff" "08");
    MsgFarPlayers full;
    for (uint32_t i = 0; i < MsgFarPlayers::kMaxBlips; ++i)
        EXPECT_TRUE(full.Add({static_cast<uint8_t>(i), 0, 0, 0}));
    EXPECT_FALSE(full.Add({0, 0, 0, 0}));
}

// Times 10, truncated toward zero; only the low 16 bits travel, so a value
// outside their range wraps; what cannot be converted becomes 0.
TEST(PlayerSyncRecords, BlipCoordinatesAreTenthsInSixteenBits)
{
    FarPlayerBlip blip = FarPlayerBlip::Of(7, CVector(-123.45f, 3276.8f, 0.05f));
    // The fields are packed: compared as copies.
    EXPECT_EQ(int{blip.m_nPlayerId}, 7);
    EXPECT_EQ(int{blip.m_nX}, -1234);
    EXPECT_EQ(int{blip.m_nY}, -32768);
    EXPECT_EQ(int{blip.m_nZ}, 0);
    FarPlayerBlip odd = FarPlayerBlip::Of(1, CVector(NAN, INFINITY, 1e30f));
    EXPECT_EQ(int{odd.m_nX}, 0);
    EXPECT_EQ(int{odd.m_nY}, 0);
    EXPECT_EQ(int{odd.m_nZ}, 0);
}

}  // namespace
