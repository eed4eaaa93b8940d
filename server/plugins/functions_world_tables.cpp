// Table slots 81-124: point effects, world model masks, weapon data, key
// binds, map markers, screen images and texts, radio streams, spawn classes
// and the spawn screen.
#include <cstring>

#include "core/globals.h"
#include "core/server.h"
#include "plugins/find_player.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "plugins/with_server.h"
#include "streaming/streamer.h"
#include "world/key_binds.h"
#include "world/markers.h"
#include "world/player_worlds.h"
#include "world/radio_streams.h"
#include "world/screen_images.h"
#include "world/screen_texts.h"
#include "world/weapon_data.h"

namespace {

// Plugins pass switches as any whole number.
uint8_t Switch(int32_t value) { return value != 0 ? 1 : 0; }

// Slots 81 and 82: one-off effects and cues at a point; 1 once the core
// exists, whoever receives them. A source id that names no player sends
// the effect without a source.

uint32_t SendPointEffect(int32_t world, int32_t type, float x, float y, float z,
                         int32_t sourcePlayerId, int32_t value)
{
    // FindPlayer runs inside the lambda, so the source id is looked up only when there is a server
    // to send the effect. The arguments are captured by value, so the action carries its own
    // copies.
    return WithServer([=](CServer& server) {
        // The cast keeps the 32 bits of value as they are, so a plugin's -1 is passed on as
        // 4294967295.
        server.SendPointEffect(world, type, x, y, z, FindPlayer(sourcePlayerId),
                               static_cast<uint32_t>(value));
    });
}

uint32_t SendPointCue(int32_t world, int32_t cueId, float x, float y, float z)
{
    return WithServer([=](CServer& server) { server.SendPointCue(world, cueId, x, y, z); });
}

// Slots 83-85: world model masks, kept by the streamer; they always answer
// 1 once it exists, and 0 (with nothing kept) inside a plugin's entry
// point, before it does.

template <typename Action>
uint32_t WithStreamer(Action action)
{
    // A missing core and a core without a streamer both end as a null pointer here, so the one
    // check below covers both. The test of g_pServer has to come first, as GetStreamer is called
    // through it.
    CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    if (!streamer)
        return 0;
    action(*streamer);
    // The action's own result is not looked at, so 1 means that the streamer was there to take the
    // call, not that the set of masks changed.
    return 1;
}

uint32_t AddWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    // Capturing by reference is enough here: WithStreamer runs the action before it returns, while
    // the four parameters are still alive.
    return WithStreamer([&](CStreamer& streamer) { streamer.AddWorldModelMask(a, b, c, d); });
}

uint32_t RemoveWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return WithStreamer([&](CStreamer& streamer) { streamer.RemoveWorldModelMask(a, b, c, d); });
}

uint32_t ClearWorldModelMasks()
{
    return WithStreamer([](CStreamer& streamer) { streamer.ClearWorldModelMasks(); });
}

// Slots 86-91: weapon data.

uint32_t SetWeaponDataValue(int32_t weapon, int32_t field, double value)
{
    // The weapon slots call CWeaponData's static functions directly and do not test g_pServer,
    // unlike the mask slots above. The answer is Set's own verdict on the weapon, field and value,
    // as nothing is checked here.
    return CWeaponData::Set(weapon, field, value) ? 1 : 0;
}

// The number comes back alone, with no sign of success beside it. A plugin that needs to know
// whether a value has been set asks IsWeaponDataValueModified.
double GetWeaponDataValue(int32_t weapon, int32_t field) { return CWeaponData::Get(weapon, field); }

uint32_t ResetWeaponDataValue(int32_t weapon, int32_t field)
{
    // ResetField reports nothing to this slot, so the 1 below is given for any weapon and field,
    // even when there was nothing to reset.
    CWeaponData::ResetField(weapon, field);
    return 1;
}

uint32_t IsWeaponDataValueModified(int32_t weapon, int32_t field)
{
    return CWeaponData::IsSet(weapon, field) ? 1 : 0;
}

uint32_t ResetWeaponData(int32_t weapon)
{
    CWeaponData::ResetWeapon(weapon);
    return 1;
}

