// Checkpoints and spheres end to end, each test for both kinds: created in
// the core of a server whose clients joined through the handshake; the
// tests read the bytes the clients receive, report crossings as the game
// client does (186, 187) and watch the probe plugin's events.
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <vector>

#include "core/disconnect_reason.h"
#include "entities/crossing_zone_pool.h"
#include "support/placed_players.h"

namespace {

using Wires = std::vector<Wire>;
using Events = std::vector<int32_t>;

// Where Alice stands (the fixture's base is dependent in the typed tests).
const CVector kAliceAt = PlacedPlayers::kAliceAt;

template <ZoneKind kKind>
struct KindOf;

template <>
struct KindOf<ZONE_CHECKPOINT> {
    static constexpr int32_t kIn = MSG_CHECKPOINT_STREAM_IN, kOut = MSG_CHECKPOINT_STREAM_OUT,
                             kUpdate = MSG_CHECKPOINT_UPDATE, kColour = MSG_CHECKPOINT_COLOUR,
                             kReport = MSG_CHECKPOINT_CROSSING, kEntered = 41, kExited = 42,
                             kPoolKind = 8;
    static CCheckpointPool& Pool(CServer& server) { return *server.GetCheckpointPool(); }
    static Bytes Colour(const ZoneColour& c)
    {
        return {c.m_nRed, c.m_nGreen, c.m_nBlue, c.m_nAlpha};
    }
};

template <>
struct KindOf<ZONE_SPHERE> {
    static constexpr int32_t kIn = MSG_SPHERE_STREAM_IN, kOut = MSG_SPHERE_STREAM_OUT,
                             kUpdate = MSG_SPHERE_UPDATE, kColour = MSG_SPHERE_COLOUR,
                             kReport = MSG_SPHERE_CROSSING, kEntered = 43, kExited = 44,
                             kPoolKind = 9;
    static CSpherePool& Pool(CServer& server) { return *server.GetSpherePool(); }
    static Bytes Colour(const ZoneColour& c) { return {c.m_nRed, c.m_nGreen, c.m_nBlue}; }
};

template <class TKind>
class Zones : public PlacedPlayers {
protected:
    static constexpr ZoneKind kKind = TKind::value;
    using Kind = KindOf<kKind>;
    using Zone = CCrossingZone<kKind>;

    CCrossingZonePool<kKind>& Pool() { return Kind::Pool(Server()); }
    Zone* Make(const CVector& centre, float radius, const CPlayer* owner = nullptr,
               ZoneColour colour = {1, 2, 3, 4})
    {
        return Pool().Get(Pool().Create({owner, 1, centre, colour, radius}));
    }

    static Bytes Id(uint32_t id) { return {uint8_t(id >> 8), uint8_t(id)}; }
    static Wire StreamIn(const Zone* zone)
    {
        const CVector& at = zone->GetPosition();
        return {Kind::kIn, Concat({Id(zone->GetId()), Vec(at.x, at.y, at.z),
                                   Kind::Colour(zone->GetColour()), F32(zone->GetRadius())})};
    }
    static Wire StreamOut(const Zone* zone) { return {Kind::kOut, Id(zone->GetId())}; }

