// Table slots 307-344 and 350-373: pickups, objects, checkpoints and
// spheres.
//
// Each slot looks the entity up by id in its pool and calls one of its
// operations. An id outside the pool's range (pickups, checkpoints and
// spheres 0-1999, objects 0-2999), a free slot, or a call before the core
// exists (inside an entry point) names nothing: the slot changes nothing and
// answers its failure value. An entity pending delete is still found; its
// setters then do nothing, and the slot still answers 1.
#include "core/globals.h"
#include "core/server.h"
#include "entities/crossing_zone_pool.h"
#include "entities/crossing_zone_traits.h"
#include "entities/object_pool.h"
#include "entities/pickup_pool.h"
#include "entities/player_pool.h"
#include "plugins/entity_slots.h"
#include "plugins/find_player.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "streaming/streamer.h"

namespace {

// Shared by FindObject and by the create and delete slots, which work on the pool itself. It is
// null while g_pServer is unset, so each caller tests it before use.
CObjectPool* ObjectPool() { return g_pServer ? g_pServer->GetObjectPool() : nullptr; }

// Null before the core exists and for every id that names no object.
CObject* FindObject(int32_t objectId)
{
    CObjectPool* pool = ObjectPool();
    // A negative id turns into a large unsigned one: -1 becomes 4294967295, far above the highest
    // object id of 2999, so it finds nothing without a sign test of its own.
    return pool ? pool->Get(static_cast<uint32_t>(objectId)) : nullptr;
}

// Fixes FindObject as the lookup, so that an object setter supplies just its action. The action
// runs before the call returns, and the 1 answered says that the object was found, not what the
// action achieved.
template <typename Act>
uint32_t WithObject(int32_t objectId, Act act)
{
    return WithEntity<FindObject>(objectId, act);
}

// Result appears in no parameter, so it cannot come from a call: it is deduced from the function
// pointer type of the slot that an instance is assigned to in FillObjectFunctions. Both the value
// read and kNone are cast to it.
template <auto kRead, auto kNone = 0, typename Result>
Result ObjectValue(int32_t objectId)
{
    return EntityValue<FindObject, kRead, kNone, Result>(objectId);
}

// Passes on what the pool's Create answers. Without a pool it answers -1 and not 0, because 0 is a
// valid object id.
int32_t CreateObject(int32_t model, int32_t world, float x, float y, float z, int32_t alpha)
{
    CObjectPool* pool = ObjectPool();
    return pool ? pool->Create(model, world, x, y, z, alpha) : -1;
}

// Deletion is an operation of the pool and not of the object, so this bypasses WithObject. The &&
// keeps Delete from being called without a pool, and its answer becomes 1 or 0.
uint32_t DeleteObject(int32_t objectId)
{
    CObjectPool* pool = ObjectPool();
    return pool && pool->Delete(static_cast<uint32_t>(objectId)) ? 1 : 0;
}

uint32_t IsObjectStreamedForPlayer(int32_t objectId, int32_t playerId)
{
    const CObject* object = FindObject(objectId);
    CPlayerPool* players = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    const CPlayer* player = players ? players->Get(static_cast<uint32_t>(playerId)) : nullptr;
    CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    // The streamer is asked last: && stops at the first null, so it gets two entities that exist.
    // It takes the player first, the reverse of this slot's own order.
    return object && player && streamer && streamer->IsObjectStreamed(player, object) ? 1 : 0;
}

// Worlds are cut to their low 16 bits here: 65536 becomes world 0 and -1 becomes 65535.
uint32_t SetObjectWorld(int32_t objectId, int32_t world)
{
    return WithObject(objectId,
                      [world](CObject& object) { object.SetWorld(static_cast<uint16_t>(world)); });
}

uint32_t SetObjectAlpha(int32_t objectId, uint8_t alpha, uint32_t fadeTime)
{
    return WithObject(objectId, [=](CObject& object) { object.SetAlpha(alpha, fadeTime); });
}

uint32_t MoveObjectTo(int32_t objectId, float x, float y, float z, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) { object.MoveTo(x, y, z, durationMs); });
}

uint32_t MoveObjectBy(int32_t objectId, float dx, float dy, float dz, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) { object.MoveBy(dx, dy, dz, durationMs); });
}

uint32_t SetObjectPosition(int32_t objectId, float x, float y, float z)
{
    return WithObject(objectId, [=](CObject& object) { object.SetPosition(x, y, z); });
}

