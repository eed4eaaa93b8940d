/*
 * Tests how custom weapons get their slot and base weapon, from the parsing of a file name up to
 * the log of a running server. The fixture tests fill the global weapon table, either directly
 * with Register or from a store folder with Write and Load, and read it back through the lookup
 * functions. The parser tests need no table and compare what was read even when a name is refused.
 * The last test starts the server binary on a prepared store.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "shared/server_file_list.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "world/custom_weapons.h"

namespace {

// Every test starts and ends with no custom weapon registered.
class CustomWeaponsTest : public testing::Test {
protected:
    // The table is global to the process, so entries of one test would otherwise show up in the
    // next.
    void SetUp() override { InitCustomWeapons(); }
    void TearDown() override { InitCustomWeapons(); }

    void Write(const std::string& name) const { m_dir.Write("store/" + name, name); }
    // Builds the store and registers its weapons; returns what was logged.
    std::string Load() const
    {
        // The first capture swallows what building the store prints, so the returned text holds
        // the lines of LoadCustomWeapons alone. It is fetched before the second starts, as
        // captures of stdout cannot be nested.
        testing::internal::CaptureStdout();
        CServerFileList store(m_dir.File("store").c_str());
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        LoadCustomWeapons(store);
        return testing::internal::GetCapturedStdout();
    }
    static void Register(int32_t id, int32_t slot, int32_t base)
    {
        // Writes past the loader's checks, so the id must lie from 100 to 249; id 150 lands at
        // index 50.
        g_aCustomWeapons[id - kFirstCustomWeapon] = CustomWeapon{slot, base};
    }

    TempDir m_dir;
};

const char kNoWeapons[] = "[WEAPONS] No custom weapons to load.\n";

std::string BadName(const std::string& name)
{
    return "[WEAPONS] Filename '" + name + "' not in valid format for a custom weapon file.\n";
}

std::string InUse(const std::string& name)
{
    return "[WEAPONS] Error loading '" + name + "' as weapon - slot already in use.\n";
}

TEST_F(CustomWeaponsTest, StockSlotsAndWeaponsWithoutSlot)
{
    // The cases take both ends of the id runs that share a slot: 22 and 25 give 5, and 26 starts
    // slot 6. Slot 10 is kNoWeaponSlot, which ids 100 to 249 get while unregistered, as do
    // negative and extreme ids.
    struct Case {
        int32_t weapon, slot;
    } cases[] = {
        {0, 0},   {1, 0},   {2, 1},   {11, 1},  {12, 2},  {16, 2},  {17, 3},  {18, 3},
        {19, 4},  {21, 4},  {22, 5},  {25, 5},  {26, 6},  {27, 6},  {28, 8},  {29, 8},
        {30, 7},  {33, 7},  {34, 9},  {35, 10}, {80, 10}, {99, 10}, {100, 10}, {150, 10},
        {249, 10}, {250, 10}, {255, 10}, {-1, 10}, {INT32_MIN, 10}, {INT32_MAX, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSlotForWeapon(c.weapon), c.slot) << c.weapon;
        EXPECT_EQ(IsWeaponSlot(GetSlotForWeapon(c.weapon)), c.slot != kNoWeaponSlot) << c.weapon;
    }
    // Both values lie just outside the valid slots 0 to 9.
    EXPECT_FALSE(IsWeaponSlot(-1));
    EXPECT_FALSE(IsWeaponSlot(kNoWeaponSlot));
}

TEST_F(CustomWeaponsTest, BaseWeaponAndSniperFollowTheRegistration)
{
    // An unregistered custom id has no base, while ids outside 100 to 249 are their own base, even
    // negative ones.
    EXPECT_EQ(GetBaseWeapon(150), kNoBaseWeapon);
    EXPECT_EQ(GetBaseWeapon(35), 35);
    EXPECT_EQ(GetBaseWeapon(-7), -7);
    EXPECT_EQ(GetBaseWeapon(250), 250);

    Register(100, 8, 28);
    Register(101, 8, 29);
    Register(102, 6, 27);
    Register(249, 9, 81);
    EXPECT_EQ(GetSlotForWeapon(100), 8);
    EXPECT_EQ(GetSlotForWeapon(249), 9);
    EXPECT_EQ(GetBaseWeapon(102), 27);
    EXPECT_EQ(GetBaseWeapon(249), 81);

    // Weapons 28 and 29 count as sniper weapons, and so do 100 and 101, registered on them.
    for (int32_t weapon : {28, 29, 100, 101})
        EXPECT_TRUE(IsSniperWeapon(weapon)) << weapon;
    // 128 and 129 are 28 and 29 plus 100, so their table indices equal the stock sniper ids, yet
    // without a registration they are no sniper weapons.
    for (int32_t weapon : {0, 27, 30, 34, 102, 150, 249, -1, 128, 129})
        EXPECT_FALSE(IsSniperWeapon(weapon)) << weapon;
}

// A name and the outputs after parsing it; -1 where nothing was read.
struct ParseCase {
    const char* name;
    int32_t id, slot, base;
};

template <size_t N>
void ExpectParse(const ParseCase (&cases)[N], bool valid)
{
    for (const ParseCase& c : cases) {
        // An output still at -1 shows that parsing stopped before it. Where the name itself holds
        // -1, as in "s-1", the two cannot be told apart.
        int32_t id = -1, slot = -1, base = -1;
        EXPECT_EQ(ParseCustomWeaponName(c.name, &id, &slot, &base), valid) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_EQ(slot, c.slot) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
    }
}

TEST(ParseCustomWeaponName, AcceptsTheGrammar)
{
    // The part up to the last slash or backslash is skipped. The text after the base's underscore
    // may be empty, and the parser asks for no extension.
    const ParseCase cases[] = {
        {"weapons/w100_s2_l19_gun.7z", 100, 2, 19},
        {"w249_s9_l33_.7z", 249, 9, 33},
        {"weapons/sub/w120_s3_l80_a.7z", 120, 3, 80},
        {"weapons\\w121_s0_l81_b.7z", 121, 0, 81},
        {"weapons/w100_s_l0_x.7z", 100, 0, 0},  // a missing number reads as 0
        {"w0100_s+02_l 019_x", 100, 2, 19},     // zeros, sign and space before digits
        {"w100_s-0_l0_", 100, 0, 0},
    };
    ExpectParse(cases, true);
}

TEST(ParseCustomWeaponName, RefusesBrokenNamesKeepingWhatWasRead)
{
    // A number is stored before its range is checked, and the first failure ends the parsing:
    // "w120_s10_l19_a" leaves id 120 and slot 10, but base -1. The refused bases 34, 79 and 82 lie
    // next to the accepted 33, 80 and 81.
    const ParseCase cases[] = {
        {"weapons/w100_s2_l19.7z", 100, 2, 19},  // no underscore after the base
        {"weapons/w250_s2_l19_a.7z", 250, -1, -1},
        {"weapons/w99_s2_l19_a.7z", 99, -1, -1},
        {"weapons/w-100_s2_l19_a.7z", -100, -1, -1},
        {"weapons/w120_s10_l19_a.7z", 120, 10, -1},
        {"weapons/w120_s-1_l19_a.7z", 120, -1, -1},
        {"weapons/w120_s3_l34_a.7z", 120, 3, 34},
        {"weapons/w120_s3_l79_a.7z", 120, 3, 79},
        {"weapons/w120_s3_l82_a.7z", 120, 3, 82},
        {"weapons/w120_s3_l-1_a.7z", 120, 3, -1},
        // Saturates instead of wrapping round to 100.
        {"weapons/w4294967396_s3_l0_a.7z", INT32_MAX, -1, -1},
        {"weapons/w-4294967196_s3_l0_a.7z", INT32_MIN, -1, -1},
        {"weapons/x100_s2_l19_a.7z", -1, -1, -1},
        {"weapons/gun_w100_s2_l19_a.7z", -1, -1, -1},
        {"weapons/w100s2_l19_a.7z", 100, -1, -1},
        {"weapons/w100_x2_l19_a.7z", 100, -1, -1},
        {"weapons/w100_s2_b19_a.7z", 100, 2, -1},
        {"weapons/w100_s2_l19", 100, 2, 19},
        {"weapons/", -1, -1, -1},
        {"", -1, -1, -1},
        {"w100_s2_l19_a.7z/", -1, -1, -1},  // the file-name part is empty
    };
    ExpectParse(cases, false);
}

TEST_F(CustomWeaponsTest, NothingUnderWeaponsLogsOnce)
{
    // Both names would parse, so it is the folder that rules them out: one shares just the first
    // letters of "weapons/", the other lies at the top of the store.
    Write("weaponsx/w100_s2_l19_a.7z");
    Write("w101_s2_l19_a.7z");
    EXPECT_EQ(Load(), kNoWeapons);
    EXPECT_EQ(GetSlotForWeapon(100), kNoWeaponSlot);
    EXPECT_EQ(GetSlotForWeapon(101), kNoWeaponSlot);
}

TEST_F(CustomWeaponsTest, RegistersValidNamesLogsBadOnesAndSkipsOtherFiles)
{
    // Upper case is accepted in the name and in the extension.
    Write("weapons/W110_S4_L26_Upper.7Z");
    Write("weapons/deep/w111_s8_l29_rifle.7z");
    Write("weapons/w112_s2_l19_readme.txt");
    Write("weapons/w250_s2_l19_a.7z");
    Write("weapons/gun.7z");
    Write("weapons/w113_s2_l19.7z");
    std::string log = Load();
    // The lines come in name order, not in the order of writing: w250 was written first and is
    // logged last. The .txt file is passed over without a line.
    EXPECT_EQ(log, BadName("weapons/gun.7z") + BadName("weapons/w113_s2_l19.7z") +
                       BadName("weapons/w250_s2_l19_a.7z"));
    EXPECT_EQ(GetSlotForWeapon(110), 4);
    EXPECT_EQ(GetBaseWeapon(110), 26);
    EXPECT_EQ(GetSlotForWeapon(111), 8);
    EXPECT_TRUE(IsSniperWeapon(111));
    EXPECT_EQ(GetSlotForWeapon(112), kNoWeaponSlot);
    EXPECT_EQ(GetSlotForWeapon(113), kNoWeaponSlot);
}

TEST_F(CustomWeaponsTest, FirstNameInOrderWinsAnId)
{
    // Written in reverse, so that the order of creation cannot decide; s3 sorts before s4 and
    // takes id 101.
    Write("weapons/w101_s4_l26_b.7z");
    Write("weapons/w101_s3_l25_a.7z");
    EXPECT_EQ(Load(), InUse("weapons/w101_s4_l26_b.7z"));
    EXPECT_EQ(GetSlotForWeapon(101), 3);
    EXPECT_EQ(GetBaseWeapon(101), 25);
}

TEST_F(CustomWeaponsTest, LoadingFreesEarlierRegistrations)
{
    // Nothing is written to the store here, so the entry has to go even when there is nothing to
    // load.
    Register(150, 5, 22);
    EXPECT_EQ(Load(), kNoWeapons);
    EXPECT_EQ(GetSlotForWeapon(150), kNoWeaponSlot);
    EXPECT_EQ(GetBaseWeapon(150), kNoBaseWeapon);
}

// The running server registers the store's weapons before it starts the
// network.
TEST(CustomWeaponsAtStartUp, TheServerLogsWhatItRefuses)
{
    CServerProcess server;
    // The files must be there before Start, since the server reads the store while starting up.
    server.Dir().Write("store/weapons/w101_s3_l25_a.7z", "a");
    server.Dir().Write("store/weapons/w101_s4_l26_b.7z", "b");
    server.Dir().Write("store/weapons/w300_s1_l1_c.7z", "c");
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    // The duplicate comes first because w101 sorts before w300, whose id is above 249.
    const std::string lines =
        InUse("weapons/w101_s4_l26_b.7z") + BadName("weapons/w300_s1_l1_c.7z");
    const std::string& output = server.Process().Output();
    // Searching for the refusals joined to the start line proves that they come directly before
    // it.
    EXPECT_NE(output.find(lines + "** Started Ostrel 0.4 Server **\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find(kNoWeapons), std::string::npos);
    server.Process().Signal(SIGTERM);
    EXPECT_EQ(server.Process().WaitForExit(10000), 0);
    // Read after the server has exited, so the log file is no longer being written.
    EXPECT_NE(server.Dir().Read("server_log.txt").find(lines), std::string::npos);
}

}  // namespace
