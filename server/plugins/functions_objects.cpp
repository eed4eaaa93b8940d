// Table slots 307-344 and 350-373: pickups, objects, checkpoints and
// spheres.
//
// Objects (323-344): each slot looks the object up by id and calls one
// object operation. An id outside 0-2999, a free slot, or a call before the
// core exists (inside an entry point) names no object: the slot changes
// nothing and answers its failure value. An object pending delete is still
// found; its setters then do nothing, and the slot still answers 1.
//
// Waiting for their pools: the pickup, checkpoint and sphere slots answer
// as for an id that names nothing and change nothing.
#include "core/globals.h"
#include "core/server.h"
#include "entities/object_pool.h"
#include "entities/player_pool.h"
#include "plugins/entity_slots.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "plugins/waiting_slot.h"
#include "streaming/streamer.h"

namespace {

CObjectPool* ObjectPool() { return g_pServer ? g_pServer->GetObjectPool() : nullptr; }

// Null before the core exists and for every id that names no object.
CObject* FindObject(int32_t objectId)
{
    CObjectPool* pool = ObjectPool();
    return pool ? pool->Get(static_cast<uint32_t>(objectId)) : nullptr;
}

template <typename Act>
uint32_t WithObject(int32_t objectId, Act act)
{
    return WithEntity<FindObject>(objectId, act);
}

template <auto kRead, auto kNone = 0, typename Result>
Result ObjectValue(int32_t objectId)
{
    return EntityValue<FindObject, kRead, kNone, Result>(objectId);
}

int32_t CreateObject(int32_t model, int32_t world, float x, float y, float z, int32_t alpha)
{
    CObjectPool* pool = ObjectPool();
    return pool ? pool->Create(model, world, x, y, z, alpha) : -1;
}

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
    return object && player && streamer && streamer->IsObjectStreamed(player, object) ? 1 : 0;
}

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
        object.SetFlags(enable != 0 ? flags | kBit : flags & ~kBit);
    });
}

template <uint8_t kBit>
uint32_t GetObjectFlagBit(int32_t objectId)
{
    const CObject* object = FindObject(objectId);
    return object && (object->GetFlags() & kBit) ? 1 : 0;
}

}  // namespace

void FillObjectFunctions(PluginFunctionTable& t)
{
    t.CreatePickup = Waiting<-1>;
    t.DeletePickup = Waiting<0>;
    t.IsPickupStreamedForPlayer = Waiting<0>;
    t.SetPickupWorld = Waiting<0>;
    t.GetPickupWorld = Waiting<-1>;
    t.GetPickupAlpha = Waiting<0>;
    t.SetPickupAlpha = Waiting<0>;
    t.IsPickupAutomatic = Waiting<0>;
    t.SetPickupAutomatic = Waiting<0>;
    t.SetPickupRespawnDelay = Waiting<0>;
    t.GetPickupRespawnDelay = Waiting<-1>;
    t.RefreshPickup = Waiting<0>;
    t.GetPickupPosition = Waiting<0>;
    t.SetPickupPosition = Waiting<0>;
    t.GetPickupModel = Waiting<0>;
    t.GetPickupQuantity = Waiting<0>;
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
    t.CreateCheckpoint = Waiting<-1>;
    t.DeleteCheckpoint = Waiting<0>;
    t.IsCheckpointStreamedForPlayer = Waiting<0>;
    t.SetCheckpointWorld = Waiting<0>;
    t.GetCheckpointWorld = Waiting<-1>;
    t.SetCheckpointColour = Waiting<0>;
    t.GetCheckpointColour = Waiting<0>;
    t.SetCheckpointPosition = Waiting<0>;
    t.GetCheckpointPosition = Waiting<0>;
    t.SetCheckpointRadius = Waiting<0>;
    t.GetCheckpointRadius = Waiting<0>;
    t.GetCheckpointOwner = Waiting<-1>;
    t.CreateSphere = Waiting<-1>;
    t.DeleteSphere = Waiting<0>;
    t.IsSphereStreamedForPlayer = Waiting<0>;
    t.SetSphereWorld = Waiting<0>;
    t.GetSphereWorld = Waiting<-1>;
    t.SetSphereColour = Waiting<0>;
    t.GetSphereColour = Waiting<0>;
    t.SetSpherePosition = Waiting<0>;
    t.GetSpherePosition = Waiting<0>;
    t.SetSphereRadius = Waiting<0>;
    t.GetSphereRadius = Waiting<0>;
    t.GetSphereOwner = Waiting<-1>;
}
