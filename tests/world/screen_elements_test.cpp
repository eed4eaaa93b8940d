// Screen images and screen texts as clients receive them and as plugins see
// them: real clients over loopback, the probe plugin calling the slots and
// receiving the pool-change events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entities/entity_pool_change.h"
#include "shared/message_ids.h"
#include "support/hex.h"
#include "support/probe_log.h"
#include "support/world_clients.h"
#include "world/screen_images.h"
#include "world/screen_texts.h"

namespace {

class ScreenElements : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clients.Ready()); }

    void ExpectAll(int32_t messageId, const std::string& hex)
    {
        for (int i = 0; i < clients.Count(); ++i)
            EXPECT_EQ(clients.Next(i, messageId), hex) << "client " << i;
    }
    // The next message of any element kind to the client, as hex.
    std::string NextElementMessage(int client, int timeoutMs = 3000)
    {
        auto message = clients.Client(client).WaitForAny(
            {MSG_SCREEN_IMAGE_SHOW, MSG_SCREEN_IMAGE_HIDE, MSG_SCREEN_IMAGE_POSITION,
             MSG_SCREEN_IMAGE_SIZE, MSG_SCREEN_IMAGE_ANGLE, MSG_SCREEN_IMAGE_ALPHA,
             MSG_SCREEN_ELEMENT_FLAG, MSG_SCREEN_TEXT_SHOW, MSG_SCREEN_TEXT_HIDE,
             MSG_SCREEN_TEXT_POSITION, MSG_SCREEN_TEXT_COLOUR},
            timeoutMs);
        return message ? HexBytes(message->bytes) : std::string();
    }
    bool NothingMore(int client, int ms = WorldClients::kSilenceMs)
    {
        return NextElementMessage(client, ms).empty();
    }
    int32_t CreateImage(int32_t id = -1)
    {
        return fn.CreateScreenImage(id, "img", 70000, 2, 3, 4, 1.0f, 200, 5);
    }
    int32_t CreateText(int32_t id = -1)
    {
        return fn.CreateScreenText(id, "abc", 70000, 5, 0xFF00FF00, 1);
    }

    WorldClients clients{2};
    ProbeLog plugin;
    PluginFunctionTable& fn = plugin.Functions();
};

const char kImage0Show[] =
    "e2" "00" "04" "696d6700" "1170" "0002" "0003" "0004" "3f800000" "c8" "01";
const char kText0Show[] = "e9" "00" "04" "61626300" "00011170" "00000005" "ff00ff00" "01";

// Creating sends nothing; a show sends the stored values to all or to one
// live player, position and size of an image as their low 16 bits.
TEST_F(ScreenElements, ElementsAreShownOnlyWhenAsked)
{
    EXPECT_EQ(CreateImage(), 0);
    EXPECT_EQ(CreateText(), 0);
    EXPECT_TRUE(NothingMore(0));
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_SCREEN_IMAGE, 0, 0},
                                                            {ENTITY_POOL_SCREEN_TEXT, 0, 0}}));

    fn.ShowScreenImage(0, -1);
    fn.ShowScreenText(0, -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(NextElementMessage(i), kImage0Show);
        EXPECT_EQ(NextElementMessage(i), kText0Show);
    }
    const int32_t second = static_cast<int32_t>(clients.Id(1));
    fn.ShowScreenImage(0, second);
    fn.ShowScreenText(0, second);
    EXPECT_EQ(NextElementMessage(1), kImage0Show);
    EXPECT_EQ(NextElementMessage(1), kText0Show);
    EXPECT_TRUE(NothingMore(0));

    // Ids never created, players that are not live: nothing.
    fn.ShowScreenImage(1, -1);
    fn.ShowScreenText(1, -1);
    fn.ShowScreenImage(-1, -1);
    clients.SetLive(1, false);
    fn.ShowScreenImage(0, second);
    fn.ShowScreenText(0, 99);
    fn.ShowScreenText(0, -2);
    EXPECT_TRUE(NothingMore(1));
    EXPECT_TRUE(NothingMore(0, 0));
}

// What goes to all players reaches only the joined ones: a connection that
// has not joined, or has left, gets no element.
TEST_F(ScreenElements, ToAllMeansToEveryJoinedPlayer)
{
    ASSERT_EQ(CreateImage(), 0);
    ASSERT_EQ(CreateText(), 0);
    clients.SetLive(1, false);
    fn.ShowScreenImage(0, -1);
    fn.SetScreenImageAlpha(0, -1, 9);
    fn.SetScreenTextColour(0, -1, 0x12345678);
    fn.HideScreenText(0, -1);
    fn.DestroyScreenImage(0);
    EXPECT_EQ(NextElementMessage(0), kImage0Show);
    EXPECT_EQ(NextElementMessage(0), "e7" "00" "09");
    EXPECT_EQ(NextElementMessage(0), "ec" "00" "12345678");
    EXPECT_EQ(NextElementMessage(0), "ea" "00");
    EXPECT_EQ(NextElementMessage(0), "e3" "00");
    EXPECT_TRUE(NothingMore(1));
}

