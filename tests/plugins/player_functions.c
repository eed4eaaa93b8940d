/* player_functions: calls the player functions of the table in a server
 * with joined players (Alice, Bob and Carol) and checks what each answers.
 *
 * The test runs one group of checks at a time: the plugin command whose
 * text names the group (SendPluginCommand). The groups that change Alice
 * say in their comment what she and the others receive; the test checks
 * those messages. Two groups run without a command: inside the entry
 * point, before the server's core exists, every player function answers
 * as for an id that names no player; and in OnPlayerDisconnect the
 * leaving player is still there: his getters answer, his setters answer 1
 * and change nothing.
 *
 * Each failed check logs "player_functions: FAIL line <n>: <check>"; each
 * group ends with "player_functions: <group>: <n> checks, <m> failed". */
#include <math.h>
#include <string.h>

#include "sandreth_plugin.h"

static PluginFunctionTable* g_fn;
static int g_checks;
static int g_failed;

static void Check(int ok, const char* what, int line)
{
    ++g_checks;
    if (!ok) {
        ++g_failed;
        g_fn->LogMessage("player_functions: FAIL line %d: %s", line, what);
    }
}
#define CHECK(expr) Check((expr) != 0, #expr, __LINE__)

static void Begin(void)
{
    g_checks = 0;
    g_failed = 0;
}

static void End(const char* group)
{
    g_fn->LogMessage("player_functions: %s: %d checks, %d failed", group, g_checks, g_failed);
}

#define COUNT(table) (sizeof(table) / sizeof((table)[0]))
/* A row of a getter table: the function, and what it answers for a player
   who has just joined and for an id that names no player. */
#define ROW(slot, joined, none) {#slot, g_fn->slot, joined, none}
/* A row of a setter table: the function and its name. */
#define NAMED(slot) {#slot, g_fn->slot}

typedef struct {
    const char* name;
    uint32_t (*get)(int32_t playerId);
    uint32_t joined, none;
} Getter;

typedef struct {
    const char* name;
    int32_t (*get)(int32_t playerId);
    int32_t joined, none;
} SignedGetter;

typedef struct {
    const char* name;
    float (*get)(int32_t playerId);
    float joined, none;
} FloatGetter;

