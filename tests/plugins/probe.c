/* probe: a plugin for the server's tests. It takes every event, records it
 * in a ProbeControl block that it shares through ExportFunctions, lets the
 * test act from inside the event and answers what the test asked for. */
#include <string.h>

#include "probe_control.h"

/* The callbacks write this block and the test reads and changes it through the exported pointer,
   so it needs static storage that outlives each call. */
static ProbeControl g_probe;

/* Starts a new event by clearing the previous one, so no old text, time or report value can be
   taken for part of it. It must run before Text or any direct write to last, which it would
   otherwise erase. Counting is left to Finish. */
static void Record(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t d)
{
    ProbeEvent* event = &g_probe.last;
    memset(event, 0, sizeof(*event));
    event->slot = slot;
    event->args[0] = a;
    event->args[1] = b;
    event->args[2] = c;
    event->args[3] = d;
}

/* Stores a text argument under the given index. At most PROBE_TEXT_SIZE - 1 characters are copied,
   and the final byte stays zero from the clearing in Record, which keeps a cut text terminated.
   The full length is stored separately, so a test can tell that a text was cut. The text must not
   be null. */
static void Text(int index, const char* text)
{
    strncpy(g_probe.last.texts[index], text, PROBE_TEXT_SIZE - 1);
    g_probe.last.textLengths[index] = (uint32_t)strlen(text);
}

/* Completes an event: counts it, lets the test act, then picks the answer. It must come last, so
   that the hook sees all arguments and texts in place. */
static uint32_t Finish(int32_t slot)
{
    ++g_probe.calls[slot];
    /* The answer is read after the hook returns, so the hook can still change results for the very
       event it is handling. If it causes another event in this plugin, that one replaces last. */
    if (g_probe.onEvent)
        g_probe.onEvent(g_probe.context, &g_probe);
    return g_probe.results[slot];
}

/* Records and finishes an event that has only integer arguments. The comma expression takes the
   value of Finish, which callbacks with a result return and void callbacks drop. The slot is
   expanded twice, so pass a plain constant. */
#define EVENT(slot, a, b, c, d) (Record(slot, a, b, c, d), Finish(slot))

static uint32_t OnServerInitialise(void) { return EVENT(0, 0, 0, 0, 0); }
/* The table gives this event no return value, so an entry in results[1] has no effect. */
static void OnServerShutdown(void) { EVENT(1, 0, 0, 0, 0); }
/* The frame time is a float and does not fit the integer arguments, so it is stored in its own
   field between Record and Finish. */
static void OnServerFrame(float seconds)
{
    Record(2, 0, 0, 0, 0);
    g_probe.last.seconds = seconds;
    Finish(2);
}
static void OnPlayerConnect(int32_t player) { EVENT(3, player, 0, 0, 0); }
static void OnPlayerDisconnect(int32_t player, int32_t reason) { EVENT(4, player, reason, 0, 0); }
static void OnPlayerClientFlagSet(int32_t player) { EVENT(5, player, 0, 0, 0); }
static void OnPlayerClientFlagCleared(int32_t player) { EVENT(6, player, 0, 0, 0); }
static uint32_t OnPlayerRequestClass(int32_t player, int32_t index)
{
    return EVENT(7, player, index, 0, 0);
}
static uint32_t OnPlayerRequestSpawn(int32_t player) { return EVENT(8, player, 0, 0, 0); }
static void OnPlayerSpawn(int32_t player) { EVENT(9, player, 0, 0, 0); }
static void OnPlayerDeath(int32_t player, int32_t killer, int32_t reason, int32_t bodyPart)
{
    EVENT(10, player, killer, reason, bodyPart);
}
static void OnPlayerUpdate(int32_t player, int32_t kind) { EVENT(11, player, kind, 0, 0); }
static uint32_t OnPlayerRequestEnterVehicle(int32_t player, int32_t vehicle, int32_t seat)
{
    return EVENT(12, player, vehicle, seat, 0);
}
static void OnPlayerEnterVehicle(int32_t player, int32_t vehicle, int32_t seat)
{
    EVENT(13, player, vehicle, seat, 0);
}
static void OnPlayerExitVehicle(int32_t player, int32_t vehicle)
{
    EVENT(14, player, vehicle, 0, 0);
}
/* The old name goes to text 0 and the new one to text 1. */
static void OnPlayerNameChange(int32_t player, const char* oldName, const char* newName)
{
    Record(15, player, 0, 0, 0);
    Text(0, oldName);
    Text(1, newName);
    Finish(15);
}
static void OnPlayerStateChange(int32_t player, int32_t oldState, int32_t newState)
{
    EVENT(16, player, oldState, newState, 0);
}
static void OnPlayerActionChange(int32_t player, int32_t oldAction, int32_t newAction)
{
    EVENT(17, player, oldAction, newAction, 0);
}
static void OnPlayerSyncFlag0Change(int32_t player, int32_t value)
{
    EVENT(18, player, value, 0, 0);
}
static void OnPlayerSyncFlag1Change(int32_t player, int32_t value)
{
    EVENT(19, player, value, 0, 0);
}
static void OnPlayerKeysChange(int32_t player, int32_t oldKeys, int32_t newKeys)
{
    EVENT(20, player, oldKeys, newKeys, 0);
}
/* Pickup events put the pickup in args[0] and the player in args[1], following the callback's own
   parameter order. The object, checkpoint and sphere events below also lead with their own id. */