// Each change for all players is stored and sent to all; for one player it
// is sent to him alone and stored nowhere, so a later show to all shows the
// stored values.
TEST_F(ScreenElements, ChangesGoToAllOrToOne)
{
    ASSERT_EQ(CreateImage(), 0);
    ASSERT_EQ(CreateText(), 0);
    struct Change {
        std::function<void(int32_t player)> apply;
        std::string toAll;
    } changes[] = {
        {[&](int32_t p) { fn.SetScreenImagePosition(0, p, 70001, 6); }, "e4" "00" "1171" "0006"},
        {[&](int32_t p) { fn.SetScreenImageSize(0, p, 65536 + 7, 8); }, "e5" "00" "0007" "0008"},
        {[&](int32_t p) { fn.SetScreenImageAngle(0, p, -2.0f); }, "e6" "00" "c0000000"},
        {[&](int32_t p) { fn.SetScreenImageAlpha(0, p, 9); }, "e7" "00" "09"},
        {[&](int32_t p) { fn.SetScreenImageFlag(0, p, 0); }, "e8" "00" "00"},
        {[&](int32_t p) { fn.SetScreenTextPosition(0, p, 70001, -1); },
         "eb" "00" "00011171" "ffffffff"},
        {[&](int32_t p) { fn.SetScreenTextColour(0, p, 0x12345678); }, "ec" "00" "12345678"},
        {[&](int32_t p) { fn.SetScreenTextFlag(0, p, 0); }, "e8" "00" "00"},
        {[&](int32_t p) { fn.HideScreenImage(0, p); }, "e3" "00"},
        {[&](int32_t p) { fn.HideScreenText(0, p); }, "ea" "00"},
    };
    const int32_t first = static_cast<int32_t>(clients.Id(0));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.toAll);
        change.apply(first);
        EXPECT_EQ(NextElementMessage(0), change.toAll);
    }
    EXPECT_TRUE(NothingMore(1));
    fn.ShowScreenImage(0, first);
    fn.ShowScreenText(0, first);
    EXPECT_EQ(NextElementMessage(0), kImage0Show);
    EXPECT_EQ(NextElementMessage(0), kText0Show);

    for (const Change& change : changes) {
        SCOPED_TRACE(change.toAll);
        change.apply(-1);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(NextElementMessage(i), change.toAll);
    }
    fn.ShowScreenImage(0, -1);
    fn.ShowScreenText(0, -1);
    EXPECT_EQ(NextElementMessage(0),
              "e2" "00" "04" "696d6700" "1171" "0006" "0007" "0008" "c0000000" "09" "00");
    EXPECT_EQ(NextElementMessage(0),
              "e9" "00" "04" "61626300" "00011171" "ffffffff" "12345678" "00");
    const ScreenImage* image = CScreenImages::Get(0);
    EXPECT_EQ(image->m_nX, 70001u);
    EXPECT_EQ(image->m_nWidth, 65543u);
}

// For an id not in use the setters for all do nothing, the hides still go;
// a one-player sender sends the values it is given. Ids outside the table
// send nothing, since their wire byte would name another element.
TEST_F(ScreenElements, UnusedAndForeignIds)
{
    fn.SetScreenImagePosition(3, -1, 1, 1);
    fn.SetScreenImageAlpha(3, -1, 1);
    fn.SetScreenTextColour(3, -1, 1);
    fn.SetScreenTextFlag(3, -1, 1);
    EXPECT_TRUE(NothingMore(0));
    EXPECT_EQ(CScreenImages::Get(3), nullptr);

    fn.HideScreenImage(3, -1);
    fn.HideScreenText(255, -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(NextElementMessage(i), "e3" "03");
        EXPECT_EQ(NextElementMessage(i), "ea" "ff");
    }
    fn.SetScreenImageAlpha(3, static_cast<int32_t>(clients.Id(1)), 0x44);
    EXPECT_EQ(NextElementMessage(1), "e7" "03" "44");

    fn.HideScreenImage(128, -1);
    fn.HideScreenImage(-1, -1);
    fn.HideScreenText(256, -1);
    fn.SetScreenImageAlpha(131, static_cast<int32_t>(clients.Id(1)), 1);
    fn.SetScreenTextFlag(300, static_cast<int32_t>(clients.Id(1)), 1);
    EXPECT_TRUE(NothingMore(1));
    EXPECT_TRUE(NothingMore(0, 0));
}

