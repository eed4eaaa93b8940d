// The kinds of entity the streamer keeps per-viewer sets of, and what each
// kind other than players hands the streamer so that one piece of code
// streams them all.
//
// A kind plugs in with:
// - `static constexpr StreamKind kStreamKind` and `GetId()` in its class,
//   which lets the streamer's named entry points (UpdatePickup,
//   IsVehicleStreamed, ...) take that class and no other;
// - its grid link, kept in the kind's grid (CStreamer::GetGrid) by its
//   constructor and its position setter, unlinked by its destructor;
// - a StreamKindOps table, installed once with CStreamer::SetKindOps (the
//   core installs every kind right after creating the streamer).
#pragma once

#include <cstdint>

#include "entities/vector.h"

class CPlayer;
class IRefCounter;
struct EntityLink;

enum StreamKind : uint8_t {
    STREAM_KIND_PLAYER = 0,
    STREAM_KIND_VEHICLE = 1,
    STREAM_KIND_PICKUP = 2,
    STREAM_KIND_OBJECT = 3,
    STREAM_KIND_CHECKPOINT = 4,
    STREAM_KIND_SPHERE = 5,
};
constexpr uint32_t kStreamKinds = 6;

// What the streamer asks of vehicles besides the common operations: their
// seats, to keep occupants and their vehicle together, and their sync
// source, which a nearby player may take over.
struct StreamVehicleOps {
    // Seat 0 is the driver's, 1 to 8 the passengers'.
    static constexpr uint32_t kSeats = 9;

    // The player id in the seat, 255 for an empty seat.
    uint8_t (*getOccupant)(const IRefCounter* vehicle, uint32_t seat);
    uint8_t (*getSyncType)(const IRefCounter* vehicle);
    // Player id, 255 for none.
    uint8_t (*getSyncSource)(const IRefCounter* vehicle);
    void (*chooseSyncSource)(IRefCounter* vehicle);
    void (*clearSyncSource)(IRefCounter* vehicle);
    // The nearest player who holds the vehicle (255 for none) and his
    // distance (100 for none).
    void (*offerUnoccupiedSyncSource)(IRefCounter* vehicle, uint8_t playerId, float distance);
    // Frees the occupant's seat and door claims, with notice.
    void (*releaseOccupant)(CPlayer* player);
    // Head of the pool's list of live vehicles, newest first.
    const EntityLink* (*getList)();
};

struct StreamKindOps {
    // The entity with that id in its pool, null for a free id.
    IRefCounter* (*find)(uint32_t id);
    uint32_t (*getId)(const IRefCounter* entity);
    // Where the entity is now; objects on a timed path are brought up to
    // date first.
    CVector (*getPosition)(IRefCounter* entity);
    uint32_t (*getWorld)(const IRefCounter* entity);
    // The only player who sees it, null when it is for everybody; a null
    // function for kinds without owners.
    const CPlayer* (*getOwner)(const IRefCounter* entity);
    // The kind's create and destroy messages, to that viewer alone.
    void (*sendCreate)(IRefCounter* entity, const CPlayer* viewer);
    void (*sendDestroy)(IRefCounter* entity, const CPlayer* viewer);
    // Vehicles only; null for the other kinds.
    const StreamVehicleOps* vehicle;
};
