// The player pool without plugins: the name rule, the name test, keys and
// generations, the refusals of Create and the count.
#include "entities/player_pool.h"

#include <gtest/gtest.h>

#include <string>

#include "support/player_world.h"

namespace {

// When valid is false, stored is not read and may be null.
struct NameCase {
    const char* name;
    bool valid;
    const char* stored;  // after the rule, when valid
};

TEST(PlayerNameRule, LengthsAndReplacements)
{
    // 23 characters is the longest accepted name and 24 is refused. Both strings have to outlive
    // cases, which keeps only their c_str pointers.
    const std::string max23(23, 'a'), long24(24, 'a');
    // Replacement works byte by byte: the two UTF-8 bytes of the accented letter become two
    // underscores, so a name keeps its length.
    const NameCase cases[] = {
        {"ab", true, "ab"},
        {"a", false, nullptr},
        {"", false, nullptr},
        {max23.c_str(), true, max23.c_str()},
        {long24.c_str(), false, nullptr},
        {"John Doe", true, "John_Doe"},
        {"me@home", true, "me_home"},
        {"Caf\xC3\xA9", true, "Caf__"},
        {"_x", true, "_x"},
        {"[Clan]Name^(1)", true, "[Clan]Name^(1)"},
        {"a\"#$%&',/:;<>?@\\`{|}~b", true, "a____________________b"},
    };
    for (const NameCase& c : cases) {
        // SanitiseName edits its argument in place and needs a writable copy. A refused name must
        // come back unchanged, so the length has to be judged before anything is replaced.
        std::string name = c.name;
        EXPECT_EQ(CPlayerPool::SanitiseName(name.data()), c.valid) << c.name;
        EXPECT_EQ(name, c.valid ? c.stored : c.name) << "invalid names stay untouched";
    }
    EXPECT_FALSE(CPlayerPool::SanitiseName(nullptr));
}

TEST(PlayerNameRule, KeepsExactlyTheSeventyThreeAllowedBytes)
{
    const std::string allowed =
        "!()*+-.0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abcdefghijklmnopqrstuvwxyz";
    ASSERT_EQ(allowed.size(), 73u);
    // Starts at 1 because a zero byte would end the name after its first letter and make it too
    // short.
    for (int c = 1; c < 256; ++c) {
        std::string name = {'a', static_cast<char>(c), 'a'};
        ASSERT_TRUE(CPlayerPool::SanitiseName(name.data()));
        bool kept = allowed.find(static_cast<char>(c)) != std::string::npos;
        // The underscore is not among the 73, but it is replaced by itself and so passes as well.
        EXPECT_EQ(name[1], kept ? static_cast<char>(c) : '_') << "byte " << c;
    }
}

class PlayerPool : public ::testing::Test {
protected:
    // Copies the name because the pool rewrites it in place; a test that wants to see the
    // rewritten text calls the pool directly.
    bool Create(uint32_t id, const char* name)
    {
        std::string buffer = name;
        return world.Pool().Create(id, buffer.data(), "u1", "u2");
    }

