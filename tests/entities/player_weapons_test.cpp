// The weapon slots and ammunition rules, and spectating: operations on
// Alice with the messages her client receives.
#include <gtest/gtest.h>

#include "support/player_world.h"

namespace {

using Wires = std::vector<Wire>;

// Remove and RemoveQuiet both call RemoveWeapon and differ only in its flag: true sends the client
// a message, false changes the slot without one.
enum class Op { Give, Set, Remove, RemoveQuiet, Clear, Slot };

// The rows run in order on one Alice with no reset between them, so each expects what the earlier
// rows left. A new row that sends a numbered message shifts the sequence of all the rows after it.
struct WeaponStep {
    const char* what;
    Op op;
    int32_t weapon;  // the slot for Op::Slot
    int32_t ammo;
    // The slot looked at afterwards, what it holds, and what she receives
    // (the change sequence counts on from 1 over the whole table).
    uint32_t slot;
    uint8_t slotWeapon;
    uint16_t slotAmmo;
    Wires sent;
};

// The flag closes the payload and is 1 in the table because the loop passes 1 as the last argument
// of GiveWeapon and SetWeapon.
Wire Given(uint32_t seq, uint8_t weapon, uint16_t ammo, uint8_t flag)
{
    return Wire{MSG_GIVE_WEAPON, Concat({U32(seq), {weapon}, U16(ammo), {flag}})};
}

using PlayerWeapons = ThreePlayers;

TEST_F(PlayerWeapons, SlotsAndAmmunitionFollowTheRules)
{
    // The ammunition can be followed down the rows: 30 + 100 = 130, then weapon 23 starts from its
    // own 10 and inherits nothing. Refused rows and the slot change take no sequence number.
    // Removing 22 while the slot holds 23 leaves the slot alone but still sends number 8. The
    // quiet removal takes no number, so clearing sends 9.
    const WeaponStep steps[] = {
        {"a knife always holds one", Op::Give, 4, 30, 1, 4, 1, {Given(1, 4, 1, 1)}},
        {"a new weapon of a slot", Op::Give, 22, 30, 5, 22, 30, {Given(2, 22, 30, 1)}},
        {"the same weapon adds", Op::Give, 22, 100, 5, 22, 130, {Given(3, 22, 130, 1)}},
        {"another weapon of the slot replaces", Op::Give, 23, 10, 5, 23, 10, {Given(4, 23, 10, 1)}},
        {"set stores as given", Op::Set, 23, 7, 5, 23, 7, {Given(5, 23, 7, 1)}},
        {"set holds to 50000", Op::Set, 23, 60000, 5, 23, 50000, {Given(6, 23, 50000, 1)}},
        {"give holds the sum to 50000", Op::Give, 23, 0x7FFFFFFF, 5, 23, 50000,
         {Given(7, 23, 50000, 1)}},
        {"a weapon without a slot", Op::Give, 40, 10, 5, 23, 50000, {}},
        {"a negative weapon", Op::Set, -1, 10, 5, 23, 50000, {}},
        {"the slot becomes current", Op::Slot, 5, 0, 5, 23, 50000, {{MSG_SET_WEAPON_SLOT, {5}}}},
        {"a slot above 9", Op::Slot, 10, 0, 5, 23, 50000, {}},
        {"removing another weapon of the slot", Op::Remove, 22, 0, 5, 23, 50000,
         {{MSG_REMOVE_WEAPON, Concat({U32(8), {22}})}}},
        {"the client's removal sends nothing", Op::RemoveQuiet, 23, 0, 5, 0, 0, {}},
        {"removing a weapon without a slot", Op::Remove, 40, 0, 5, 0, 0, {}},
        {"clearing", Op::Clear, 0, 0, 1, 0, 0, {{MSG_CLEAR_WEAPONS, U32(9)}}},
    };
    for (const WeaponStep& step : steps) {
        SCOPED_TRACE(step.what);
        // The row with -1 becomes 0xFFFFFFFF here and has to be refused like any weapon without a
        // slot.
        uint32_t weapon = static_cast<uint32_t>(step.weapon);
        switch (step.op) {
        case Op::Give: a->GiveWeapon(weapon, static_cast<uint32_t>(step.ammo), 1); break;
        case Op::Set: a->SetWeapon(weapon, step.ammo, 1); break;
        case Op::Remove: a->RemoveWeapon(weapon, true); break;
        case Op::RemoveQuiet: a->RemoveWeapon(weapon, false); break;
        case Op::Clear: a->ClearWeapons(true); break;
        case Op::Slot: a->SetWeaponSlot(step.weapon); break;
        }
        EXPECT_EQ(a->GetSlotWeapon(step.slot), step.slotWeapon);
        EXPECT_EQ(a->GetSlotAmmo(step.slot), step.slotAmmo);
        // Messages reach the lists only through the drain, so it must come before the comparisons;
        // each list then holds this step's messages alone.
        DrainAll();
        EXPECT_EQ(atAlice, step.sent);
        EXPECT_EQ(atBob, Wires{});
    }
}

// Removing the current weapon selects the fist; the current weapon follows
// the selected slot.
TEST_F(PlayerWeapons, RemovingTheCurrentWeaponSelectsTheFist)
{
    // Weapon 1 fills slot 0, which gives the removal below something to fall back to.
    a->GiveWeapon(1, 1, 0);
    a->GiveWeapon(22, 40, 0);
    a->SetWeaponSlot(5);
    EXPECT_EQ(a->GetWeapon(), 22);
    a->RemoveWeapon(22, false);
    EXPECT_EQ(a->GetWeaponSlot(), 0);
    EXPECT_EQ(a->GetWeapon(), 1);
}

// Only another player of her world is a target; a change of his world
// releases her.
TEST_F(PlayerWeapons, SpectatingNeedsAnotherPlayerOfTheSameWorld)
{
    const Wire none{MSG_SPECTATE_TARGET, U32(0xFFFFFFFF)};
    // Carol has to be elsewhere before the table runs, and the drain discards what her move sent.
    c->SetWorld(2);
    DrainAll();
    const struct {
        const char* what;
        CPlayer* target;
        uint8_t shown;
        Wires sent;
    } steps[] = {
        {"herself", a, kNoSpectateTarget, {}},
        {"another world", c, kNoSpectateTarget, {}},
        {"Bob", b, b->GetId(), {{MSG_SPECTATE_TARGET, U32(b->GetKey())}}},
        {"Bob again", b, b->GetId(), {}},
        {"nobody", nullptr, kNoSpectateTarget, {none}},
    };
    // Rows depend on their order: a message goes out only when the target changes. The first two
    // leave her without one, as before, and "nobody" sends because Bob was being watched.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        a->Spectate(step.target);
        EXPECT_EQ(a->GetSpectateTarget(), step.shown);
        DrainAll();
        EXPECT_EQ(Only(atAlice, MSG_SPECTATE_TARGET), step.sent);
    }
    // The table ended with nobody, so Bob is chosen again before his world changes.
    a->Spectate(b);
    b->SetWorld(1);
    DrainAll();
    EXPECT_EQ(a->GetSpectateTarget(), b->GetId()) << "the same world";
    b->SetWorld(3);
    DrainAll();
    EXPECT_EQ(a->GetSpectateTarget(), kNoSpectateTarget);
    EXPECT_EQ(Only(atAlice, MSG_SPECTATE_TARGET), Wires{none});
}

}  // namespace
