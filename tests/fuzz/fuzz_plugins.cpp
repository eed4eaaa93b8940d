#include "fuzz/fuzz_plugins.h"

#include "fuzz/fuzz_world.h"
#include "plugins/plugin_manager.h"
#include "support/test_plugins.h"

namespace {

// What an event's first two whole-number arguments name.
enum class Names : uint8_t { Nothing, Player, Vehicle, Pickup, Object, Checkpoint, Sphere, Pooled };

struct EventNames {
    Names first;
    Names second;
};

// By event slot, as the callback table declares the arguments.
constexpr EventNames kEventNames[SANDRETH_CALLBACK_COUNT] = {
    {Names::Nothing, Names::Nothing},     // 0 initialise
    {Names::Nothing, Names::Nothing},     // 1 shutdown
    {Names::Nothing, Names::Nothing},     // 2 frame
    {Names::Player, Names::Nothing},      // 3 connect
    {Names::Player, Names::Nothing},      // 4 disconnect
    {Names::Player, Names::Nothing},      // 5 client flag set
    {Names::Player, Names::Nothing},      // 6 client flag cleared
    {Names::Player, Names::Nothing},      // 7 request class
    {Names::Player, Names::Nothing},      // 8 request spawn
    {Names::Player, Names::Nothing},      // 9 spawn
    {Names::Player, Names::Player},       // 10 death, the killer
    {Names::Player, Names::Nothing},      // 11 update
    {Names::Player, Names::Vehicle},      // 12 request enter vehicle
    {Names::Player, Names::Vehicle},      // 13 enter vehicle
    {Names::Player, Names::Vehicle},      // 14 exit vehicle
    {Names::Player, Names::Nothing},      // 15 name change
    {Names::Player, Names::Nothing},      // 16 state change
    {Names::Player, Names::Nothing},      // 17 action change
    {Names::Player, Names::Nothing},      // 18 sync flag 0
    {Names::Player, Names::Nothing},      // 19 sync flag 1
    {Names::Player, Names::Nothing},      // 20 keys
    {Names::Pickup, Names::Player},       // 21 pick attempt
    {Names::Pickup, Names::Player},       // 22 picked up
    {Names::Nothing, Names::Nothing},     // 23 none
    {Names::Vehicle, Names::Nothing},     // 24 vehicle update
    {Names::Vehicle, Names::Nothing},     // 25 vehicle explode
    {Names::Vehicle, Names::Nothing},     // 26 vehicle respawn
    {Names::Object, Names::Player},       // 27 object shot
    {Names::Object, Names::Player},       // 28 object touched
    {Names::Player, Names::Nothing},      // 29 message
    {Names::Player, Names::Nothing},      // 30 command
    {Names::Player, Names::Player},       // 31 private message, the target
    {Names::Nothing, Names::Nothing},     // 32 plugin command
    {Names::Nothing, Names::Nothing},     // 33 incoming connection
    {Names::Pooled, Names::Nothing},      // 34 pool change: kind, id
    {Names::Player, Names::Nothing},      // 35 key bind down
    {Names::Player, Names::Nothing},      // 36 key bind up
    {Names::Player, Names::Nothing},      // 37 away
    {Names::Player, Names::Player},       // 38 spectate, the target
    {Names::Player, Names::Nothing},      // 39 client report
    {Names::Nothing, Names::Nothing},     // 40 performance report
    {Names::Checkpoint, Names::Player},   // 41 checkpoint entered
    {Names::Checkpoint, Names::Player},   // 42 checkpoint exited
    {Names::Sphere, Names::Player},       // 43 sphere entered
    {Names::Sphere, Names::Player},       // 44 sphere exited
};

struct Named {
    Names kind;
    int32_t id;
};

// The pool-change event names its entity by pool kind and id.
Named FromPoolChange(int32_t kind, int32_t id)
{
    switch (kind) {
    case 1:
        return {Names::Vehicle, id};
    case 2:
        return {Names::Object, id};
    case 3:
        return {Names::Pickup, id};
    case 8:
        return {Names::Checkpoint, id};
    case 9:
        return {Names::Sphere, id};
    default:
        return {Names::Nothing, 0};
    }
}

// The entity the reaction takes: the event's first, or its second when
// asked for and there is one.
Named Subject(const ProbeEvent& event, bool second)
{
    const EventNames& names = kEventNames[event.slot];
    if (names.first == Names::Pooled)
        return FromPoolChange(event.args[0], event.args[1]);
    if (second && names.second != Names::Nothing)
        return {names.second, event.args[1]};
    return {names.first, event.args[0]};
}

// The event's player: the subject when it is one, else the other argument
// that is one, else the first fuzzed player.
int32_t PlayerOf(const ProbeEvent& event, const Named& subject)
{
    if (subject.kind == Names::Player)
        return subject.id;
    const EventNames& names = kEventNames[event.slot];
    if (names.first == Names::Player)
        return event.args[0];
    if (names.second == Names::Player)
        return event.args[1];
    return 0;
}

// The subject when it is a vehicle, else the vehicle of the event's
// player, else one of the world's vehicles.
int32_t VehicleOf(PluginFunctionTable& f, const ProbeEvent& event, const Named& subject,
                  uint8_t param)
{
    if (subject.kind == Names::Vehicle)
        return subject.id;
    if (uint32_t vehicle = f.GetPlayerVehicleId(PlayerOf(event, subject)))
        return static_cast<int32_t>(vehicle);
    return 1 + param;
}

void Delete(PluginFunctionTable& f, const Named& subject)
{
    switch (subject.kind) {
    case Names::Player:
        f.KickPlayer(subject.id);
        break;
    case Names::Vehicle:
        f.DeleteVehicle(subject.id);
        break;
    case Names::Pickup:
        f.DeletePickup(subject.id);
        break;
    case Names::Object:
        f.DeleteObject(subject.id);
        break;
    case Names::Checkpoint:
        f.DeleteCheckpoint(subject.id);
        break;
    case Names::Sphere:
        f.DeleteSphere(subject.id);
        break;
    default:
        break;
    }
}

// Out of everybody's sight and back, by distance or by world.
void MovePlayer(PluginFunctionTable& f, int32_t player, uint8_t param)
{
    switch (param) {
    case 0:
        f.SetPlayerPosition(player, kFuzzFarPoint.x, kFuzzFarPoint.y, kFuzzFarPoint.z);
        break;
    case 1:
        f.SetPlayerPosition(player, kFuzzWorldCentre.x, kFuzzWorldCentre.y, kFuzzWorldCentre.z);
        break;
    case 2:
        f.SetPlayerWorld(player, kFuzzWorld + 1);
        break;
    default:
        f.SetPlayerWorld(player, kFuzzWorld);
        break;
    }
}

void Act(ProbeControl& probe, const ProbeEvent& event, const PluginReaction& reaction)
{
    PluginFunctionTable& f = *probe.functions;
    Named subject = Subject(event, reaction.m_bSecond);
    switch (reaction.m_nAction) {
    case ACTION_VETO:
        probe.results[event.slot] = 0;
        break;
    case ACTION_DELETE:
        Delete(f, subject);
        break;
    case ACTION_KICK:
        f.KickPlayer(PlayerOf(event, subject));
        break;
    case ACTION_BAN:
        f.BanPlayer(PlayerOf(event, subject));
        break;
    case ACTION_RESPAWN_VEHICLE:
        f.RespawnVehicle(VehicleOf(f, event, subject, reaction.m_nParam));
        break;
    case ACTION_EXPLODE_VEHICLE:
        f.ExplodeVehicle(VehicleOf(f, event, subject, reaction.m_nParam));
        break;
    case ACTION_PUT_IN_VEHICLE:
        f.PutPlayerInVehicle(PlayerOf(event, subject), 1 + reaction.m_nParam, 0, 1,
                             reaction.m_nParam & 1);
        break;
    default:
        MovePlayer(f, PlayerOf(event, subject), reaction.m_nParam);
        break;
    }
}

}  // namespace

