/* server_functions: calls every server, plugin, message and world-settings
 * function of the table and checks what each returns and does, then stops
 * the server from its frame event.
 *
 * Inside the entry point, before the server's core exists, the functions
 * that need the core must do nothing and answer 0. The rest runs in the
 * first frame after the test has written the file "go" into the working
 * folder (once its client has joined, so that it receives what the
 * functions send). Each failed check logs a line "server_functions: FAIL
 * <check>"; the last line of the run is "server_functions: <n> checks,
 * <m> failed". */
#include <stdio.h>
#include <string.h>

#include "sandreth_plugin.h"

/* Calls the functions of the host's table from inside the server and compares each answer with a
   fixed expected value. The entry point stores the table, registers three callbacks and runs the
   checks that expect 0. The frame callback later runs the other groups once, in a fixed order,
   because the receiving test compares the messages in the order they were sent. Both phases add to
   the same counters, which the summary line reports. Plugin commands come back through the
   plugin's own callback, which records them in the exported block for the checks to read. */
static PluginFunctionTable* g_fn;
/* Holds -1 until the entry point copies the id from the info block. */
static int32_t g_pluginId = -1;
static int g_checks;
static int g_failed;
/* Set before the checks run, so that later frames return at once and neither counts nor messages
   are repeated. */
static int g_done;

/* What the plugin exports and what its own OnPluginCommand received. */
static struct {
    uint32_t commandId;
    char text[64];
    int commands;
} g_exports;

/* Counts each call but logs only failures. The table must already be stored, since a failure is
   logged through it. */
static void Check(int ok, const char* what, int line)
{
    ++g_checks;
    if (!ok) {
        ++g_failed;
        /* The expression's text goes in as an argument for %s, not as the format, because some
           expressions hold percent signs themselves, such as "chat %s %d%%". */
        g_fn->LogMessage("server_functions: FAIL line %d: %s", line, what);
    }
}
/* Conditions joined by && count as one check and run left to right, so a set-and-get pair reads
   the value only after the set gave the expected answer. */
#define CHECK(expr) Check((expr) != 0, #expr, __LINE__)

/* Callers fill a buffer first, so this can tell a call that left it alone from one that wrote to
   it. A size of 0 gives 1. */
static int Filled(const char* buffer, char fill, size_t size)
{
    size_t i;
    for (i = 0; i < size; ++i) {
        if (buffer[i] != fill)
            return 0;
    }
    return 1;
}

/* The world option pairs in table order, with the bit each one holds. */
typedef struct OptionPair {
    uint32_t (*set)(int32_t enable);
    uint32_t (*get)(void);
    uint32_t bit;
} OptionPair;

/* Needs g_fn, and so builds the table at each call: C allows no run-time values in a static
   initialiser. Bit 14 stands between bits 10 and 11; the order matters because CheckWorldOptions
   sends its messages in it. */
static void OptionPairs(OptionPair pairs[16])
{
    const OptionPair table[16] = {
        {g_fn->SetWorldOptionBit0, g_fn->GetWorldOptionBit0, 0x0001},
        {g_fn->SetWorldOptionBit1, g_fn->GetWorldOptionBit1, 0x0002},
        {g_fn->SetWorldOptionBit2, g_fn->GetWorldOptionBit2, 0x0004},
        {g_fn->SetWorldOptionBit3, g_fn->GetWorldOptionBit3, 0x0008},
        {g_fn->SetWorldOptionBit4, g_fn->GetWorldOptionBit4, 0x0010},
        {g_fn->SetWorldOptionBit5, g_fn->GetWorldOptionBit5, 0x0020},
        {g_fn->SetWorldOptionBit6, g_fn->GetWorldOptionBit6, 0x0040},
        {g_fn->SetWorldOptionBit7, g_fn->GetWorldOptionBit7, 0x0080},
        {g_fn->SetWorldOptionBit8, g_fn->GetWorldOptionBit8, 0x0100},
        {g_fn->SetWorldOptionBit9, g_fn->GetWorldOptionBit9, 0x0200},
        {g_fn->SetWorldOptionBit10, g_fn->GetWorldOptionBit10, 0x0400},
        {g_fn->SetWorldOptionBit14, g_fn->GetWorldOptionBit14, 0x4000},
        {g_fn->SetWorldOptionBit11, g_fn->GetWorldOptionBit11, 0x0800},
        {g_fn->SetWorldOptionBit12, g_fn->GetWorldOptionBit12, 0x1000},
        {g_fn->SetWorldOptionBit13, g_fn->GetWorldOptionBit13, 0x2000},
        {g_fn->SetWorldOptionBit15, g_fn->GetWorldOptionBit15, 0x8000},
    };
    memcpy(pairs, table, sizeof(table));
}