static void CheckGetters(int32_t id, int joined)
{
    const Getter getters[] = {
        ROW(IsPlayerAdmin, 0, 0),
        ROW(IsPlayerConnected, 1, 0),
        ROW(IsPlayerSpawned, 0, 0),
        /* The first player in his slot: generation 1. */
        ROW(GetPlayerKey, 0x100u | (uint32_t)id, 0),
        ROW(GetPlayerWorld, 1, 0),
        ROW(GetPlayerSecondaryWorld, 0, 0),
        ROW(GetPlayerUniqueWorld, 10000u + (uint32_t)id, 0),
        ROW(GetPlayerState, SANDRETH_PLAYER_STATE_NONE, 0),
        ROW(GetPlayerTeam, 0, 0),
        ROW(GetPlayerSkin, 0, 0),
        ROW(GetPlayerColour, 0xFFFFFFFFu, 0xFFFFFFFFu),
        ROW(IsPlayerClientFlagSet, 0, 0),
        ROW(GetPlayerClientByte, 0, 0),
        ROW(GetPlayerOptionByte, 0, 0),
        ROW(GetPlayerAlpha, 255, 0),
        ROW(GetPlayerSyncFlag0, 0, 0),
        ROW(GetPlayerSyncFlag1, 0, 0),
        ROW(GetPlayerInVehicleStatus, 0, 0),
        ROW(GetPlayerVehicleId, 0, 0),
        /* A new player's option bits are 0x1063. */
        ROW(GetPlayerOptionBit0, 1, 0),
        ROW(GetPlayerOptionBit1, 1, 0),
        ROW(GetPlayerOptionBit2, 0, 0),
        ROW(GetPlayerOptionBit3, 0, 0),
        ROW(GetPlayerOptionBit4, 0, 0),
        ROW(GetPlayerOptionBit5, 1, 0),
        ROW(GetPlayerOptionBit6, 1, 0),
        ROW(GetPlayerOptionBit7, 0, 0),
        ROW(GetPlayerOptionBit8, 1, 0), /* 1 while bit 0x0100 is clear */
        ROW(GetPlayerOptionBit12, 1, 0),
        ROW(GetPlayerWeapon, 0, 0),
        ROW(GetPlayerWeaponSlot, 0, 0),
        ROW(IsCameraLocked, 1, 0),
        ROW(IsPlayerAway, 0, 0),
    };
    const SignedGetter signedGetters[] = {
        ROW(GetPlayerMoney, 0, 0),
        ROW(GetPlayerScore, 0, 0),
        ROW(GetPlayerAction, 0, -1),
        ROW(GetPlayerGameKeys, 0, -1),
        ROW(GetPlayerInVehicleSlot, -1, -1), /* on foot */
        ROW(GetPlayerAmmo, 0, 0),
        ROW(GetPlayerStandingOnVehicle, -1, -1),
        ROW(GetPlayerStandingOnObject, -1, -1),
        ROW(GetPlayerSpectateTarget, -1, 0), /* -1: he spectates nobody */
    };
    const FloatGetter floatGetters[] = {
        ROW(GetPlayerHealth, 100.0f, 0.0f),
        ROW(GetPlayerArmour, 0.0f, 0.0f),
        ROW(GetPlayerHeading, 0.0f, 0.0f),
    };
    size_t i;
#define WANT(row) (joined ? (row).joined : (row).none)
    for (i = 0; i < COUNT(getters); ++i)
        Check(getters[i].get(id) == WANT(getters[i]), getters[i].name, __LINE__);
    for (i = 0; i < COUNT(signedGetters); ++i)
        Check(signedGetters[i].get(id) == WANT(signedGetters[i]), signedGetters[i].name, __LINE__);
    for (i = 0; i < COUNT(floatGetters); ++i)
        Check(floatGetters[i].get(id) == WANT(floatGetters[i]), floatGetters[i].name, __LINE__);
#undef WANT

    CHECK(g_fn->GetPlayerReportedNumber(id) == 0.0);
    CHECK(g_fn->IsPlayerWorldCompatible(id, 1) == (joined ? 1u : 0u));
    /* Slots 0 to 9 hold nothing yet; other slots hold nothing ever. */
    CHECK(g_fn->GetPlayerWeaponAtSlot(id, 0) == 0 && g_fn->GetPlayerAmmoAtSlot(id, 9) == 0);
    CHECK(g_fn->GetPlayerWeaponAtSlot(id, 10) == 0 && g_fn->GetPlayerAmmoAtSlot(id, -1) == 0);
    /* Not measured yet answers -1 as well. */
    CHECK(joined ? g_fn->GetPlayerPing(id) >= -1 : g_fn->GetPlayerPing(id) == -1);
}

/* The texts a plugin reads into its own buffer: at most size - 1
   characters and a terminating zero; nothing for a null buffer or a size
   of 0; an empty text when the id names no player. */
typedef struct {
    const char* name;
    uint32_t (*get)(int32_t playerId, char* buffer, uint32_t size);
    const char* joined;
} TextGetter;

static void CheckTexts(int32_t id, int joined)
{
    const TextGetter texts[] = {
        {"GetPlayerName", g_fn->GetPlayerName, "Alice"},
        {"GetPlayerIP", g_fn->GetPlayerIP, "127.0.0.1"},
        {"GetPlayerUniqueId1", g_fn->GetPlayerUniqueId1, "unique-1"},
        {"GetPlayerUniqueId2", g_fn->GetPlayerUniqueId2, "unique-2"},
    };
    uint32_t found = joined ? 1 : 0;
    size_t i;
    for (i = 0; i < COUNT(texts); ++i) {
        const char* want = joined ? texts[i].joined : "";
        char buffer[32];
        memset(buffer, 'k', sizeof(buffer));
        Check(texts[i].get(id, buffer, sizeof(buffer)) == found && strcmp(buffer, want) == 0,
              texts[i].name, __LINE__);
        memset(buffer, 'k', sizeof(buffer));
        Check(texts[i].get(id, buffer, 3) == found && strncmp(buffer, want, 2) == 0 &&
                  buffer[joined ? 2 : 0] == '\0' && buffer[3] == 'k',
              texts[i].name, __LINE__);
        memset(buffer, 'k', sizeof(buffer));
        Check(texts[i].get(id, buffer, 1) == found && buffer[0] == '\0' && buffer[1] == 'k',
              texts[i].name, __LINE__);
        memset(buffer, 'k', sizeof(buffer));
        Check(texts[i].get(id, buffer, 0) == found && buffer[0] == 'k', texts[i].name, __LINE__);
        Check(texts[i].get(id, NULL, sizeof(buffer)) == found, texts[i].name, __LINE__);
    }
}

