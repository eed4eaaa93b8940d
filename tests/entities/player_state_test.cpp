// The player's setters, senders and relays: the bytes each sends, to whom
// (himself, his observers, everybody), and what a player pending delete
// still does.
#include "entities/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <BitStream.h>

#include "support/player_world.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

// Alice acts; Bob has her streamed in (her observer); Carol does not. Bob
// spectates the spawned Alice, so that her teleports keep her in his view.
class PlayerState : public ThreePlayers {
protected:
    void SetUp() override
    {
        ThreePlayers::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so without this
        // check the lines below could run on players that were never created.
        ASSERT_FALSE(HasFatalFailure());
        a->SetSpawned();
        b->SetSpectateTargetId(a->GetId());
        // The viewer comes first and the player he sees second. The relation has one direction:
        // Bob now observes Alice, but she does not observe him.
        world.Streamer().StreamInPlayer(b, a);
        // Throws away what joining and streaming in have sent, so that the first comparison of a
        // test sees its own messages alone.
        DrainAll();
    }
};

// What Alice, Bob (her observer) and Carol receive.
struct Expect {
    // A list left empty is compared as well, so each case also proves who receives nothing.
    Wires self, observer, other;
};

// The expectation is a function, not a fixed value, because the table is built before any player
// exists and ids and keys are known only once the fixture has joined them. It runs after the
// action, so it can also check what the player has stored.
struct SetterCase {
    const char* name;
    std::function<void(CPlayer* a, CPlayer* b)> act;
    std::function<Expect(CPlayer* a, CPlayer* b)> expect;
};

Expect ToSelf(Wires w) { return {w, {}, {}}; }
Expect ToObservers(Wires w) { return {{}, w, {}}; }
Expect ToObserversAndSelf(Wires w) { return {w, w, {}}; }
Expect ToAll(Wires w) { return {w, w, w}; }
// Has the signature of an expectation, so that a case expecting silence can name it directly in
// the table.
Expect Nothing(CPlayer*, CPlayer*) { return {}; }

