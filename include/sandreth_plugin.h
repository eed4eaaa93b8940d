/* sandreth_plugin.h - the interface between the Sandreth Multiplayer server
 * and its plugins. C99 and C++; it needs only <stdint.h> and <stddef.h>.
 *
 * A plugin is a shared library, "plugins/<name>.so" beside the server, named
 * in the "plugins" line of server.cfg (names separated by blanks or tabs,
 * loaded in that order; the first one listed gets plugin id 0). It exports
 *
 *     SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
 *                                                    PluginCallbackTable* callbacks,
 *                                                    PluginInfo* info);
 *
 * which keeps the function table for its later calls, fills the callback
 * slots of the events it wants and returns non-zero; 0 refuses the plugin.
 * Libraries are never unloaded. From inside OstlPluginInit only slots 0, 2-9
 * and 20 may be called; the first event is OnServerInitialise.
 *
 * Calls in both directions happen only on the server's main thread.
 *
 * The function table. A plugin calls a server function through its slot:
 *     functions->SetPlayerHealth(playerId, 100.0f);
 * - Actions return 1 when done and 0 when an id named nothing (out of range,
 *   a free slot) or a value was refused. Getters return the value, or a fixed
 *   value when the id names nothing (0, 0.0 or -1, given per group and slot
 *   below). Creators return the new id, or -1 when no id is free.
 * - Switches are int32_t: any non-zero value means on; their getters answer
 *   1 or 0.
 * - Texts handed in are zero-terminated. A text handed out is copied into
 *   (buffer, size): at most size - 1 characters and a terminating zero;
 *   nothing is written when buffer is null or size is 0.
 * - Getters with several out-pointers skip the null ones.
 * - Ids: players 0-99, vehicles 1-1000, objects 0-2999, pickups,
 *   checkpoints and spheres 0-1999, map markers 0-99, screen images 0-127,
 *   screen texts 0-255, key binds 0-49, radio streams 11-30, spawn classes
 *   0-49, plugins 0 .. GetNumberOfPlugins() - 1. An entity deleted while an
 *   event still holds it answers to its id until the event ends.
 * - LogMessage, SendPluginCommand, SendClientMessage and SendGameMessage
 *   format like printf into one shared buffer of 4096 bytes (longer text is
 *   cut); LogMessage lines are further cut to 511 characters.
 *
 * The callback table. The server calls each loaded plugin's callback in
 * plugin-id order and skips null slots. Texts passed to a callback are valid
 * only during the call. The server reads a callback's result only for
 * OnServerInitialise (0 stops the server) and for the vetoes (0 refuses:
 * OnPlayerRequestSpawn, OnPlayerRequestEnterVehicle, OnPickupPickAttempt,
 * OnPlayerMessage, OnPlayerPrivateMessage, OnIncomingConnection); a veto
 * holds when any plugin refuses, and the later plugins are still called.
 * A callback may delete the entity its event is about: the event then
 * reaches no further plugin, and the entity goes when the event ends. A
 * second entity that an event names (the player of a checkpoint, sphere or
 * object event, the killer, the spectated player) is held for the whole
 * event; OnPlayerDisconnect, OnPlayerExitVehicle during a disconnect,
 * OnPlayerNameChange and OnClientReport reach every plugin.
 *
 * Layout: 64-bit, little-endian, 8-byte pointers; every record opens with
 * its own size in bytes. The static assertions at the end hold it.
 */
#ifndef SANDRETH_PLUGIN_H
#define SANDRETH_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define SANDRETH_PRINTF(formatIndex, firstArg) \
    __attribute__((format(printf, formatIndex, firstArg)))
#else
#define SANDRETH_PRINTF(formatIndex, firstArg)
#endif

#if defined(_WIN32)
#define SANDRETH_PLUGIN_EXPORT __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define SANDRETH_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define SANDRETH_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SANDRETH_SERVER_VERSION = 66215, /* GetServerVersion() */
    SANDRETH_FUNCTION_COUNT = 374,
    SANDRETH_CALLBACK_COUNT = 45,
    SANDRETH_MAX_PLUGINS = 50,
    SANDRETH_FUNCTION_TABLE_SIZE = 3000,
    SANDRETH_CALLBACK_TABLE_SIZE = 368,
    SANDRETH_PLUGIN_INFO_SIZE = 44,
    SANDRETH_SERVER_SETTINGS_SIZE = 144
};

/* The kind passed by OnEntityPoolChange. Radio streams report their entry
   index 0-19 (stream id - 11), every other kind its id. */
enum {
    SANDRETH_POOL_VEHICLE = 1,
    SANDRETH_POOL_OBJECT = 2,
    SANDRETH_POOL_PICKUP = 3,
    SANDRETH_POOL_RADIO_STREAM = 4,
    SANDRETH_POOL_SCREEN_IMAGE = 5,
    SANDRETH_POOL_SCREEN_TEXT = 6,
    SANDRETH_POOL_MARKER = 7,
    SANDRETH_POOL_CHECKPOINT = 8,
    SANDRETH_POOL_SPHERE = 9
};

/* The reason passed by OnPlayerDisconnect; a client's quit message may
   bring other values. */
enum {
    SANDRETH_DISCONNECT_TIMEOUT = 0,
    SANDRETH_DISCONNECT_QUIT = 1,
    SANDRETH_DISCONNECT_KICKED = 2,
    SANDRETH_DISCONNECT_CRASHED = 3,
    SANDRETH_DISCONNECT_PROBABLE_CHEATING = 4
};

/* Player states: GetPlayerState, OnPlayerStateChange. */
enum {
    SANDRETH_PLAYER_STATE_ON_FOOT = 1,
    SANDRETH_PLAYER_STATE_AIM = 2,
    SANDRETH_PLAYER_STATE_DRIVER = 3,
    SANDRETH_PLAYER_STATE_PASSENGER = 4,
    SANDRETH_PLAYER_STATE_NONE = 8 /* class selection, after death */
};

/* The update kind passed by OnPlayerUpdate. */
enum {
    SANDRETH_PLAYER_UPDATE_ON_FOOT = 0,
    SANDRETH_PLAYER_UPDATE_AIM = 1,
    SANDRETH_PLAYER_UPDATE_DRIVER = 2,
    SANDRETH_PLAYER_UPDATE_PASSENGER = 3
};

/* The update kind passed by OnVehicleUpdate. */
enum {
    SANDRETH_VEHICLE_UPDATE_DRIVER_SYNC = 0,
    SANDRETH_VEHICLE_UPDATE_UNOCCUPIED_SYNC = 1,
    SANDRETH_VEHICLE_UPDATE_POSITION = 2,
    SANDRETH_VEHICLE_UPDATE_HEALTH = 4,
    SANDRETH_VEHICLE_UPDATE_COLOURS = 5,
    SANDRETH_VEHICLE_UPDATE_ROTATION = 6
};

/* One per plugin; the third argument of OstlPluginInit. */
typedef struct PluginInfo {
    uint32_t m_nStructSize; /* 44 */
    int32_t m_nPluginId;    /* the plugin's index */
    char m_szName[32];      /* the name it was listed under, at most 30 characters */
    uint32_t m_nPluginValue; /* 0; the plugin's own, never read by the server */
} PluginInfo;

/* Filled by GetServerSettings; the caller sets m_nStructSize. */
typedef struct ServerSettings {
    uint32_t m_nStructSize;
    char m_szServerName[128];
    uint32_t m_nMaxPlayers;
    uint32_t m_nPort;
    uint32_t m_nFlags; /* always 0 */
} ServerSettings;

/* The server functions, one table for the whole run. The comment before
   each name is its slot: the order is the interface. */