/* Position and speed are written through every pointer given (0.0 for an
   id that names no player); the aim vectors only when x is given, and not
   at all for an id that names no player. */
typedef struct {
    const char* name;
    uint32_t (*get)(int32_t playerId, float* x, float* y, float* z);
    int zeroesForNobody;
} VectorGetter;

static void CheckVectors(int32_t id, int joined)
{
    const VectorGetter vectors[] = {
        {"GetPlayerPosition", g_fn->GetPlayerPosition, 1},
        {"GetPlayerSpeed", g_fn->GetPlayerSpeed, 1},
        {"GetPlayerAim1", g_fn->GetPlayerAim1, 0},
        {"GetPlayerAim2", g_fn->GetPlayerAim2, 0},
    };
    uint32_t found = joined ? 1 : 0;
    size_t i;
    for (i = 0; i < COUNT(vectors); ++i) {
        float written = (joined || vectors[i].zeroesForNobody) ? 0.0f : 9.0f;
        float x = 9.0f, y = 9.0f, z = 9.0f;
        Check(vectors[i].get(id, &x, NULL, &z) == found && x == written && y == 9.0f &&
                  z == written,
              vectors[i].name, __LINE__);
        Check(vectors[i].get(id, NULL, NULL, NULL) == found, vectors[i].name, __LINE__);
    }
    {
        float y = 9.0f, z = 9.0f;
        CHECK(g_fn->GetPlayerAim1(id, NULL, &y, &z) == found && y == 9.0f && z == 9.0f);
    }
}

/* Every function that changes a player answers 0 for an id that names no
   player, and sends nothing. */
typedef struct {
    const char* name;
    uint32_t (*set)(int32_t playerId, int32_t value);
} Setter;

typedef struct {
    const char* name;
    uint32_t (*set)(int32_t playerId, uint8_t value);
} ByteSetter;

typedef struct {
    const char* name;
    uint32_t (*set)(int32_t playerId, float value);
} FloatSetter;

typedef struct {
    const char* name;
    uint32_t (*set)(int32_t playerId, float x, float y, float z);
} VectorSetter;