static uint32_t OnPickupPickAttempt(int32_t pickup, int32_t player)
{
    return EVENT(21, pickup, player, 0, 0);
}
static void OnPickupPickedUp(int32_t pickup, int32_t player) { EVENT(22, pickup, player, 0, 0); }
/* Slot 23 has no event; the probe fills it to show that it is never called. */
static void Reserved23(void) { EVENT(23, 0, 0, 0, 0); }
static void OnVehicleUpdate(int32_t vehicle, int32_t kind) { EVENT(24, vehicle, kind, 0, 0); }
static void OnVehicleExplode(int32_t vehicle) { EVENT(25, vehicle, 0, 0, 0); }
static void OnVehicleRespawn(int32_t vehicle) { EVENT(26, vehicle, 0, 0, 0); }
static void OnObjectShot(int32_t object, int32_t player, int32_t weapon)
{
    EVENT(27, object, player, weapon, 0);
}
static void OnObjectTouched(int32_t object, int32_t player) { EVENT(28, object, player, 0, 0); }
static uint32_t OnPlayerMessage(int32_t player, const char* text)
{
    Record(29, player, 0, 0, 0);
    Text(0, text);
    return Finish(29);
}
static uint32_t OnPlayerCommand(int32_t player, const char* text)
{
    Record(30, player, 0, 0, 0);
    Text(0, text);
    return Finish(30);
}
static uint32_t OnPlayerPrivateMessage(int32_t player, int32_t target, const char* text)
{
    Record(31, player, target, 0, 0);
    Text(0, text);
    return Finish(31);
}
/* The command number is unsigned but is kept in a signed argument. A small one such as 77 reads
   back unchanged; one above 2147483647 has to be cast back to uint32_t before comparing. */
static void OnPluginCommand(uint32_t command, const char* text)
{
    Record(32, (int32_t)command, 0, 0, 0);
    Text(0, text);
    Finish(32);
}
/* There is no player id to record here, so all four arguments stay zero and the event is told by
   its three texts: name, password and address, in that order. */
static uint32_t OnIncomingConnection(const char* name, const char* password, const char* address)
{
    Record(33, 0, 0, 0, 0);
    Text(0, name);
    Text(1, password);
    Text(2, address);
    return Finish(33);
}
static void OnEntityPoolChange(int32_t kind, int32_t id, int32_t deleted)
{
    EVENT(34, kind, id, deleted, 0);
}
static void OnKeyBindDown(int32_t player, int32_t bind) { EVENT(35, player, bind, 0, 0); }
static void OnKeyBindUp(int32_t player, int32_t bind) { EVENT(36, player, bind, 0, 0); }
static void OnPlayerAwayChange(int32_t player, int32_t away) { EVENT(37, player, away, 0, 0); }
static void OnPlayerSpectate(int32_t player, int32_t target) { EVENT(38, player, target, 0, 0); }
static void OnClientReport(int32_t player, const char* text)
{
    Record(39, player, 0, 0, 0);
    Text(0, text);
    Finish(39);
}
/* Keeps a sample of the report: the first and last names and up to eight times. The count must be
   at least 1, since both names are read without a check; with a count of 1 the two texts are the
   same. */
static void OnServerPerformanceReport(int32_t count, const char* const* names,
                                      const uint64_t* microseconds)
{
    int i;
    Record(40, count, 0, 0, 0);
    Text(0, names[0]);
    Text(1, names[count - 1]);
    /* The second bound keeps the copy to eight values. With a count of 10, the last two times are
       left out although text 1 still holds the tenth name. */
    for (i = 0; i < count && i < 8; ++i)
        g_probe.last.report[i] = microseconds[i];
    Finish(40);
}
static void OnCheckpointEntered(int32_t checkpoint, int32_t player)
{
    EVENT(41, checkpoint, player, 0, 0);
}
static void OnCheckpointExited(int32_t checkpoint, int32_t player)
{
    EVENT(42, checkpoint, player, 0, 0);
}
static void OnSphereEntered(int32_t sphere, int32_t player) { EVENT(43, sphere, player, 0, 0); }
static void OnSphereExited(int32_t sphere, int32_t player) { EVENT(44, sphere, player, 0, 0); }

