// The core object: settings, world state, per-connection state, timing
// counters and the owned pools. Exactly one instance exists (g_pServer).
#pragma once

#include <cstdint>

#include "core/timing.h"
#include "shared/message_ids.h"

class CServer {
public:
    CServer(int argc, char** argv);
    // Only the defaults, nothing started or created: for tests of single
    // subsystems.
    struct DefaultsOnly {};
    explicit CServer(DefaultsOnly);
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // One frame of the main loop.
    void Process();

    void UpdateTick();
    uint32_t GetTick() const { return m_nTick; }
    static uint32_t GetSystemTick();
    static uint64_t GetTimeMicroseconds();
    // Adds to a timing counter; categories outside 0..9 are ignored.
    void AddTiming(int32_t category, uint64_t microseconds);
    uint64_t GetTiming(int32_t category) const;
    // start + duration <= now, wrap-safe.
    bool HasElapsed(uint32_t start, uint32_t duration) const;
    bool IsRunning() const { return m_bRunning != 0; }
    void SetRunning(bool running) { m_bRunning = running ? 1 : 0; }

    // Settings (configuration).
    void ParseCommandLine(int argc, char** argv);
    void LoadConfig(const char* fileName);
    void ParseConfigLine(char* line);
    void ApplyNameSuffix();
    void SetServerName(const char* name);
    void GetServerName(char* buffer, int32_t size) const;
    void SetServerPassword(const char* password);
    void GetServerPassword(char* buffer, int32_t size) const;
    bool HasPassword() const { return m_szPassword[0] != '\0'; }
    void SetMaxPlayers(int32_t n);
    uint32_t GetMaxPlayers() const { return m_nMaxPlayers; }
    uint32_t GetPlayerCap() const { return m_nPlayerCap; }
    uint32_t GetPort() const { return m_nPort; }
    void SetGameModeText(const char* text);
    void GetGameModeText(char* buffer, int32_t size) const;
    void GetMapName(char* buffer, int32_t size) const;
    void GetAdminPassword(char* buffer, int32_t size) const;
    const char* GetVersionText() const { return m_szVersion; }
    const char* GetBindHost() const { return m_szBindHost; }
    const char* GetPluginList() const { return m_szPlugins; }
    bool IsAntiCheatOff() const { return m_bAntiCheatOff != 0; }
    bool GetAllowRunAsRoot() const { return m_bAllowRunAsRoot != 0; }

private:
    void SetDefaults();
    void ClearFrameState();
    void StartNetwork();
    void ProcessNetwork();
    void SendServerName();
    void ProcessPerformanceReport();
    void ProcessPluginFrame(float dt);
    bool ParseTextKey(const char* line, const char* key, const char* format, char* field,
                      uint32_t size);
    int ParseNumberKey(const char* line, const char* key, int* value);

    // Settings.
    uint32_t m_nMaxPlayers;
    uint32_t m_nPort;
    char m_szPassword[64];
    char m_szServerName[128];
    char m_szMapName[64];
    char m_szGameModeText[64];
    char m_szAdminPassword[64];
    char m_szPlugins[256];
    char m_szBindHost[64];

    // Frame state and per-connection state.
    uint8_t m_bRunning;
    uint8_t m_anClientState[kMaxConnectionSlots];
    uint32_t m_anJoinDeadline[kMaxConnectionSlots];
    uint32_t m_nLastJoinCheckTick;

    uint64_t m_anTimings[kTimingCounterCount];
    uint32_t m_nLastTimingReportTick;
    uint32_t m_nTick;

    // Settings from the command line.
    char m_szVersion[12];
    uint32_t m_nPlayerCap;
    int32_t m_nCmdLinePort;
    uint8_t m_bCmdLineBindIp;
    uint8_t m_bCmdLineAppendName;
    char m_szCmdLineBindIp[64];
    char m_szNameSuffix[64];
    uint8_t m_bCmdLineNoAntiCheat;
    uint8_t m_bAllowRunAsRoot;
    uint8_t m_bAntiCheatOff;
};