uint32_t ResetAllWeaponData()
{
    CWeaponData::ResetAll();
    return 1;
}

// Slots 92-96: key binds. Changes go out at the end of the frame.

int32_t GetFreeKeyBindSlot() { return CKeyBinds::FindFreeSlot(); }

uint32_t GetKeyBindData(int32_t bindId, int32_t* reportRelease, int32_t* key1, int32_t* key2,
                        int32_t* key3)
{
    KeyBind bind;
    // The id is cast before the lookup, so a negative one becomes a very large unsigned number: -1
    // is looked up as 4294967295.
    bool found = CKeyBinds::Get(static_cast<uint32_t>(bindId), &bind);
    // This list and the list of out-pointers below are matched by index, so a value added to one
    // needs its partner at the same place in the other, and the loop's bound of 4 has to grow with
    // them.
    const int32_t values[] = {bind.m_bReportRelease ? 1 : 0, static_cast<int32_t>(bind.m_nKey1),
                              static_cast<int32_t>(bind.m_nKey2),
                              static_cast<int32_t>(bind.m_nKey3)};
    int32_t* outs[] = {reportRelease, key1, key2, key3};
    for (int i = 0; i < 4; ++i) {
        // The copy does not depend on found, so the out-pointers that are not null are written
        // even for an unknown bind. The return value is what tells a plugin whether the numbers
        // describe a real one.
        if (outs[i])
            *outs[i] = values[i];
    }
    return found ? 1 : 0;
}

uint32_t RegisterKeyBind(int32_t bindId, int32_t reportRelease, int32_t key1, int32_t key2,
                         int32_t key3)
{
    // Switch reduces the release flag to 0 or 1 before it is stored, so a plugin that passes 7
    // registers the same bind as one that passes 1. The keys are only cast, not checked.
    return CKeyBinds::Register(static_cast<uint32_t>(bindId), Switch(reportRelease),
                               static_cast<uint32_t>(key1), static_cast<uint32_t>(key2),
                               static_cast<uint32_t>(key3))
               ? 1
               : 0;
}

uint32_t RemoveKeyBind(int32_t bindId)
{
    // Removal is a registration with the flag and all three keys at zero, and the answer is
    // Register's. A change to how Register treats zero keys therefore changes removal as well.
    return CKeyBinds::Register(static_cast<uint32_t>(bindId), 0, 0, 0, 0) ? 1 : 0;
}

void RemoveAllKeyBinds() { CKeyBinds::RemoveAll(); }

// Slots 97-99: map markers.

int32_t CreateMarker(int32_t markerId, int32_t world, float x, float y, float z, int32_t value1,
                     int32_t value2, int32_t value3)
{
    // The vector is local and Create receives its address, so that pointer is valid only until
    // this function returns.
    CVector position(x, y, z);
    // Ids and values cross as unsigned numbers with the same bits, and the resulting id is cast
    // back to signed. An id with all 32 bits set would thus reach the plugin as -1.
    return static_cast<int32_t>(CMarkers::Create(
        static_cast<uint32_t>(markerId), static_cast<uint32_t>(world), &position,
        static_cast<uint32_t>(value1), static_cast<uint32_t>(value2),
        static_cast<uint32_t>(value3)));
}

void DestroyMarker(int32_t markerId) { CMarkers::Destroy(static_cast<uint32_t>(markerId)); }

uint32_t GetMarkerInfo(int32_t markerId, int32_t* world, float* x, float* y, float* z,
                       int32_t* value1, int32_t* value2, int32_t* value3)
{
    const Marker* marker = CMarkers::Get(markerId);
    if (!marker) {
        // Two calls are needed because ZeroThrough deduces a single pointer type from its list:
        // int32_t* here and float* below. One list mixing both would not compile. Clearing the
        // outputs keeps a plugin from reading leftovers of an earlier call as this marker's data.
        ZeroThrough({world, value1, value2, value3});
        ZeroThrough({x, y, z});
        return 0;
    }
    // WriteThrough converts each field to the type of its out-pointer and skips a null one, so a
    // plugin can ask for the position alone by passing null for the world and the three values.
    WriteThrough(world, marker->m_nWorld);
    WriteThrough(x, marker->m_vecPosition.x);
    WriteThrough(y, marker->m_vecPosition.y);
    WriteThrough(z, marker->m_vecPosition.z);
    WriteThrough(value1, marker->m_nValue1);
    WriteThrough(value2, marker->m_nValue2);
    WriteThrough(value3, marker->m_nValue3);
    return 1;
}