// The cases run in this order on the same three players, so each starts
// from the state the ones before it left (the option bits and byte above
// all).
const SetterCase kSetterCases[] = {
    {"skin", [](CPlayer* a, CPlayer*) { a->SetSkin(42, true); },
     [](CPlayer* a, CPlayer*) { return ToObserversAndSelf({{MSG_PLAYER_SKIN, {a->GetId(), 42}}}); }},
    {"skin without send", [](CPlayer* a, CPlayer*) { a->SetSkin(42, false); }, Nothing},
    {"team", [](CPlayer* a, CPlayer*) { a->SetTeam(3, true); },
     [](CPlayer* a, CPlayer*) { return ToObserversAndSelf({{MSG_PLAYER_TEAM, {a->GetId(), 3}}}); }},
    {"colour, top byte cleared", [](CPlayer* a, CPlayer*) { a->SetColour(0xAABBCCDD, true); },
     [](CPlayer* a, CPlayer*) {
         // The stored colour is 0x00BBCCDD, sent high byte first. Carol gets it too, although she
         // does not have Alice streamed in, unlike skin, team and alpha, which stop at the
         // observers.
         return ToAll({{MSG_PLAYER_COLOUR, {a->GetId(), 0, 0xBB, 0xCC, 0xDD}}});
     }},
    {"alpha above the range, fade below", [](CPlayer* a, CPlayer*) { a->SetAlpha(300, -5); },
     [](CPlayer* a, CPlayer*) {
         // 300 is held to 255 and -5 to 0. The payload is the id, one byte of alpha and two bytes
         // of fade.
         return ToObserversAndSelf({{MSG_PLAYER_ALPHA, {a->GetId(), 0xFF, 0, 0}}});
     }},
    {"alpha below the range, fade above", [](CPlayer* a, CPlayer*) { a->SetAlpha(-1, 60000); },
     [](CPlayer* a, CPlayer*) {
         // -1 is held to 0 and 60000 to 50000, which is 0xC350 in the two fade bytes.
         return ToObserversAndSelf({{MSG_PLAYER_ALPHA, {a->GetId(), 0, 0xC3, 0x50}}});
     }},
    {"health and armour stamp their change sequences",
     [](CPlayer* a, CPlayer*) {
         // Health and armour draw on one counter, and a change that is not sent takes no number:
         // health 50 goes out as 1, the silent 60 is skipped, and armour goes out as 2. The number
         // fills the first four bytes, the value the last.
         a->SetHealth(50, true);
         a->SetHealth(60, false);
         a->SetArmour(20, true);
     },
     [](CPlayer*, CPlayer*) {
         return ToSelf({{MSG_SET_HEALTH, {0, 0, 0, 1, 50}}, {MSG_SET_ARMOUR, {0, 0, 0, 2, 20}}});
     }},
    {"money", [](CPlayer* a, CPlayer*) { a->SetMoney(-2, true); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_MONEY, {0xFF, 0xFF, 0xFF, 0xFE}}}); }},
    {"score is never sent", [](CPlayer* a, CPlayer*) { a->SetScore(12); }, Nothing},
    {"position", [](CPlayer* a, CPlayer*) { a->SetPosition(1, 2, 3, true); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_POSITION, Vec(1, 2, 3)}}); }},
    {"position held to the playing area",
     [](CPlayer* a, CPlayer*) { a->SetPosition(5000, -5000, std::nanf(""), true); },
     [](CPlayer* a, CPlayer*) {
         // Each coordinate is held on its own, before storing as well as before sending: 5000
         // becomes 1550, -5000 becomes -1950, and the value that is not a number becomes 0.
         EXPECT_EQ(a->GetPosition()->x, 1550.0f);
         return ToSelf({{MSG_SET_POSITION, Vec(1550, -1950, 0)}});
     }},
    {"position without send", [](CPlayer* a, CPlayer*) { a->SetPosition(1, 2, 3, false); },
     Nothing},
    {"speed", [](CPlayer* a, CPlayer*) { a->SetSpeed(1, 2, 3, true); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_SPEED, Vec(1, 2, 3)}}); }},
    {"added speed carries the addend",
     [](CPlayer* a, CPlayer*) {
         // A silent starting speed makes the addend differ from the sum: the message must hold (1,
         // 2, 3), not the resulting (2, 3, 4).
         a->SetSpeed(1, 1, 1, false);
         a->AddSpeed(1, 2, 3, true);
     },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_ADD_SPEED, Vec(1, 2, 3)}}); }},
    {"heading", [](CPlayer* a, CPlayer*) { a->SetHeading(2, true); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_HEADING, F32(2)}}); }},
    {"client byte", [](CPlayer* a, CPlayer*) { a->SetClientByte(9); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_CLIENT_BYTE, {9}}}); }},
    {"option byte", [](CPlayer* a, CPlayer*) { a->SetOptionByte(5); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_OPTIONS, {0x10, 0x63, 5}}}); }},
    {"private option bit", [](CPlayer* a, CPlayer*) { a->SetOptionBit0(0); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_SET_OPTIONS, {0x10, 0x62, 5}}}); }},
    {"public option bit", [](CPlayer* a, CPlayer*) { a->SetOptionBit12(0); },
     [](CPlayer* a, CPlayer*) {
         // Clearing 0x1000 in 0x1062 leaves 0x0062. Alice gets the whole word and the option byte;
         // her observer gets just the public bits, now 0, and no option byte. The private bit of
         // the case before therefore did not reach him at all.
         return Expect{{{MSG_SET_OPTIONS, {0x00, 0x62, 5}}},
                       {{MSG_PLAYER_OPTIONS, {a->GetId(), 0, 0}}},
                       {}};
     }},
    {"an option bit already set", [](CPlayer* a, CPlayer*) { a->SetOptionBit1(1); }, Nothing},
    {"camera",
     [](CPlayer* a, CPlayer*) {
         // SetCamera writes the clamped position back through its first argument, so the caller
         // passes a variable here rather than a temporary.
         CVector position(1, 2, 3);
         a->SetCamera(position, CVector(4, 5, 6));
     },
     [](CPlayer*, CPlayer*) {
         return ToSelf({{MSG_SET_CAMERA, Concat({Vec(1, 2, 3), Vec(4, 5, 6)})}});
     }},
    {"camera position clamped in place",
     [](CPlayer* a, CPlayer*) {
         CVector position(9000, 0, -500);
         a->SetCamera(position, CVector(4, 5, 6));
         // Checked inside the action because the variable is gone when the expectation runs. 9000
         // comes back as 1550 and -500 as -100, the same values that are sent.
         EXPECT_EQ(position.x, 1550.0f);
         EXPECT_EQ(position.z, -100.0f);
         EXPECT_TRUE(a->IsCameraLocked());
     },
     [](CPlayer*, CPlayer*) {
         return ToSelf({{MSG_SET_CAMERA, Concat({Vec(1550, 0, -100), Vec(4, 5, 6)})}});
     }},
    {"camera restored", [](CPlayer* a, CPlayer*) { a->RestoreCamera(); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_RESTORE_CAMERA, {}}}); }},
    {"code pair", [](CPlayer* a, CPlayer*) { a->BroadcastCodePair(1, 2); },
     [](CPlayer* a, CPlayer*) {
         // From here on the messages about a player name him by his four-byte key, where skin,
         // team, colour and alpha use the one-byte id.
         return ToObserversAndSelf({{MSG_PLAYER_CODE_PAIR, Concat({U32(a->GetKey()), {1, 2}})}});
     }},
    {"relay of 168", [](CPlayer* a, CPlayer*) { a->RelayEvent168(1, 2); },
     [](CPlayer* a, CPlayer*) {
         // A relay leaves out the player it comes from, so Alice's own list stays empty.
         return ToObservers({{MSG_PLAYER_EVENT_168, Concat({U32(a->GetKey()), {1, 2}})}});
     }},
    {"relay of 169", [](CPlayer* a, CPlayer*) { a->RelayEvent169(0x01020304, 5, 6); },
     [](CPlayer* a, CPlayer*) {
         // The first argument fills four bytes, high byte first, and the other two one byte each.
         return ToObservers(
             {{MSG_PLAYER_EVENT_169, Concat({U32(a->GetKey()), {1, 2, 3, 4, 5, 6}})}});
     }},
    {"relay of 172 as 164", [](CPlayer* a, CPlayer*) { a->RelayEvent172(1, 2, 3); },
     [](CPlayer* a, CPlayer*) {
         // The relay changes the message id but keeps the three bytes and their order.
         return ToObservers({{MSG_PLAYER_EVENT_164, Concat({U32(a->GetKey()), {1, 2, 3}})}});
     }},
    {"kick notice", [](CPlayer* a, CPlayer*) { a->SendKickNotice(1); },
     [](CPlayer*, CPlayer*) { return ToSelf({{MSG_KICK_NOTICE, {1}}}); }},
    {"point effect with a source player",
     [](CPlayer* a, CPlayer* b) { a->SendPointEffect(3, 1, 2, 3, b, 1, 0x0107); },
     [](CPlayer*, CPlayer* b) {
         // The source player travels as his key. Behind it come one byte for the 1 and two for
         // 0x0107, which gives 1, 1, 7.
         return ToSelf({{MSG_POINT_EFFECT,
                         Concat({{3}, F32(1), F32(2), F32(3), U32(b->GetKey()), {1, 1, 7}})}});
     }},
    {"point effect without one",
     [](CPlayer* a, CPlayer*) { a->SendPointEffect(3, 1, 2, 3, nullptr, 0, 0); },
     [](CPlayer*, CPlayer*) {
         // Without a source the key field holds 0xFFFFFFFF instead of being left out, so the
         // message keeps its length.
         return ToSelf({{MSG_POINT_EFFECT,
                         Concat({{3}, F32(1), F32(2), F32(3), U32(0xFFFFFFFF), {0, 0, 0}})}});
     }},
    {"point cue", [](CPlayer* a, CPlayer*) { a->SendPointCue(0x0102, 1, 2, 3); },
     [](CPlayer*, CPlayer*) {
         return ToSelf({{MSG_POINT_CUE, Concat({{1, 2}, F32(1), F32(2), F32(3)})}});
     }},
    {"server address, a null text has length 0",
     [](CPlayer* a, CPlayer*) {
         EXPECT_TRUE(a->SendServerAddress("1.2.3.4", 8192, "a", nullptr, "bc"));
     },
     [](CPlayer*, CPlayer*) {
         // Each text follows a one-byte length: 7 for the address, then 1, 0 and 2. The port sits
         // between them in two bytes, 8192 being 0x2000.
         return ToSelf({{MSG_SERVER_ADDRESS,
                         Concat({{7}, Text("1.2.3.4"), {0x20, 0x00}, {1, 'a'}, {0}, {2, 'b', 'c'}})}});
     }},
    {"server address without an address",
     [](CPlayer* a, CPlayer*) { EXPECT_FALSE(a->SendServerAddress(nullptr, 1, "a", "b", "c")); },
     Nothing},
    {"chat goes to everybody, speaker included; the bit shifts the text",
     [](CPlayer* a, CPlayer*) { a->SendChat("hi"); },
     [](CPlayer* a, CPlayer*) {
         // After the key comes a single bit, here 0, then the length 2 in 16 bits and the text
         // 0x68 0x69. The bit pushes all of it one place to the right, so 00 02 68 69 becomes 00
         // 01 34 34 and the last bit opens a fifth byte, 0x80.
         return ToAll({{MSG_PLAYER_CHAT, Concat({U32(a->GetKey()), {0x00, 0x01, 0x34, 0x34, 0x80}})}});
     }},
    {"chat with option bit 0x0100 set",
     [](CPlayer* a, CPlayer*) {
         a->SetOption(kOptionBit8, 1);
         a->SendChat("hi");
     },
     [](CPlayer* a, CPlayer*) {
         Wires chat{{MSG_PLAYER_CHAT, Concat({U32(a->GetKey()), {0x80, 0x01, 0x34, 0x34, 0x80}})}};
         Expect e = ToAll(chat);
         // Setting the option sends its own message before the chat, with 0x0062 grown to 0x0162.
         // Bob gets none, as this bit is not a public one. In the chat just the leading bit
         // changes, from 0x00 to 0x80.
         e.self.insert(e.self.begin(), Wire{MSG_SET_OPTIONS, {0x01, 0x62, 5}});
         return e;
     }},
    {"private message reaches the recipient only",
     [](CPlayer* a, CPlayer* b) { a->SendPrivateMessage(b, "hi"); },
     [](CPlayer* a, CPlayer*) {
         // Bob is the recipient here, and the helper merely puts the message in his list. The
         // first bit is still 1 from the case before.
         return ToObservers(
             {{MSG_PLAYER_PRIVATE_MESSAGE, Concat({U32(a->GetKey()), {0x80, 0x01, 0x34, 0x34, 0x80}})}});
     }},
    {"private message to nobody is answered with a line",
     [](CPlayer* a, CPlayer*) { a->SendPrivateMessage(nullptr, "hi"); },
     [](CPlayer*, CPlayer*) {
         const char* line = "*> Private message recipient does not exist. <*";
         // The length of this line takes four bytes, unlike the 16 bits of chat and the single
         // byte of names.
         return ToSelf({{MSG_CLIENT_MESSAGE,
                         Concat({U32(0xB0B0B0FF), U32(uint32_t(strlen(line))), Text(line)})}});
     }},
    {"rename to a taken name or his own in other case",
     [](CPlayer* a, CPlayer*) {
         // Names are compared without regard to case, and his own counts as taken. This case must
         // stay ahead of the renames below, which give up the name Alice.
         EXPECT_FALSE(a->SetName("bob"));
         EXPECT_FALSE(a->SetName("ALICE"));
         EXPECT_FALSE(a->SetName("x"));
     },
     Nothing},
    {"rename, underscored, to every connection",
     [](CPlayer* a, CPlayer*) { EXPECT_TRUE(a->SetName("New Name")); },
     [](CPlayer* a, CPlayer*) {
         // The space is replaced before sending, and the length 8 counts the underscore.
         return ToAll({{MSG_PLAYER_NAME, Concat({U32(a->GetKey()), {8}, Text("New_Name")})}});
     }},
    {"rename cut to 23 characters",
     [](CPlayer* a, CPlayer*) { EXPECT_TRUE(a->SetName("abcdefghijklmnopqrstuvwxyz")); },
     [](CPlayer* a, CPlayer*) {
         // Of the 26 letters the first 23 remain, a to w, and the call still succeeds.
         return ToAll(
             {{MSG_PLAYER_NAME, Concat({U32(a->GetKey()), {23}, Text("abcdefghijklmnopqrstuvw")})}});
     }},
};

