// Stand-ins for the entity kinds that plug into the streamer (vehicles,
// pickups, objects, checkpoints, spheres): each lives in a slot by id, keeps
// its grid link and calls the streamer's entry points as a real kind does
// (Update after creation, placement and world changes, Remove from its
// destructor while still in its slot). Their create and destroy messages go
// to the viewer as the kind's stream-in and stream-out identifiers with the
// id as a u16, and every call the streamer makes into a kind is logged.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "entities/entity_link.h"
#include "entities/player.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "streaming/stream_kind.h"
#include "streaming/streamer.h"

// One call of the streamer into a test kind.
struct StreamCall {
    enum What : char {
        CREATE = '+',
        DESTROY = '-',
        CHOOSE_SYNC = 'c',
        CLEAR_SYNC = 'x',
        OFFER_SYNC = 'o',
        RELEASE = 'r',
    };
    What what;
    uint8_t kind;
    uint32_t id;
    uint32_t player;  // viewer, candidate or released occupant; 255 for none
    float distance = 0.0f;
    bool operator==(const StreamCall&) const = default;
};
void PrintTo(const StreamCall& call, std::ostream* os);
std::vector<StreamCall>& StreamCalls();
// The calls since the last TakeStreamCalls, leaving the log empty.
std::vector<StreamCall> TakeStreamCalls();

template <StreamKind kKind>
class CTestStreamed : public IRefCounter {
public:
    static constexpr StreamKind kStreamKind = kKind;
    static constexpr uint32_t kSlots = 3000;

    // Created in its slot at the position, as a kind's pool creates: grid
    // link, then the streamer decides it for every player. Null for a used
    // slot.
    static CTestStreamed* Create(uint32_t id, const CVector& position, uint32_t world = 1,
                                 const CPlayer* owner = nullptr);
    static CTestStreamed* Get(uint32_t id) { return id < kSlots ? s_apSlots[id] : nullptr; }
    // The live entities, newest first.
    static const EntityLink* List() { return Head(); }
    // Destroys every entity still in a slot, ids ascending.
    static void DestroyAll();
    static const StreamKindOps kOps;

    uint32_t GetId() const { return m_nId; }
    const CVector& GetPosition() const { return m_vecPosition; }
    uint32_t GetWorld() const { return m_nWorld; }
    // Placed and decided at once; with update false only the grid link
    // moves, as a synchronised move does.
    void MoveTo(const CVector& position, bool update = true);
    void SetWorld(uint32_t world);
    const CPlayer* GetOwner() const { return m_pOwner; }
    // Without an update: as when the owner leaves.
    void SetOwner(const CPlayer* owner) { m_pOwner = owner; }

    // Vehicles: seats (0 the driver's) and the sync source.
    uint8_t m_anSeats[StreamVehicleOps::kSeats];
    uint8_t m_nSyncType = 0;
    uint8_t m_nSyncSource = CStreamer::kNoPlayer;
    // Set: releasing an occupant leaves his seat taken, as a vehicle whose
    // seats no release reaches.
    bool m_bSeatsStick = false;

private:
    CTestStreamed(uint32_t id, const CVector& position, uint32_t world, const CPlayer* owner);
    ~CTestStreamed() override;

    static CStreamer* Streamer();
    static EntityLink* Head()
    {
        static EntityLink head = {nullptr, &head, &head};
        return &head;
    }

    uint32_t m_nId;
    CVector m_vecPosition;
    uint32_t m_nWorld;
    const CPlayer* m_pOwner;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;

    static inline CTestStreamed* s_apSlots[kSlots] = {};
};

using CTestVehicle = CTestStreamed<STREAM_KIND_VEHICLE>;
using CTestPickup = CTestStreamed<STREAM_KIND_PICKUP>;
using CTestObject = CTestStreamed<STREAM_KIND_OBJECT>;
using CTestCheckpoint = CTestStreamed<STREAM_KIND_CHECKPOINT>;
using CTestSphere = CTestStreamed<STREAM_KIND_SPHERE>;

// Plugs every test kind into the streamer, with an empty log; the remover
// destroys what is left and takes the kinds out again.
void InstallTestKinds(CStreamer& streamer);
void RemoveTestKinds(CStreamer& streamer);

// What only later work changes in a player (death, his synchronisation),
// and the entry fields without accessors, reached by tests.
struct CPlayerTestAccess {
    static void SetEntryVehicle(CPlayer* player, uint16_t vehicleId)
    {
        player->m_nEntryVehicleId = vehicleId;
    }
    static EntityLink& GridLink(CPlayer* player) { return player->m_GridLink; }
    // What his synchronisation says he stands on: 1 to 1000 a vehicle,
    // 1001 to 4000 an object.
    static void SetStandingOn(CPlayer* player, uint16_t carrier)
    {
        player->m_nStandingOn = carrier;
    }
    static uint8_t EntryDoor(const CPlayer* player) { return player->m_nEntryDoor; }
    static uint32_t EntryDeadline(const CPlayer* player) { return player->m_nEntryDeadline; }
    static uint32_t EntryAckDeadline(const CPlayer* player) { return player->m_nEntryAckDeadline; }
    static uint8_t PendingSync(const CPlayer* player) { return player->m_nPendingSync; }
};