    void Report(testclient::CTestClient& client, uint32_t id, bool entered)
    {
        SendSettled(client, Kind::kReport,
                    Concat({Id(id), {static_cast<uint8_t>(entered ? 0x80 : 0x00)}}));
    }
    Wires AtAlice() { return DrainWires(aliceClient, a); }
    Wires AtBob() { return DrainWires(bobClient, b); }
};

using Kinds = testing::Types<std::integral_constant<ZoneKind, ZONE_CHECKPOINT>,
                             std::integral_constant<ZoneKind, ZONE_SPHERE>>;
TYPED_TEST_SUITE(Zones, Kinds);

// The stream-in record (22 bytes for a checkpoint, 21 for a sphere), the
// update in its radius form (6 bytes, no streaming) and its position form
// (14 bytes, after what the move streams), the colour and the stream-out.
TYPED_TEST(Zones, ItsMessagesReachThePlayersThatStreamIt)
{
    using K = typename TestFixture::Kind;
    auto* zone = this->Make(kAliceAt + CVector(10.0f, 0.0f, 0.0f), 5.0f);
    ASSERT_NE(zone, nullptr);
    Bytes record = Concat({{0, 0}, Vec(110.0f, 100.0f, 10.0f), K::Colour({1, 2, 3, 4}), F32(5.0f)});
    EXPECT_EQ(record.size(), TestFixture::Zone::kHasAlpha ? 22u : 21u);
    EXPECT_EQ(this->AtAlice(), (Wires{{K::kIn, record}}));

    zone->SetRadius(7.5f);
    EXPECT_EQ(this->AtAlice(), (Wires{{K::kUpdate, Concat({{0, 0}, F32(7.5f)})}}));
    zone->SetColour({9, 8, 7, 6});
    zone->SetColour({9, 8, 7, 6});
    Wire colour{K::kColour, Concat({{0, 0}, K::Colour({9, 8, 7, 6})})};
    EXPECT_EQ(this->AtAlice(), (Wires{colour, colour}));

    auto* far = this->Make(CVector(-2000.0f, -1900.0f, 0.0f), 3.0f);
    far->SetPosition(kAliceAt.x, kAliceAt.y + 20.0f, kAliceAt.z);
    Wire moved{K::kUpdate, Concat({{0, 1}, F32(100.0f), F32(120.0f), F32(10.0f)})};
    EXPECT_EQ(this->AtAlice(), (Wires{this->StreamIn(far), moved}));
    zone->SetWorld(1);
    zone->SetWorld(9);
    EXPECT_EQ(this->AtAlice(), (Wires{this->StreamOut(zone)}));
    EXPECT_TRUE(this->Pool().Delete(zone->GetId()));
    EXPECT_TRUE(this->Pool().Delete(far->GetId()));
    EXPECT_EQ(this->AtAlice(), (Wires{{K::kOut, {0, 1}}}));
    EXPECT_EQ(this->AtBob(), Wires{});
    const int32_t k = K::kPoolKind;
    EXPECT_EQ(this->PoolChanges(),
              (std::vector<std::vector<int32_t>>{{k, 0, 0}, {k, 1, 0}, {k, 0, 1}, {k, 1, 1}}));
}

// A centre beyond the world is held to its edge, in the record and in the
// update alike.
TYPED_TEST(Zones, TheCentreIsHeldToTheWorld)
{
    using K = typename TestFixture::Kind;
    this->Place(this->alice, CVector(1500.0f, 0.0f, 10.0f));
    auto* zone = this->Make(CVector(1510.0f, 0.0f, 10.0f), 5.0f);
    this->AtAlice();
    zone->SetPosition(2000.0f, 0.0f, 10.0f);
    EXPECT_EQ(zone->GetPosition().x, 1550.0f);
    EXPECT_EQ(this->AtAlice(),
              (Wires{{K::kUpdate, Concat({{0, 0}, F32(1550.0f), F32(0.0f), F32(10.0f)})}}));
    auto* beyond =
        this->Make(CVector(2000.0f, 0.0f, std::numeric_limits<float>::infinity()), 5.0f);
    EXPECT_EQ(beyond->GetPosition().x, 1550.0f);
    EXPECT_EQ(beyond->GetPosition().z, 0.0f);
}

// Through their own views only the owner is shown it, but anyone whose
// position agrees may report a crossing. The owner counts while he is in
// the server; a later player in his slot is not taken for him.
TYPED_TEST(Zones, AnOwnedZoneIsShownToItsOwnerAlone)
{
    using K = typename TestFixture::Kind;
    this->Place(this->bob, kAliceAt + CVector(0.0f, 5.0f, 0.0f));
    this->AtAlice();
    this->AtBob();
    auto* zone = this->Make(kAliceAt, 10.0f, this->bob);
    const uint32_t id = zone->GetId();
    EXPECT_EQ(zone->GetOwnerId(), static_cast<int32_t>(this->b));
    EXPECT_EQ(this->AtBob(), (Wires{this->StreamIn(zone)}));
    EXPECT_EQ(this->AtAlice(), Wires{});
    this->world->Streamer().StreamPlayerNow(this->alice);
    EXPECT_EQ(this->AtAlice(), Wires{}) << "her pass passes over it too";

    this->events.clear();
    this->Report(this->aliceClient, id, true);
    ASSERT_EQ(this->EventsOf(K::kEntered).size(), 1u);
    EXPECT_EQ(this->EventsOf(K::kEntered)[0].args[0], static_cast<int32_t>(id));
    EXPECT_EQ(this->EventsOf(K::kEntered)[0].args[1], static_cast<int32_t>(this->a));

    ASSERT_TRUE(this->world->Pool().Delete(this->b, DISCONNECT_QUIT));
    EXPECT_EQ(zone->GetOwnerId(), -1);
    EXPECT_EQ(zone->GetOwner(), nullptr);
    ASSERT_NE(this->world->CreatePlayer(this->b, "Carol"), nullptr);
    EXPECT_EQ(zone->GetOwnerId(), -1) << "Carol took Bob's slot, not his checkpoints";
    this->world->Streamer().StreamPlayerNow(this->alice);
    EXPECT_EQ(this->AtAlice().back(), this->StreamIn(zone)) << "without owner, for everybody";
}

// An entered report stands within the radius (its edge included), an
// exited one beyond it; a report against the distance, or of an id that
// names nothing, is ignored.
TYPED_TEST(Zones, CrossingReportsMustAgreeWithTheDistance)
{
    using K = typename TestFixture::Kind;
    auto* zone = this->Make(kAliceAt, 5.0f);
    struct Case {
        float offset;
        bool entered;
        int32_t event;
    };
    const Case cases[] = {
        {0.0f, true, K::kEntered}, {0.0f, false, 0},  {5.0f, true, K::kEntered},
        {5.0f, false, 0},             {5.01f, true, 0}, {5.01f, false, K::kExited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.entered ? " entered" : " exited"));
        this->alice->MovePosition(kAliceAt.x, kAliceAt.y, kAliceAt.z + c.offset);
        this->events.clear();
        this->Report(this->aliceClient, zone->GetId(), c.entered);
        EXPECT_EQ(this->EventSlots(), c.event ? Events{c.event} : Events{});
    }
    this->events.clear();
    this->Report(this->aliceClient, zone->GetId() + 1, false);
    this->Report(this->aliceClient, 0xFFFF, false);
    EXPECT_EQ(this->EventSlots(), Events{});
    EXPECT_EQ(this->AtAlice().size(), 1u) << "its stream-in, nothing else";
}

