// The join, leave and death announcements, as they reach the plugin
// function table: the log lines through LogMessage, the chat lines through
// SendClientMessage, which the test records in the table.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/disconnect_reason.h"
#include "core/server.h"
#include "support/plugin_host.h"

namespace {

struct ChatLine {
    int32_t player;
    uint32_t colour;
    std::string text;
};
// Global because the function table holds a plain function pointer, which cannot carry a fixture.
// The fixture's constructor empties it for each test.
std::vector<ChatLine> g_chat;

// Takes the place of SendClientMessage and expands the format itself, so the tests compare
// finished text. The attribute lets the compiler check calls: the format is parameter 3 and its
// arguments start at 4.
__attribute__((format(printf, 3, 4))) uint32_t RecordChat(int32_t player, uint32_t colour,
                                                           const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_chat.push_back({player, colour, text});
    return 1;
}

class Announcements : public testing::Test {
protected:
    Announcements()
    {
        // Runs after both members are built, so lines recorded by an earlier test are dropped
        // before this one announces anything.
        g_chat.clear();
        m_host.Functions().SendClientMessage = RecordChat;
    }
    // The one chat line sent, as every announcement goes: to all players in
    // the announcement grey.
    std::string OnlyChatLine() const
    {
        EXPECT_EQ(g_chat.size(), 1u);
        // EXPECT_EQ records a failure but does not stop, so the empty list has to be caught before
        // g_chat[0] is touched.
        if (g_chat.empty())
            return "";
        EXPECT_EQ(g_chat[0].player, -1);
        EXPECT_EQ(g_chat[0].colour, 0xB0B0B0FFu);
        return g_chat[0].text;
    }