static void CheckWorldBeforeTheCore(void)
{
    OptionPair pairs[16];
    /* The outputs start at 9, so a getter that answers 0 must also be seen to leave them as they
       were. */
    float bound = 9.0f, value3 = 9.0f;
    uint32_t value1 = 9;
    int i;
    CHECK(g_fn->SetWorldBounds(1, 2, 3, 4) == 0);
    CHECK(g_fn->GetWorldBounds(&bound, &bound, &bound, &bound) == 0 && bound == 9.0f);
    CHECK(g_fn->SetClientSettingsBlock(1, 2, 3, 4, 5, 6, 7) == 0);
    CHECK(g_fn->GetClientSettingsBlock(&value1, NULL, &value3, NULL, NULL, NULL, NULL) == 0);
    CHECK(value1 == 9 && value3 == 9.0f);
    CHECK(g_fn->SetTimeRate(5) == 0 && g_fn->GetTimeRate() == 0);
    CHECK(g_fn->SetHour(5) == 0 && g_fn->GetHour() == 0);
    CHECK(g_fn->SetMinute(5) == 0 && g_fn->GetMinute() == 0);
    CHECK(g_fn->SetClockByteA(5) == 0 && g_fn->GetClockByteA() == 0);
    CHECK(g_fn->SetWorldFloatA(5) == 0 && g_fn->GetWorldFloatA() == 0.0f);
    CHECK(g_fn->SetWorldFloatB(5) == 0 && g_fn->GetWorldFloatB() == 0.0f);
    CHECK(g_fn->SetWorldFloatC(5) == 0 && g_fn->GetWorldFloatC() == 0.0f);
    CHECK(g_fn->SetWorldFloatD(5) == 0 && g_fn->GetWorldFloatD() == 0.0f);
    CHECK(g_fn->SetWorldByteE(5) == 0 && g_fn->GetWorldByteE() == 0);
    CHECK(g_fn->SetVehicleRespawnHeight(5) == 0 && g_fn->GetVehicleRespawnHeight() == 0.0f);
    OptionPairs(pairs);
    for (i = 0; i < 16; ++i)
        CHECK(pairs[i].set(1) == 0 && pairs[i].get() == 0);
    /* These three flags read 1 once the core exists, so 0 is the answer without a core.
       CheckStoredValues finds them at 1 later, which shows that these sets stored nothing. */
    CHECK(g_fn->SetJoinMessages(0) == 0 && g_fn->GetJoinMessages() == 0);
    CHECK(g_fn->SetDeathMessages(0) == 0 && g_fn->GetDeathMessages() == 0);
    CHECK(g_fn->SetPlayerOptionBit8Default(0) == 0 && g_fn->GetPlayerOptionBit8Default() == 0);
}

/* Before the core exists: nothing reaches it, every such slot answers 0. */
static void CheckBeforeTheCore(void)
{
    ServerSettings settings;
    char buffer[8];
    memset(&settings, 0x5A, sizeof(settings));
    memset(buffer, 'k', sizeof(buffer));
    CHECK(g_fn->GetServerSettings(&settings) == 0);
    CHECK(Filled(settings.m_szServerName, 0x5A, sizeof(settings.m_szServerName)));
    /* A name or player limit that did get stored here would show later: the first frame expects
       "Functions [T]" and 20, not "early" and 3. */
    CHECK(g_fn->SetServerName("early") == 0);
    CHECK(g_fn->GetServerName(buffer, sizeof(buffer)) == 0);
    CHECK(g_fn->SetMaxPlayers(3) == 0);
    CHECK(g_fn->GetMaxPlayers() == 0);
    CHECK(g_fn->SetServerPassword("early") == 0);
    CHECK(g_fn->GetServerPassword(buffer, sizeof(buffer)) == 0);
    CHECK(g_fn->SetGameModeText("early") == 0);
    CHECK(g_fn->GetGameModeText(buffer, sizeof(buffer)) == 0);
    /* Covers all three text getters above, which share the buffer: none may write even a
       terminator. */
    CHECK(Filled(buffer, 'k', sizeof(buffer)));
    CHECK(g_fn->SendClientMessage(-1, 0, "early") == 0);
    CHECK(g_fn->SendGameMessage(-1, 0, "early") == 0);
    CheckWorldBeforeTheCore();
}