TEST_F(ScreenElements, CreateTakesFreeIdsAndRefusesOthers)
{
    for (int32_t id = 0; id < 3; ++id)
        ASSERT_EQ(CreateImage(), id);
    fn.DestroyScreenImage(1);
    EXPECT_EQ(CreateImage(), 1);
    EXPECT_EQ(CreateImage(127), 127);
    EXPECT_EQ(CreateImage(128), -1);
    EXPECT_EQ(CreateImage(-2), -1);
    EXPECT_EQ(CreateText(255), 255);
    EXPECT_EQ(CreateText(256), -1);
    EXPECT_EQ(CreateText(-2), -1);
    for (int32_t id = 3; id < 127; ++id)
        ASSERT_EQ(CreateImage(), id);
    EXPECT_EQ(CreateImage(), -1);
    for (int32_t id = 0; id < 255; ++id)
        ASSERT_EQ(CreateText(), id);
    EXPECT_EQ(CreateText(), -1);
}

// Creating over a used id destroys the old element first: hidden for all
// and its deleted event, then the created one; no show goes out.
TEST_F(ScreenElements, CreatingOverAUsedIdHidesTheOldOne)
{
    ASSERT_EQ(CreateImage(4), 4);
    ASSERT_EQ(CreateText(4), 4);
    plugin.Clear();
    EXPECT_EQ(fn.CreateScreenImage(4, "other", 0, 0, 0, 0, 0.0f, 0, 0), 4);
    EXPECT_EQ(fn.CreateScreenText(4, "other", 0, 0, 0, 0), 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(NextElementMessage(i), "e3" "04");
        EXPECT_EQ(NextElementMessage(i), "ea" "04");
    }
    EXPECT_TRUE(NothingMore(0));
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_SCREEN_IMAGE, 4, 1},
                                                            {ENTITY_POOL_SCREEN_IMAGE, 4, 0},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 1},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 0}}));
    EXPECT_STREQ(CScreenImages::Get(4)->m_pszImage, "other");

    plugin.Clear();
    fn.DestroyScreenImage(4);
    fn.DestroyScreenText(4);
    fn.DestroyScreenText(4);
    fn.DestroyScreenImage(-1);
    ExpectAll(MSG_SCREEN_IMAGE_HIDE, "e3" "04");
    ExpectAll(MSG_SCREEN_TEXT_HIDE, "ea" "04");
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_SCREEN_IMAGE, 4, 1},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 1}}));
    EXPECT_EQ(CScreenImages::Get(4), nullptr);
}

// A plugin that creates the id again inside the deleted event of a create
// over it: the inner element is destroyed in turn (its text freed, which
// the sanitizer build checks) before the outer one takes the id.
TEST_F(ScreenElements, ACreateInsideTheDeletedEventOfACreateIsUndone)
{
    ASSERT_EQ(CreateText(4), 4);
    bool once = true;
    plugin.SetAction([&](const ProbeEvent& event) {
        if (event.slot == kPoolChangeSlot && event.args[2] == 1 && once) {
            once = false;
            fn.CreateScreenText(4, "inner", 0, 0, 0, 0);
        }
    });
    plugin.Clear();
    EXPECT_EQ(fn.CreateScreenText(4, "outer", 0, 0, 0, 0), 4);
    plugin.SetAction(nullptr);
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_SCREEN_TEXT, 4, 1},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 0},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 1},
                                                            {ENTITY_POOL_SCREEN_TEXT, 4, 0}}));
    EXPECT_STREQ(CScreenTexts::Get(4)->m_pszText, "outer");
}

// The show messages count and send the terminating zero; a text too long
// for the count byte goes as its first 254 characters; a null text as an
// empty one.
TEST_F(ScreenElements, ShowTextsCarryTheirZero)
{
    const std::string text(300, 'q');
    ASSERT_EQ(fn.CreateScreenText(1, text.c_str(), 0, 0, 0, 0), 1);
    ASSERT_EQ(fn.CreateScreenImage(1, nullptr, 0, 0, 0, 0, 0.0f, 0, 0), 1);
    fn.ShowScreenText(1, -1);
    fn.ShowScreenImage(1, -1);
    EXPECT_EQ(NextElementMessage(0),
              "e9" "01" "ff" + HexBytes(text.substr(0, 254)) +
                  "00" "00000000" "00000000" "00000000" "00");
    EXPECT_EQ(NextElementMessage(0),
              "e2" "01" "01" "00" "0000" "0000" "0000" "0000" "00000000" "00" "00");
    EXPECT_EQ(std::string(CScreenTexts::Get(1)->m_pszText), text);
}

}  // namespace
