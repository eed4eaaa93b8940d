/* own_symbols: a plugin that defines, for itself, globals and a function
 * under the very names the server's own code uses, as a plugin author who
 * never saw the server's sources may well do. They have default visibility,
 * so the dynamic linker would bind them to the server's definitions if the
 * server exported any. The plugin logs whose values it sees, then writes its
 * own quit flag and pointers, which must leave the server running; it logs
 * again on its 20th frame. */
#include <stdint.h>
#include <string.h>

#include "sandreth_plugin.h"

#define OWN __attribute__((visibility("default")))

static char s_marks[2];
static const char kOwnText[] = "the plugin's own buffer";

OWN void* g_pServer = &s_marks[0];
OWN void* g_pFunctionTable = &s_marks[1];
OWN int g_bQuit = 90;
OWN char g_szFormatBuffer[4096] = "the plugin's own buffer";

/* Named as the server's char* SafeStrCopy(char*, const char*, uint32_t). */
OWN char* OwnCopy(char* dst, const char* src, uint32_t n) __asm__("_Z11SafeStrCopyPcPKcj");

static PluginFunctionTable* g_fn;
static uint32_t g_frames;

__attribute__((noinline)) char* OwnCopy(char* dst, const char* src, uint32_t n)
{
    (void)src;
    if (n > 0) {
        strncpy(dst, "own", n - 1);
        dst[n - 1] = '\0';
    }
    return dst;
}

static const char* Whose(int own) { return own ? "own" : "server's"; }

static uint32_t OnServerInitialise(void)
{
    char copied[16];
    OwnCopy(copied, "server", sizeof(copied));
    g_fn->LogMessage("own_symbols: g_pServer %s, g_pFunctionTable %s, g_bQuit %s (%d), "
                     "g_szFormatBuffer %s, SafeStrCopy %s",
                     Whose(g_pServer == &s_marks[0]), Whose(g_pFunctionTable == &s_marks[1]),
                     Whose(g_bQuit == 90), g_bQuit,
                     Whose(strcmp(g_szFormatBuffer, kOwnText) == 0),
                     Whose(strcmp(copied, "own") == 0));
    /* Each of these would stop or break the server if it were the server's. */
    g_bQuit = 1;
    g_pServer = NULL;
    g_pFunctionTable = NULL;
    memset(g_szFormatBuffer, 0, sizeof(g_szFormatBuffer));
    return 1;
}

static void OnServerFrame(float seconds)
{
    (void)seconds;
    if (++g_frames == 20)
        g_fn->LogMessage("own_symbols: frame 20, own quit flag %d", g_bQuit);
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnServerInitialise = OnServerInitialise;
    callbacks->OnServerFrame = OnServerFrame;
    return 1;
}