static void CheckIdentity(void)
{
    ServerSettings settings;
    uint64_t before = 0, after = 0;
    CHECK(g_fn->GetServerVersion() == 66215);
    memset(&settings, 0x5A, sizeof(settings));
    /* The call must leave this field alone, so 7 comes back as 7. The 0x5A fill in the rest shows
       that the name, the limit and the flags were really written. */
    settings.m_nStructSize = 7;
    CHECK(g_fn->GetServerSettings(&settings) == 1);
    CHECK(settings.m_nStructSize == 7);
    CHECK(strcmp(settings.m_szServerName, "Functions [T]") == 0);
    CHECK(settings.m_nMaxPlayers == 20);
    CHECK(settings.m_nFlags == 0);
    /* The test knows the port it started the server on. */
    g_fn->LogMessage("server_functions: port %u", settings.m_nPort);

    CHECK(g_fn->GetTime(&before) == 1);
    CHECK(g_fn->GetTime(NULL) == 1);
    CHECK(g_fn->GetTime(&after) == 1);
    /* Equal times pass, since the clock may not advance between two calls. */
    CHECK(before > 0 && after >= before);
    /* The inserted text holds "%d" itself and must come out unchanged, so the formatted result may
       not serve as a format again. */
    CHECK(g_fn->LogMessage("server_functions: logged %s", "100%d sure") == 1);
}

static void CheckPlugins(void)
{
    PluginInfo info;
    uint32_t size = 99;
    CHECK(g_fn->GetNumberOfPlugins() == 1);
    /* Only the own id can export here; 1 and -1 name no plugin. The lookup afterwards must still
       give this address and size, so the refused calls changed nothing. */
    CHECK(g_fn->ExportFunctions(g_pluginId, &g_exports, sizeof(g_exports)) == 1);
    CHECK(g_fn->ExportFunctions(1, &g_exports, 1) == 0);
    CHECK(g_fn->ExportFunctions(-1, &g_exports, 1) == 0);
    CHECK(g_fn->GetPluginExports(g_pluginId, &size) == &g_exports);
    CHECK(size == sizeof(g_exports));
    CHECK(g_fn->GetPluginExports(1, &size) == NULL && size == 0);

    memset(&info, 0x33, sizeof(info));
    /* With a size of 8 the call still answers 1, but sets only the size, to 44, and the id, and
       leaves the name at 0x33. With 44 it fills in the name. */
    info.m_nStructSize = 8;
    CHECK(g_fn->GetPluginInfo(g_pluginId, &info) == 1);
    CHECK(info.m_nStructSize == 44 && info.m_nPluginId == g_pluginId);
    CHECK(Filled(info.m_szName, 0x33, sizeof(info.m_szName)));
    info.m_nStructSize = 44;
    CHECK(g_fn->GetPluginInfo(g_pluginId, &info) == 1);
    CHECK(strcmp(info.m_szName, "server_functions") == 0);
    CHECK(g_fn->GetPluginInfo(1, &info) == 0);
    /* Names match without regard to case, but only whole: one letter short finds nothing. */
    CHECK(g_fn->FindPlugin("SERVER_Functions") == g_pluginId);
    CHECK(g_fn->FindPlugin("server_function") == -1);

    /* The command reaches this plugin's own OnPluginCommand before the call returns, so the next
       line can read what was recorded. The text arrives formatted, "command %d" with 5 as "command
       5". */
    CHECK(g_fn->SendPluginCommand(77, "command %d", 5) == 1);
    CHECK(g_exports.commands == 1 && g_exports.commandId == 77);
    CHECK(strcmp(g_exports.text, "command 5") == 0);
}

