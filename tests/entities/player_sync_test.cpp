// The rules a player's records are held to: health and armour may not rise
// above what the server granted, weapons and ammunition not beyond the
// slots; while a change of the server is on its way (its sequence not yet
// echoed, less than 3000 ms old) the server's values stand. Records go to
// real players of a joined world, the log lines are read as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/disconnect_reason.h"
#include "shared/player_sync_records.h"
#include "support/placed_players.h"

namespace {

using testclient::CTestClient;

constexpr int32_t kUpdateEvent = 11;
constexpr int32_t kStateChangeEvent = 16;
constexpr int32_t kActionEvent = 17;
constexpr int32_t kFlag0Event = 18;
constexpr int32_t kFlag1Event = 19;
constexpr int32_t kKeysEvent = 20;

std::vector<float> V(const CVector& v) { return {v.x, v.y, v.z}; }

class PlayerSync : public PlacedPlayers {
protected:
    // Alice standing where she is, with the given values.
    OnFootSyncData Record(uint8_t health, uint8_t armour, uint8_t weapon = 0, uint16_t ammo = 0)
    {
        OnFootSyncData record{};
        record.m_vecPosition = kAliceAt;
        record.m_nHealth = health;
        record.m_nArmour = armour;
        record.m_nWeapon = weapon;
        record.m_nAmmo = ammo;
        return record;
    }
    // What applying the record logs.
    std::string Apply(const OnFootSyncData& record)
    {
        return Logged([&] { alice->ApplyOnFootSync(record, true); });
    }
    void SetChecks(bool on)
    {
        char line[] = "anticheat 0";
        line[10] = on ? '1' : '0';
        Server().ParseConfigLine(line);
    }
    // The frame tick, at once.
    void At(uint32_t tick)
    {
        SetTick(tick);
        Server().UpdateTick();
    }
    bool Kicked() const { return alice->GetPendingRemoval() == REMOVAL_KICK; }
};

enum Gate { OPEN, STAMPED, STAMPED_ACKED, STAMPED_LONG_AGO };

struct GuardedCase {
    const char* what;
    bool armour;
    Gate gate;
    bool checks;
    uint8_t sent;
    uint8_t kept;
    const char* log;
};

// The stored value is 50 in every case.
const GuardedCase kGuardedCases[] = {
    {"lower is taken", false, OPEN, true, 40, 40, ""},
    {"equal is taken", false, OPEN, true, 50, 50, ""},
    {"a rise kicks", false, OPEN, true, 51, 50,
     "Kicking player 'Alice' (0), health increased from 50 to 51.\n"},
    {"a rise without checks is dropped", false, OPEN, false, 90, 50, ""},
    {"lower waits for the change", false, STAMPED, true, 40, 50, ""},
    {"a rise waits quietly", false, STAMPED, true, 90, 50, ""},
    {"the echoed change opens the gate", false, STAMPED_ACKED, true, 40, 40, ""},
    {"3000 ms open it too", false, STAMPED_LONG_AGO, true, 40, 40, ""},
    {"a rise after the change kicks", false, STAMPED_ACKED, true, 60, 50,
     "Kicking player 'Alice' (0), health increased from 50 to 60.\n"},
    {"armour lower", true, OPEN, true, 10, 10, ""},
    {"armour rise kicks", true, OPEN, true, 200, 50,
     "Kicking player 'Alice' (0), armour increased from 50 to 200.\n"},
    {"armour rise without checks", true, OPEN, false, 200, 50, ""},
    {"armour waits for its change", true, STAMPED, true, 10, 50, ""},
};

TEST_F(PlayerSync, HealthAndArmourNeverRiseAboveTheServersValue)
{
    uint32_t base = Tick();
    for (const GuardedCase& c : kGuardedCases) {
        SCOPED_TRACE(c.what);
        At(base += 10000);
        SetChecks(c.checks);
        alice->SetPendingRemoval(REMOVAL_NONE);
        alice->SetHealth(100, false);
        alice->SetArmour(100, false);
        if (c.armour)
            alice->SetArmour(50, false);
        else
            alice->SetHealth(50, false);
        // The gate of the other value stays open.
        if (c.gate != OPEN) {
            uint32_t seq =
                alice->StampServerChange(c.armour ? SERVER_CHANGE_ARMOUR : SERVER_CHANGE_HEALTH);
            if (c.gate == STAMPED_ACKED)
                alice->AcknowledgeSequence(seq);
        }
        if (c.gate == STAMPED_LONG_AGO)
            At(base + 3001);
        else if (c.gate == STAMPED)
            At(base + 2000);
        std::string log = c.armour ? Apply(Record(alice->GetHealth(), c.sent))
                                   : Apply(Record(c.sent, alice->GetArmour()));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(c.armour ? alice->GetArmour() : alice->GetHealth(), c.kept);
        EXPECT_EQ(Kicked(), std::string(c.log).size() > 0);
        // The record is applied whole all the same.
        EXPECT_EQ(alice->GetState(), PLAYER_STATE_ON_FOOT);
    }
    SetChecks(true);
}

struct WeaponCase {
    const char* what;
    bool stamped;  // a grant not yet echoed, 1 s old
    uint8_t weapon;
    uint16_t ammo;
    uint8_t held;      // current weapon afterwards
    uint16_t heldAmmo;
    uint8_t slot;      // current slot afterwards
    const char* log;
};

// Alice holds weapon 27 (slot 6) with 100 rounds and the fist.
const WeaponCase kWeaponCases[] = {
    {"fewer rounds are taken", false, 27, 80, 27, 80, 6, ""},
    {"more rounds kick", false, 27, 120, 27, 100, 6,
     "Kicking player 'Alice' (0), weapon 27 ammo increased from 100 to 120.\n"},
    {"an ungranted weapon kicks", false, 31, 50, 0, 0, 0,
     "Kicking player 'Alice' (0), acquired weapon 31.\n"},
    {"an ungranted weapon without rounds is the fist", false, 31, 0, 0, 0, 0, ""},
    {"weapon 34 is the client's", false, 34, 999, 34, 999, 9, ""},
    {"a weapon of no slot is the fist", false, 35, 7, 0, 0, 0, ""},
    {"a weapon far outside the table too", false, 255, 7, 0, 0, 0, ""},
    {"the fist may count up", false, 0, 5, 0, 5, 0, ""},
    {"a pending grant keeps the slot's weapon", true, 31, 50, 0, 0, 7, ""},
    {"a pending grant keeps the slot's rounds", true, 27, 500, 27, 100, 6, ""},
};

TEST_F(PlayerSync, WeaponsAndRoundsStayWithinWhatWasGranted)
{
    uint32_t base = Tick();
    for (bool checks : {true, false}) {
        SetChecks(checks);
        for (const WeaponCase& c : kWeaponCases) {
            SCOPED_TRACE(std::string(c.what) + (checks ? "" : ", checks off"));
            At(base += 10000);
            alice->SetPendingRemoval(REMOVAL_NONE);
            alice->SetWeapon(27, 100, 0);
            alice->SetWeapon(0, 0, 0);
            if (!c.stamped)
                alice->AcknowledgeSequence(alice->StampServerChange(SERVER_CHANGE_WEAPONS));
            else
                At(base + 1000);
            EXPECT_EQ(Apply(Record(100, 0, c.weapon, c.ammo)), c.log);
            EXPECT_EQ(Kicked(), std::string(c.log).size() > 0);
            EXPECT_EQ(alice->GetWeapon(), c.held);
            EXPECT_EQ(alice->GetWeaponSlot(), c.slot);
            EXPECT_EQ(alice->GetSlotWeapon(c.slot), c.held);
            EXPECT_EQ(alice->GetSlotAmmo(c.slot), c.heldAmmo);
        }
    }
    SetChecks(true);
}

// Slots whose rounds ran out hold nothing any more; the fist keeps its
// entry.
TEST_F(PlayerSync, EmptySlotsAreCleared)
{
    alice->SetWeapon(27, 0, 0);
    alice->SetWeapon(1, 0, 0);
    At(Tick() + 3001);
    Apply(Record(100, 0));
    EXPECT_EQ(alice->GetSlotWeapon(6), 0);
    EXPECT_EQ(alice->GetSlotWeapon(0), 1);
}

// Every accepted record passes through the state setter, whose event comes
// also when the state stays; an aim record raises two.
TEST_F(PlayerSync, EachRecordReportsItsState)
{
    Apply(Record(100, 0));
    Apply(Record(100, 0));
    OnFootSyncData record = Record(100, 0);
    Logged([&] { alice->ApplyAimSync(record, {CVector(1, 2, 3), CVector(4, 5, 6)}); });
    std::vector<std::vector<int32_t>> states;
    for (const ProbeEvent& e : EventsOf(kStateChangeEvent))
        states.push_back({e.args[0], e.args[1], e.args[2]});
    const int32_t id = static_cast<int32_t>(a);
    EXPECT_EQ(states, (std::vector<std::vector<int32_t>>{
                          {id, PLAYER_STATE_NONE, PLAYER_STATE_ON_FOOT},
                          {id, PLAYER_STATE_ON_FOOT, PLAYER_STATE_ON_FOOT},
                          {id, PLAYER_STATE_ON_FOOT, PLAYER_STATE_ON_FOOT},
                          {id, PLAYER_STATE_ON_FOOT, PLAYER_STATE_AIM}}));
    EXPECT_EQ(V(*alice->GetAim2()), V(CVector(4, 5, 6)));
}

// Values that are not numbers count as 0 and never reach the position,
// the speed the streamer looks ahead along, or the aim.
TEST_F(PlayerSync, ValuesThatAreNotFiniteCountAsZero)
{
    OnFootSyncData record = Record(100, 0);
    record.m_vecPosition = CVector(NAN, 5.0f, INFINITY);
    record.m_vecSpeed = CVector(NAN, -INFINITY, 2.0f);
    record.m_fHeading = NAN;
    Apply(record);
    EXPECT_EQ(V(*alice->GetPosition()), V(CVector(0.0f, 5.0f, 0.0f)));
    EXPECT_EQ(V(*alice->GetSpeed()), V(CVector(0.0f, 0.0f, 2.0f)));
    EXPECT_EQ(alice->GetHeading(), 0.0f);
    CVector average = alice->GetAverageSpeed();
    EXPECT_TRUE(std::isfinite(average.x) && std::isfinite(average.y) && std::isfinite(average.z));
    Logged([&] { alice->ApplyAimSync(Record(100, 0), {CVector(NAN, 1, 1), CVector(1, 1, NAN)}); });
    EXPECT_EQ(V(*alice->GetAim1()), V(CVector(0, 1, 1)));
    EXPECT_EQ(V(*alice->GetAim2()), V(CVector(1, 1, 0)));
}

// A player who is not spawned, or inside the window after an entry, is
// only marked active.
TEST_F(PlayerSync, RecordsOutsideTheGameOnlyMarkHimActive)
{
    alice->SetEntryAckPending(true);
    Apply(Record(10, 0));
    alice->SetEntryAckPending(false);
    alice->ClearSpawned();
    Apply(Record(10, 0));
    EXPECT_EQ(alice->GetHealth(), 100);
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE);
    EXPECT_TRUE(EventsOf(kStateChangeEvent).empty());
}