// Slots 100-115: screen images and texts. Player -1 takes the storing form,
// which sends to everyone; a live player gets the value alone, and nothing
// is stored; any other id does nothing.

template <typename ToAll, typename ToOne>
void ToAllOrOne(int32_t playerId, ToAll toAll, ToOne toOne)
{
    // The order of the tests matters. -1 is taken first as the broadcast id, and the sign is
    // checked before the cast; without that check -2 would reach IsLivePlayer as 4294967294.
    if (playerId == -1)
        toAll();
    else if (playerId >= 0 && IsLivePlayer(static_cast<uint32_t>(playerId)))
        toOne(static_cast<uint32_t>(playerId));
}

int32_t CreateScreenImage(int32_t imageId, const char* image, int32_t x, int32_t y,
                          int32_t width, int32_t height, float angle, uint8_t alpha, int32_t flag)
{
    // The returned id is the one Create answers with, which a plugin should keep for later calls
    // instead of relying on the imageId it asked for.
    return CScreenImages::Create(imageId, image, static_cast<uint32_t>(x),
                                 static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                 static_cast<uint32_t>(height), angle, alpha, Switch(flag));
}

void DestroyScreenImage(int32_t imageId) { CScreenImages::Destroy(imageId); }

void ShowScreenImage(int32_t imageId, int32_t playerId)
{
    // Both actions are built but at most one runs, and it runs before ToAllOrOne returns, so
    // capturing the parameters by reference is enough. The same holds for the image and text slots
    // below.
    ToAllOrOne(
        playerId, [&] { CScreenImages::ShowToAll(imageId); },
        [&](uint32_t player) { CScreenImages::SendShow(imageId, player); });
}

void HideScreenImage(int32_t imageId, int32_t playerId)
{
    ToAllOrOne(
        playerId, [&] { CScreenImages::HideFromAll(imageId); },
        [&](uint32_t player) { CScreenImages::SendHide(imageId, player); });
}

void SetScreenImagePosition(int32_t imageId, int32_t playerId, int32_t x, int32_t y)
{
    // The casts are done once, before the choice, so the stored form and the single-player form
    // get identical numbers. A negative coordinate keeps its bits: -10 is passed on as 4294967286.
    uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    ToAllOrOne(
        playerId, [&] { CScreenImages::SetPosition(imageId, ux, uy); },
        [&](uint32_t player) { CScreenImages::SendPosition(imageId, player, ux, uy); });
}

void SetScreenImageSize(int32_t imageId, int32_t playerId, int32_t width, int32_t height)
{
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    ToAllOrOne(
        playerId, [&] { CScreenImages::SetSize(imageId, w, h); },
        [&](uint32_t player) { CScreenImages::SendSize(imageId, player, w, h); });
}

void SetScreenImageAngle(int32_t imageId, int32_t playerId, float angle)
{
    // Sending an angle to one player leaves the stored angle as it was, so the two can differ
    // until that player is sent another one.
    ToAllOrOne(
        playerId, [&] { CScreenImages::SetAngle(imageId, angle); },
        [&](uint32_t player) { CScreenImages::SendAngle(imageId, player, angle); });
}

void SetScreenImageAlpha(int32_t imageId, int32_t playerId, uint8_t alpha)
{
    ToAllOrOne(
        playerId, [&] { CScreenImages::SetAlpha(imageId, alpha); },
        [&](uint32_t player) { CScreenImages::SendAlpha(imageId, player, alpha); });
}

void SetScreenImageFlag(int32_t imageId, int32_t playerId, int32_t flag)
{
    // The flag is reduced to 0 or 1 before the two paths part, so a plugin's 5 is stored as 1 for
    // everyone and sent as 1 to a single player.
    uint8_t on = Switch(flag);
    ToAllOrOne(
        playerId, [&] { CScreenImages::SetFlag(imageId, on); },
        [&](uint32_t player) { CScreenImages::SendFlag(imageId, player, on); });
}

