/*
 * Gives the streamer five kinds of simple entity and records the calls it makes to act on them. An
 * entity links itself into its kind's list and grid, then asks the streamer for a decision; the
 * streamer answers through the callbacks in kOps, which append to one shared call log and, for
 * create and destroy, send the viewer a message. The streamer is reached through g_pServer, so
 * entities made without a server skip the grid and the decisions.
 */
#include "support/stream_test_kinds.h"

#include <utility>

#include "core/globals.h"
#include "core/server.h"
#include "shared/message_ids.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"

namespace {

struct KindMessages {
    int32_t in, out;
};
// Indexed by StreamKind, so the rows must follow the enum's order. The player row holds its place
// in that order; no test kind is made for players.
constexpr KindMessages kMessages[kStreamKinds] = {
    {MSG_PLAYER_STREAM_IN, MSG_PLAYER_STREAM_OUT},
    {MSG_VEHICLE_STREAM_IN, MSG_VEHICLE_STREAM_OUT},
    {MSG_PICKUP_STREAM_IN, MSG_PICKUP_STREAM_OUT},
    {MSG_OBJECT_STREAM_IN, MSG_OBJECT_STREAM_OUT},
    {MSG_CHECKPOINT_STREAM_IN, MSG_CHECKPOINT_STREAM_OUT},
    {MSG_SPHERE_STREAM_IN, MSG_SPHERE_STREAM_OUT},
};

void Log(StreamCall::What what, StreamKind kind, uint32_t id, uint32_t player,
         float distance = 0.0f)
{
    StreamCalls().push_back({what, static_cast<uint8_t>(kind), id, player, distance});
}

// The downcast is unchecked: the entity must really be of kind kKind. Dropping const lets the
// const and the non-const callbacks share this one helper.
template <StreamKind kKind>
CTestStreamed<kKind>* As(const IRefCounter* entity)
{
    return static_cast<CTestStreamed<kKind>*>(const_cast<IRefCounter*>(entity));
}

// Logs the call first, then sends the id to the viewer. The cast to 16 bits loses nothing, since
// Create refuses ids of kSlots (3000) and above.
template <StreamKind kKind>
void Send(StreamCall::What what, IRefCounter* entity, const CPlayer* viewer)
{
    uint32_t id = As<kKind>(entity)->GetId();
    Log(what, kKind, id, viewer->GetId());
    int32_t message = what == StreamCall::CREATE ? kMessages[kKind].in : kMessages[kKind].out;
    SendRecord(viewer->GetId(), message, MsgValue<uint16_t>{static_cast<uint16_t>(id)});
}

CTestVehicle* Vehicle(const IRefCounter* entity) { return As<STREAM_KIND_VEHICLE>(entity); }

// The vehicle's side of the sync source, reduced to what the tests watch.
const StreamVehicleOps kVehicleOps = {
    [](const IRefCounter* v, uint32_t seat) -> uint8_t { return Vehicle(v)->m_anSeats[seat]; },
    [](const IRefCounter* v) -> uint8_t { return Vehicle(v)->m_nSyncType; },
    [](const IRefCounter* v) -> uint8_t { return Vehicle(v)->m_nSyncSource; },
    [](IRefCounter* v) { Log(StreamCall::CHOOSE_SYNC, STREAM_KIND_VEHICLE, Vehicle(v)->GetId(), 255); },
    [](IRefCounter* v) {
        // Besides the log entry, the source is really reset, so the next query through this table
        // answers kNoPlayer. The choose callback leaves the source as it was.
        Log(StreamCall::CLEAR_SYNC, STREAM_KIND_VEHICLE, Vehicle(v)->GetId(), 255);
        Vehicle(v)->m_nSyncSource = CStreamer::kNoPlayer;
    },
    [](IRefCounter* v, uint8_t player, float distance) {
        // An offer is just recorded: the candidate does not become the sync source unless the test
        // sets m_nSyncSource itself.
        Log(StreamCall::OFFER_SYNC, STREAM_KIND_VEHICLE, Vehicle(v)->GetId(), player, distance);
    },
    // The occupant's seat is freed, as his vehicle release does.
    [](CPlayer* player) {
        // Searches the vehicles instead of asking the player, so a seat counts as his when it
        // holds his id. An empty slot ends the seat loop at once through its null check, and a
        // player found in two seats gives two log entries.
        for (uint32_t id = 1; id <= CStreamer::kLastVehicleId; ++id) {
            CTestVehicle* vehicle = CTestVehicle::Get(id);
            for (uint32_t seat = 0; vehicle && seat < StreamVehicleOps::kSeats; ++seat) {
                if (vehicle->m_anSeats[seat] != player->GetId())
                    continue;
                // Logged even when the seats stick, so a test can see the attempt although the
                // seat stays taken.
                Log(StreamCall::RELEASE, STREAM_KIND_VEHICLE, id, player->GetId());
                if (!vehicle->m_bSeatsStick)
                    vehicle->m_anSeats[seat] = CStreamer::kNoPlayer;
            }
        }
    },
    []() -> const EntityLink* { return CTestVehicle::List(); },
};

}  // namespace