    // GoogleTest builds a new fixture for each test, so generations start from 0 every time.
    CPlayerWorld world;
};

TEST_F(PlayerPool, NameTestFoldsOnlyLetterCase)
{
    ASSERT_TRUE(Create(0, "Bob"));
    CPlayerPool& pool = world.Pool();
    EXPECT_FALSE(pool.IsNameFree("Bob"));
    EXPECT_FALSE(pool.IsNameFree("BOB"));
    EXPECT_FALSE(pool.IsNameFree("bob"));
    // Whole names are compared: neither a longer name nor a mere prefix such as "Bo" counts as
    // taken.
    EXPECT_TRUE(pool.IsNameFree("Bob_"));
    EXPECT_TRUE(pool.IsNameFree("Bob1"));
    EXPECT_TRUE(pool.IsNameFree("Bo"));
    EXPECT_FALSE(Create(1, "bOB")) << "a taken name in other case";
}

TEST_F(PlayerPool, KeysCarryTheSlotsGeneration)
{
    CPlayerPool& pool = world.Pool();
    ASSERT_TRUE(Create(0, "first"));
    ASSERT_TRUE(Create(3, "third"));
    EXPECT_EQ(pool.Get(0)->GetKey(), 0x100u);
    EXPECT_EQ(pool.Get(3)->GetKey(), 0x103u);
    EXPECT_EQ(pool.Get(3)->GetId(), 3);

    EXPECT_TRUE(pool.Delete(3, DISCONNECT_QUIT));
    EXPECT_EQ(pool.Get(3), nullptr);
    // Slot 4 is filled between the two uses of slot 3 to show that each slot counts for itself: 3
    // goes from 0x103 to 0x203, while 4 starts at 0x104.
    ASSERT_TRUE(Create(4, "fourth"));
    ASSERT_TRUE(Create(3, "third"));
    EXPECT_EQ(pool.Get(3)->GetKey(), 0x203u);
    EXPECT_EQ(pool.Get(4)->GetKey(), 0x104u);
}

TEST_F(PlayerPool, RefusedCreationsLeaveTheGenerationAlone)
{
    CPlayerPool& pool = world.Pool();
    ASSERT_TRUE(Create(2, "taken"));
    EXPECT_FALSE(Create(2, "other")) << "used slot";
    EXPECT_FALSE(Create(5, "x")) << "too short";
    EXPECT_FALSE(Create(5, "TAKEN")) << "taken";
    // Slot 2 stays at 1 from its one successful creation and slot 5 at 0, so refused attempts use
    // up no key.
    EXPECT_EQ(pool.GetGeneration(2), 1u);
    EXPECT_EQ(pool.GetGeneration(5), 0u);
    EXPECT_EQ(pool.GetCount(), 1u);

    // An id above 99 is refused after the name has been made safe.
    std::string name = "a b";
    EXPECT_FALSE(pool.Create(100, name.data(), "u1", "u2"));
    EXPECT_EQ(name, "a_b");
    EXPECT_EQ(pool.Get(100), nullptr);
    // This is -1 as an unsigned value; Get has to reject it by range before using it as an index.
    EXPECT_EQ(pool.Get(0xFFFFFFFF), nullptr);
}

TEST_F(PlayerPool, CopiesTheJoinTextsBounded)
{
    CPlayerPool& pool = world.Pool();
    std::string name = "Alice";
    const std::string longId(60, 'u');
    ASSERT_TRUE(pool.Create(1, name.data(), longId.c_str(), "second"));
    CPlayer* player = pool.Get(1);
    EXPECT_STREQ(player->GetName(), "Alice");
    // 60 characters go in and 40 come out. Building a string from the pointer also relies on the
    // shortened copy being terminated.
    EXPECT_EQ(std::string(player->GetUniqueId1()), longId.substr(0, 40));
    EXPECT_STREQ(player->GetUniqueId2(), "second");
}

TEST_F(PlayerPool, DeletionWaitsForTheLastLockAndKeepsTheFirstReason)
{
    CPlayerPool& pool = world.Pool();
    ASSERT_TRUE(Create(1, "held"));
    CPlayer* player = pool.Get(1);
    player->Lock();
    // False here means postponed, not refused: the player stays listed and counted with reason
    // QUIT, and the second call cannot change that reason to KICKED.
    EXPECT_FALSE(pool.Delete(1, DISCONNECT_QUIT));
    EXPECT_FALSE(pool.Delete(1, DISCONNECT_KICKED));
    EXPECT_EQ(pool.Get(1), player) << "a pending player still answers to his id";
    EXPECT_EQ(player->GetDisconnectReason(), DISCONNECT_QUIT);
    EXPECT_EQ(pool.GetCount(), 1u);
    // True reports that releasing the last lock carried out the waiting removal, so player must
    // not be used after this line.
    EXPECT_TRUE(player->Unlock());
    EXPECT_EQ(pool.Get(1), nullptr);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_FALSE(pool.Delete(1, DISCONNECT_QUIT)) << "nobody there";
}

// Ids 4, 1 and 2 are taken in that order, so neither ascending nor descending ids could produce
// the expected result by chance.
TEST_F(PlayerPool, ListsTheNewestPlayerFirst)
{
    ASSERT_TRUE(Create(4, "first"));
    ASSERT_TRUE(Create(1, "second"));
    ASSERT_TRUE(Create(2, "third"));
    std::string order;
    const EntityLink* head = world.Pool().GetList();
    // The list is a ring whose head is no player: the walk starts behind the head and ends on
    // reaching it again, which also covers an empty list.
    for (const EntityLink* link = head->m_pNext; link != head; link = link->m_pNext)
        order += static_cast<CPlayer*>(link->m_pOwner)->GetName() + std::string(" ");
    EXPECT_EQ(order, "third second first ");
}

}  // namespace
