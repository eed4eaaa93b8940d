// How vehicles plug into the streamer: their lookup, place and world, their
// create and destroy messages, and the seats and sync source by which
// occupants and nearby players are kept with them.
#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "entities/vehicle_world.h"

namespace {

CVehicle* As(IRefCounter* entity) { return static_cast<CVehicle*>(entity); }
const CVehicle* As(const IRefCounter* entity) { return static_cast<const CVehicle*>(entity); }

IRefCounter* Find(uint32_t id)
{
    CVehiclePool* pool = g_pServer ? g_pServer->GetVehiclePool() : nullptr;
    return pool ? pool->Get(static_cast<int32_t>(id)) : nullptr;
}

// Without a pool, an empty list.
const EntityLink* List()
{
    static EntityLink s_Empty;
    if (!s_Empty.m_pNext)
        s_Empty.InitHead();
    CVehiclePool* pool = g_pServer ? g_pServer->GetVehiclePool() : nullptr;
    return pool ? pool->GetList() : &s_Empty;
}

const StreamVehicleOps kSeatOps = {
    [](const IRefCounter* v, uint32_t seat) { return As(v)->GetOccupant(seat); },
    [](const IRefCounter* v) { return static_cast<uint8_t>(As(v)->GetSyncType()); },
    [](const IRefCounter* v) { return As(v)->GetSyncSource(); },
    [](IRefCounter* v) { As(v)->ChooseSyncSource(); },
    [](IRefCounter* v) { As(v)->ClearSyncSource(); },
    [](IRefCounter* v, uint8_t player, float distance) {
        As(v)->OfferUnoccupiedSyncSource(player, distance);
    },
    [](CPlayer* occupant) { occupant->ReleaseVehicle(true); },
    List,
};

}  // namespace

const StreamKindOps g_VehicleStreamOps = {
    Find,
    [](const IRefCounter* v) -> uint32_t { return As(v)->GetId(); },
    [](IRefCounter* v) { return As(v)->GetPosition(); },
    [](const IRefCounter* v) -> uint32_t { return As(v)->GetWorld(); },
    nullptr,
    [](IRefCounter* v, const CPlayer* viewer) { As(v)->SendCreate(viewer); },
    [](IRefCounter* v, const CPlayer* viewer) { As(v)->SendDestroy(viewer); },
    &kSeatOps,
};