static void CheckSettersRefuse(int32_t id)
{
    const Setter setters[] = {
        NAMED(SetPlayerAdmin),
        NAMED(SetPlayerWorld),
        NAMED(SetPlayerSecondaryWorld),
        NAMED(GivePlayerMoney),
        NAMED(SetPlayerMoney),
        NAMED(SetPlayerScore),
        NAMED(SetPlayerOptionBit0),
        NAMED(SetPlayerOptionBit1),
        NAMED(SetPlayerOptionBit2),
        NAMED(SetPlayerOptionBit3),
        NAMED(SetPlayerOptionBit4),
        NAMED(SetPlayerOptionBit5),
        NAMED(SetPlayerOptionBit6),
        NAMED(SetPlayerOptionBit7),
        NAMED(SetPlayerOptionBit8),
        NAMED(SetPlayerOptionBit12),
        NAMED(SetPlayerWeaponSlot),
        NAMED(RemovePlayerWeapon),
        NAMED(SetPlayerSpectateTarget),
    };
    const ByteSetter byteSetters[] = {
        NAMED(SetPlayerTeam),
        NAMED(SetPlayerSkin),
        NAMED(SetPlayerOptionByte),
        NAMED(SetPlayerClientByte),
    };
    const FloatSetter floatSetters[] = {
        NAMED(SetPlayerHealth),
        NAMED(SetPlayerArmour),
        NAMED(SetPlayerHeading),
    };
    const VectorSetter vectorSetters[] = {
        NAMED(SetPlayerPosition),
        NAMED(SetPlayerSpeed),
        NAMED(AddPlayerSpeed),
    };
    size_t i;
    for (i = 0; i < COUNT(setters); ++i)
        Check(setters[i].set(id, 1) == 0, setters[i].name, __LINE__);
    for (i = 0; i < COUNT(byteSetters); ++i)
        Check(byteSetters[i].set(id, 1) == 0, byteSetters[i].name, __LINE__);
    for (i = 0; i < COUNT(floatSetters); ++i)
        Check(floatSetters[i].set(id, 1.0f) == 0, floatSetters[i].name, __LINE__);
    for (i = 0; i < COUNT(vectorSetters); ++i)
        Check(vectorSetters[i].set(id, 1.0f, 2.0f, 3.0f) == 0, vectorSetters[i].name, __LINE__);

    CHECK(g_fn->SetPlayerName(id, "Nobody") == 0);
    CHECK(g_fn->SetPlayerColour(id, 0x123456) == 0);
    CHECK(g_fn->SetPlayerAlpha(id, 10, 10) == 0);
    CHECK(g_fn->SetCameraPosition(id, 1, 2, 3, 4, 5, 6) == 0);
    CHECK(g_fn->RestoreCamera(id) == 0);
    CHECK(g_fn->SendPlayerCodePair(id, 1, 2) == 0);
    CHECK(g_fn->ForcePlayerSpawn(id) == 0 && g_fn->ForcePlayerSelect(id) == 0);
    CHECK(g_fn->GivePlayerWeapon(id, 22, 100) == 0 && g_fn->SetPlayerWeapon(id, 22, 100) == 0);
    CHECK(g_fn->RemoveAllWeapons(id) == 0);
    CHECK(g_fn->PutPlayerInVehicle(id, 1, 0, 0, 0) == 0);
    CHECK(g_fn->RemovePlayerFromVehicle(id) == 0);
    /* Player -1 is every player for this one. */
    if (id != -1)
        CHECK(g_fn->SendServerAddress(id, "1.2.3.4", 1, NULL, NULL, NULL) == 0);
}

static void CheckNobody(int32_t id)
{
    CheckGetters(id, 0);
    CheckTexts(id, 0);
    CheckVectors(id, 0);
    CheckSettersRefuse(id);
    CHECK(g_fn->IsPlayerStreamedForPlayer(id, 0) == 0);
    CHECK(g_fn->IsPlayerStreamedForPlayer(0, id) == 0);
}

/* Before the core exists nothing names a player, and the functions that
   work on the server as a whole do nothing. */
static void CheckBeforeTheCore(void)
{
    Begin();
    CheckNobody(0);
    CHECK(g_fn->GetPlayerIdFromName("Alice") == -1);
    CHECK(g_fn->SendServerAddress(-1, "1.2.3.4", 1, NULL, NULL, NULL) == 0);
    CHECK(g_fn->KickPlayer(0) == 0 && g_fn->BanPlayer(0) == 0);
    CHECK(g_fn->BanIP("1.2.3.4") == 0 && g_fn->IsIPBanned("1.2.3.4") == 0);
    CHECK(g_fn->ForceAllSelect() == 0);
    End("before the core");
}

static int32_t g_alice, g_bob, g_carol;

static void FindPlayers(void)
{
    g_alice = g_fn->GetPlayerIdFromName("Alice");
    g_bob = g_fn->GetPlayerIdFromName("Bob");
    g_carol = g_fn->GetPlayerIdFromName("Carol");
}

static int32_t FirstFreeId(void)
{
    int32_t id = 0;
    while (id < 100 && g_fn->IsPlayerConnected(id))
        ++id;
    return id;
}

/* Alice, Bob and Carol as they joined; Bob has Alice streamed in. Nothing
   is sent. */