void CFuzzPlugins::Install(const TempDir& folder)
{
    for (const char* name : kNames)
        InstallTestPlugin(folder, "probe", name);
}

bool CFuzzPlugins::Load()
{
    for (uint32_t id = 0; id < kFuzzPluginCount; ++id) {
        if (!g_pPluginManager->LoadPlugin(kNames[id]))
            return false;
        uint32_t size = 0;
        void* exports = g_pPluginManager->GetExports(static_cast<int32_t>(id), &size);
        if (!exports || size != sizeof(ProbeControl))
            return false;
        m_aPlugins[id].m_pProbe = static_cast<ProbeControl*>(exports);
        m_aPlugins[id].m_pProbe->onEvent = OnEvent;
        m_aPlugins[id].m_pProbe->context = &m_aPlugins[id];
    }
    return true;
}

void CFuzzPlugins::Reset()
{
    for (Plugin& plugin : m_aPlugins) {
        plugin.m_nArmed = 0;
        ProbeControl& probe = *plugin.m_pProbe;
        for (uint32_t slot = 0; slot < SANDRETH_CALLBACK_COUNT; ++slot) {
            probe.results[slot] = 1;
            probe.calls[slot] = 0;
        }
    }
}

void CFuzzPlugins::Arm(uint32_t plugin, uint8_t slot, uint8_t reaction)
{
    Plugin& target = m_aPlugins[plugin % kFuzzPluginCount];
    if (target.m_nArmed == kMaxReactions)
        return;
    target.m_aArmed[target.m_nArmed++] = {static_cast<uint8_t>(slot % SANDRETH_CALLBACK_COUNT),
                                          PluginReaction::Decode(reaction)};
}

void CFuzzPlugins::OnEvent(void* context, ProbeControl* probe)
{
    Plugin& plugin = *static_cast<Plugin*>(context);
    // Copied: what the reaction does may raise events of its own, which
    // the probe records over this one.
    ProbeEvent event = probe->last;
    probe->results[event.slot] = 1;
    for (uint32_t i = 0; i < plugin.m_nArmed; ++i) {
        Armed& armed = plugin.m_aArmed[i];
        if (armed.m_nSlot != event.slot || armed.m_Reaction.m_nTimes == 0)
            continue;
        --armed.m_Reaction.m_nTimes;
        Act(*probe, event, armed.m_Reaction);
    }
}