typedef struct PluginFunctionTable {
    uint32_t m_nStructSize; /* 3000; 4 bytes of padding follow */
    /* Server, plugins and messages. Slots 0, 2-9 and 20 may also be called
       from inside OstlPluginInit; every other slot only from events. */
    /*   0 */ uint32_t (*GetServerVersion)(void); /* the server version, 66215 */
    /* fills everything but out->m_nStructSize */
    /*   1 */ uint32_t (*GetServerSettings)(ServerSettings* out);
    /* 0: no such plugin */
    /*   2 */ uint32_t (*ExportFunctions)(int32_t pluginId, void* list, uint32_t size);
    /*   3 */ uint32_t (*GetNumberOfPlugins)(void);
    /* copies min(out->m_nStructSize, 44) bytes; 0: no such plugin */
    /*   4 */ uint32_t (*GetPluginInfo)(int32_t pluginId, PluginInfo* out);
    /*   5 */ int32_t (*FindPlugin)(const char* name); /* case-insensitive; -1: none */
    /* null and *sizeOut = 0: no such plugin */
    /*   6 */ void* (*GetPluginExports)(int32_t pluginId, uint32_t* sizeOut);
    /*   7 */ uint32_t (*GetTime)(uint64_t* out); /* the network library's millisecond clock */
    /*   8 */ uint32_t (*LogMessage)(const char* format, ...) SANDRETH_PRINTF(1, 2);
    /*   9 */ uint32_t (*SendPluginCommand)(uint32_t commandId, const char* format,
        ...) SANDRETH_PRINTF(2, 3);
    /* playerId -1 or 255: everyone; 0: no such player */
    /*  10 */ uint32_t (*SendClientMessage)(int32_t playerId, uint32_t colour, const char* format,
        ...) SANDRETH_PRINTF(3, 4);
    /* playerId -1 or 255: everyone; 0: no such player */
    /*  11 */ uint32_t (*SendGameMessage)(int32_t playerId, int32_t type, const char* format,
        ...) SANDRETH_PRINTF(3, 4);
    /*  12 */ uint32_t (*SetServerName)(const char* name);
    /*  13 */ uint32_t (*GetServerName)(char* buffer, uint32_t size);
    /*  14 */ uint32_t (*SetMaxPlayers)(int32_t maxPlayers);
    /*  15 */ uint32_t (*GetMaxPlayers)(void);
    /*  16 */ uint32_t (*SetServerPassword)(const char* password);
    /*  17 */ uint32_t (*GetServerPassword)(char* buffer, uint32_t size);
    /*  18 */ uint32_t (*SetGameModeText)(const char* text);
    /*  19 */ uint32_t (*GetGameModeText)(char* buffer, uint32_t size);
    /*  20 */ uint32_t (*ShutdownServer)(void); /* the server stops after the current frame */

    /* World settings and the game clock. Setters apply at once and send the
       changed block to every player; u8 values keep the low 8 bits. The world
       option switches (45-74, 345-346) set a bit for any non-zero value; their
       getters answer 1 or 0. */
    /*  21 */ uint32_t (*SetWorldBounds)(float maxX, float minX, float maxY, float minY);
    /*  22 */ uint32_t (*GetWorldBounds)(float* maxX, float* minX, float* maxY, float* minY);
    /*  23 */ uint32_t (*SetClientSettingsBlock)(uint32_t value1, uint32_t value2, float value3,
        float value4, uint32_t colour, uint32_t value6, uint32_t value7);
    /*  24 */ uint32_t (*GetClientSettingsBlock)(uint32_t* value1, uint32_t* value2, float* value3,
        float* value4, uint32_t* colour, uint32_t* value6, uint32_t* value7);
    /*  25 */ uint32_t (*SetTimeRate)(uint32_t msPerGameMinute);
    /*  26 */ uint32_t (*GetTimeRate)(void);
    /*  27 */ uint32_t (*SetHour)(uint8_t hour);
    /*  28 */ uint32_t (*GetHour)(void);
    /*  29 */ uint32_t (*SetMinute)(uint8_t minute);
    /*  30 */ uint32_t (*GetMinute)(void);
    /*  31 */ uint32_t (*SetClockByteA)(uint8_t value);
    /*  32 */ uint32_t (*GetClockByteA)(void);
    /*  33 */ uint32_t (*SetWorldFloatA)(float value);
    /*  34 */ float (*GetWorldFloatA)(void);
    /*  35 */ uint32_t (*SetWorldFloatB)(float value);
    /*  36 */ float (*GetWorldFloatB)(void);
    /*  37 */ uint32_t (*SetWorldFloatC)(float value);
    /*  38 */ float (*GetWorldFloatC)(void);
    /*  39 */ uint32_t (*SetWorldFloatD)(float value);
    /*  40 */ float (*GetWorldFloatD)(void);
    /*  41 */ uint32_t (*SetWorldByteE)(uint8_t value);
    /*  42 */ uint32_t (*GetWorldByteE)(void);
    /*  43 */ uint32_t (*SetVehicleRespawnHeight)(float height);
    /*  44 */ float (*GetVehicleRespawnHeight)(void);
    /*  45 */ uint32_t (*SetWorldOptionBit0)(int32_t enable);
    /*  46 */ uint32_t (*GetWorldOptionBit0)(void);
    /*  47 */ uint32_t (*SetWorldOptionBit1)(int32_t enable);
    /*  48 */ uint32_t (*GetWorldOptionBit1)(void);
    /*  49 */ uint32_t (*SetWorldOptionBit2)(int32_t enable);
    /*  50 */ uint32_t (*GetWorldOptionBit2)(void);
    /*  51 */ uint32_t (*SetWorldOptionBit3)(int32_t enable);
    /*  52 */ uint32_t (*GetWorldOptionBit3)(void);
    /*  53 */ uint32_t (*SetWorldOptionBit4)(int32_t enable);
    /*  54 */ uint32_t (*GetWorldOptionBit4)(void);
    /*  55 */ uint32_t (*SetWorldOptionBit5)(int32_t enable);
    /*  56 */ uint32_t (*GetWorldOptionBit5)(void);
    /*  57 */ uint32_t (*SetWorldOptionBit6)(int32_t enable);
    /*  58 */ uint32_t (*GetWorldOptionBit6)(void);
    /*  59 */ uint32_t (*SetWorldOptionBit7)(int32_t enable);
    /*  60 */ uint32_t (*GetWorldOptionBit7)(void);
    /*  61 */ uint32_t (*SetWorldOptionBit8)(int32_t enable);
    /*  62 */ uint32_t (*GetWorldOptionBit8)(void);
    /*  63 */ uint32_t (*SetWorldOptionBit9)(int32_t enable);
    /*  64 */ uint32_t (*GetWorldOptionBit9)(void);
    /*  65 */ uint32_t (*SetWorldOptionBit10)(int32_t enable);
    /*  66 */ uint32_t (*GetWorldOptionBit10)(void);
    /*  67 */ uint32_t (*SetWorldOptionBit14)(int32_t enable);
    /*  68 */ uint32_t (*GetWorldOptionBit14)(void);
    /*  69 */ uint32_t (*SetWorldOptionBit11)(int32_t enable);
    /*  70 */ uint32_t (*GetWorldOptionBit11)(void);
    /*  71 */ uint32_t (*SetWorldOptionBit12)(int32_t enable);
    /*  72 */ uint32_t (*GetWorldOptionBit12)(void);
    /*  73 */ uint32_t (*SetWorldOptionBit13)(int32_t enable);
    /*  74 */ uint32_t (*GetWorldOptionBit13)(void);
    /*  75 */ uint32_t (*SetJoinMessages)(int32_t enable);
    /*  76 */ uint32_t (*GetJoinMessages)(void);
    /*  77 */ uint32_t (*SetDeathMessages)(int32_t enable);
    /*  78 */ uint32_t (*GetDeathMessages)(void);
    /*  79 */ uint32_t (*SetPlayerOptionBit8Default)(int32_t enable);
    /*  80 */ uint32_t (*GetPlayerOptionBit8Default)(void);

    /* Point effects, world model masks, weapon data (weapons 0-33, fields
       1-25), key binds (0-49), map markers (0-99), screen images (0-127) and
       texts (0-255), radio streams (11-30), spawn classes (0-49) and the
       spawn screen. The screen functions return nothing. */
    /*  81 */ uint32_t (*SendPointEffect)(int32_t world, int32_t type, float x, float y, float z,
        int32_t sourcePlayerId, int32_t value);
    /*  82 */ uint32_t (*SendPointCue)(int32_t world, int32_t cueId, float x, float y, float z);
    /*  83 */ uint32_t (*AddWorldModelMask)(uint16_t value1, uint16_t value2, uint16_t value3,
        uint16_t value4);
    /*  84 */ uint32_t (*RemoveWorldModelMask)(uint16_t value1, uint16_t value2, uint16_t value3,
        uint16_t value4);
    /*  85 */ uint32_t (*ClearWorldModelMasks)(void);
    /*  86 */ uint32_t (*SetWeaponDataValue)(int32_t weaponId, int32_t fieldId, double value);
    /*  87 */ double (*GetWeaponDataValue)(int32_t weaponId, int32_t fieldId);
    /*  88 */ uint32_t (*ResetWeaponDataValue)(int32_t weaponId, int32_t fieldId);
    /*  89 */ uint32_t (*IsWeaponDataValueModified)(int32_t weaponId, int32_t fieldId);
    /*  90 */ uint32_t (*ResetWeaponData)(int32_t weaponId);
    /*  91 */ uint32_t (*ResetAllWeaponData)(void);
    /*  92 */ int32_t (*GetFreeKeyBindSlot)(void); /* -1: none free */
    /* 0 and 0 through every pointer: id out of range */
    /*  93 */ uint32_t (*GetKeyBindData)(int32_t bindId, int32_t* reportRelease, int32_t* key1,
        int32_t* key2, int32_t* key3);
    /*  94 */ uint32_t (*RegisterKeyBind)(int32_t bindId, int32_t reportRelease, int32_t key1,
        int32_t key2, int32_t key3);
    /*  95 */ uint32_t (*RemoveKeyBind)(int32_t bindId);
    /*  96 */ void (*RemoveAllKeyBinds)(void); /* cleared at once for everyone */
    /* markerId -1: lowest free; -1: out of range or full */
    /*  97 */ int32_t (*CreateMarker)(int32_t markerId, int32_t world, float x, float y, float z,
        int32_t value1, int32_t value2, int32_t value3);
    /*  98 */ void (*DestroyMarker)(int32_t markerId);
    /*  99 */ uint32_t (*GetMarkerInfo)(int32_t markerId, int32_t* world, float* x, float* y,
        float* z, int32_t* value1, int32_t* value2, int32_t* value3);
    /* imageId -1: lowest free; -1: out of range or full */
    /* 100 */ int32_t (*CreateScreenImage)(int32_t imageId, const char* image, int32_t x, int32_t y,
        int32_t width, int32_t height, float angle, uint8_t alpha, int32_t flag);
    /* 101 */ void (*DestroyScreenImage)(int32_t imageId);
    /* playerId -1: everyone (the same for 103-108) */
    /* 102 */ void (*ShowScreenImage)(int32_t imageId, int32_t playerId);
    /* 103 */ void (*HideScreenImage)(int32_t imageId, int32_t playerId);
    /* 104 */ void (*SetScreenImagePosition)(int32_t imageId, int32_t playerId, int32_t x,
        int32_t y);
    /* 105 */ void (*SetScreenImageSize)(int32_t imageId, int32_t playerId, int32_t width,
        int32_t height);
    /* 106 */ void (*SetScreenImageAngle)(int32_t imageId, int32_t playerId, float angle);
    /* 107 */ void (*SetScreenImageAlpha)(int32_t imageId, int32_t playerId, uint8_t alpha);
    /* 108 */ void (*SetScreenImageFlag)(int32_t imageId, int32_t playerId, int32_t flag);
    /* textId -1: lowest free; -1: out of range or full */
    /* 109 */ int32_t (*CreateScreenText)(int32_t textId, const char* text, int32_t x, int32_t y,
        uint32_t colour, int32_t flag);
    /* 110 */ void (*DestroyScreenText)(int32_t textId);
    /* playerId -1: everyone (the same for 112-115) */
    /* 111 */ void (*ShowScreenText)(int32_t textId, int32_t playerId);
    /* 112 */ void (*HideScreenText)(int32_t textId, int32_t playerId);
    /* 113 */ void (*SetScreenTextPosition)(int32_t textId, int32_t playerId, int32_t x, int32_t y);
    /* 114 */ void (*SetScreenTextColour)(int32_t textId, int32_t playerId, uint32_t colour);
    /* 115 */ void (*SetScreenTextFlag)(int32_t textId, int32_t playerId, int32_t flag);
    /* stream ids 11-30 */
    /* 116 */ uint32_t (*SetRadioStream)(int32_t streamId, const char* name, const char* text,
        int32_t flag);
    /* 117 */ uint32_t (*RemoveRadioStream)(int32_t streamId);
    /* 118 */ uint32_t (*SetUseClasses)(int32_t enable);
    /* 119 */ uint32_t (*GetUseClasses)(void);
    /* 120 */ int32_t (*GetPlayerClass)(int32_t playerId);
    /* the class index; -1: 50 classes defined */
    /* 121 */ int32_t (*AddPlayerClass)(uint8_t team, uint32_t colour, uint8_t skin, float x,
        float y, float z, float angle, uint8_t weapon1, uint16_t ammo1, uint8_t weapon2,
        uint16_t ammo2, uint8_t weapon3, uint16_t ammo3);
    /* 122 */ uint32_t (*SetSpawnPlayerPosition)(float x, float y, float z);
    /* 123 */ uint32_t (*SetSpawnCameraPosition)(float x, float y, float z);
    /* 124 */ uint32_t (*SetSpawnCameraLookAt)(float x, float y, float z);

    /* Players, ids 0-99. An id that names no player: actions and most
       getters answer 0 (notes give the others); text getters leave an
       empty text in the buffer. */
    /* 125 */ uint32_t (*IsPlayerAdmin)(int32_t playerId);
    /* 126 */ uint32_t (*SetPlayerAdmin)(int32_t playerId, int32_t admin);
    /* 127 */ uint32_t (*GetPlayerIP)(int32_t playerId, char* buffer, uint32_t size);
    /* 128 */ uint32_t (*KickPlayer)(int32_t playerId); /* 1 in every case */
    /* 129 */ uint32_t (*BanPlayer)(int32_t playerId); /* 1 in every case */
    /* 130 */ uint32_t (*BanIP)(const char* address);
    /* 131 */ uint32_t (*UnbanIP)(const char* address);
    /* 132 */ uint32_t (*IsIPBanned)(const char* address);
    /* 133 */ int32_t (*GetPlayerIdFromName)(const char* name); /* exact case; -1: no such name */
    /* 134 */ uint32_t (*IsPlayerConnected)(int32_t playerId);
    /* 135 */ uint32_t (*IsPlayerSpawned)(int32_t playerId);
    /* is seenPlayerId streamed in for playerId */
    /* 136 */ uint32_t (*IsPlayerStreamedForPlayer)(int32_t seenPlayerId, int32_t playerId);
    /* 137 */ uint32_t (*GetPlayerKey)(int32_t playerId);
    /* 138 */ uint32_t (*SetPlayerWorld)(int32_t playerId, int32_t world);
    /* 139 */ uint32_t (*GetPlayerWorld)(int32_t playerId);
    /* 140 */ uint32_t (*SetPlayerSecondaryWorld)(int32_t playerId, int32_t world);
    /* 141 */ uint32_t (*GetPlayerSecondaryWorld)(int32_t playerId);
    /* 142 */ uint32_t (*GetPlayerUniqueWorld)(int32_t playerId);
    /* 143 */ uint32_t (*IsPlayerWorldCompatible)(int32_t playerId, int32_t world);
    /* 144 */ uint32_t (*GetPlayerState)(int32_t playerId);
    /* 145 */ uint32_t (*GetPlayerName)(int32_t playerId, char* buffer, uint32_t size);
    /* 146 */ uint32_t (*SetPlayerName)(int32_t playerId, const char* name);
    /* 147 */ uint32_t (*SetPlayerTeam)(int32_t playerId, uint8_t team);
    /* 148 */ uint32_t (*GetPlayerTeam)(int32_t playerId);
    /* 149 */ uint32_t (*SetPlayerSkin)(int32_t playerId, uint8_t skin);
    /* 150 */ uint32_t (*GetPlayerSkin)(int32_t playerId);
    /* 151 */ uint32_t (*SetPlayerColour)(int32_t playerId, uint32_t colour);
    /* 152 */ uint32_t (*GetPlayerColour)(int32_t playerId); /* 0xFFFFFFFF: no such player */
    /* 153 */ uint32_t (*ForcePlayerSpawn)(int32_t playerId);
    /* 154 */ uint32_t (*ForcePlayerSelect)(int32_t playerId);
    /* 155 */ uint32_t (*ForceAllSelect)(void);
    /* 156 */ uint32_t (*GivePlayerMoney)(int32_t playerId, int32_t amount);
    /* 157 */ uint32_t (*SetPlayerMoney)(int32_t playerId, int32_t money);
    /* 158 */ int32_t (*GetPlayerMoney)(int32_t playerId);
    /* 159 */ uint32_t (*SetPlayerScore)(int32_t playerId, int32_t score);
    /* 160 */ int32_t (*GetPlayerScore)(int32_t playerId);
    /* 161 */ int32_t (*GetPlayerPing)(int32_t playerId); /* -1: no such player or not measured */
    /* 162 */ uint32_t (*IsPlayerClientFlagSet)(int32_t playerId);
    /* 163 */ double (*GetPlayerReportedNumber)(int32_t playerId);
    /* 164 */ uint32_t (*GetPlayerUniqueId1)(int32_t playerId, char* buffer, uint32_t size);
    /* 165 */ uint32_t (*GetPlayerClientByte)(int32_t playerId);
    /* 166 */ uint32_t (*SetPlayerHealth)(int32_t playerId, float health);
    /* 167 */ float (*GetPlayerHealth)(int32_t playerId);
    /* 168 */ uint32_t (*SetPlayerArmour)(int32_t playerId, float armour);
    /* 169 */ float (*GetPlayerArmour)(int32_t playerId);
    /* 170 */ uint32_t (*SetPlayerOptionByte)(int32_t playerId, uint8_t value);
    /* 171 */ uint32_t (*GetPlayerOptionByte)(int32_t playerId);
    /* 172 */ uint32_t (*SetPlayerPosition)(int32_t playerId, float x, float y, float z);
    /* 0.0 through every non-null pointer: no such player */
    /* 173 */ uint32_t (*GetPlayerPosition)(int32_t playerId, float* x, float* y, float* z);
    /* 174 */ uint32_t (*SetPlayerSpeed)(int32_t playerId, float x, float y, float z);
    /* 0.0 through every non-null pointer: no such player */
    /* 175 */ uint32_t (*GetPlayerSpeed)(int32_t playerId, float* x, float* y, float* z);
    /* 176 */ uint32_t (*AddPlayerSpeed)(int32_t playerId, float x, float y, float z);
    /* 177 */ uint32_t (*SetPlayerHeading)(int32_t playerId, float heading);
    /* 178 */ float (*GetPlayerHeading)(int32_t playerId);
    /* 179 */ uint32_t (*SetPlayerAlpha)(int32_t playerId, int32_t alpha, int32_t fadeTime);
    /* 180 */ uint32_t (*GetPlayerAlpha)(int32_t playerId);
    /* 181 */ uint32_t (*GetPlayerSyncFlag0)(int32_t playerId);
    /* 182 */ uint32_t (*GetPlayerSyncFlag1)(int32_t playerId);
    /* 183 */ int32_t (*GetPlayerAction)(int32_t playerId); /* -1: no such player */
    /* 184 */ int32_t (*GetPlayerGameKeys)(int32_t playerId); /* -1: no such player */
    /* x null: nothing written */
    /* 185 */ uint32_t (*GetPlayerAim2)(int32_t playerId, float* x, float* y, float* z);
    /* x null: nothing written */
    /* 186 */ uint32_t (*GetPlayerAim1)(int32_t playerId, float* x, float* y, float* z);
    /* 187 */ int32_t (*PutPlayerInVehicle)(int32_t playerId, int32_t vehicleId, int32_t slot,
        int32_t makeRoom, int32_t direct);
    /* 188 */ uint32_t (*RemovePlayerFromVehicle)(int32_t playerId);
    /* 189 */ uint32_t (*GetPlayerInVehicleStatus)(int32_t playerId);
    /* -1 on foot, 0 driver, 1-8 passenger seats */
    /* 190 */ int32_t (*GetPlayerInVehicleSlot)(int32_t playerId);
    /* 191 */ uint32_t (*GetPlayerVehicleId)(int32_t playerId);
    /* 192 */ uint32_t (*SetPlayerOptionBit0)(int32_t playerId, int32_t enable);
    /* 193 */ uint32_t (*GetPlayerOptionBit0)(int32_t playerId);
    /* 194 */ uint32_t (*SetPlayerOptionBit1)(int32_t playerId, int32_t enable);
    /* 195 */ uint32_t (*GetPlayerOptionBit1)(int32_t playerId);
    /* 196 */ uint32_t (*SetPlayerOptionBit2)(int32_t playerId, int32_t enable);
    /* 197 */ uint32_t (*GetPlayerOptionBit2)(int32_t playerId);
    /* 198 */ uint32_t (*SetPlayerOptionBit3)(int32_t playerId, int32_t enable);
    /* 199 */ uint32_t (*GetPlayerOptionBit3)(int32_t playerId);
    /* 200 */ uint32_t (*SetPlayerOptionBit4)(int32_t playerId, int32_t enable);
    /* 201 */ uint32_t (*GetPlayerOptionBit4)(int32_t playerId);
    /* 202 */ uint32_t (*SetPlayerOptionBit5)(int32_t playerId, int32_t enable);
    /* 203 */ uint32_t (*GetPlayerOptionBit5)(int32_t playerId);
    /* 204 */ uint32_t (*SetPlayerOptionBit6)(int32_t playerId, int32_t enable);
    /* 205 */ uint32_t (*GetPlayerOptionBit6)(int32_t playerId);
    /* 206 */ uint32_t (*SetPlayerOptionBit12)(int32_t playerId, int32_t enable);
    /* 207 */ uint32_t (*GetPlayerOptionBit12)(int32_t playerId);
    /* on clears bit 0x0100 */
    /* 208 */ uint32_t (*SetPlayerOptionBit8)(int32_t playerId, int32_t enable);
    /* 209 */ uint32_t (*GetPlayerOptionBit8)(int32_t playerId); /* 1 while bit 0x0100 is clear */
    /* on sets bit 0x0080 */
    /* 210 */ uint32_t (*SetPlayerOptionBit7)(int32_t playerId, int32_t enable);
    /* 211 */ uint32_t (*GetPlayerOptionBit7)(int32_t playerId); /* 1 while bit 0x0080 is set */
    /* 212 */ uint32_t (*GivePlayerWeapon)(int32_t playerId, int32_t weapon, int32_t ammo);
    /* 213 */ uint32_t (*SetPlayerWeapon)(int32_t playerId, int32_t weapon, int32_t ammo);
    /* 214 */ uint32_t (*GetPlayerWeapon)(int32_t playerId);
    /* 215 */ int32_t (*GetPlayerAmmo)(int32_t playerId);
    /* 216 */ uint32_t (*SetPlayerWeaponSlot)(int32_t playerId, int32_t slot);
    /* 217 */ uint32_t (*GetPlayerWeaponSlot)(int32_t playerId);
    /* 218 */ uint32_t (*GetPlayerWeaponAtSlot)(int32_t playerId, int32_t slot);
    /* 219 */ int32_t (*GetPlayerAmmoAtSlot)(int32_t playerId, int32_t slot);
    /* 220 */ uint32_t (*RemovePlayerWeapon)(int32_t playerId, int32_t weapon);
    /* 221 */ uint32_t (*RemoveAllWeapons)(int32_t playerId);
    /* 222 */ uint32_t (*SetCameraPosition)(int32_t playerId, float posX, float posY, float posZ,
        float lookX, float lookY, float lookZ);
    /* 223 */ uint32_t (*RestoreCamera)(int32_t playerId);
    /* 224 */ uint32_t (*IsCameraLocked)(int32_t playerId);
    /* 225 */ uint32_t (*SendPlayerCodePair)(int32_t playerId, int32_t code1, int32_t code2);
    /* 226 */ uint32_t (*SetPlayerClientByte)(int32_t playerId, uint8_t value);
    /* 227 */ int32_t (*GetPlayerStandingOnVehicle)(int32_t playerId); /* -1: none */
    /* 228 */ int32_t (*GetPlayerStandingOnObject)(int32_t playerId); /* -1: none */
    /* 229 */ uint32_t (*IsPlayerAway)(int32_t playerId);
    /* -1: spectates nobody; 0: no such player */
    /* 230 */ int32_t (*GetPlayerSpectateTarget)(int32_t playerId);
    /* 231 */ uint32_t (*SetPlayerSpectateTarget)(int32_t playerId, int32_t targetId);
    /* playerId -1: everyone */
    /* 232 */ uint32_t (*SendServerAddress)(int32_t playerId, const char* address, uint16_t port,
        const char* text1, const char* text2, const char* text3);

    /* Vehicles, ids 1-1000, and handling rules (models 130-236, rules
       1-33; per vehicle 1-34). An id that names no vehicle: 0 (notes give
       the others). */
    /* the new id; 0: model refused or pool full */
    /* 233 */ int32_t (*CreateVehicle)(int32_t model, int32_t world, float x, float y, float z,
        float angle, int32_t colour1, int32_t colour2);
    /* 1 only when destroyed during the call */
    /* 234 */ uint32_t (*DeleteVehicle)(int32_t vehicleId);
    /* -1: no vehicle or no sync source */
    /* 235 */ int32_t (*GetVehicleSyncSource)(int32_t vehicleId);
    /* 236 */ int32_t (*GetVehicleSyncType)(int32_t vehicleId); /* -1: no such vehicle */
    /* 237 */ uint32_t (*IsVehicleStreamedForPlayer)(int32_t vehicleId, int32_t playerId);
    /* 238 */ uint32_t (*SetVehicleWorld)(int32_t vehicleId, int32_t world);
    /* 239 */ int32_t (*GetVehicleWorld)(int32_t vehicleId); /* -1: no such vehicle */
    /* 240 */ uint32_t (*GetVehicleModel)(int32_t vehicleId);
    /* seat 0 driver, 1-8 passengers; 255 empty; -1: no vehicle or bad seat */
    /* 241 */ int32_t (*GetVehicleOccupant)(int32_t vehicleId, int32_t seat);
    /* 242 */ uint32_t (*RespawnVehicle)(int32_t vehicleId);
    /* 243 */ uint32_t (*SetVehicleStatusByte)(int32_t vehicleId, uint8_t value);
    /* 244 */ uint32_t (*GetVehicleStatusByte)(int32_t vehicleId);
    /* 245 */ uint32_t (*ExplodeVehicle)(int32_t vehicleId);
    /* 246 */ uint32_t (*IsVehicleWrecked)(int32_t vehicleId);
    /* 247 */ uint32_t (*SetVehiclePosition)(int32_t vehicleId, float x, float y, float z,
        int32_t removeOccupants);
    /* 248 */ uint32_t (*GetVehiclePosition)(int32_t vehicleId, float* x, float* y, float* z);
    /* 249 */ uint32_t (*SetVehicleRotation)(int32_t vehicleId, float x, float y, float z, float w);
    /* 250 */ uint32_t (*SetVehicleRotationEuler)(int32_t vehicleId, float x, float y, float z);
    /* 251 */ uint32_t (*GetVehicleRotation)(int32_t vehicleId, float* x, float* y, float* z,
        float* w);
    /* 252 */ uint32_t (*GetVehicleRotationEuler)(int32_t vehicleId, float* x, float* y, float* z);
    /* 253 */ uint32_t (*SetVehicleSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 254 */ uint32_t (*GetVehicleSpeed)(int32_t vehicleId, float* x, float* y, float* z);
    /* 255 */ uint32_t (*AddVehicleSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 256 */ uint32_t (*SetVehicleRelativeSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 257 */ uint32_t (*GetVehicleRelativeSpeed)(int32_t vehicleId, float* x, float* y, float* z);
    /* 258 */ uint32_t (*AddVehicleRelativeSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 259 */ uint32_t (*SetVehicleTurnSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 260 */ uint32_t (*GetVehicleTurnSpeed)(int32_t vehicleId, float* x, float* y, float* z);
    /* 261 */ uint32_t (*AddVehicleTurnSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 262 */ uint32_t (*SetVehicleRelativeTurnSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 263 */ uint32_t (*GetVehicleRelativeTurnSpeed)(int32_t vehicleId, float* x, float* y,
        float* z);
    /* 264 */ uint32_t (*AddVehicleRelativeTurnSpeed)(int32_t vehicleId, float x, float y, float z);
    /* 265 */ uint32_t (*SetVehicleSpawnPosition)(int32_t vehicleId, float x, float y, float z);
    /* 266 */ uint32_t (*GetVehicleSpawnPosition)(int32_t vehicleId, float* x, float* y, float* z,
        float* fourth);
    /* 267 */ uint32_t (*SetVehicleSpawnRotation)(int32_t vehicleId, float x, float y, float z,
        float w);
    /* 268 */ uint32_t (*SetVehicleSpawnRotationEuler)(int32_t vehicleId, float x, float y,
        float z);
    /* 269 */ uint32_t (*GetVehicleSpawnRotation)(int32_t vehicleId, float* x, float* y, float* z,
        float* w);
    /* 270 */ uint32_t (*GetVehicleSpawnRotationEuler)(int32_t vehicleId, float* x, float* y,
        float* z);
    /* 271 */ uint32_t (*SetVehicleIdleRespawnTimer)(int32_t vehicleId, uint32_t ms);
    /* 272 */ uint32_t (*GetVehicleIdleRespawnTimer)(int32_t vehicleId);
    /* 273 */ uint32_t (*SetVehicleHealth)(int32_t vehicleId, float health);
    /* 274 */ float (*GetVehicleHealth)(int32_t vehicleId);
    /* 275 */ uint32_t (*SetVehicleColour)(int32_t vehicleId, uint8_t colour1, uint8_t colour2);
    /* 276 */ uint32_t (*GetVehicleColour)(int32_t vehicleId, int32_t* colour1, int32_t* colour2);
    /* 277 */ uint32_t (*SetVehicleLocked)(int32_t vehicleId, int32_t locked);
    /* 278 */ uint32_t (*IsVehicleLocked)(int32_t vehicleId);
    /* 279 */ uint32_t (*SetVehicleDamageField)(int32_t vehicleId, int32_t index, int32_t value);
    /* 280 */ uint32_t (*GetVehicleDamageField)(int32_t vehicleId, int32_t index);
    /* 281 */ uint32_t (*SetVehicleDamageFieldAt22)(int32_t vehicleId, int32_t index,
        int32_t value);
    /* 282 */ uint32_t (*GetVehicleDamageFieldAt22)(int32_t vehicleId, int32_t index);
    /* 283 */ uint32_t (*SetVehicleDamageData)(int32_t vehicleId, uint32_t data);
    /* 284 */ uint32_t (*GetVehicleDamageData)(int32_t vehicleId);
    /* 285 */ uint32_t (*SetVehicleFlagBit1)(int32_t vehicleId, int32_t enable);
    /* 286 */ uint32_t (*GetVehicleFlagBit1)(int32_t vehicleId);
    /* 287 */ uint32_t (*SetVehicleFlagBit0)(int32_t vehicleId, int32_t enable);
    /* 288 */ uint32_t (*GetVehicleFlagBit0)(int32_t vehicleId);
    /* 289 */ uint32_t (*SetVehicleRadio)(int32_t vehicleId, uint8_t station);
    /* 290 */ int32_t (*GetVehicleRadio)(int32_t vehicleId); /* -1: no such vehicle */
    /* 291 */ uint32_t (*SetVehicleRadioLocked)(int32_t vehicleId, int32_t locked);
    /* 292 */ uint32_t (*IsVehicleRadioLocked)(int32_t vehicleId);
    /* 293 */ int32_t (*GetVehicleFlagBit2)(int32_t vehicleId); /* -1: no such vehicle */
    /* 294 */ uint32_t (*SetVehicleFlagBit2)(int32_t vehicleId, int32_t enable);
    /* 295 */ uint32_t (*GetVehicleSyncFloats)(int32_t vehicleId, float* value1, float* value2);
    /* 296 */ uint32_t (*ResetAllVehicleHandlings)(void);
    /* 297 */ uint32_t (*ExistsHandlingRule)(int32_t model, int32_t rule);
    /* 1 also when refused */
    /* 298 */ uint32_t (*SetHandlingRule)(int32_t model, int32_t rule, double value);
    /* 299 */ double (*GetHandlingRule)(int32_t model, int32_t rule);
    /* 300 */ uint32_t (*ResetHandlingRule)(int32_t model, int32_t rule);
    /* 301 */ uint32_t (*ResetHandling)(int32_t model);
    /* 302 */ uint32_t (*ExistsInstHandlingRule)(int32_t vehicleId, int32_t rule);
    /* 303 */ uint32_t (*SetInstHandlingRule)(int32_t vehicleId, int32_t rule, double value);
    /* 304 */ double (*GetInstHandlingRule)(int32_t vehicleId, int32_t rule);
    /* 305 */ uint32_t (*ResetInstHandlingRule)(int32_t vehicleId, int32_t rule);
    /* 306 */ uint32_t (*ResetInstHandling)(int32_t vehicleId);

    /* Pickups, ids 0-1999. An id that names nothing: 0, -1 for the world
       and respawn-delay getters. */
    /* the new id; -1: pool full */
    /* 307 */ int32_t (*CreatePickup)(int32_t model, int32_t world, int32_t quantity, float x,
        float y, float z, int32_t alpha, int32_t isAutomatic);
    /* 1 only when destroyed during the call */
    /* 308 */ uint32_t (*DeletePickup)(int32_t pickupId);
    /* 309 */ uint32_t (*IsPickupStreamedForPlayer)(int32_t pickupId, int32_t playerId);
    /* 310 */ uint32_t (*SetPickupWorld)(int32_t pickupId, int32_t world);
    /* 311 */ int32_t (*GetPickupWorld)(int32_t pickupId); /* -1: no such pickup */
    /* 312 */ uint32_t (*GetPickupAlpha)(int32_t pickupId);
    /* 313 */ uint32_t (*SetPickupAlpha)(int32_t pickupId, int32_t alpha);
    /* 314 */ uint32_t (*IsPickupAutomatic)(int32_t pickupId);
    /* 315 */ uint32_t (*SetPickupAutomatic)(int32_t pickupId, int32_t automatic);
    /* 316 */ uint32_t (*SetPickupRespawnDelay)(int32_t pickupId, int32_t ms);
    /* 317 */ int32_t (*GetPickupRespawnDelay)(int32_t pickupId); /* -1: no such pickup */
    /* 318 */ uint32_t (*RefreshPickup)(int32_t pickupId);
    /* 319 */ uint32_t (*GetPickupPosition)(int32_t pickupId, float* x, float* y, float* z);
    /* 320 */ uint32_t (*SetPickupPosition)(int32_t pickupId, float x, float y, float z);
    /* 321 */ uint32_t (*GetPickupModel)(int32_t pickupId);
    /* 322 */ uint32_t (*GetPickupQuantity)(int32_t pickupId);

    /* Objects, ids 0-2999. An id that names nothing: 0, -1 for the world
       getter. */
    /* the new id; -1: pool full */
    /* 323 */ int32_t (*CreateObject)(int32_t model, int32_t world, float x, float y, float z,
        int32_t alpha);
    /* 1 only when destroyed during the call */
    /* 324 */ uint32_t (*DeleteObject)(int32_t objectId);
    /* 325 */ uint32_t (*IsObjectStreamedForPlayer)(int32_t objectId, int32_t playerId);
    /* 326 */ uint32_t (*GetObjectModel)(int32_t objectId);
    /* 327 */ uint32_t (*SetObjectWorld)(int32_t objectId, int32_t world);
    /* 328 */ int32_t (*GetObjectWorld)(int32_t objectId); /* -1: no such object */
    /* 329 */ uint32_t (*SetObjectAlpha)(int32_t objectId, uint8_t alpha, uint32_t fadeTime);
    /* 330 */ uint32_t (*GetObjectAlpha)(int32_t objectId);
    /* 331 */ uint32_t (*MoveObjectTo)(int32_t objectId, float x, float y, float z,
        uint32_t durationMs);
    /* 332 */ uint32_t (*MoveObjectBy)(int32_t objectId, float dx, float dy, float dz,
        uint32_t durationMs);
    /* 333 */ uint32_t (*SetObjectPosition)(int32_t objectId, float x, float y, float z);
    /* 334 */ uint32_t (*GetObjectPosition)(int32_t objectId, float* x, float* y, float* z);
    /* 335 */ uint32_t (*RotateObjectTo)(int32_t objectId, float x, float y, float z, float w,
        uint32_t durationMs);
    /* 336 */ uint32_t (*RotateObjectToEuler)(int32_t objectId, float x, float y, float z,
        uint32_t durationMs);
    /* 337 */ uint32_t (*RotateObjectBy)(int32_t objectId, float x, float y, float z, float w,
        uint32_t durationMs);
    /* 338 */ uint32_t (*RotateObjectByEuler)(int32_t objectId, float x, float y, float z,
        uint32_t durationMs);
    /* 339 */ uint32_t (*GetObjectRotation)(int32_t objectId, float* x, float* y, float* z,
        float* w);
    /* 340 */ uint32_t (*GetObjectRotationEuler)(int32_t objectId, float* x, float* y, float* z);
    /* 341 */ uint32_t (*SetObjectFlagBit0)(int32_t objectId, int32_t enable);
    /* 342 */ uint32_t (*GetObjectFlagBit0)(int32_t objectId);
    /* 343 */ uint32_t (*SetObjectFlagBit1)(int32_t objectId, int32_t enable);
    /* 344 */ uint32_t (*GetObjectFlagBit1)(int32_t objectId);

    /* Late additions to the groups above. */
    /* 345 */ uint32_t (*SetWorldOptionBit15)(int32_t enable);
    /* 346 */ uint32_t (*GetWorldOptionBit15)(void);
    /* 347 */ uint32_t (*SetVehicleFlagBit3)(int32_t vehicleId, int32_t enable);
    /* 348 */ uint32_t (*GetVehicleFlagBit3)(int32_t vehicleId);
    /* 349 */ uint32_t (*GetPlayerUniqueId2)(int32_t playerId, char* buffer, uint32_t size);

    /* Checkpoints and spheres, ids 0-1999. An id that names nothing: 0,
       -1 for the world and owner getters, 0.0 for the radius getters. */
    /* playerId naming nobody: no owner; the new id; -1: pool full */
    /* 350 */ int32_t (*CreateCheckpoint)(int32_t playerId, int32_t world, float x, float y,
        float z, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, float radius);
    /* 1 only when destroyed during the call */
    /* 351 */ uint32_t (*DeleteCheckpoint)(int32_t checkpointId);
    /* 352 */ uint32_t (*IsCheckpointStreamedForPlayer)(int32_t checkpointId, int32_t playerId);
    /* 353 */ uint32_t (*SetCheckpointWorld)(int32_t checkpointId, int32_t world);
    /* 354 */ int32_t (*GetCheckpointWorld)(int32_t checkpointId); /* -1: no such checkpoint */
    /* 355 */ uint32_t (*SetCheckpointColour)(int32_t checkpointId, uint8_t red, uint8_t green,
        uint8_t blue, uint8_t alpha);
    /* 356 */ uint32_t (*GetCheckpointColour)(int32_t checkpointId, uint8_t* red, uint8_t* green,
        uint8_t* blue, uint8_t* alpha);
    /* 357 */ uint32_t (*SetCheckpointPosition)(int32_t checkpointId, float x, float y, float z);
    /* 358 */ uint32_t (*GetCheckpointPosition)(int32_t checkpointId, float* x, float* y, float* z);
    /* 359 */ uint32_t (*SetCheckpointRadius)(int32_t checkpointId, float radius);
    /* 360 */ float (*GetCheckpointRadius)(int32_t checkpointId);
    /* -1: no owner or no such checkpoint */
    /* 361 */ int32_t (*GetCheckpointOwner)(int32_t checkpointId);
    /* playerId naming nobody: no owner; the new id; -1: pool full */
    /* 362 */ int32_t (*CreateSphere)(int32_t playerId, int32_t world, float x, float y, float z,
        uint8_t red, uint8_t green, uint8_t blue, float radius);
    /* 1 only when destroyed during the call */
    /* 363 */ uint32_t (*DeleteSphere)(int32_t sphereId);
    /* 364 */ uint32_t (*IsSphereStreamedForPlayer)(int32_t sphereId, int32_t playerId);
    /* 365 */ uint32_t (*SetSphereWorld)(int32_t sphereId, int32_t world);
    /* 366 */ int32_t (*GetSphereWorld)(int32_t sphereId); /* -1: no such sphere */
    /* 367 */ uint32_t (*SetSphereColour)(int32_t sphereId, uint8_t red, uint8_t green,
        uint8_t blue);
    /* 368 */ uint32_t (*GetSphereColour)(int32_t sphereId, uint8_t* red, uint8_t* green,
        uint8_t* blue);
    /* 369 */ uint32_t (*SetSpherePosition)(int32_t sphereId, float x, float y, float z);
    /* 370 */ uint32_t (*GetSpherePosition)(int32_t sphereId, float* x, float* y, float* z);
    /* 371 */ uint32_t (*SetSphereRadius)(int32_t sphereId, float radius);
    /* 372 */ float (*GetSphereRadius)(int32_t sphereId);
    /* 373 */ int32_t (*GetSphereOwner)(int32_t sphereId); /* -1: no owner or no such sphere */
} PluginFunctionTable;

/* The events, one table per plugin, zeroed by the server before
   OstlPluginInit; a null slot means the plugin does not take that event. */
typedef struct PluginCallbackTable {
    uint32_t m_nStructSize; /* 368; 4 bytes of padding follow */
    /*  0 */ uint32_t (*OnServerInitialise)(void); /* 0 stops the server */
    /*  1 */ void (*OnServerShutdown)(void);
    /*  2 */ void (*OnServerFrame)(float seconds); /* seconds since the previous frame */
    /*  3 */ void (*OnPlayerConnect)(int32_t playerId);
    /*  4 */ void (*OnPlayerDisconnect)(int32_t playerId, int32_t reason);
    /*  5 */ void (*OnPlayerClientFlagSet)(int32_t playerId);
    /*  6 */ void (*OnPlayerClientFlagCleared)(int32_t playerId);
    /*  7 */ uint32_t (*OnPlayerRequestClass)(int32_t playerId, int32_t classIndex); /* ignored */
    /*  8 */ uint32_t (*OnPlayerRequestSpawn)(int32_t playerId); /* 0 refuses the spawn */
    /*  9 */ void (*OnPlayerSpawn)(int32_t playerId);
    /* killerId 255: no killer */
    /* 10 */ void (*OnPlayerDeath)(int32_t playerId, int32_t killerId, int32_t reason,
        int32_t bodyPart);
    /* 11 */ void (*OnPlayerUpdate)(int32_t playerId, int32_t updateKind);
    /* seat 0: driver, else passenger seat + 1; 0 refuses the entry */
    /* 12 */ uint32_t (*OnPlayerRequestEnterVehicle)(int32_t playerId, int32_t vehicleId,
        int32_t seat);
    /* 13 */ void (*OnPlayerEnterVehicle)(int32_t playerId, int32_t vehicleId, int32_t seat);
    /* 14 */ void (*OnPlayerExitVehicle)(int32_t playerId, int32_t vehicleId);
    /* 15 */ void (*OnPlayerNameChange)(int32_t playerId, const char* oldName,
        const char* newName);
    /* 16 */ void (*OnPlayerStateChange)(int32_t playerId, int32_t oldState, int32_t newState);
    /* 17 */ void (*OnPlayerActionChange)(int32_t playerId, int32_t oldAction,
        int32_t newAction);
    /* 18 */ void (*OnPlayerSyncFlag0Change)(int32_t playerId, int32_t value);
    /* 19 */ void (*OnPlayerSyncFlag1Change)(int32_t playerId, int32_t value);
    /* 20 */ void (*OnPlayerKeysChange)(int32_t playerId, int32_t oldKeys, int32_t newKeys);
    /* 21 */ uint32_t (*OnPickupPickAttempt)(int32_t pickupId, int32_t playerId); /* 0 refuses */
    /* 22 */ void (*OnPickupPickedUp)(int32_t pickupId, int32_t playerId);
    /* 23 */ void (*Reserved23)(void); /* no event: never called */
    /* 24 */ void (*OnVehicleUpdate)(int32_t vehicleId, int32_t updateKind);
    /* 25 */ void (*OnVehicleExplode)(int32_t vehicleId);
    /* 26 */ void (*OnVehicleRespawn)(int32_t vehicleId);
    /* 27 */ void (*OnObjectShot)(int32_t objectId, int32_t playerId, int32_t weapon);
    /* 28 */ void (*OnObjectTouched)(int32_t objectId, int32_t playerId);
    /* 29 */ uint32_t (*OnPlayerMessage)(int32_t playerId, const char* text); /* 0: not relayed */
    /* 30 */ uint32_t (*OnPlayerCommand)(int32_t playerId, const char* text); /* ignored */
    /* 0: not delivered */
    /* 31 */ uint32_t (*OnPlayerPrivateMessage)(int32_t playerId, int32_t targetId,
        const char* text);
    /* 32 */ void (*OnPluginCommand)(uint32_t commandId, const char* text);
    /* address as dotted decimal text; 0 refuses the join */
    /* 33 */ uint32_t (*OnIncomingConnection)(const char* name, const char* password,
        const char* address);
    /* deleted: 0 created, 1 deleted */
    /* 34 */ void (*OnEntityPoolChange)(int32_t kind, int32_t id, int32_t deleted);
    /* 35 */ void (*OnKeyBindDown)(int32_t playerId, int32_t keyBindId);
    /* 36 */ void (*OnKeyBindUp)(int32_t playerId, int32_t keyBindId);
    /* 37 */ void (*OnPlayerAwayChange)(int32_t playerId, int32_t away);
    /* 38 */ void (*OnPlayerSpectate)(int32_t playerId, int32_t targetId); /* -1: none */
    /* 39 */ void (*OnClientReport)(int32_t playerId, const char* text);
    /* every 30 s: count 8, the names of the frame's timing categories and the
       microseconds spent in each since the previous report */
    /* 40 */ void (*OnServerPerformanceReport)(int32_t count, const char* const* names,
        const uint64_t* microseconds);
    /* 41 */ void (*OnCheckpointEntered)(int32_t checkpointId, int32_t playerId);
    /* 42 */ void (*OnCheckpointExited)(int32_t checkpointId, int32_t playerId);
    /* 43 */ void (*OnSphereEntered)(int32_t sphereId, int32_t playerId);
    /* 44 */ void (*OnSphereExited)(int32_t sphereId, int32_t playerId);
} PluginCallbackTable;

/* The entry point every plugin library exports. */
typedef uint32_t (*OstlPluginInitFn)(PluginFunctionTable* functions,
                                     PluginCallbackTable* callbacks, PluginInfo* info);
SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info);

/* The layout plugins are compiled against. */
#if defined(__cplusplus)
#define SANDRETH_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define SANDRETH_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define SANDRETH_STATIC_ASSERT(cond, name) typedef char sandreth_assert_##name[(cond) ? 1 : -1]
#endif
#define SANDRETH_SLOT_OFFSET(slot) (8 + 8 * (slot))

SANDRETH_STATIC_ASSERT(sizeof(void*) == 8, pointers_are_8_bytes);
SANDRETH_STATIC_ASSERT(sizeof(PluginInfo) == SANDRETH_PLUGIN_INFO_SIZE, plugin_info_size);
SANDRETH_STATIC_ASSERT(offsetof(PluginInfo, m_nPluginId) == 4, plugin_info_id);
SANDRETH_STATIC_ASSERT(offsetof(PluginInfo, m_szName) == 8, plugin_info_name);
SANDRETH_STATIC_ASSERT(offsetof(PluginInfo, m_nPluginValue) == 40, plugin_info_value);
SANDRETH_STATIC_ASSERT(sizeof(ServerSettings) == SANDRETH_SERVER_SETTINGS_SIZE,
                       server_settings_size);
SANDRETH_STATIC_ASSERT(offsetof(ServerSettings, m_szServerName) == 4, settings_name);
SANDRETH_STATIC_ASSERT(offsetof(ServerSettings, m_nMaxPlayers) == 132, settings_max_players);
SANDRETH_STATIC_ASSERT(offsetof(ServerSettings, m_nPort) == 136, settings_port);
SANDRETH_STATIC_ASSERT(offsetof(ServerSettings, m_nFlags) == 140, settings_flags);

SANDRETH_STATIC_ASSERT(sizeof(PluginFunctionTable) == SANDRETH_FUNCTION_TABLE_SIZE,
                       function_table_size);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, GetServerVersion) == SANDRETH_SLOT_OFFSET(0),
                       slot_0);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, LogMessage) == SANDRETH_SLOT_OFFSET(8),
                       slot_8);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, SetWorldBounds) == SANDRETH_SLOT_OFFSET(21),
                       slot_21);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, SetWorldOptionBit0) ==
                           SANDRETH_SLOT_OFFSET(45), slot_45);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, SendPointEffect) == SANDRETH_SLOT_OFFSET(81),
                       slot_81);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, AddPlayerClass) == SANDRETH_SLOT_OFFSET(121),
                       slot_121);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, IsPlayerAdmin) == SANDRETH_SLOT_OFFSET(125),
                       slot_125);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, CreateVehicle) == SANDRETH_SLOT_OFFSET(233),
                       slot_233);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, CreatePickup) == SANDRETH_SLOT_OFFSET(307),
                       slot_307);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, CreateObject) == SANDRETH_SLOT_OFFSET(323),
                       slot_323);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, SetWorldOptionBit15) ==
                           SANDRETH_SLOT_OFFSET(345), slot_345);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, GetPlayerUniqueId2) ==
                           SANDRETH_SLOT_OFFSET(349), slot_349);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, CreateCheckpoint) ==
                           SANDRETH_SLOT_OFFSET(350), slot_350);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, CreateSphere) == SANDRETH_SLOT_OFFSET(362),
                       slot_362);