/* Names, passwords and game mode texts go out by the text-out rule. */
static void CheckSettingsTexts(void)
{
    char longName[201];
    char buffer[200];
    memset(longName, 'n', 200);
    longName[200] = '\0';
    /* Sends MSG_SERVER_NAME: 123 characters of the name and the suffix. */
    CHECK(g_fn->SetServerName(longName) == 1);
    CHECK(g_fn->GetServerName(buffer, sizeof(buffer)) == 1);
    /* The suffix is kept whole and the name gives way: 127 - 4 = 123 characters remain of the 200. */
    CHECK(strlen(buffer) == 127 && Filled(buffer, 'n', 123));
    CHECK(strcmp(buffer + 123, " [T]") == 0);
    memset(buffer, 'k', sizeof(buffer));
    /* Size 1 has room for the terminator alone. Size 0 writes nothing, so buffer[1] still holds
       'k', and a null buffer is accepted; all three calls answer 1. */
    CHECK(g_fn->GetServerName(buffer, 1) == 1 && buffer[0] == '\0');
    CHECK(g_fn->GetServerName(buffer + 1, 0) == 1 && buffer[1] == 'k');
    CHECK(g_fn->GetServerName(NULL, 10) == 1);
    /* The second name message. */
    CHECK(g_fn->SetServerName("Renamed") == 1);

    CHECK(g_fn->SetServerPassword("secret") == 1);
    /* Size 4 gives three characters and the terminator; the call with size 0 then leaves "sec" in
       place. */
    CHECK(g_fn->GetServerPassword(buffer, 4) == 1 && strcmp(buffer, "sec") == 0);
    CHECK(g_fn->GetServerPassword(buffer, 0) == 1 && strcmp(buffer, "sec") == 0);
    CHECK(g_fn->GetServerPassword(NULL, 4) == 1);
    CHECK(g_fn->SetServerPassword("") == 1);
    CHECK(g_fn->GetServerPassword(buffer, sizeof(buffer)) == 1 && buffer[0] == '\0');

    memset(longName, 'g', 70);
    longName[70] = '\0';
    CHECK(g_fn->SetGameModeText(longName) == 1);
    CHECK(g_fn->GetGameModeText(buffer, sizeof(buffer)) == 1);
    /* The 200-byte buffer could hold all 70 characters, so the cut to 63 is not due to its size. */
    CHECK(strlen(buffer) == 63 && Filled(buffer, 'g', 63));
    CHECK(g_fn->GetGameModeText(NULL, 0) == 1);
}

static void CheckMaxPlayers(void)
{
    static const struct {
        int32_t value;
        /* Values below 1 become 1. Values above 40 become 40, the -maxplayers option the test
           starts the server with, while 20 is its configuration value. The last case puts 20 back. */
        uint32_t stored;
    } cases[] = {{0, 1}, {-5, 1}, {500, 40}, {39, 39}, {20, 20}};
    size_t i;
    CHECK(g_fn->GetMaxPlayers() == 20);
    for (i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        CHECK(g_fn->SetMaxPlayers(cases[i].value) == 1);
        CHECK(g_fn->GetMaxPlayers() == cases[i].stored);
    }
}

/* Stored only: nothing is sent. */
static void CheckStoredValues(void)
{
    float maxX = 0, minX = 0, maxY = 0, minY = 0;
    CHECK(g_fn->GetWorldBounds(&maxX, &minX, &maxY, &minY) == 1);
    CHECK(maxX == 1550.0f && minX == -2350.0f && maxY == 1950.0f && minY == -1950.0f);
    CHECK(g_fn->SetWorldBounds(10.5f, -20.5f, 30.5f, -40.5f) == 1);
    maxX = minY = 0;
    /* A null output is skipped. The two calls leave opposite halves null, so between them they
       read back all four bounds. */
    CHECK(g_fn->GetWorldBounds(&maxX, NULL, NULL, &minY) == 1);
    CHECK(maxX == 10.5f && minY == -40.5f);
    CHECK(g_fn->GetWorldBounds(NULL, &minX, &maxY, NULL) == 1);
    CHECK(minX == -20.5f && maxY == 30.5f);

    CHECK(g_fn->GetVehicleRespawnHeight() == 200.0f);
    CHECK(g_fn->SetVehicleRespawnHeight(-7.25f) == 1);
    CHECK(g_fn->GetVehicleRespawnHeight() == -7.25f);

    CHECK(g_fn->GetJoinMessages() == 1 && g_fn->GetDeathMessages() == 1);
    CHECK(g_fn->SetJoinMessages(0) == 1 && g_fn->GetJoinMessages() == 0);
    /* 9 here, and -1 and 3 below, must read back as 1: the flags are reduced to 0 or 1, not stored
       as given. */
    CHECK(g_fn->SetJoinMessages(9) == 1 && g_fn->GetJoinMessages() == 1);
    CHECK(g_fn->SetDeathMessages(0) == 1 && g_fn->GetDeathMessages() == 0);
    CHECK(g_fn->SetDeathMessages(-1) == 1 && g_fn->GetDeathMessages() == 1);
    CHECK(g_fn->GetPlayerOptionBit8Default() == 1);
    CHECK(g_fn->SetPlayerOptionBit8Default(0) == 1 && g_fn->GetPlayerOptionBit8Default() == 0);
    CHECK(g_fn->SetPlayerOptionBit8Default(3) == 1 && g_fn->GetPlayerOptionBit8Default() == 1);
}