TEST_F(PlayerState, EachSetterSendsItsBytesToItsReceivers)
{
    for (const SetterCase& setter : kSetterCases) {
        SCOPED_TRACE(setter.name);
        setter.act(a, b);
        DrainAll();
        // Built only after the action, since the expected bytes use the ids and keys of the live
        // players.
        Expect expected = setter.expect(a, b);
        EXPECT_EQ(atAlice, expected.self);
        EXPECT_EQ(atBob, expected.observer);
        EXPECT_EQ(atCarol, expected.other);
    }
}

TEST_F(PlayerState, PlayerListShowsScoresAndPingsAndAddressesOnlyToAdministrators)
{
    // A negative score shows that all four bytes of the signed value are sent.
    a->SetScore(-1);
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "player");
        // 7 stands for any flag that is neither 0 nor 1.
        a->SetAdmin(admin ? 7 : 0);
        EXPECT_EQ(a->IsAdmin(), admin) << "any non-zero flag is stored as 1";
        a->SendPlayerList();
        Wires got = DrainWires(alice, a->GetId());
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].id, MSG_PLAYER_LIST);
        const Bytes& p = got[0].payload;
        // An entry is the id (1 byte), score (4) and ping (4), and for an administrator the
        // address (4). With the count and the administrator flag in front, three players make 29
        // or 41 bytes.
        uint32_t entry = admin ? 13 : 9;
        // Fatal, because the loop below reads the entries by offset.
        ASSERT_EQ(p.size(), 2 + 3 * entry);
        EXPECT_EQ(p[0], 3);
        EXPECT_EQ(p[1], admin ? 1 : 0);
        std::vector<uint8_t> ids;
        for (uint32_t i = 0; i < 3; ++i) {
            const uint8_t* e = p.data() + 2 + i * entry;
            ids.push_back(e[0]);
            if (e[0] == a->GetId()) {
                EXPECT_EQ(Bytes(e + 1, e + 5), U32(0xFFFFFFFF)) << "score -1";
            }
            if (admin) {
                EXPECT_EQ(Bytes(e + 9, e + 13), (Bytes{1, 0, 0, 127}))
                    << "127.0.0.1, last octet first";
            }
        }
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(ids.front(), a->GetId());
    }
    char ip[20];
    a->GetIPText(ip, sizeof(ip));
    EXPECT_STREQ(ip, "127.0.0.1");
    // The size includes the terminating zero, so 4 leaves room for three characters.
    a->GetIPText(ip, 4);
    EXPECT_STREQ(ip, "127");
}