// The event locks the zone around the plugin's call: a plugin that deletes
// it there gets 0, and it is destroyed (streamed out, then the deleted
// event) before the report's handling ends.
TYPED_TEST(Zones, DeletingTheZoneInItsEventDestroysItWithinTheReport)
{
    using K = typename TestFixture::Kind;
    auto* zone = this->Make(kAliceAt, 5.0f);
    const int32_t id = static_cast<int32_t>(zone->GetId());
    Wire out = this->StreamOut(zone);
    this->AtAlice();
    this->events.clear();
    PluginFunctionTable& fn = *this->Probe().functions;
    this->action = [&](ProbeControl& probe) {
        if (probe.last.slot != K::kEntered)
            return;
        EXPECT_EQ(this->kKind == ZONE_CHECKPOINT ? fn.DeleteCheckpoint(id) : fn.DeleteSphere(id),
                  0u);
    };
    this->Report(this->aliceClient, id, true);
    EXPECT_EQ(this->EventSlots(), (Events{K::kEntered, PlacedPlayers::kPoolChangeEvent}));
    EXPECT_EQ(this->AtAlice(), (Wires{out}));
    EXPECT_EQ(this->Pool().Get(id), nullptr);
}

TYPED_TEST(Zones, IdsAndAFullPool)
{
    const CVector nowhere(-2000.0f, -1900.0f, 0.0f);
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(this->Pool().Create({nullptr, 1, nowhere, {}, 1.0f}), i);
    EXPECT_EQ(this->Pool().Create({nullptr, 1, nowhere, {}, 1.0f}), -1);
    EXPECT_EQ(this->Pool().Get(2000), nullptr);
    EXPECT_FALSE(this->Pool().Delete(2000));
    EXPECT_TRUE(this->Pool().Delete(5));
    EXPECT_FALSE(this->Pool().Delete(5));
    EXPECT_EQ(this->Pool().Create({nullptr, 1, nowhere, {}, 1.0f}), 5);
}

}  // namespace
