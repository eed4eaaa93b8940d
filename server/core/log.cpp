/*
 * Formats each line once into a fixed buffer, prints it, and adds it to the log file's stdio
 * buffer, which FlushLog empties later.
 */
#include "core/log.h"

#include <cstdarg>

FILE* g_pLogFile = nullptr;

namespace {
constexpr int kLogLineSize = 512;
// A line has gone into the file's buffer since the last flush.
bool s_bUnflushed = false;
}  // namespace

void LogPrintf(const char* format, ...)
{
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // A negative count means formatting failed, so the buffer's contents cannot be relied on and
    // an empty line goes out instead.
    if (n < 0)
        line[0] = '\0';
    fprintf(stdout, "%s\n", line);
    if (g_pLogFile) {
        fprintf(g_pLogFile, "%s\n", line);
        s_bUnflushed = true;
    }
}

void FlushLog()
{
    if (!s_bUnflushed || !g_pLogFile)
        return;
    fflush(g_pLogFile);
    s_bUnflushed = false;
}

void OpenLogFile(const char* path)
{
    g_pLogFile = fopen(path, "a");
    if (!g_pLogFile)
        LogPrintf("Failed to open server_log.txt in append mode.");
}

void CloseLogFile()
{
    if (g_pLogFile) {
        fclose(g_pLogFile);
        g_pLogFile = nullptr;
    }
    // fclose has already written out whatever was buffered.
    s_bUnflushed = false;
}