TEST_F(PlayerState, WorldsAreAtLeastOneAndCutTo16Bits)
{
    EXPECT_EQ(a->GetWorld(), 1);
    EXPECT_FALSE(a->HasWorldChanged());
    a->SetWorld(1);
    EXPECT_FALSE(a->HasWorldChanged()) << "the current world changes nothing";
    // 0 and negative worlds are raised to 1, which is the current world here and so counts as no
    // change.
    a->SetWorld(0);
    EXPECT_EQ(a->GetWorld(), 1);
    a->SetWorld(-5);
    EXPECT_EQ(a->GetWorld(), 1);
    EXPECT_FALSE(a->HasWorldChanged());
    // Only the low 16 bits are kept: 0x10005 becomes 5.
    a->SetWorld(0x10005);
    EXPECT_EQ(a->GetWorld(), 5);
    EXPECT_TRUE(a->HasWorldChanged());
    a->SetSecondaryWorld(9);
    EXPECT_EQ(a->GetSecondaryWorld(), 9);

    // He sees world 0, his current world, his secondary world and the unique world made from his
    // own id. World 1, which he has left, and Bob's unique world are refused below.
    for (uint32_t seen : {0u, 5u, 9u, a->GetUniqueWorld()})
        EXPECT_TRUE(a->IsWorldCompatible(seen)) << seen;
    EXPECT_FALSE(a->IsWorldCompatible(1));
    EXPECT_FALSE(a->IsWorldCompatible(b->GetUniqueWorld()));
    EXPECT_EQ(a->GetUniqueWorld(), 10000u + a->GetId());
    // A change of world swaps the markers a player sees; this test creates none, so nothing is
    // sent.
    EXPECT_EQ(DrainWires(alice, a->GetId()), Wires{});
}

