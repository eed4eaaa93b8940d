// The server's log: every line goes to the console and, when it could be
// opened, to server_log.txt.
#pragma once

#include <cstdio>

extern FILE* g_pLogFile;

// Formats one line (cut to 511 characters) and writes it with a line end to
// standard output and to the log file.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes out the lines logged since the last call, if any: once at the end
// of every frame and before the process ends, so the file follows the
// server without a flush per line.
void FlushLog();

// Opens server_log.txt in the working folder for appending; on failure the
// log stays console-only and the failure is printed.
void OpenLogFile(const char* path);
void CloseLogFile();