std::vector<StreamCall>& StreamCalls()
{
    // Built on first use and shared by all kinds, which keeps calls of different kinds in one
    // order.
    static std::vector<StreamCall> calls;
    return calls;
}

std::vector<StreamCall> TakeStreamCalls() { return std::exchange(StreamCalls(), {}); }

void PrintTo(const StreamCall& call, std::ostream* os)
{
    *os << static_cast<char>(call.what) << " kind " << int(call.kind) << " id " << call.id
        << " player " << call.player;
    if (call.what == StreamCall::OFFER_SYNC)
        *os << " at " << call.distance;
}

template <StreamKind kKind>
CStreamer* CTestStreamed<kKind>::Streamer()
{
    return g_pServer ? g_pServer->GetStreamer() : nullptr;
}

template <StreamKind kKind>
CTestStreamed<kKind>::CTestStreamed(uint32_t id, const CVector& position, uint32_t world,
                                    const CPlayer* owner)
    : m_nId(id), m_vecPosition(position), m_nWorld(world), m_pOwner(owner)
{
    // Zero is a valid player id here, so a free seat has to be marked with kNoPlayer.
    for (uint8_t& seat : m_anSeats)
        seat = CStreamer::kNoPlayer;
    // Inserting at the front is what makes List run from newest to oldest.
    EntityLink::InsertFront(Head(), &m_PoolLink, this);
    if (CStreamer* streamer = Streamer())
        streamer->GetGrid(kKind)->Insert(this, m_GridLink, position.x, position.y);
}

template <StreamKind kKind>
CTestStreamed<kKind>::~CTestStreamed()
{
    if (CStreamer* streamer = Streamer()) {
        // The streamer lets go of the entity while its grid link and slot are still in place, so a
        // lookup by id during the removal still finds it. The slot is emptied last.
        streamer->RemoveEntity(kKind, this);
        streamer->GetGrid(kKind)->Remove(m_GridLink);
    }
    EntityLink::Remove(&m_PoolLink);
    s_apSlots[m_nId] = nullptr;
}

template <StreamKind kKind>
CTestStreamed<kKind>* CTestStreamed<kKind>::Create(uint32_t id, const CVector& position,
                                                   uint32_t world, const CPlayer* owner)
{
    // Ids run from 0 to 2999; a larger one, or one whose slot is taken, gives null and changes
    // nothing.
    if (id >= kSlots || s_apSlots[id])
        return nullptr;
    CTestStreamed* entity = new CTestStreamed(id, position, world, owner);
    // The streamer decides it from the constructor, before the slot holds it.
    if (CStreamer* streamer = Streamer())
        streamer->UpdateEntity(kKind, entity);
    s_apSlots[id] = entity;
    return entity;
}

template <StreamKind kKind>
void CTestStreamed<kKind>::DestroyAll()
{
    // The loop leaves the slots alone: each entity's destructor empties its own.
    for (CTestStreamed* entity : s_apSlots) {
        if (entity)
            entity->RequestDelete();
    }
}