// Nothing is written for an id that names no object.
uint32_t GetObjectPosition(int32_t objectId, float* x, float* y, float* z)
{
    return WithObject(objectId,
                      [=](CObject& object) { WriteVector(object.UpdatePosition(), x, y, z); });
}

// The components travel in the order x, y, z, w, the same order in which GetObjectRotation hands
// them out, so a rotation read there can be passed back here as it is.
uint32_t RotateObjectTo(int32_t objectId, float x, float y, float z, float w, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) {
        object.RotateTo(CQuaternion(x, y, z, w), durationMs);
    });
}

uint32_t RotateObjectToEuler(int32_t objectId, float x, float y, float z, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) {
        object.RotateToEuler(CVector(x, y, z), durationMs);
    });
}

uint32_t RotateObjectBy(int32_t objectId, float x, float y, float z, float w, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) {
        object.RotateBy(CQuaternion(x, y, z, w), durationMs);
    });
}

uint32_t RotateObjectByEuler(int32_t objectId, float x, float y, float z, uint32_t durationMs)
{
    return WithObject(objectId, [=](CObject& object) {
        object.RotateByEuler(CVector(x, y, z), durationMs);
    });
}

// For an id that names no object the four outputs keep their old contents, so the caller must look
// at the answer before using them.
uint32_t GetObjectRotation(int32_t objectId, float* x, float* y, float* z, float* w)
{
    return WithObject(objectId, [=](CObject& object) {
        WriteQuaternion(object.UpdateRotation(), x, y, z, w);
    });
}

uint32_t GetObjectRotationEuler(int32_t objectId, float* x, float* y, float* z)
{
    return WithObject(objectId,
                      [=](CObject& object) { WriteVector(object.GetRotationEuler(), x, y, z); });
}

// Flag bit 0 is 1, bit 1 is 2; the object sends only a changed byte.
template <uint8_t kBit>
uint32_t SetObjectFlagBit(int32_t objectId, int32_t enable)
{
    return WithObject(objectId, [enable](CObject& object) {
        uint8_t flags = object.GetFlags();
        // The neighbouring bits survive because the whole byte is read, changed in one bit and
        // handed back. With flags 3 and kBit 2, switching off gives 3 & ~2 = 1; switching on again
        // gives 1 | 2 = 3.
        object.SetFlags(enable != 0 ? flags | kBit : flags & ~kBit);
    });
}

template <uint8_t kBit>
uint32_t GetObjectFlagBit(int32_t objectId)
{
    const CObject* object = FindObject(objectId);
    // The masked value is reduced to 1, so bit 1 answers 1 and not 2. A missing object reads like
    // a clear bit.
    return object && (object->GetFlags() & kBit) ? 1 : 0;
}

CPickup* FindPickup(int32_t pickupId)
{
    CPickupPool* pool = g_pServer ? g_pServer->GetPickupPool() : nullptr;
    return pool ? pool->Get(static_cast<uint32_t>(pickupId)) : nullptr;
}

// Checkpoints and spheres live in separate pools, and kKind picks the pool at compile time. The
// same number can thus name one of each: id 5 may be a checkpoint and also a sphere.
template <ZoneKind kKind>
CCrossingZone<kKind>* FindZone(int32_t zoneId)
{
    CCrossingZonePool<kKind>* pool = ZoneTraits<kKind>::Pool();
    return pool ? pool->Get(static_cast<uint32_t>(zoneId)) : nullptr;
}

// Position getters: through the pointers given, nothing written when the
// id names nothing.
template <auto kFind>
uint32_t EntityPosition(int32_t id, float* x, float* y, float* z)
{
    return WithEntity<kFind>(id, [=](const auto& entity) {
        WriteVector(entity.GetPosition(), x, y, z);
    });
}

// Streamed-in queries: 0 also when either id names nothing.
template <typename Test>
uint32_t StreamedFor(const void* entity, int32_t playerId, Test test)
{
    const CPlayer* player = FindPlayer(playerId);
    CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    // The entity comes in untyped because only its being null matters here. The test stands last
    // in the chain, so a lambda that dereferences its own pointer to the entity runs only once
    // that pointer is known not to be null.
    return entity && player && streamer && test(*streamer, player) ? 1 : 0;
}

// Slots 307-322: pickups.