static void CheckJoined(void)
{
    CHECK(g_alice >= 0 && g_bob >= 0 && g_carol >= 0);
    CHECK(g_alice != g_bob && g_bob != g_carol && g_alice != g_carol);
    /* Names are found only in their exact case. */
    CHECK(g_fn->GetPlayerIdFromName("alice") == -1);
    CHECK(g_fn->GetPlayerIdFromName("Alic") == -1);
    CHECK(g_fn->GetPlayerIdFromName(NULL) == -1);
    CheckGetters(g_alice, 1);
    CheckTexts(g_alice, 1);
    CheckVectors(g_alice, 1);
    CHECK(g_fn->IsPlayerStreamedForPlayer(g_alice, g_bob) == 1);
    CHECK(g_fn->IsPlayerStreamedForPlayer(g_bob, g_alice) == 0);
    CHECK(g_fn->IsPlayerStreamedForPlayer(g_alice, g_carol) == 0);
}

/* Ids -1, 100 and the first free slot name no player. Nothing is sent. */
static void CheckNoPlayer(void)
{
    int32_t ids[3];
    size_t i;
    ids[0] = -1;
    ids[1] = 100;
    ids[2] = FirstFreeId();
    for (i = 0; i < COUNT(ids); ++i)
        CheckNobody(ids[i]);
}

/* Sends MSG_PLAYER_NAME three times to everybody: "Alicia", "Al_ice",
   "Alice". Admin and worlds send nothing (there are no map markers). */
static void CheckIdentity(void)
{
    int32_t a = g_alice;
    CHECK(g_fn->SetPlayerAdmin(a, 5) == 1 && g_fn->IsPlayerAdmin(a) == 1);
    CHECK(g_fn->SetPlayerAdmin(a, 0) == 1 && g_fn->IsPlayerAdmin(a) == 0);

    /* Below 1 the world is 1; above, its low 16 bits. */
    CHECK(g_fn->SetPlayerWorld(a, 0) == 1 && g_fn->GetPlayerWorld(a) == 1);
    CHECK(g_fn->SetPlayerWorld(a, 70000) == 1 && g_fn->GetPlayerWorld(a) == 4464);
    CHECK(g_fn->IsPlayerWorldCompatible(a, 4464) == 1 && g_fn->IsPlayerWorldCompatible(a, 1) == 0);
    CHECK(g_fn->SetPlayerWorld(a, -3) == 1 && g_fn->GetPlayerWorld(a) == 1);
    CHECK(g_fn->SetPlayerSecondaryWorld(a, 0x12345) == 1);
    CHECK(g_fn->GetPlayerSecondaryWorld(a) == 0x2345);
    CHECK(g_fn->IsPlayerWorldCompatible(a, 0x2345) == 1);
    CHECK(g_fn->SetPlayerSecondaryWorld(a, 0) == 1 && g_fn->GetPlayerSecondaryWorld(a) == 0);
    /* World 0, his own unique world, but no other player's. */
    CHECK(g_fn->IsPlayerWorldCompatible(a, 0) == 1);
    CHECK(g_fn->IsPlayerWorldCompatible(a, (int32_t)g_fn->GetPlayerUniqueWorld(a)) == 1);
    CHECK(g_fn->IsPlayerWorldCompatible(a, (int32_t)g_fn->GetPlayerUniqueWorld(g_bob)) == 0);

    {
        char name[32];
        CHECK(g_fn->SetPlayerName(a, "Alicia") == 1);
        CHECK(g_fn->GetPlayerIdFromName("Alicia") == a && g_fn->GetPlayerIdFromName("Alice") == -1);
        /* Taken in any case, his own name included; too short; none. */
        CHECK(g_fn->SetPlayerName(a, "BOB") == 0);
        CHECK(g_fn->SetPlayerName(a, "aLICIA") == 0);
        CHECK(g_fn->SetPlayerName(a, "x") == 0);
        CHECK(g_fn->SetPlayerName(a, NULL) == 0);
        CHECK(g_fn->SetPlayerName(a, "Al ice") == 1);
        CHECK(g_fn->GetPlayerName(a, name, sizeof(name)) == 1 && strcmp(name, "Al_ice") == 0);
        CHECK(g_fn->SetPlayerName(a, "Alice") == 1);
    }
}