/* Sends MSG_CLIENT_SETTINGS_BLOCK once. */
static void CheckClientSettings(void)
{
    uint32_t v1 = 0, v2 = 0, colour = 0, v6 = 0, v7 = 0;
    float v3 = 0, v4 = 0;
    CHECK(g_fn->GetClientSettingsBlock(&v1, &v2, &v3, &v4, &colour, &v6, &v7) == 1);
    CHECK(v1 == 4096 && v2 == 2048 && v3 == 2.0f && v4 == 3.0f && colour == 0xC8C8C8 &&
          v6 == 4000 && v7 == 2000);
    /* Each value must come back exactly, including the negative float and the colour with its top
       byte set. The two reads below split the outputs, so each one is null once. */
    CHECK(g_fn->SetClientSettingsBlock(11, 22, 3.5f, -4.5f, 0xAABBCCDD, 66, 77) == 1);
    v1 = v7 = 0;
    CHECK(g_fn->GetClientSettingsBlock(&v1, NULL, NULL, &v4, NULL, NULL, &v7) == 1);
    CHECK(v1 == 11 && v4 == -4.5f && v7 == 77);
    CHECK(g_fn->GetClientSettingsBlock(NULL, &v2, &v3, NULL, &colour, &v6, NULL) == 1);
    CHECK(v2 == 22 && v3 == 3.5f && colour == 0xAABBCCDD && v6 == 66);
}

/* Sends MSG_TIME five times: the rate, hour, minute, first byte, rate 0. */
static void CheckClock(void)
{
    int hour = 300;     /* the low 8 bits, 44, reach the server */
    /* Only the low byte survives the call, so 0x1FF reads back as 0xFF. */
    int byteA = 0x1FF;
    CHECK(g_fn->GetHour() == 12 && g_fn->GetMinute() == 0 && g_fn->GetClockByteA() == 0);
    CHECK(g_fn->GetTimeRate() == 0);
    /* The getter returns the full 0x12345, while the message carries just its low 16 bits, 0x2345,
       which is what the receiving test expects. */
    CHECK(g_fn->SetTimeRate(0x12345) == 1 && g_fn->GetTimeRate() == 0x12345);
    CHECK(g_fn->SetHour(hour) == 1 && g_fn->GetHour() == 44);
    CHECK(g_fn->SetMinute(59) == 1 && g_fn->GetMinute() == 59);
    CHECK(g_fn->SetClockByteA(byteA) == 1 && g_fn->GetClockByteA() == 0xFF);
    /* Stopped, so that no later frame moves or resends the clock. */
    CHECK(g_fn->SetTimeRate(0) == 1 && g_fn->GetTimeRate() == 0);
}

/* Sends MSG_WORLD_SETTINGS six times: floats A to D, A unchanged, byte E. */
static void CheckWorldValues(void)
{
    /* Cut to its low 8 bits, 0x1AB becomes 0xAB. */
    int byteE = 0x1AB;
    CHECK(g_fn->GetWorldFloatA() == 0.008f && g_fn->GetWorldFloatB() == 1.0f);
    CHECK(g_fn->GetWorldFloatC() == 6.0f && g_fn->GetWorldFloatD() == 10000.0f);
    CHECK(g_fn->GetWorldByteE() == 0);
    CHECK(g_fn->SetWorldFloatA(0.5f) == 1 && g_fn->GetWorldFloatA() == 0.5f);
    CHECK(g_fn->SetWorldFloatB(-1.5f) == 1 && g_fn->GetWorldFloatB() == -1.5f);
    CHECK(g_fn->SetWorldFloatC(2.25f) == 1 && g_fn->GetWorldFloatC() == 2.25f);
    CHECK(g_fn->SetWorldFloatD(-3.0f) == 1 && g_fn->GetWorldFloatD() == -3.0f);
    /* Unlike the option bits, a float is sent even when its value stays the same, so the receiving
       test expects two equal records in a row. */
    CHECK(g_fn->SetWorldFloatA(0.5f) == 1);
    CHECK(g_fn->SetWorldByteE(byteE) == 1 && g_fn->GetWorldByteE() == 0xAB);
}