int32_t CreatePickup(int32_t model, int32_t world, int32_t quantity, float x, float y, float z,
                     int32_t alpha, int32_t isAutomatic)
{
    CPickupPool* pool = g_pServer ? g_pServer->GetPickupPool() : nullptr;
    if (!pool)
        return -1;
    // List initialisation does not allow narrowing, hence the casts, which keep the low bits:
    // world 65537 becomes 1, alpha 300 becomes 44 and quantity -1 becomes 4294967295. The values
    // must stay in the order of the fields they fill.
    return pool->Create({static_cast<uint32_t>(model), static_cast<uint16_t>(world),
                         static_cast<uint32_t>(quantity), CVector(x, y, z),
                         static_cast<uint8_t>(alpha), isAutomatic != 0});
}

uint32_t DeletePickup(int32_t pickupId)
{
    CPickupPool* pool = g_pServer ? g_pServer->GetPickupPool() : nullptr;
    return pool && pool->Delete(static_cast<uint32_t>(pickupId)) ? 1 : 0;
}

uint32_t IsPickupStreamedForPlayer(int32_t pickupId, int32_t playerId)
{
    const CPickup* pickup = FindPickup(pickupId);
    return StreamedFor(pickup, playerId, [&](CStreamer& streamer, const CPlayer* player) {
        return streamer.IsPickupStreamed(player, pickup);
    });
}

uint32_t SetPickupWorld(int32_t pickupId, int32_t world)
{
    return WithEntity<FindPickup>(pickupId,
                      [&](CPickup& p) { p.SetWorld(static_cast<uint16_t>(world)); });
}

uint32_t SetPickupAlpha(int32_t pickupId, int32_t alpha)
{
    return WithEntity<FindPickup>(pickupId,
                      [&](CPickup& p) { p.SetAlpha(static_cast<uint8_t>(alpha)); });
}

uint32_t SetPickupAutomatic(int32_t pickupId, int32_t automatic)
{
    return WithEntity<FindPickup>(pickupId, [&](CPickup& p) { p.SetAutomatic(automatic != 0); });
}

uint32_t SetPickupRespawnDelay(int32_t pickupId, int32_t ms)
{
    // Negative delays become 0. A bare cast would turn -1 into 4294967295 ms, a wait of about 49.7
    // days.
    uint32_t delay = ms < 0 ? 0 : static_cast<uint32_t>(ms);
    return WithEntity<FindPickup>(pickupId, [&](CPickup& p) { p.SetRespawnDelay(delay); });
}

uint32_t RefreshPickup(int32_t pickupId)
{
    return WithEntity<FindPickup>(pickupId, [](CPickup& p) { p.Refresh(); });
}

uint32_t SetPickupPosition(int32_t pickupId, float x, float y, float z)
{
    return WithEntity<FindPickup>(pickupId, [&](CPickup& p) { p.SetPosition(x, y, z); });
}

// Slots 350-373: checkpoints and spheres. The two groups differ only in the
// checkpoint's alpha.

template <ZoneKind kKind>
int32_t CreateZone(int32_t playerId, int32_t world, float x, float y, float z,
                   const ZoneColour& colour, float radius)
{
    CCrossingZonePool<kKind>* pool = ZoneTraits<kKind>::Pool();
    if (!pool)
        return -1;
    // The owner is looked up here and passed as a pointer. An id that names nobody, such as -1,
    // gives null, and the zone is requested all the same.
    return pool->Create(
        {FindPlayer(playerId), static_cast<uint16_t>(world), CVector(x, y, z), colour, radius});
}

int32_t CreateCheckpoint(int32_t playerId, int32_t world, float x, float y, float z, uint8_t red,
                         uint8_t green, uint8_t blue, uint8_t alpha, float radius)
{
    return CreateZone<ZONE_CHECKPOINT>(playerId, world, x, y, z, {red, green, blue, alpha},
                                       radius);
}

// Spheres share the colour record of checkpoints, and its alpha is set to 0 since the slot offers
// none; SetSphereColour does the same.
int32_t CreateSphere(int32_t playerId, int32_t world, float x, float y, float z, uint8_t red,
                     uint8_t green, uint8_t blue, float radius)
{
    return CreateZone<ZONE_SPHERE>(playerId, world, x, y, z, {red, green, blue, 0}, radius);
}

// Instantiated once for each kind of zone; since the pools differ, deleting checkpoint 5 leaves
// sphere 5 alone.
template <ZoneKind kKind>
uint32_t DeleteZone(int32_t zoneId)
{
    CCrossingZonePool<kKind>* pool = ZoneTraits<kKind>::Pool();
    return pool && pool->Delete(static_cast<uint32_t>(zoneId)) ? 1 : 0;
}

