// The core object: settings, world state, per-connection state, timing
// counters and the owned pools. Exactly one instance exists (g_pServer).
#pragma once

#include <cstdint>

#include "core/spawn_class.h"
#include "core/timing.h"
#include "entities/crossing_zone_kind.h"
#include "entities/vector.h"
#include "network/admin_login_limit.h"
#include "network/file_request_ledger.h"
#include "shared/client_settings_block.h"
#include "shared/message_ids.h"
#include "shared/time_block.h"
#include "shared/world_block.h"

class CObjectPool;
class CPickupPool;
class CPlayer;
class CPlayerPool;
class CRadioStreamList;
class CStreamer;
class CVehicle;
class CVehiclePool;
struct QuerySnapshot;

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

    // Creates the pools and world lists the core owns, and the streamer
    // (the full constructor's steps); tests of single subsystems call them
    // after the defaults-only constructor. The destructor deletes them.
    void CreatePools();
    void CreateStreamer();
    CPlayerPool* GetPlayerPool() const { return m_pPlayerPool; }
    CVehiclePool* GetVehiclePool() const { return m_pVehiclePool; }
    CObjectPool* GetObjectPool() const { return m_pObjectPool; }
    CPickupPool* GetPickupPool() const { return m_pPickupPool; }
    CCheckpointPool* GetCheckpointPool() const { return m_pCheckpointPool; }
    CSpherePool* GetSpherePool() const { return m_pSpherePool; }
    CRadioStreamList* GetRadioStreams() const { return m_pRadioStreams; }
    CStreamer* GetStreamer() const { return m_pStreamer; }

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

    // World block: a change goes to all players at once (MSG_WORLD_SETTINGS).
    bool IsWorldOptionSet(uint32_t mask) const { return (m_World.m_nWorldOptions & mask) != 0; }
    // Sends only when the bit changes.
    void SetWorldOption(uint32_t mask, bool on);
    bool GetWorldOptionBit0() const { return IsWorldOptionSet(0x0001); }
    bool GetWorldOptionBit1() const { return IsWorldOptionSet(0x0002); }
    bool GetWorldOptionBit2() const { return IsWorldOptionSet(0x0004); }
    bool GetWorldOptionBit3() const { return IsWorldOptionSet(0x0008); }
    bool GetWorldOptionBit4() const { return IsWorldOptionSet(0x0010); }
    bool GetWorldOptionBit5() const { return IsWorldOptionSet(0x0020); }
    bool GetWorldOptionBit6() const { return IsWorldOptionSet(0x0040); }
    bool GetWorldOptionBit7() const { return IsWorldOptionSet(0x0080); }
    bool GetWorldOptionBit8() const { return IsWorldOptionSet(0x0100); }
    bool GetWorldOptionBit9() const { return IsWorldOptionSet(0x0200); }
    bool GetWorldOptionBit10() const { return IsWorldOptionSet(0x0400); }
    bool GetWorldOptionBit11() const { return IsWorldOptionSet(0x0800); }
    bool GetWorldOptionBit12() const { return IsWorldOptionSet(0x1000); }
    bool GetWorldOptionBit13() const { return IsWorldOptionSet(0x2000); }
    bool GetWorldOptionBit14() const { return IsWorldOptionSet(0x4000); }
    bool GetWorldOptionBit15() const { return IsWorldOptionSet(0x8000); }
    void SetWorldOptionBit0(bool on) { SetWorldOption(0x0001, on); }
    void SetWorldOptionBit1(bool on) { SetWorldOption(0x0002, on); }
    void SetWorldOptionBit2(bool on) { SetWorldOption(0x0004, on); }
    void SetWorldOptionBit3(bool on) { SetWorldOption(0x0008, on); }
    void SetWorldOptionBit4(bool on) { SetWorldOption(0x0010, on); }
    void SetWorldOptionBit5(bool on) { SetWorldOption(0x0020, on); }
    void SetWorldOptionBit6(bool on) { SetWorldOption(0x0040, on); }
    void SetWorldOptionBit7(bool on) { SetWorldOption(0x0080, on); }
    void SetWorldOptionBit8(bool on) { SetWorldOption(0x0100, on); }
    void SetWorldOptionBit9(bool on) { SetWorldOption(0x0200, on); }
    void SetWorldOptionBit10(bool on) { SetWorldOption(0x0400, on); }
    void SetWorldOptionBit11(bool on) { SetWorldOption(0x0800, on); }
    void SetWorldOptionBit12(bool on) { SetWorldOption(0x1000, on); }
    void SetWorldOptionBit13(bool on) { SetWorldOption(0x2000, on); }
    void SetWorldOptionBit14(bool on) { SetWorldOption(0x4000, on); }
    void SetWorldOptionBit15(bool on) { SetWorldOption(0x8000, on); }
    // The value setters send also when the value is unchanged.
    void SetWorldFloatA(float value);
    void SetWorldFloatB(float value);
    void SetWorldFloatC(float value);
    void SetWorldFloatD(float value);
    void SetWorldByteE(uint8_t value);
    float GetWorldFloatA() const { return m_World.m_fWorldFloatA; }
    float GetWorldFloatB() const { return m_World.m_fWorldFloatB; }
    float GetWorldFloatC() const { return m_World.m_fWorldFloatC; }
    float GetWorldFloatD() const { return m_World.m_fWorldFloatD; }
    uint8_t GetWorldByteE() const { return m_World.m_nWorldByteE; }
    const WorldBlock& GetWorldBlock() const { return m_World; }
    // MSG_WORLD_SETTINGS to one player, or to every connection with
    // kAllPlayers.
    void SendWorldSettings(uint32_t playerId);

    // Game clock. The setters store without a range check and send
    // MSG_TIME to all; the clock folds odd values at its next advance.
    void SetHour(uint8_t value);
    void SetMinute(uint8_t value);
    void SetClockByteA(uint8_t value);
    uint8_t GetHour() const { return m_Time.m_nHour; }
    uint8_t GetMinute() const { return m_Time.m_nMinute; }
    uint8_t GetClockByteA() const { return m_Time.m_nClockByteA; }
    // Milliseconds of real time per game minute, 0 stopping the clock;
    // counting restarts at the frame tick.
    void SetTimeRate(uint32_t msPerGameMinute);
    uint32_t GetTimeRate() const { return m_nTimeRate; }
    const TimeBlock& GetTimeBlock() const { return m_Time; }
    uint32_t GetLastTimeSyncTick() const { return m_nLastTimeSyncTick; }
    // MSG_TIME to one player, or to all with kAllPlayers (which also stamps
    // the periodic resync).
    void SendTime(uint32_t playerId);
    // Advances the clock by the game minutes passed up to the frame tick;
    // once per frame.
    void UpdateClock();

    // Client-settings block: a change goes to all players at once.
    void SetClientSettingsBlock(const ClientSettingsBlock* block);
    void GetClientSettingsBlock(ClientSettingsBlock* out) const;
    void SendClientSettingsBlock(uint32_t playerId);

    // Stored only: the world bounds reach a client in its join message.
    void SetWorldBounds(float maxX, float minX, float maxY, float minY);
    // Max x, min x, max y, min y.
    const float* GetWorldBounds() const { return m_afWorldBounds; }
    void SetVehicleRespawnHeight(float height) { m_fVehicleRespawnHeight = height; }
    float GetVehicleRespawnHeight() const { return m_fVehicleRespawnHeight; }
    void SetDeathMessages(uint8_t on) { m_bDeathMessages = on; }
    uint8_t GetDeathMessages() const { return m_bDeathMessages; }
    void SetJoinMessages(uint8_t on) { m_bJoinMessages = on; }
    uint8_t GetJoinMessages() const { return m_bJoinMessages; }
    void SetNewPlayerOptionBit8(uint8_t on) { m_bNewPlayerOptionBit8 = on; }
    uint8_t GetNewPlayerOptionBit8() const { return m_bNewPlayerOptionBit8; }
    void SetUseClasses(uint8_t on) { m_bUseClasses = on; }
    uint8_t GetUseClasses() const { return m_bUseClasses; }

    // Class selection: where the player stands and where the camera is and
    // looks. Clamped to the world limits; stored only.
    void SetSpawnPlayerPosition(float x, float y, float z);
    void SetSpawnCameraPosition(float x, float y, float z);
    void SetSpawnCameraLookAt(float x, float y, float z);
    const CVector& GetSpawnPlayerPosition() const { return m_vecSpawnPlayerPosition; }
    const CVector& GetSpawnCameraPosition() const { return m_vecSpawnCameraPosition; }
    const CVector& GetSpawnCameraLookAt() const { return m_vecSpawnCameraLookAt; }

    // Appends a copy; its index, or -1 with nothing stored when 50 classes
    // exist (or the record is null). Classes are never removed.
    int32_t AddSpawnClass(const SpawnClass* spawnClass);
    // Null outside 0 .. count - 1.
    const SpawnClass* GetSpawnClass(int32_t index) const;
    uint32_t GetSpawnClassCount() const { return m_nSpawnClassCount; }

    // Holds a position to the fixed playing area (x -2350..1550,
    // y -1950..1950, z -100..20000; a coordinate that is not finite becomes
    // 0), whatever world bounds the plugins set.
    static void ClampToWorld(CVector* position);

    // One-off effects and cues at a point, to every spawned player listed
    // in the player-grid cells around it (150 units each way for effects,
    // 200 for cues, no distance test) whose world test accepts the world.
    // A point that is not finite names no place and sends nothing.
    void SendPointEffect(int32_t world, int32_t type, float x, float y, float z,
                         const CPlayer* source, uint32_t value) const;
    // The point is fixed to the vehicle by an offset in its own frame:
    // players who see the vehicle get the offset and its id, the others
    // near it the absolute point; the world is the vehicle's.
    void SendVehiclePointEffect(const CVehicle* vehicle, int32_t type, float x, float y, float z,
                                const CPlayer* source) const;
    void SendPointCue(int32_t world, int32_t cueId, float x, float y, float z) const;

    // A chat line (MSG_CLIENT_MESSAGE) or a game message (MSG_GAME_MESSAGE)
    // to one player, or to every connection with kAllPlayers; a null text
    // goes as an empty one.
    void SendClientMessage(uint32_t playerId, uint32_t colour, const char* text);
    void SendGameMessage(uint32_t playerId, uint32_t type, const char* text);

    // Per-connection state (ClientState) by connection index 0 to 99, for
    // every connection slot whatever the current player limit (a lowered
    // limit leaves the connections already in as they are). Another index
    // reads as CLIENT_STATE_NONE and is not written; a state above
    // CLIENT_STATE_JOINED is not stored.
    uint8_t GetClientState(uint32_t index) const;
    void SetClientState(uint32_t index, uint8_t state);
    // The frame tick by which a connection in CLIENT_STATE_CONNECTED must
    // have joined (0: none runs); bounded like the state.
    uint32_t GetJoinDeadline(uint32_t index) const;
    void SetJoinDeadline(uint32_t index, uint32_t tick);
    // State CLIENT_STATE_NONE, no deadline and nothing of what the
    // connection did kept: the index has no connection.
    void ForgetConnection(uint32_t index);
    // The connection's bounds on administrator logins (also kept per
    // address) and the store files it has asked for.
    CAdminLoginLimit& GetAdminLoginLimit() { return m_AdminLogins; }
    CFileRequestLedger& GetFileRequests() { return m_FileRequests; }

    // Kicks and bans. Both remove the player at the id, when there is one
    // not already leaving, then close the connection of that index (also
    // one that has not joined) and reset its state and join deadline.
    // silent: no kick notice and no RakNet disconnection notice.
    void KickPlayer(uint32_t id, bool silent);
    // Bans the player's address first; the connection gets RakNet's notice.
    void BanPlayer(uint32_t id);
    // RakNet's ban list (bans never expire) and its record in the ban list
    // file, which start-up loads.
    void LoadBanList();
    void BanIP(const char* address);
    void UnbanIP(const char* address);
    bool IsIPBanned(const char* address) const;

    // MSG_SERVER_INFO to a joining player: his key, the world bounds, the
    // server's and his name and every (digest, name) of the content store.
    // True when it offers at least one file: the player is then downloading
    // until his request for nothing or the end of his pushed set.
    bool SendServerInfo(uint32_t playerId, uint32_t playerKey, const char* playerName);

    // Announcements through the plugin function table: the join and leave
    // lines to the log and, while join messages are on, as chat to every
    // player; death sentences as chat while death messages are on.
    struct AnnouncedPlayer {
        const char* name;
        uint32_t colour;
    };
    void AnnounceConnect(uint32_t id, const char* name);
    // reason: a DisconnectReason; other values print no suffix.
    void AnnounceDisconnect(uint32_t id, const char* name, uint8_t reason);
    // killer: null for a death without one.
    void AnnounceDeath(const AnnouncedPlayer& victim, const AnnouncedPlayer* killer,
                       uint32_t reason, uint32_t bodyPart);
    // The weapon of death reasons 0 to 69, else "unknown".
    static const char* GetWeaponName(int32_t reason);
    // "to body" ... "hitting his car" for 0 to 7, else "unknown".
    static const char* GetBodyPartName(uint32_t bodyPart);
    // Whether a kill sentence names the body part: false for tear gas, fire,
    // cars, explosions and collisions.
    static bool IsPlainWeapon(uint32_t reason);