/* Fills every slot the probe answers. The number inside each callback is the index under which a
   test finds its count and sets its answer, so a new callback needs a matching number as well as a
   line here. */
static void FillCallbacks(PluginCallbackTable* c)
{
    c->OnServerInitialise = OnServerInitialise;
    c->OnServerShutdown = OnServerShutdown;
    c->OnServerFrame = OnServerFrame;
    c->OnPlayerConnect = OnPlayerConnect;
    c->OnPlayerDisconnect = OnPlayerDisconnect;
    c->OnPlayerClientFlagSet = OnPlayerClientFlagSet;
    c->OnPlayerClientFlagCleared = OnPlayerClientFlagCleared;
    c->OnPlayerRequestClass = OnPlayerRequestClass;
    c->OnPlayerRequestSpawn = OnPlayerRequestSpawn;
    c->OnPlayerSpawn = OnPlayerSpawn;
    c->OnPlayerDeath = OnPlayerDeath;
    c->OnPlayerUpdate = OnPlayerUpdate;
    c->OnPlayerRequestEnterVehicle = OnPlayerRequestEnterVehicle;
    c->OnPlayerEnterVehicle = OnPlayerEnterVehicle;
    c->OnPlayerExitVehicle = OnPlayerExitVehicle;
    c->OnPlayerNameChange = OnPlayerNameChange;
    c->OnPlayerStateChange = OnPlayerStateChange;
    c->OnPlayerActionChange = OnPlayerActionChange;
    c->OnPlayerSyncFlag0Change = OnPlayerSyncFlag0Change;
    c->OnPlayerSyncFlag1Change = OnPlayerSyncFlag1Change;
    c->OnPlayerKeysChange = OnPlayerKeysChange;
    c->OnPickupPickAttempt = OnPickupPickAttempt;
    c->OnPickupPickedUp = OnPickupPickedUp;
    c->Reserved23 = Reserved23;
    c->OnVehicleUpdate = OnVehicleUpdate;
    c->OnVehicleExplode = OnVehicleExplode;
    c->OnVehicleRespawn = OnVehicleRespawn;
    c->OnObjectShot = OnObjectShot;
    c->OnObjectTouched = OnObjectTouched;
    c->OnPlayerMessage = OnPlayerMessage;
    c->OnPlayerCommand = OnPlayerCommand;
    c->OnPlayerPrivateMessage = OnPlayerPrivateMessage;
    c->OnPluginCommand = OnPluginCommand;
    c->OnIncomingConnection = OnIncomingConnection;
    c->OnEntityPoolChange = OnEntityPoolChange;
    c->OnKeyBindDown = OnKeyBindDown;
    c->OnKeyBindUp = OnKeyBindUp;
    c->OnPlayerAwayChange = OnPlayerAwayChange;
    c->OnPlayerSpectate = OnPlayerSpectate;
    c->OnClientReport = OnClientReport;
    c->OnServerPerformanceReport = OnServerPerformanceReport;
    c->OnCheckpointEntered = OnCheckpointEntered;
    c->OnCheckpointExited = OnCheckpointExited;
    c->OnSphereEntered = OnSphereEntered;
    c->OnSphereExited = OnSphereExited;
}

/* Entry point called by the loader. It sets up the control block, shares it and only then hands
   over the callbacks, so the block is ready before any of them can run. */
SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    int i;
    /* Has to come before the other writes to the block, which it would wipe out. */
    memset(&g_probe, 0, sizeof(g_probe));
    g_probe.pluginId = info->m_nPluginId;
    /* Keeps the table within reach of the test's hook, which receives this block as its second
       argument. */
    g_probe.functions = functions;
    /* Taken during the load itself; the count already includes this plugin, so the first one
       loaded sees 1. */
    g_probe.countAtInit = functions->GetNumberOfPlugins();
    /* Every event answers 1 until a test writes another value into its slot. */
    for (i = 0; i < SANDRETH_CALLBACK_COUNT; ++i)
        g_probe.results[i] = 1;
    /* Exports the block itself rather than a copy, so what the test writes there takes effect at
       the next event. */
    functions->ExportFunctions(info->m_nPluginId, &g_probe, sizeof(g_probe));
    FillCallbacks(callbacks);
    /* A return of 0 would make the loader report a failed load and drop the plugin. */
    return 1;
}