int32_t CreateScreenText(int32_t textId, const char* text, int32_t x, int32_t y, uint32_t colour,
                         int32_t flag)
{
    // The colour is already unsigned in the slot's signature, so it goes through without a cast,
    // while the position is cast as for images.
    return CScreenTexts::Create(textId, text, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                colour, Switch(flag));
}

void DestroyScreenText(int32_t textId) { CScreenTexts::Destroy(textId); }

void ShowScreenText(int32_t textId, int32_t playerId)
{
    ToAllOrOne(
        playerId, [&] { CScreenTexts::ShowToAll(textId); },
        [&](uint32_t player) { CScreenTexts::SendShow(textId, player); });
}

void HideScreenText(int32_t textId, int32_t playerId)
{
    ToAllOrOne(
        playerId, [&] { CScreenTexts::HideFromAll(textId); },
        [&](uint32_t player) { CScreenTexts::SendHide(textId, player); });
}

void SetScreenTextPosition(int32_t textId, int32_t playerId, int32_t x, int32_t y)
{
    uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    ToAllOrOne(
        playerId, [&] { CScreenTexts::SetPosition(textId, ux, uy); },
        [&](uint32_t player) { CScreenTexts::SendPosition(textId, player, ux, uy); });
}

void SetScreenTextColour(int32_t textId, int32_t playerId, uint32_t colour)
{
    // As with images, colouring a text for one player leaves the stored colour alone; only the
    // call with player -1 changes it.
    ToAllOrOne(
        playerId, [&] { CScreenTexts::SetColour(textId, colour); },
        [&](uint32_t player) { CScreenTexts::SendColour(textId, player, colour); });
}

void SetScreenTextFlag(int32_t textId, int32_t playerId, int32_t flag)
{
    uint8_t on = Switch(flag);
    ToAllOrOne(
        playerId, [&] { CScreenTexts::SetFlag(textId, on); },
        [&](uint32_t player) { CScreenTexts::SendFlag(textId, player, on); });
}

// Slots 116-124: radio streams, spawn classes and the spawn screen. Before
// the core object exists (inside an entry point) they do nothing and answer
// as for a failure.

uint32_t SetRadioStream(int32_t streamId, const char* name, const char* text, int32_t flag)
{
    // Both tests are needed: the core may exist without its radio streams. They are written out
    // here because WithServer would answer 1 for a core that has none.
    if (!g_pServer || !g_pServer->GetRadioStreams())
        return 0;
    g_pServer->GetRadioStreams()->Set(streamId, name, text, Switch(flag));
    return 1;
}

uint32_t RemoveRadioStream(int32_t streamId)
{
    if (!g_pServer || !g_pServer->GetRadioStreams())
        return 0;
    // Remove's outcome is not reported, so 1 means only that the radio streams were there to be
    // asked, even if streamId names none of them.
    g_pServer->GetRadioStreams()->Remove(streamId);
    return 1;
}

uint32_t SetUseClasses(int32_t enable)
{
    return WithServer([&](CServer& server) { server.SetUseClasses(Switch(enable)); });
}

// A 0 can mean that classes are switched off or that there is no core yet; the slot does not tell
// the two apart.
uint32_t GetUseClasses() { return g_pServer ? g_pServer->GetUseClasses() : 0; }

int32_t AddPlayerClass(uint8_t team, uint32_t colour, uint8_t skin, float x, float y, float z,
                       float angle, uint8_t weapon1, uint16_t ammo1, uint8_t weapon2,
                       uint16_t ammo2, uint8_t weapon3, uint16_t ammo3)
{
    // Failure is -1 here, not the 0 used by the neighbouring slots, because the normal answer is a
    // number taken from AddSpawnClass and not a yes or no.
    if (!g_pServer)
        return -1;
    // The initialiser follows the struct's field order, not the parameter order: skin comes before
    // colour here, while the slot takes colour first. The weapon and ammo pairs are split into two
    // arrays matched by index, so weapon2 and ammo2 both land at index 1.
    SpawnClass spawnClass{team,  skin, colour, CVector(x, y, z), angle, {weapon1, weapon2, weapon3},
                          {ammo1, ammo2, ammo3}};
    return g_pServer->AddSpawnClass(&spawnClass);
}