template <ZoneKind kKind>
uint32_t IsZoneStreamedForPlayer(int32_t zoneId, int32_t playerId)
{
    const CCrossingZone<kKind>* zone = FindZone<kKind>(zoneId);
    return StreamedFor(zone, playerId, [&](CStreamer& streamer, const CPlayer* player) {
        // Kind and id together name the zone to the streamer, because the id alone could be that
        // of a checkpoint or of a sphere. StreamedFor has ruled out a null zone by the time this
        // runs.
        return streamer.IsStreamed(player, CCrossingZone<kKind>::kStreamKind, zone->GetId());
    });
}

template <ZoneKind kKind>
uint32_t SetZoneWorld(int32_t zoneId, int32_t world)
{
    return WithEntity<FindZone<kKind>>(zoneId, [&](CCrossingZone<kKind>& zone) {
        zone.SetWorld(static_cast<uint16_t>(world));
    });
}

template <ZoneKind kKind>
uint32_t SetZonePosition(int32_t zoneId, float x, float y, float z)
{
    return WithEntity<FindZone<kKind>>(zoneId,
                      [&](CCrossingZone<kKind>& zone) { zone.SetPosition(x, y, z); });
}

template <ZoneKind kKind>
uint32_t SetZoneRadius(int32_t zoneId, float radius)
{
    return WithEntity<FindZone<kKind>>(zoneId,
                      [&](CCrossingZone<kKind>& zone) { zone.SetRadius(radius); });
}

// Replaces all four bytes at once. To change just the alpha, a plugin reads the colour with
// GetCheckpointColour and passes red, green and blue back.
uint32_t SetCheckpointColour(int32_t checkpointId, uint8_t red, uint8_t green, uint8_t blue,
                             uint8_t alpha)
{
    return WithEntity<FindZone<ZONE_CHECKPOINT>>(checkpointId,
                      [&](CCheckpoint& zone) { zone.SetColour({red, green, blue, alpha}); });
}

uint32_t SetSphereColour(int32_t sphereId, uint8_t red, uint8_t green, uint8_t blue)
{
    return WithEntity<FindZone<ZONE_SPHERE>>(sphereId,
                      [&](CSphere& zone) { zone.SetColour({red, green, blue, 0}); });
}

// Through the pointers given; nothing written when the id names nothing.
template <ZoneKind kKind>
uint32_t GetZoneColour(int32_t zoneId, uint8_t* red, uint8_t* green, uint8_t* blue,
                       uint8_t* alpha)
{
    const CCrossingZone<kKind>* zone = FindZone<kKind>(zoneId);
    if (!zone)
        return 0;
    const ZoneColour& colour = zone->GetColour();
    WriteThrough(red, colour.m_nRed);
    WriteThrough(green, colour.m_nGreen);
    WriteThrough(blue, colour.m_nBlue);
    WriteThrough(alpha, colour.m_nAlpha);
    return 1;
}

uint32_t GetCheckpointColour(int32_t checkpointId, uint8_t* red, uint8_t* green, uint8_t* blue,
                             uint8_t* alpha)
{
    return GetZoneColour<ZONE_CHECKPOINT>(checkpointId, red, green, blue, alpha);
}

uint32_t GetSphereColour(int32_t sphereId, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    // The slot has no place for an alpha, so a null pointer goes in and the 0 given to spheres
    // stays hidden from the plugin.
    return GetZoneColour<ZONE_SPHERE>(sphereId, red, green, blue, nullptr);
}

}  // namespace