private:
    void SetDefaults();
    void SetWorldDefaults();
    void AdvanceClock(uint32_t minutes);
    void ClearFrameState();
    void StartNetwork();
    void ProcessNetwork();
    void ProcessJoinDeadlines();
    void CloseAndForget(uint32_t id, bool silent);
    bool HasRemovablePlayer(uint32_t id) const;
    void RemoveKickedPlayer(uint32_t id, bool sendNotice, uint8_t notice);
    // An entity pool's pass, timed into its category.
    template <class Pool>
    void ProcessPool(Pool* pool, TimingCategory category);
    void ProcessStreamer();
    void DestroyPools();
    void SendServerName();
    void ProcessPerformanceReport();
    void RefreshQuerySnapshot();
    void CollectQueryPlayers(QuerySnapshot& snapshot) const;
    void ProcessPluginFrame(float dt);
    // The passes that run only while the world runs: entities, streamer,
    // clock, key binds and the plugins' frame event.
    void ProcessWorld(float dt);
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

    // Frame state, owned objects and per-connection state.
    uint8_t m_bRunning;
    CPlayerPool* m_pPlayerPool = nullptr;
    CVehiclePool* m_pVehiclePool = nullptr;
    CObjectPool* m_pObjectPool = nullptr;
    CPickupPool* m_pPickupPool = nullptr;
    CCheckpointPool* m_pCheckpointPool = nullptr;
    CSpherePool* m_pSpherePool = nullptr;
    CRadioStreamList* m_pRadioStreams = nullptr;
    CStreamer* m_pStreamer = nullptr;
    uint8_t m_anClientState[kMaxConnectionSlots];
    uint32_t m_anJoinDeadline[kMaxConnectionSlots];
    CAdminLoginLimit m_AdminLogins;
    CFileRequestLedger m_FileRequests;
    uint32_t m_nLastJoinCheckTick;

    // World and class settings, game clock.
    uint8_t m_bUseClasses;
    uint32_t m_nSpawnClassCount;
    SpawnClass m_aSpawnClasses[kMaxSpawnClasses];
    float m_afWorldBounds[4];
    float m_fVehicleRespawnHeight;
    uint8_t m_bDeathMessages;
    uint8_t m_bJoinMessages;
    uint8_t m_bNewPlayerOptionBit8;
    TimeBlock m_Time;
    uint32_t m_nTimeRate;
    // Frame tick up to which game minutes have been counted.
    uint32_t m_nClockTick;
    uint32_t m_nLastTimeSyncTick;


    uint64_t m_anTimings[kTimingCounterCount];
    uint32_t m_nLastTimingReportTick;
    uint32_t m_nTick;

    WorldBlock m_World;
    ClientSettingsBlock m_ClientSettings;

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

    CVector m_vecSpawnPlayerPosition;
    CVector m_vecSpawnCameraPosition;
    CVector m_vecSpawnCameraLookAt;
};

// Neither NaN nor infinite.
bool IsFiniteFloat(float value);