uint32_t SetSpawnPlayerPosition(float x, float y, float z)
{
    // As for the two camera slots below, the 1 reports that a server took the position; the
    // coordinates are passed on without a check.
    return WithServer([&](CServer& server) { server.SetSpawnPlayerPosition(x, y, z); });
}

uint32_t SetSpawnCameraPosition(float x, float y, float z)
{
    return WithServer([&](CServer& server) { server.SetSpawnCameraPosition(x, y, z); });
}

uint32_t SetSpawnCameraLookAt(float x, float y, float z)
{
    return WithServer([&](CServer& server) { server.SetSpawnCameraLookAt(x, y, z); });
}

int32_t GetPlayerClass(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    // An id that names no player answers 0, the same number a player with class index 0 gives, so
    // a plugin must know by other means that the player exists.
    return player ? player->GetClassIndex() : 0;
}

}  // namespace

void FillWorldTableFunctions(PluginFunctionTable& t)
{
    // The functions above are local to this file, so these assignments are how the rest of the
    // server and the plugins reach them. Fields are set by name, so the order here is free, and a
    // function whose signature differs from its field does not compile. A new slot needs its line
    // here, or its field keeps whatever it held before.
    t.SendPointEffect = SendPointEffect;
    t.SendPointCue = SendPointCue;
    t.AddWorldModelMask = AddWorldModelMask;
    t.RemoveWorldModelMask = RemoveWorldModelMask;
    t.ClearWorldModelMasks = ClearWorldModelMasks;
    t.SetWeaponDataValue = SetWeaponDataValue;
    t.GetWeaponDataValue = GetWeaponDataValue;
    t.ResetWeaponDataValue = ResetWeaponDataValue;
    t.IsWeaponDataValueModified = IsWeaponDataValueModified;
    t.ResetWeaponData = ResetWeaponData;
    t.ResetAllWeaponData = ResetAllWeaponData;
    t.GetFreeKeyBindSlot = GetFreeKeyBindSlot;
    t.GetKeyBindData = GetKeyBindData;
    t.RegisterKeyBind = RegisterKeyBind;
    t.RemoveKeyBind = RemoveKeyBind;
    t.RemoveAllKeyBinds = RemoveAllKeyBinds;
    t.CreateMarker = CreateMarker;
    t.DestroyMarker = DestroyMarker;
    t.GetMarkerInfo = GetMarkerInfo;
    t.CreateScreenImage = CreateScreenImage;
    t.DestroyScreenImage = DestroyScreenImage;
    t.ShowScreenImage = ShowScreenImage;
    t.HideScreenImage = HideScreenImage;
    t.SetScreenImagePosition = SetScreenImagePosition;
    t.SetScreenImageSize = SetScreenImageSize;
    t.SetScreenImageAngle = SetScreenImageAngle;
    t.SetScreenImageAlpha = SetScreenImageAlpha;
    t.SetScreenImageFlag = SetScreenImageFlag;
    t.CreateScreenText = CreateScreenText;
    t.DestroyScreenText = DestroyScreenText;
    t.ShowScreenText = ShowScreenText;
    t.HideScreenText = HideScreenText;
    t.SetScreenTextPosition = SetScreenTextPosition;
    t.SetScreenTextColour = SetScreenTextColour;
    t.SetScreenTextFlag = SetScreenTextFlag;
    t.SetRadioStream = SetRadioStream;
    t.RemoveRadioStream = RemoveRadioStream;
    t.SetUseClasses = SetUseClasses;
    t.GetUseClasses = GetUseClasses;
    t.GetPlayerClass = GetPlayerClass;
    t.AddPlayerClass = AddPlayerClass;
    t.SetSpawnPlayerPosition = SetSpawnPlayerPosition;
    t.SetSpawnCameraPosition = SetSpawnCameraPosition;
    t.SetSpawnCameraLookAt = SetSpawnCameraLookAt;
}