// Each assignment checks the function against the slot's declared signature, and for EntityValue
// and ObjectValue it also supplies Result. A changed signature in the table therefore stops the
// build here or yields another instance, not a wrong call at run time.
void FillObjectFunctions(PluginFunctionTable& t)
{
    t.CreatePickup = CreatePickup;
    t.DeletePickup = DeletePickup;
    t.IsPickupStreamedForPlayer = IsPickupStreamedForPlayer;
    t.SetPickupWorld = SetPickupWorld;
    // World getters fail with -1 because 0 can be a real world; the setter's 16-bit cut yields 0
    // to 65535.
    t.GetPickupWorld = EntityValue<FindPickup, &CPickup::GetWorld, -1>;
    // A missing pickup answers 0 here, the same as one with alpha 0; GetPickupWorld tells the two
    // apart.
    t.GetPickupAlpha = EntityValue<FindPickup, &CPickup::GetAlpha, 0>;
    t.SetPickupAlpha = SetPickupAlpha;
    t.IsPickupAutomatic = EntityValue<FindPickup, &CPickup::IsAutomatic, 0>;
    t.SetPickupAutomatic = SetPickupAutomatic;
    t.SetPickupRespawnDelay = SetPickupRespawnDelay;
    // SetPickupRespawnDelay passes on nothing below 0, so -1 means a missing pickup and leaves 0
    // free for a real delay.
    t.GetPickupRespawnDelay = EntityValue<FindPickup, &CPickup::GetRespawnDelay, -1>;
    t.RefreshPickup = RefreshPickup;
    t.GetPickupPosition = EntityPosition<FindPickup>;
    t.SetPickupPosition = SetPickupPosition;
    t.GetPickupModel = EntityValue<FindPickup, &CPickup::GetModel, 0>;
    t.GetPickupQuantity = EntityValue<FindPickup, &CPickup::GetQuantity, 0>;
    t.CreateObject = CreateObject;
    t.DeleteObject = DeleteObject;
    t.IsObjectStreamedForPlayer = IsObjectStreamedForPlayer;
    t.GetObjectModel = ObjectValue<&CObject::GetModel>;
    t.SetObjectWorld = SetObjectWorld;
    t.GetObjectWorld = ObjectValue<&CObject::GetWorld, -1>;
    t.SetObjectAlpha = SetObjectAlpha;
    t.GetObjectAlpha = ObjectValue<&CObject::GetAlpha>;
    t.MoveObjectTo = MoveObjectTo;
    t.MoveObjectBy = MoveObjectBy;
    t.SetObjectPosition = SetObjectPosition;
    t.GetObjectPosition = GetObjectPosition;
    t.RotateObjectTo = RotateObjectTo;
    t.RotateObjectToEuler = RotateObjectToEuler;
    t.RotateObjectBy = RotateObjectBy;
    t.RotateObjectByEuler = RotateObjectByEuler;
    t.GetObjectRotation = GetObjectRotation;
    t.GetObjectRotationEuler = GetObjectRotationEuler;
    t.SetObjectFlagBit0 = SetObjectFlagBit<1>;
    t.GetObjectFlagBit0 = GetObjectFlagBit<1>;
    t.SetObjectFlagBit1 = SetObjectFlagBit<2>;
    t.GetObjectFlagBit1 = GetObjectFlagBit<2>;
    t.CreateCheckpoint = CreateCheckpoint;
    t.DeleteCheckpoint = DeleteZone<ZONE_CHECKPOINT>;
    t.IsCheckpointStreamedForPlayer = IsZoneStreamedForPlayer<ZONE_CHECKPOINT>;
    t.SetCheckpointWorld = SetZoneWorld<ZONE_CHECKPOINT>;
    t.GetCheckpointWorld = EntityValue<FindZone<ZONE_CHECKPOINT>, &CCheckpoint::GetWorld, -1>;
    t.SetCheckpointColour = SetCheckpointColour;
    t.GetCheckpointColour = GetCheckpointColour;
    t.SetCheckpointPosition = SetZonePosition<ZONE_CHECKPOINT>;
    t.GetCheckpointPosition = EntityPosition<FindZone<ZONE_CHECKPOINT>>;
    t.SetCheckpointRadius = SetZoneRadius<ZONE_CHECKPOINT>;
    t.GetCheckpointRadius = EntityValue<FindZone<ZONE_CHECKPOINT>, &CCheckpoint::GetRadius, 0>;
    // Player ids start at 0, hence -1 as the failure value.
    t.GetCheckpointOwner = EntityValue<FindZone<ZONE_CHECKPOINT>, &CCheckpoint::GetOwnerId, -1>;
    t.CreateSphere = CreateSphere;
    t.DeleteSphere = DeleteZone<ZONE_SPHERE>;
    t.IsSphereStreamedForPlayer = IsZoneStreamedForPlayer<ZONE_SPHERE>;
    t.SetSphereWorld = SetZoneWorld<ZONE_SPHERE>;
    t.GetSphereWorld = EntityValue<FindZone<ZONE_SPHERE>, &CSphere::GetWorld, -1>;
    t.SetSphereColour = SetSphereColour;
    t.GetSphereColour = GetSphereColour;
    t.SetSpherePosition = SetZonePosition<ZONE_SPHERE>;
    t.GetSpherePosition = EntityPosition<FindZone<ZONE_SPHERE>>;
    t.SetSphereRadius = SetZoneRadius<ZONE_SPHERE>;
    t.GetSphereRadius = EntityValue<FindZone<ZONE_SPHERE>, &CSphere::GetRadius, 0>;
    t.GetSphereOwner = EntityValue<FindZone<ZONE_SPHERE>, &CSphere::GetOwnerId, -1>;
}