    // Declared before the server, so it is constructed first and destroyed last.
    TestPluginHost m_host;
    CServer m_server{CServer::DefaultsOnly{}};
};

TEST_F(Announcements, JoinIsLoggedAndAnnounced)
{
    OutputCapture output;
    // The %s in the name shows that names are passed as arguments: used as part of a format, it
    // would be expanded instead of arriving unchanged.
    m_server.AnnounceConnect(7, "Ann%s");
    EXPECT_EQ(output.Log(), "Player 'Ann%s' ID 7 connected.\n");
    EXPECT_EQ(OnlyChatLine(), "*> Ann%s connected. <*");
}

TEST_F(Announcements, LeaveCarriesTheSuffixOfItsReason)
{
    // The last two rows use bare numbers, 5 and 255, and expect the same empty suffix as a quit.
    const struct {
        uint8_t reason;
        const char* suffix;
    } cases[] = {{DISCONNECT_TIMEOUT, " (timeout)"},
                 {DISCONNECT_QUIT, ""},
                 {DISCONNECT_KICKED, " (kicked)"},
                 {DISCONNECT_CRASHED, " (crashed)"},
                 {DISCONNECT_PROBABLE_CHEATING, " (probable cheating)"},
                 {5, ""},
                 {255, ""}};
    for (const auto& c : cases) {
        // OnlyChatLine demands exactly one line, so the previous row's line has to go; the capture
        // is likewise new for each row.
        g_chat.clear();
        OutputCapture output;
        m_server.AnnounceDisconnect(3, "Bob", c.reason);
        EXPECT_EQ(output.Log(), std::string("Player 'Bob' ID 3 disconnected") + c.suffix + ".\n");
        EXPECT_EQ(OnlyChatLine(), std::string("*> Bob disconnected") + c.suffix + ". <*");
    }
}

TEST_F(Announcements, SwitchesSilenceTheChatButNotTheLog)
{
    // The join switch covers leaving as well: both lines below stay out of the chat but are still
    // logged. The death adds nothing to the log in any case.
    m_server.SetJoinMessages(0);
    m_server.SetDeathMessages(0);
    OutputCapture output;
    m_server.AnnounceConnect(1, "Ann");
    m_server.AnnounceDisconnect(1, "Ann", DISCONNECT_QUIT);
    m_server.AnnounceDeath({"Ann", 0xFF0000}, nullptr, 43, 0);
    EXPECT_EQ(output.Log(), "Player 'Ann' ID 1 connected.\nPlayer 'Ann' ID 1 disconnected.\n");
    EXPECT_TRUE(g_chat.empty());
}

TEST_F(Announcements, DeathSentences)
{
    // The colours appear in the sentences as six hexadecimal digits, so this one checks that
    // leading zeros are kept: 0x00FF00 becomes [#00FF00].
    const CServer::AnnouncedPlayer victim{"Vic", 0x00FF00};
    const CServer::AnnouncedPlayer killer{"Kim", 0xAB12CD};
    // With a killer, the sentence names the weapon and, for a plain weapon, the body part: 22 and
    // 6 give "with a Tec9 to head", while 41 is not plain and its 3 is dropped. 52 and 9 both lack
    // a name, hence "unknown unknown". Without a killer the reason picks the sentence, and the
    // body part separates the two rows for 39: 7 is a car crash, 6 a fall.
    const struct {
        bool withKiller;
        uint32_t reason;
        uint32_t bodyPart;
        const char* sentence;
    } cases[] = {
        {true, 22, 6, "*> [#AB12CD]Kim[$FF] killed [#00FF00]Vic[$FF] with a Tec9 to head. <*"},
        {true, 41, 3, "*> [#AB12CD]Kim[$FF] killed [#00FF00]Vic[$FF] with an explosion. <*"},
        {true, 75, 1, "*> [#AB12CD]Kim[$FF] killed [#00FF00]Vic[$FF] with unknown to torso. <*"},
        {true, 52, 9, "*> [#AB12CD]Kim[$FF] killed [#00FF00]Vic[$FF] with unknown unknown. <*"},
        {true, 69, 0, "*> [#AB12CD]Kim[$FF] killed [#00FF00]Vic[$FF] with nothing to body. <*"},
        {false, 43, 0, "*> [#00FF00]Vic[$FF] drowned. <*"},
        {false, 50, 0, "*> [#00FF00]Vic[$FF] drowned. <*"},
        {false, 70, 0, "*> [#00FF00]Vic[$FF] committed suicide. <*"},
        {false, 41, 0, "*> [#00FF00]Vic[$FF] exploded. <*"},
        {false, 51, 0, "*> [#00FF00]Vic[$FF] exploded. <*"},
        {false, 39, 7, "*> [#00FF00]Vic[$FF] died in a car crash. <*"},
        {false, 39, 6, "*> [#00FF00]Vic[$FF] fell to death. <*"},
        {false, 40, 7, "*> [#00FF00]Vic[$FF] fell to death. <*"},
        {false, 44, 0, "*> [#00FF00]Vic[$FF] fell to death. <*"},
        {false, 31, 0, "*> [#00FF00]Vic[$FF] burned to death. <*"},
        {false, 14, 0, "*> [#00FF00]Vic[$FF] choked to death. <*"},
        {false, 22, 6, "*> [#00FF00]Vic[$FF] died for some reason. <*"},
    };
    for (const auto& c : cases) {
        g_chat.clear();
        OutputCapture output;
        m_server.AnnounceDeath(victim, c.withKiller ? &killer : nullptr, c.reason, c.bodyPart);
        // The reason is printed on failure to tell which row it was.
        EXPECT_EQ(OnlyChatLine(), c.sentence) << c.reason;
        // Deaths go to the chat alone, so the log must stay empty.
        EXPECT_EQ(output.Log(), "") << c.reason;
    }
}

TEST(AnnouncementTables, WeaponAndBodyPartNames)
{
    EXPECT_STREQ(CServer::GetWeaponName(0), "fists");
    EXPECT_STREQ(CServer::GetWeaponName(36), "a camera");
    EXPECT_STREQ(CServer::GetWeaponName(60), "helicopter blades");
    EXPECT_STREQ(CServer::GetWeaponName(69), "nothing");
    // These lie outside the table or in its gaps, several right beside a named entry: 36 has a
    // name and 37 none, and the same holds for 60 and 61, and for 69 and 70.
    for (int32_t reason : {-1, 37, 45, 49, 61, 70, 255})
        EXPECT_STREQ(CServer::GetWeaponName(reason), "unknown") << reason;
    EXPECT_STREQ(CServer::GetBodyPartName(0), "to body");
    EXPECT_STREQ(CServer::GetBodyPartName(7), "hitting his car");
    EXPECT_STREQ(CServer::GetBodyPartName(8), "unknown");
    // Whether a weapon is plain decides if a killer's sentence gets a body part. Having its own
    // sentence without a killer does not settle it: 43, 50 and 70 have one and are still plain.
    for (uint32_t reason : {14u, 31u, 39u, 40u, 41u, 44u, 51u})
        EXPECT_FALSE(CServer::IsPlainWeapon(reason)) << reason;
    for (uint32_t reason : {0u, 43u, 50u, 52u, 70u})
        EXPECT_TRUE(CServer::IsPlainWeapon(reason)) << reason;
}

}  // namespace
