// Table slots 233-306, 347 and 348: vehicles and handling rules.
//
// Creation and deletion act; the other slots wait for their operations to
// be reached from the table, and answer as for an id that names no vehicle.
#include "core/globals.h"
#include "core/server.h"
#include "entities/vehicle_pool.h"
#include "plugins/function_table.h"
#include "plugins/waiting_slot.h"

namespace {

// Null before the core exists.
CVehiclePool* Vehicles() { return g_pServer ? g_pServer->GetVehiclePool() : nullptr; }

int32_t CreateVehicle(int32_t model, int32_t world, float x, float y, float z, float angle,
                      int32_t colour1, int32_t colour2)
{
    CVehiclePool* pool = Vehicles();
    return pool ? pool->Create(model, world, x, y, z, angle, colour1, colour2) : 0;
}

uint32_t DeleteVehicle(int32_t vehicleId)
{
    CVehiclePool* pool = Vehicles();
    return pool && pool->Delete(vehicleId) ? 1 : 0;
}

}  // namespace

void FillVehicleFunctions(PluginFunctionTable& t)
{
    t.CreateVehicle = CreateVehicle;
    t.DeleteVehicle = DeleteVehicle;
    t.GetVehicleSyncSource = Waiting<-1>;
    t.GetVehicleSyncType = Waiting<-1>;
    t.IsVehicleStreamedForPlayer = Waiting<0>;
    t.SetVehicleWorld = Waiting<0>;
    t.GetVehicleWorld = Waiting<-1>;
    t.GetVehicleModel = Waiting<0>;
    t.GetVehicleOccupant = Waiting<-1>;
    t.RespawnVehicle = Waiting<0>;
    t.SetVehicleStatusByte = Waiting<0>;
    t.GetVehicleStatusByte = Waiting<0>;
    t.ExplodeVehicle = Waiting<0>;
    t.IsVehicleWrecked = Waiting<0>;
    t.SetVehiclePosition = Waiting<0>;
    t.GetVehiclePosition = Waiting<0>;
    t.SetVehicleRotation = Waiting<0>;
    t.SetVehicleRotationEuler = Waiting<0>;
    t.GetVehicleRotation = Waiting<0>;
    t.GetVehicleRotationEuler = Waiting<0>;
    t.SetVehicleSpeed = Waiting<0>;
    t.GetVehicleSpeed = Waiting<0>;
    t.AddVehicleSpeed = Waiting<0>;
    t.SetVehicleRelativeSpeed = Waiting<0>;
    t.GetVehicleRelativeSpeed = Waiting<0>;
    t.AddVehicleRelativeSpeed = Waiting<0>;
    t.SetVehicleTurnSpeed = Waiting<0>;
    t.GetVehicleTurnSpeed = Waiting<0>;
    t.AddVehicleTurnSpeed = Waiting<0>;
    t.SetVehicleRelativeTurnSpeed = Waiting<0>;
    t.GetVehicleRelativeTurnSpeed = Waiting<0>;
    t.AddVehicleRelativeTurnSpeed = Waiting<0>;
    t.SetVehicleSpawnPosition = Waiting<0>;
    t.GetVehicleSpawnPosition = Waiting<0>;
    t.SetVehicleSpawnRotation = Waiting<0>;
    t.SetVehicleSpawnRotationEuler = Waiting<0>;
    t.GetVehicleSpawnRotation = Waiting<0>;
    t.GetVehicleSpawnRotationEuler = Waiting<0>;
    t.SetVehicleIdleRespawnTimer = Waiting<0>;
    t.GetVehicleIdleRespawnTimer = Waiting<0>;
    t.SetVehicleHealth = Waiting<0>;
    t.GetVehicleHealth = Waiting<0>;
    t.SetVehicleColour = Waiting<0>;
    t.GetVehicleColour = Waiting<0>;
    t.SetVehicleLocked = Waiting<0>;
    t.IsVehicleLocked = Waiting<0>;
    t.SetVehicleDamageField = Waiting<0>;
    t.GetVehicleDamageField = Waiting<0>;
    t.SetVehicleDamageFieldAt22 = Waiting<0>;
    t.GetVehicleDamageFieldAt22 = Waiting<0>;
    t.SetVehicleDamageData = Waiting<0>;
    t.GetVehicleDamageData = Waiting<0>;
    t.SetVehicleFlagBit1 = Waiting<0>;
    t.GetVehicleFlagBit1 = Waiting<0>;
    t.SetVehicleFlagBit0 = Waiting<0>;
    t.GetVehicleFlagBit0 = Waiting<0>;
    t.SetVehicleRadio = Waiting<0>;
    t.GetVehicleRadio = Waiting<-1>;
    t.SetVehicleRadioLocked = Waiting<0>;
    t.IsVehicleRadioLocked = Waiting<0>;
    t.GetVehicleFlagBit2 = Waiting<-1>;
    t.SetVehicleFlagBit2 = Waiting<0>;
    t.GetVehicleSyncFloats = Waiting<0>;
    t.ResetAllVehicleHandlings = Waiting<0>;
    t.ExistsHandlingRule = Waiting<0>;
    t.SetHandlingRule = Waiting<0>;
    t.GetHandlingRule = Waiting<0>;
    t.ResetHandlingRule = Waiting<0>;
    t.ResetHandling = Waiting<0>;
    t.ExistsInstHandlingRule = Waiting<0>;
    t.SetInstHandlingRule = Waiting<0>;
    t.GetInstHandlingRule = Waiting<0>;
    t.ResetInstHandlingRule = Waiting<0>;
    t.ResetInstHandling = Waiting<0>;
    t.SetVehicleFlagBit3 = Waiting<0>;
    t.GetVehicleFlagBit3 = Waiting<0>;
}