// Away after more than 4000 ms without a record, back with the next one.
TEST_F(PlayerSync, SilenceMakesHimAway)
{
    constexpr int32_t kAwayEvent = 37;
    Apply(Record(100, 0));
    uint32_t at = Tick();
    At(at + 4000);
    alice->Process();
    EXPECT_FALSE(alice->IsAway());
    At(at + 4001);
    alice->Process();
    alice->Process();
    EXPECT_TRUE(alice->IsAway());
    Apply(Record(100, 0));
    EXPECT_FALSE(alice->IsAway());
    std::vector<std::vector<int32_t>> away;
    for (const ProbeEvent& e : EventsOf(kAwayEvent))
        away.push_back({e.args[0], e.args[1]});
    const int32_t id = static_cast<int32_t>(a);
    EXPECT_EQ(away, (std::vector<std::vector<int32_t>>{{id, 1}, {id, 0}}));
}

// The events of one record, in order. Without option bit 0x40 the guarded
// key is cleared from what is kept, so its event, which compares the kept
// keys with the sent ones, comes with every record.
TEST_F(PlayerSync, ARecordRaisesItsEventsInOrder)
{
    alice->SetOptionBit6(0);
    OnFootSyncData record = Record(100, 0);
    record.m_nKeys = 0x0201;
    record.m_nAction = 3;
    record.m_nFlags = 0x03;
    Apply(record);
    EXPECT_EQ(alice->GetKeys(), 0x0001);
    record.m_nFlags = 0x02;
    Apply(record);
    std::vector<std::vector<int32_t>> seen;
    for (const ProbeEvent& e : events)
        seen.push_back({e.slot, e.args[1], e.args[2]});
    EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{
                        {kKeysEvent, 0, 0x0201},
                        {kActionEvent, 0, 3},
                        {kFlag0Event, 1, 0},
                        {kFlag1Event, 1, 0},
                        {kStateChangeEvent, PLAYER_STATE_NONE, PLAYER_STATE_ON_FOOT},
                        {kUpdateEvent, 0, 0},
                        {kKeysEvent, 0x0001, 0x0201},
                        {kFlag0Event, 0, 0},
                        {kStateChangeEvent, PLAYER_STATE_ON_FOOT, PLAYER_STATE_ON_FOOT},
                        {kUpdateEvent, 0, 0}}));
}

