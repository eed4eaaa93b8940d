// The process-wide objects, one each for the whole run.
#pragma once

#include <atomic>
#include <cstdint>

class CServer;
class CServerFileList;

// Set by the quit signals and by the plugin function that shuts the server
// down; the main loop ends once it is set. Never cleared.
extern std::atomic<uint8_t> g_bQuit;
extern CServer* g_pServer;
// The content store, built by the CServer constructor; never destroyed.
extern CServerFileList* g_pServerFileList;
