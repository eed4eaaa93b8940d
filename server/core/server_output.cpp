#include "core/server_output.h"

#include <cstdarg>
#include <cstdio>

#include "core/log.h"
#include "plugins/function_table.h"
#include "plugins/plugin_manager.h"

namespace {

// The table's player id for every player.
constexpr int32_t kAllPlayersId = -1;

enum class LineKind : uint8_t { Log, Chat };

// The table formats again: the finished line goes as an argument, so a
// percent sign in a player's name stays text.
__attribute__((format(printf, 3, 0))) void SendLine(LineKind kind, uint32_t colour,
                                                    const char* format, va_list args)
{
    char line[kFormatBufferSize];
    if (vsnprintf(line, sizeof(line), format, args) < 0)
        line[0] = '\0';
    if (kind == LineKind::Chat) {
        if (g_pFunctionTable)
            g_pFunctionTable->SendClientMessage(kAllPlayersId, colour, "%s", line);
    } else if (g_pFunctionTable) {
        g_pFunctionTable->LogMessage("%s", line);
    } else {
        LogPrintf("%s", line);
    }
}

}  // namespace

void ServerLogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SendLine(LineKind::Log, 0, format, args);
    va_end(args);
}

void ServerChatLine(uint32_t colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SendLine(LineKind::Chat, colour, format, args);
    va_end(args);
}