SANDRETH_STATIC_ASSERT(offsetof(PluginFunctionTable, GetSphereOwner) == SANDRETH_SLOT_OFFSET(373),
                       slot_373);

SANDRETH_STATIC_ASSERT(sizeof(PluginCallbackTable) == SANDRETH_CALLBACK_TABLE_SIZE,
                       callback_table_size);
SANDRETH_STATIC_ASSERT(offsetof(PluginCallbackTable, OnServerInitialise) ==
                           SANDRETH_SLOT_OFFSET(0), event_0);
SANDRETH_STATIC_ASSERT(offsetof(PluginCallbackTable, OnPlayerUpdate) == SANDRETH_SLOT_OFFSET(11),
                       event_11);
SANDRETH_STATIC_ASSERT(offsetof(PluginCallbackTable, Reserved23) == SANDRETH_SLOT_OFFSET(23),
                       event_23);
SANDRETH_STATIC_ASSERT(offsetof(PluginCallbackTable, OnPluginCommand) ==
                           SANDRETH_SLOT_OFFSET(32), event_32);
SANDRETH_STATIC_ASSERT(offsetof(PluginCallbackTable, OnSphereExited) == SANDRETH_SLOT_OFFSET(44),
                       event_44);

#undef SANDRETH_SLOT_OFFSET
#undef SANDRETH_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* SANDRETH_PLUGIN_H */