TEST_F(PlayerState, PendingPlayerRenamesChangesOptionsAndTakesKickNoticesOnly)
{
    // While a lock is held, Delete returns false and only marks the player pending. The pointer
    // therefore stays valid for the calls below, until Unlock.
    a->Lock();
    EXPECT_FALSE(world.Pool().Delete(a->GetId(), DISCONNECT_KICKED));
    ASSERT_TRUE(a->IsPendingDelete());
    auto state = [this] {
        const CVector* p = a->GetPosition();
        const CVector* v = a->GetSpeed();
        // Widening everything to double lets one comparison cover all the values, the disconnect
        // reason included.
        return std::vector<double>{double(a->GetSkin()),     double(a->GetTeam()),
                                   double(a->GetColour()),   double(a->GetAlpha()),
                                   double(a->GetHealth()),   double(a->GetArmour()),
                                   double(a->GetMoney()),    double(a->GetScore()),
                                   p->x, p->y, p->z,         v->x, v->y, v->z,
                                   a->GetHeading(),          double(a->GetClientByte()),
                                   double(a->GetOptionByte()), double(a->IsCameraLocked()),
                                   double(a->GetWorld()),    double(a->GetSecondaryWorld()),
                                   double(a->GetDisconnectReason())};
    };
    const std::vector<double> before = state();
    a->SetSkin(1, true);
    a->SetTeam(1, true);
    a->SetColour(1, true);
    a->SetAlpha(1, 1);
    a->SetHealth(1, true);
    a->SetArmour(1, true);
    a->SetMoney(1, true);
    a->SetScore(1);
    a->SetPosition(1, 1, 1, true);
    a->MovePosition(2, 2, 2);
    a->SetSpeed(1, 1, 1, true);
    a->AddSpeed(1, 1, 1, true);
    a->SetHeading(1, true);
    a->SetClientByte(1);
    a->SetOptionByte(1);
    CVector camera(1, 1, 1);
    a->SetCamera(camera, camera);
    a->RestoreCamera();
    // Not 1, which is his current world and would change nothing even for a player who is not
    // pending.
    a->SetWorld(7);
    a->SetSecondaryWorld(7);
    a->SetDisconnectReason(DISCONNECT_QUIT);
    a->BroadcastCodePair(1, 1);
    a->RelayEvent168(1, 1);
    a->RelayEvent169(1, 1, 1);
    a->SendPointEffect(1, 1, 1, 1, nullptr, 1, 1);
    a->SendPointCue(1, 1, 1, 1);
    EXPECT_EQ(state(), before);
    DrainAll();
    EXPECT_EQ(atAlice, Wires{});
    EXPECT_EQ(atBob, Wires{});

    EXPECT_TRUE(a->SetName("Still"));
    // The bit is set on a new player, so clearing it is a real change and sends a message. Being
    // private, it does not reach Bob.
    a->SetOptionBit0(0);
    a->SendKickNotice(0);
    DrainAll();
    std::vector<int32_t> ids;
    for (const Wire& w : atAlice)
        ids.push_back(w.id);
    // The expected ids are in ascending order, not in the order of sending, where the options come
    // before the kick notice.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{MSG_PLAYER_NAME, MSG_KICK_NOTICE, MSG_SET_OPTIONS}));
    ASSERT_EQ(atBob.size(), 1u);
    EXPECT_EQ(atBob[0].id, MSG_PLAYER_NAME);

    // Read before Unlock, which carries out the waiting deletion and leaves the pointer dangling.
    uint32_t key = a->GetKey();
    // True means that the player is gone now. The reason Bob receives is still the first one, as
    // the later DISCONNECT_QUIT was ignored.
    EXPECT_TRUE(a->Unlock());
    // Bob stops spectating her first.
    EXPECT_EQ(DrainWires(bob, b->GetId()),
              (Wires{{MSG_SPECTATE_TARGET, U32(0xFFFFFFFF)},
                     {MSG_PLAYER_STREAM_OUT, U32(key)},
                     {MSG_PLAYER_LEFT, Concat({U32(key), {DISCONNECT_KICKED}})}}));
}

}  // namespace
