/* server_functions: calls every server, plugin, message and world-settings
 * function of the table and checks what each returns and does, then stops
 * the server from its frame event.
 *
 * Inside the entry point, before the server's core exists, the functions
 * that need the core must do nothing and answer 0. The rest runs in the
 * first frame after the test has written the file "go" into the working
 * folder (once its client is connected, so that it receives what the
 * functions send). Each failed check logs a line "server_functions: FAIL
 * <check>"; the last line of the run is "server_functions: <n> checks,
 * <m> failed". */
#include <stdio.h>
#include <string.h>

#include "sandreth_plugin.h"

static PluginFunctionTable* g_fn;
static int32_t g_pluginId = -1;
static int g_checks;
static int g_failed;
static int g_done;

/* What the plugin exports and what its own OnPluginCommand received. */
static struct {
    uint32_t commandId;
    char text[64];
    int commands;
} g_exports;

static void Check(int ok, const char* what, int line)
{
    ++g_checks;
    if (!ok) {
        ++g_failed;
        g_fn->LogMessage("server_functions: FAIL line %d: %s", line, what);
    }
}
#define CHECK(expr) Check((expr) != 0, #expr, __LINE__)

static int Filled(const char* buffer, char fill, size_t size)
{
    size_t i;
    for (i = 0; i < size; ++i) {
        if (buffer[i] != fill)
            return 0;
    }
    return 1;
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
    CHECK(g_fn->SetServerName("early") == 0);
    CHECK(g_fn->GetServerName(buffer, sizeof(buffer)) == 0);
    CHECK(g_fn->SetMaxPlayers(3) == 0);
    CHECK(g_fn->GetMaxPlayers() == 0);
    CHECK(g_fn->SetServerPassword("early") == 0);
    CHECK(g_fn->GetServerPassword(buffer, sizeof(buffer)) == 0);
    CHECK(g_fn->SetGameModeText("early") == 0);
    CHECK(g_fn->GetGameModeText(buffer, sizeof(buffer)) == 0);
    CHECK(Filled(buffer, 'k', sizeof(buffer)));
}

static void CheckIdentity(void)
{
    ServerSettings settings;
    uint64_t before = 0, after = 0;
    CHECK(g_fn->GetServerVersion() == 66215);
    memset(&settings, 0x5A, sizeof(settings));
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
    CHECK(before > 0 && after >= before);
    CHECK(g_fn->LogMessage("server_functions: logged %s", "100%d sure") == 1);
}

static void CheckPlugins(void)
{
    PluginInfo info;
    uint32_t size = 99;
    CHECK(g_fn->GetNumberOfPlugins() == 1);
    CHECK(g_fn->ExportFunctions(g_pluginId, &g_exports, sizeof(g_exports)) == 1);
    CHECK(g_fn->ExportFunctions(1, &g_exports, 1) == 0);
    CHECK(g_fn->ExportFunctions(-1, &g_exports, 1) == 0);
    CHECK(g_fn->GetPluginExports(g_pluginId, &size) == &g_exports);
    CHECK(size == sizeof(g_exports));
    CHECK(g_fn->GetPluginExports(1, &size) == NULL && size == 0);

    memset(&info, 0x33, sizeof(info));
    info.m_nStructSize = 8;
    CHECK(g_fn->GetPluginInfo(g_pluginId, &info) == 1);
    CHECK(info.m_nStructSize == 44 && info.m_nPluginId == g_pluginId);
    CHECK(Filled(info.m_szName, 0x33, sizeof(info.m_szName)));
    info.m_nStructSize = 44;
    CHECK(g_fn->GetPluginInfo(g_pluginId, &info) == 1);
    CHECK(strcmp(info.m_szName, "server_functions") == 0);
    CHECK(g_fn->GetPluginInfo(1, &info) == 0);
    CHECK(g_fn->FindPlugin("SERVER_Functions") == g_pluginId);
    CHECK(g_fn->FindPlugin("server_function") == -1);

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
    CHECK(strlen(buffer) == 127 && Filled(buffer, 'n', 123));
    CHECK(strcmp(buffer + 123, " [T]") == 0);
    memset(buffer, 'k', sizeof(buffer));
    CHECK(g_fn->GetServerName(buffer, 1) == 1 && buffer[0] == '\0');
    CHECK(g_fn->GetServerName(buffer + 1, 0) == 1 && buffer[1] == 'k');
    CHECK(g_fn->GetServerName(NULL, 10) == 1);
    /* The second name message. */
    CHECK(g_fn->SetServerName("Renamed") == 1);

    CHECK(g_fn->SetServerPassword("secret") == 1);
    CHECK(g_fn->GetServerPassword(buffer, 4) == 1 && strcmp(buffer, "sec") == 0);
    CHECK(g_fn->GetServerPassword(buffer, 0) == 1 && strcmp(buffer, "sec") == 0);
    CHECK(g_fn->GetServerPassword(NULL, 4) == 1);
    CHECK(g_fn->SetServerPassword("") == 1);
    CHECK(g_fn->GetServerPassword(buffer, sizeof(buffer)) == 1 && buffer[0] == '\0');

    memset(longName, 'g', 70);
    longName[70] = '\0';
    CHECK(g_fn->SetGameModeText(longName) == 1);
    CHECK(g_fn->GetGameModeText(buffer, sizeof(buffer)) == 1);
    CHECK(strlen(buffer) == 63 && Filled(buffer, 'g', 63));
    CHECK(g_fn->GetGameModeText(NULL, 0) == 1);
}

static void CheckMaxPlayers(void)
{
    static const struct {
        int32_t value;
        uint32_t stored;
    } cases[] = {{0, 1}, {-5, 1}, {500, 40}, {39, 39}, {20, 20}};
    size_t i;
    CHECK(g_fn->GetMaxPlayers() == 20);
    for (i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        CHECK(g_fn->SetMaxPlayers(cases[i].value) == 1);
        CHECK(g_fn->GetMaxPlayers() == cases[i].stored);
    }
}

static void RunChecks(void)
{
    CheckIdentity();
    CheckPlugins();
    CheckSettingsTexts();
    CheckMaxPlayers();
}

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
    if (g_done || !GoGiven())
        return;
    g_done = 1;
    RunChecks();
    g_fn->LogMessage("server_functions: %d checks, %d failed", g_checks, g_failed);
    CHECK(g_fn->ShutdownServer() == 1);
}

static void OnServerShutdown(void) { g_fn->LogMessage("server_functions: shutdown event"); }

static void OnPluginCommand(uint32_t commandId, const char* text)
{
    ++g_exports.commands;
    g_exports.commandId = commandId;
    strncpy(g_exports.text, text, sizeof(g_exports.text) - 1);
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    g_fn = functions;
    g_pluginId = info->m_nPluginId;
    callbacks->OnServerFrame = OnServerFrame;
    callbacks->OnServerShutdown = OnServerShutdown;
    callbacks->OnPluginCommand = OnPluginCommand;
    CheckBeforeTheCore();
    return 1;
}