template <StreamKind kKind>
void CTestStreamed<kKind>::MoveTo(const CVector& position, bool update)
{
    m_vecPosition = position;
    CStreamer* streamer = Streamer();
    if (!streamer)
        return;
    // The stored position and the grid link change together even when update is false; just the
    // streamer's decision is then left for later.
    streamer->GetGrid(kKind)->Move(this, m_GridLink, position.x, position.y);
    if (update)
        streamer->UpdateEntity(kKind, this);
}

template <StreamKind kKind>
void CTestStreamed<kKind>::SetWorld(uint32_t world)
{
    // The grid goes by x and y alone, so a change of world needs no relinking, just a new
    // decision.
    m_nWorld = world;
    if (CStreamer* streamer = Streamer())
        streamer->UpdateEntity(kKind, this);
}

// The entries are positional and must keep the order of StreamKindOps. Owners are reported for
// checkpoints and spheres alone, and the vehicle table is present for vehicles alone. The unary
// plus turns the lambda into a function pointer, which the conditional needs to share a type with
// nullptr.
template <StreamKind kKind>
const StreamKindOps CTestStreamed<kKind>::kOps = {
    [](uint32_t id) -> IRefCounter* { return Get(id); },
    [](const IRefCounter* e) -> uint32_t { return As<kKind>(e)->GetId(); },
    [](IRefCounter* e) -> CVector { return As<kKind>(e)->GetPosition(); },
    [](const IRefCounter* e) -> uint32_t { return As<kKind>(e)->GetWorld(); },
    kKind == STREAM_KIND_CHECKPOINT || kKind == STREAM_KIND_SPHERE
        ? +[](const IRefCounter* e) -> const CPlayer* { return As<kKind>(e)->m_pOwner; }
        : nullptr,
    [](IRefCounter* e, const CPlayer* viewer) { Send<kKind>(StreamCall::CREATE, e, viewer); },
    [](IRefCounter* e, const CPlayer* viewer) { Send<kKind>(StreamCall::DESTROY, e, viewer); },
    kKind == STREAM_KIND_VEHICLE ? &kVehicleOps : nullptr,
};

// The member definitions live in this source file, so other files link against these
// instantiations. A further kind needs its own line here.
template class CTestStreamed<STREAM_KIND_VEHICLE>;
template class CTestStreamed<STREAM_KIND_PICKUP>;
template class CTestStreamed<STREAM_KIND_OBJECT>;
template class CTestStreamed<STREAM_KIND_CHECKPOINT>;
template class CTestStreamed<STREAM_KIND_SPHERE>;

void InstallTestKinds(CStreamer& streamer)
{
    streamer.SetKindOps(STREAM_KIND_VEHICLE, &CTestVehicle::kOps);
    streamer.SetKindOps(STREAM_KIND_PICKUP, &CTestPickup::kOps);
    streamer.SetKindOps(STREAM_KIND_OBJECT, &CTestObject::kOps);
    streamer.SetKindOps(STREAM_KIND_CHECKPOINT, &CTestCheckpoint::kOps);
    streamer.SetKindOps(STREAM_KIND_SPHERE, &CTestSphere::kOps);
    StreamCalls().clear();
}

void RemoveTestKinds(CStreamer& streamer)
{
    // Entities go while their callbacks are still plugged in, because each destructor calls the
    // streamer for its kind. The log is cleared last, dropping whatever the teardown recorded.
    CTestVehicle::DestroyAll();
    CTestPickup::DestroyAll();
    CTestObject::DestroyAll();
    CTestCheckpoint::DestroyAll();
    CTestSphere::DestroyAll();
    for (StreamKind kind : {STREAM_KIND_VEHICLE, STREAM_KIND_PICKUP, STREAM_KIND_OBJECT,
                            STREAM_KIND_CHECKPOINT, STREAM_KIND_SPHERE})
        streamer.SetKindOps(kind, nullptr);
    StreamCalls().clear();
}
