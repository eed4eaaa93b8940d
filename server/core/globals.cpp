/*
 * Defines the process-wide state; both pointers are null until startup fills them.
 */
#include "core/globals.h"

std::atomic<uint8_t> g_bQuit{0};
CServer* g_pServer = nullptr;
CServerFileList* g_pServerFileList = nullptr;