/* An option bit with its getter, as plugins see it. */
typedef struct {
    const char* name;
    uint32_t (*set)(int32_t playerId, int32_t enable);
    uint32_t (*get)(int32_t playerId);
} OptionPair;
#define OPTION(bit) \
    {"option bit " #bit, g_fn->SetPlayerOptionBit##bit, g_fn->GetPlayerOptionBit##bit}

/* Sends, in this order: MSG_PLAYER_TEAM 7 and MSG_PLAYER_SKIN 44 to Bob and
   Alice; MSG_PLAYER_COLOUR 0xBBCCDD to everybody; MSG_PLAYER_ALPHA (255,
   fade 0) and (0, fade 50000) to Bob and Alice; then for each option bit
   of the table in order two MSG_SET_OPTIONS to Alice (the bit flipped,
   then back), and for bit 0x1000 also two MSG_PLAYER_OPTIONS to Bob; last
   MSG_SET_OPTIONS with the option byte 0xAB. */
static void CheckLooks(void)
{
    const OptionPair pairs[] = {
        OPTION(0), OPTION(1), OPTION(2), OPTION(3), OPTION(4),
        OPTION(5), OPTION(6), OPTION(12), OPTION(8), OPTION(7),
    };
    int32_t a = g_alice;
    int skin = 300, optionByte = 0x1AB; /* the low 8 bits reach the server */
    size_t i;
    CHECK(g_fn->SetPlayerTeam(a, 7) == 1 && g_fn->GetPlayerTeam(a) == 7);
    CHECK(g_fn->SetPlayerSkin(a, (uint8_t)skin) == 1 && g_fn->GetPlayerSkin(a) == 44);
    CHECK(g_fn->SetPlayerColour(a, 0xAABBCCDD) == 1 && g_fn->GetPlayerColour(a) == 0xBBCCDD);
    CHECK(g_fn->SetPlayerAlpha(a, 300, -5) == 1 && g_fn->GetPlayerAlpha(a) == 255);
    CHECK(g_fn->SetPlayerAlpha(a, -1, 60000) == 1 && g_fn->GetPlayerAlpha(a) == 0);

    /* Setting a bit to what it is sends nothing; any non-zero value is on. */
    for (i = 0; i < COUNT(pairs); ++i) {
        const OptionPair* bit = &pairs[i];
        uint32_t on = bit->get(a), off = !on;
        Check(bit->set(a, on ? 5 : 0) == 1 && bit->get(a) == on, bit->name, __LINE__);
        Check(bit->set(a, on ? 0 : -7) == 1 && bit->get(a) == off, bit->name, __LINE__);
        Check(bit->set(a, on ? 1 : 0) == 1 && bit->get(a) == on, bit->name, __LINE__);
    }
    CHECK(g_fn->SetPlayerOptionByte(a, (uint8_t)optionByte) == 1);
    CHECK(g_fn->GetPlayerOptionByte(a) == 0xAB);
}

/* Sends to Alice alone, in this order: MSG_SET_MONEY 100, 0x80000063 and
   -5; MSG_SET_HEALTH 100, 0, 255 and 0 with change sequences 1 to 4;
   MSG_SET_ARMOUR 50 with sequence 5; MSG_SET_POSITION (1550, -20, 30);
   MSG_SET_SPEED (1, 2, 3); MSG_ADD_SPEED (0.5, 0.5, 0.5); MSG_SET_HEADING
   90.5. The score is stored only. */
static void CheckBody(void)
{
    static const struct {
        float value;
        float stored;
    } healths[] = {{100.9f, 100.0f}, {256.0f, 0.0f}, {-1.0f, 255.0f}, {NAN, 0.0f}};
    int32_t a = g_alice;
    float x = 9.0f, y = 9.0f, z = 9.0f;
    size_t i;
    CHECK(g_fn->GivePlayerMoney(a, 100) == 1 && g_fn->GetPlayerMoney(a) == 100);
    /* The sum wraps around. */
    CHECK(g_fn->GivePlayerMoney(a, 0x7FFFFFFF) == 1);
    CHECK(g_fn->GetPlayerMoney(a) == -2147483647 - 1 + 99);
    CHECK(g_fn->SetPlayerMoney(a, -5) == 1 && g_fn->GetPlayerMoney(a) == -5);
    CHECK(g_fn->SetPlayerScore(a, 42) == 1 && g_fn->GetPlayerScore(a) == 42);

    /* Health and armour are bytes: truncated, then the low 8 bits. */
    for (i = 0; i < COUNT(healths); ++i)
        Check(g_fn->SetPlayerHealth(a, healths[i].value) == 1 &&
                  g_fn->GetPlayerHealth(a) == healths[i].stored,
              "health", __LINE__);
    CHECK(g_fn->SetPlayerArmour(a, 50.5f) == 1 && g_fn->GetPlayerArmour(a) == 50.0f);

    /* Held to the playing area. */
    CHECK(g_fn->SetPlayerPosition(a, 5000.0f, -20.0f, 30.0f) == 1);
    CHECK(g_fn->GetPlayerPosition(a, &x, NULL, &z) == 1 && x == 1550.0f && y == 9.0f && z == 30.0f);
    CHECK(g_fn->SetPlayerSpeed(a, 1.0f, 2.0f, 3.0f) == 1);
    CHECK(g_fn->AddPlayerSpeed(a, 0.5f, 0.5f, 0.5f) == 1);
    CHECK(g_fn->GetPlayerSpeed(a, &x, &y, &z) == 1 && x == 1.5f && y == 2.5f && z == 3.5f);
    CHECK(g_fn->SetPlayerHeading(a, 90.5f) == 1 && g_fn->GetPlayerHeading(a) == 90.5f);
}

/* Sends, in this order: MSG_SET_CAMERA at (1550, 0, 0) looking at (1, 2,
   3) and MSG_RESTORE_CAMERA to Alice; MSG_SET_CLIENT_BYTE 0xAB to Alice;
   MSG_PLAYER_CODE_PAIR (1, 0xFF) to Bob and Alice; MSG_SERVER_ADDRESS
   "1.2.3.4" port 8192 with "x", nothing and "yz" to Alice; then
   MSG_SERVER_ADDRESS "h" port 1 to each of the three. */
static void CheckCameraAndBytes(void)
{
    int32_t a = g_alice;
    int clientByte = 0x1AB;
    CHECK(g_fn->SetCameraPosition(a, 5000.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f) == 1);
    CHECK(g_fn->IsCameraLocked(a) == 1);
    CHECK(g_fn->RestoreCamera(a) == 1 && g_fn->IsCameraLocked(a) == 0);
    CHECK(g_fn->SetPlayerClientByte(a, (uint8_t)clientByte) == 1);
    CHECK(g_fn->GetPlayerClientByte(a) == 0xAB);
    /* Only the low bytes travel. */
    CHECK(g_fn->SendPlayerCodePair(a, 0x101, 0x2FF) == 1);

    CHECK(g_fn->SendServerAddress(a, "1.2.3.4", 8192, "x", NULL, "yz") == 1);
    CHECK(g_fn->SendServerAddress(a, NULL, 8192, "x", NULL, "yz") == 0);
    CHECK(g_fn->SendServerAddress(-1, "h", 1, NULL, NULL, NULL) == 1);
    /* Every player, and nobody takes a missing address. */
    CHECK(g_fn->SendServerAddress(-1, NULL, 1, NULL, NULL, NULL) == 1);
}

/* For a spawned Alice: 191 twice, 190, 192, 189, 176 twice (Bob, then
   nobody), no spawn grant (she is spawned) and 182; Bob, her observer,
   loses her from his view. */
static void CheckLife(void)
{
    int32_t a = g_alice;
    CHECK(g_fn->GivePlayerWeapon(a, 22, 30) == 1);
    CHECK(g_fn->GetPlayerWeaponAtSlot(a, 5) == 22 && g_fn->GetPlayerAmmoAtSlot(a, 5) == 30);
    CHECK(g_fn->SetPlayerWeapon(a, 22, 60000) == 1 && g_fn->GetPlayerAmmoAtSlot(a, 5) == 50000);
    CHECK(g_fn->GivePlayerWeapon(a, 99, 1) == 1 && g_fn->SetPlayerWeapon(a, -5, 1) == 1);
    CHECK(g_fn->SetPlayerWeaponSlot(a, 5) == 1);
    CHECK(g_fn->GetPlayerWeapon(a) == 22 && g_fn->GetPlayerAmmo(a) == 50000);
    CHECK(g_fn->SetPlayerWeaponSlot(a, 12) == 1 && g_fn->GetPlayerWeaponSlot(a) == 5);
    CHECK(g_fn->RemovePlayerWeapon(a, 22) == 1);
    CHECK(g_fn->GetPlayerWeaponSlot(a) == 0 && g_fn->GetPlayerWeaponAtSlot(a, 5) == 0);
    CHECK(g_fn->RemoveAllWeapons(a) == 1);
    CHECK(g_fn->SetPlayerSpectateTarget(a, g_bob) == 1 && g_fn->GetPlayerSpectateTarget(a) == g_bob);
    CHECK(g_fn->SetPlayerSpectateTarget(a, 99) == 1 && g_fn->GetPlayerSpectateTarget(a) == -1);
    CHECK(g_fn->ForcePlayerSpawn(a) == 1);
    CHECK(g_fn->ForcePlayerSelect(a) == 1 && g_fn->IsPlayerSpawned(a) == 0);
    CHECK(g_fn->GetPlayerState(a) == SANDRETH_PLAYER_STATE_NONE);
    CHECK(g_fn->GetPlayerClass(a) == 0 && g_fn->GetPlayerClass(FirstFreeId()) == 0);
}

typedef struct {
    const char* name;
    void (*run)(void);
} Group;

static const Group g_groups[] = {
    {"joined", CheckJoined},
    {"no player", CheckNoPlayer},
    {"identity", CheckIdentity},
    {"looks", CheckLooks},
    {"body", CheckBody},
    {"camera and bytes", CheckCameraAndBytes},
    {"life", CheckLife},
};

static void OnPluginCommand(uint32_t commandId, const char* text)
{
    size_t i;
    (void)commandId;
    for (i = 0; i < COUNT(g_groups); ++i) {
        if (strcmp(text, g_groups[i].name) == 0) {
            Begin();
            FindPlayers();
            g_groups[i].run();
            End(text);
            return;
        }
    }
    g_fn->LogMessage("player_functions: no group '%s'", text);
}

/* A leaving player is still found: his getters answer, his setters answer
   1 and change nothing, and nothing is sent to him. */
static void OnPlayerDisconnect(int32_t playerId, int32_t reason)
{
    char name[32];
    float x = 9.0f, y = 9.0f, z = 9.0f;
    float health = g_fn->GetPlayerHealth(playerId);
    uint32_t skin = g_fn->GetPlayerSkin(playerId);
    int32_t money = g_fn->GetPlayerMoney(playerId);
    (void)reason;
    Begin();
    CHECK(g_fn->IsPlayerConnected(playerId) == 1);
    CHECK(g_fn->GetPlayerName(playerId, name, sizeof(name)) == 1);
    CHECK(g_fn->GetPlayerIdFromName(name) == playerId);
    CHECK(g_fn->SetPlayerHealth(playerId, health + 1.0f) == 1);
    CHECK(g_fn->GetPlayerHealth(playerId) == health);
    CHECK(g_fn->SetPlayerSkin(playerId, (uint8_t)(skin + 1)) == 1);
    CHECK(g_fn->GetPlayerSkin(playerId) == skin);
    CHECK(g_fn->GivePlayerMoney(playerId, 10) == 1 && g_fn->GetPlayerMoney(playerId) == money);
    CHECK(g_fn->SetPlayerPosition(playerId, 100.0f, 100.0f, 100.0f) == 1);
    CHECK(g_fn->GetPlayerPosition(playerId, &x, &y, &z) == 1 && x != 100.0f);
    End("leaving");
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnPluginCommand = OnPluginCommand;
    callbacks->OnPlayerDisconnect = OnPlayerDisconnect;
    CheckBeforeTheCore();
    return 1;
}
