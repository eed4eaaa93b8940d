// Table slots 307-344 and 350-373: pickups, objects, checkpoints and
// spheres.
//
// Waiting for their pools: every slot answers as for an id that names
// nothing and changes nothing.
#include "plugins/function_table.h"
#include "plugins/waiting_slot.h"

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
    t.CreateObject = Waiting<-1>;
    t.DeleteObject = Waiting<0>;
    t.IsObjectStreamedForPlayer = Waiting<0>;
    t.GetObjectModel = Waiting<0>;
    t.SetObjectWorld = Waiting<0>;
    t.GetObjectWorld = Waiting<-1>;
    t.SetObjectAlpha = Waiting<0>;
    t.GetObjectAlpha = Waiting<0>;
    t.MoveObjectTo = Waiting<0>;
    t.MoveObjectBy = Waiting<0>;
    t.SetObjectPosition = Waiting<0>;
    t.GetObjectPosition = Waiting<0>;
    t.RotateObjectTo = Waiting<0>;
    t.RotateObjectToEuler = Waiting<0>;
    t.RotateObjectBy = Waiting<0>;
    t.RotateObjectByEuler = Waiting<0>;
    t.GetObjectRotation = Waiting<0>;
    t.GetObjectRotationEuler = Waiting<0>;
    t.SetObjectFlagBit0 = Waiting<0>;
    t.GetObjectFlagBit0 = Waiting<0>;
    t.SetObjectFlagBit1 = Waiting<0>;
    t.GetObjectFlagBit1 = Waiting<0>;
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
