// Table slots 81-124: point effects, world model masks, weapon data, key
// binds, map markers, screen images and texts, radio streams, spawn classes
// and the spawn screen.
//
// Waiting for those world tables: every slot answers as for an id that
// names nothing and changes nothing.
#include "plugins/function_table.h"
#include "plugins/waiting_slot.h"

namespace {

uint32_t GetKeyBindData(int32_t, int32_t* reportRelease, int32_t* key1, int32_t* key2,
                        int32_t* key3)
{
    ZeroThrough({reportRelease, key1, key2, key3});
    return 0;
}

}  // namespace

void FillWorldTableFunctions(PluginFunctionTable& t)
{
    t.SendPointEffect = Waiting<0>;
    t.SendPointCue = Waiting<0>;
    t.AddWorldModelMask = Waiting<0>;
    t.RemoveWorldModelMask = Waiting<0>;
    t.ClearWorldModelMasks = Waiting<0>;
    t.SetWeaponDataValue = Waiting<0>;
    t.GetWeaponDataValue = Waiting<0>;
    t.ResetWeaponDataValue = Waiting<0>;
    t.IsWeaponDataValueModified = Waiting<0>;
    t.ResetWeaponData = Waiting<0>;
    t.ResetAllWeaponData = Waiting<0>;
    t.GetFreeKeyBindSlot = Waiting<-1>;
    t.GetKeyBindData = GetKeyBindData;
    t.RegisterKeyBind = Waiting<0>;
    t.RemoveKeyBind = Waiting<0>;
    t.RemoveAllKeyBinds = Waiting<0>;
    t.CreateMarker = Waiting<-1>;
    t.DestroyMarker = Waiting<0>;
    t.GetMarkerInfo = Waiting<0>;
    t.CreateScreenImage = Waiting<-1>;
    t.DestroyScreenImage = Waiting<0>;
    t.ShowScreenImage = Waiting<0>;
    t.HideScreenImage = Waiting<0>;
    t.SetScreenImagePosition = Waiting<0>;
    t.SetScreenImageSize = Waiting<0>;
    t.SetScreenImageAngle = Waiting<0>;
    t.SetScreenImageAlpha = Waiting<0>;
    t.SetScreenImageFlag = Waiting<0>;
    t.CreateScreenText = Waiting<-1>;
    t.DestroyScreenText = Waiting<0>;
    t.ShowScreenText = Waiting<0>;
    t.HideScreenText = Waiting<0>;
    t.SetScreenTextPosition = Waiting<0>;
    t.SetScreenTextColour = Waiting<0>;
    t.SetScreenTextFlag = Waiting<0>;
    t.SetRadioStream = Waiting<0>;
    t.RemoveRadioStream = Waiting<0>;
    t.SetUseClasses = Waiting<0>;
    t.GetUseClasses = Waiting<0>;
    t.GetPlayerClass = Waiting<0>;
    t.AddPlayerClass = Waiting<-1>;
    t.SetSpawnPlayerPosition = Waiting<0>;
    t.SetSpawnCameraPosition = Waiting<0>;
    t.SetSpawnCameraLookAt = Waiting<0>;
}