/* For each bit in table order: setting its current state sends nothing,
   the opposite (7 for on) sends MSG_WORLD_SETTINGS once, and so does
   setting it back: 32 messages. */
static void CheckWorldOptions(void)
{
    OptionPair pairs[16];
    /* Bits 5, 9, 10 and 13 are on at start: 0x20 + 0x200 + 0x400 + 0x2000 = 0x2620. */
    const uint32_t defaults = 0x2620;
    int i;
    OptionPairs(pairs);
    for (i = 0; i < 16; ++i) {
        uint32_t on = (defaults & pairs[i].bit) != 0;
        CHECK(pairs[i].get() == on);
        /* Bit 5 starts on: 7 keeps 0x2620, 0 gives 0x2600 and -1 restores 0x2620. Bit 0 starts
           off: 0 keeps 0x2620, 7 gives 0x2621 and 0 restores it. Restoring the bit each time lets
           the next one start from the same word. */
        CHECK(pairs[i].set(on ? 7 : 0) == 1 && pairs[i].get() == on);
        CHECK(pairs[i].set(on ? 0 : 7) == 1 && pairs[i].get() == !on);
        CHECK(pairs[i].set(on ? -1 : 0) == 1 && pairs[i].get() == on);
    }
}

/* To all with -1 and 255; an id that names no connected player sends
   nothing. */
static void CheckMessages(void)
{
    CHECK(g_fn->SendClientMessage(-1, 0x11223344, "chat %s %d%%", "line", 7) == 1);
    CHECK(g_fn->SendGameMessage(255, 3, "game %s", "message") == 1);
    CHECK(g_fn->SendClientMessage(50, 1, "nobody") == 0);
    CHECK(g_fn->SendGameMessage(100, 1, "nobody") == 0);
    CHECK(g_fn->SendGameMessage(-2, 1, "nobody") == 0);
}

/* CheckIdentity must run before CheckSettingsTexts renames the server. Moving a group that sends
   messages also changes the sequence the receiving test compares. */
static void RunChecks(void)
{
    CheckIdentity();
    CheckPlugins();
    CheckSettingsTexts();
    CheckMaxPlayers();
    CheckStoredValues();
    CheckClientSettings();
    CheckClock();
    CheckWorldValues();
    CheckWorldOptions();
    CheckMessages();
}

/* Only the file's existence counts. It is not removed, so g_done alone prevents a second run. */
static int GoGiven(void)
{
    FILE* go = fopen("go", "r");
    if (!go)
        return 0;
    fclose(go);
    return 1;
}

static void OnServerFrame(float seconds)
{
    (void)seconds;
    /* Testing g_done first means the file is no longer looked for once the checks have run; until
       then each frame tries again. */
    if (g_done || !GoGiven())
        return;
    g_done = 1;
    RunChecks();
    g_fn->LogMessage("server_functions: %d checks, %d failed", g_checks, g_failed);
    /* Comes last because the checks need the running server. Its result is not in the totals just
       logged, so a failure shows only as its own FAIL line. */
    CHECK(g_fn->ShutdownServer() == 1);
}

static void OnServerShutdown(void) { g_fn->LogMessage("server_functions: shutdown event"); }

static void OnPluginCommand(uint32_t commandId, const char* text)
{
    ++g_exports.commands;
    g_exports.commandId = commandId;
    /* Copies at most 63 characters. strncpy adds no terminator when it cuts, but the last byte is
       zero from static initialisation and is not written here. */
    strncpy(g_exports.text, text, sizeof(g_exports.text) - 1);
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    /* Must come before CheckBeforeTheCore, which calls through it. */
    g_fn = functions;
    g_pluginId = info->m_nPluginId;
    callbacks->OnServerFrame = OnServerFrame;
    callbacks->OnServerShutdown = OnServerShutdown;
    callbacks->OnPluginCommand = OnPluginCommand;
    /* Failures here do not refuse the load; they stay counted and appear in the summary after the
       first-frame checks. */
    CheckBeforeTheCore();
    return 1;
}