// A plugin that removes him in any event of a record ends the record
// there; he goes once the record lets go of him.
TEST_F(PlayerSync, RemovedInAnEventHeGoesAfterTheRecord)
{
    for (int32_t slot : {kKeysEvent, kActionEvent, kFlag0Event, kFlag1Event, kStateChangeEvent,
                         kUpdateEvent}) {
        SCOPED_TRACE(slot);
        CTestClient client;
        CPlayer* carol = JoinAs(client, "Carol");
        ASSERT_TRUE(carol);
        uint32_t id = carol->GetId();
        Place(carol, kAliceAt);
        events.clear();
        action = [&](ProbeControl& probe) {
            if (probe.last.slot == slot) {
                EXPECT_FALSE(Pool().Delete(id, DISCONNECT_KICKED)) << "held by the record";
            }
        };
        OnFootSyncData record = Record(100, 0);
        record.m_nKeys = 1;
        record.m_nAction = 1;
        record.m_nFlags = 0x03;
        Logged([&] { carol->ApplyOnFootSync(record, true); });
        action = nullptr;
        EXPECT_EQ(Pool().Get(id), nullptr);
        std::vector<int32_t> slots = EventSlots();
        ASSERT_FALSE(slots.empty());
        EXPECT_EQ(std::count(slots.begin(), slots.end(), slot), 1);
        EXPECT_EQ(slots.back(), kDisconnectEvent);
        EXPECT_EQ(slots[slots.size() - 2], slot) << "nothing after the removal";
    }
}

}  // namespace
