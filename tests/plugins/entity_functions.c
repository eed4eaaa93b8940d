/* entity_functions: calls the pickup, checkpoint and sphere functions of
 * the table in a server where Alice stands spawned at (10, 10, 10) and Bob,
 * not spawned, somewhere else, and checks what each answers.
 *
 * The test runs one group of checks at a time: the plugin command whose
 * text names the group. The groups that Alice sees say in their comment
 * what she receives; the test checks those messages. Inside the entry
 * point, before the server's core exists, every function answers as for
 * an id that names nothing.
 *
 * Each failed check logs "entity_functions: FAIL line <n>: <check>"; each
 * group ends with "entity_functions: <group>: <n> checks, <m> failed". */
#include <string.h>

#include "sandreth_plugin.h"

static PluginFunctionTable* g_fn;
static int g_checks;
static int g_failed;
static int32_t g_alice;
static int32_t g_bob;

static void Check(int ok, const char* what, int line)
{
    ++g_checks;
    if (!ok) {
        ++g_failed;
        g_fn->LogMessage("entity_functions: FAIL line %d: %s", line, what);
    }
}
#define CHECK(expr) Check((expr) != 0, #expr, __LINE__)
/* A place far from both players. */
#define FAR -2000.0f, -1900.0f, 0.0f

/* Every function of the three groups on an id that names nothing: getters
   answer 0, -1 or 0.0, setters and deleters 0, and nothing is written
   through the pointers. */
static void CheckNothingAt(int32_t id)
{
    float x = 9.0f, y = 9.0f, z = 9.0f;
    uint8_t r = 9, g = 9, b = 9, a = 9;
    CHECK(g_fn->DeletePickup(id) == 0 && g_fn->IsPickupStreamedForPlayer(id, g_alice) == 0);
    CHECK(g_fn->SetPickupWorld(id, 1) == 0 && g_fn->GetPickupWorld(id) == -1);
    CHECK(g_fn->SetPickupAlpha(id, 1) == 0 && g_fn->GetPickupAlpha(id) == 0);
    CHECK(g_fn->SetPickupAutomatic(id, 1) == 0 && g_fn->IsPickupAutomatic(id) == 0);
    CHECK(g_fn->SetPickupRespawnDelay(id, 1) == 0 && g_fn->GetPickupRespawnDelay(id) == -1);
    CHECK(g_fn->RefreshPickup(id) == 0 && g_fn->SetPickupPosition(id, 1.0f, 1.0f, 1.0f) == 0);
    CHECK(g_fn->GetPickupModel(id) == 0 && g_fn->GetPickupQuantity(id) == 0);
    CHECK(g_fn->GetPickupPosition(id, &x, &y, &z) == 0);

    CHECK(g_fn->DeleteCheckpoint(id) == 0 && g_fn->IsCheckpointStreamedForPlayer(id, g_alice) == 0);
    CHECK(g_fn->SetCheckpointWorld(id, 1) == 0 && g_fn->GetCheckpointWorld(id) == -1);
    CHECK(g_fn->SetCheckpointColour(id, 1, 1, 1, 1) == 0);
    CHECK(g_fn->GetCheckpointColour(id, &r, &g, &b, &a) == 0);
    CHECK(g_fn->SetCheckpointPosition(id, 1.0f, 1.0f, 1.0f) == 0);
    CHECK(g_fn->GetCheckpointPosition(id, &x, &y, &z) == 0);
    CHECK(g_fn->SetCheckpointRadius(id, 1.0f) == 0 && g_fn->GetCheckpointRadius(id) == 0.0f);
    CHECK(g_fn->GetCheckpointOwner(id) == -1);

    CHECK(g_fn->DeleteSphere(id) == 0 && g_fn->IsSphereStreamedForPlayer(id, g_alice) == 0);
    CHECK(g_fn->SetSphereWorld(id, 1) == 0 && g_fn->GetSphereWorld(id) == -1);
    CHECK(g_fn->SetSphereColour(id, 1, 1, 1) == 0 && g_fn->GetSphereColour(id, &r, &g, &b) == 0);
    CHECK(g_fn->SetSpherePosition(id, 1.0f, 1.0f, 1.0f) == 0);
    CHECK(g_fn->GetSpherePosition(id, &x, &y, &z) == 0);
    CHECK(g_fn->SetSphereRadius(id, 1.0f) == 0 && g_fn->GetSphereRadius(id) == 0.0f);
    CHECK(g_fn->GetSphereOwner(id) == -1);

    CHECK(x == 9.0f && y == 9.0f && z == 9.0f && r == 9 && g == 9 && b == 9 && a == 9);
}

static void CheckNothing(void)
{
    const int32_t ids[] = {-1, 2000, 7};
    size_t i;
    for (i = 0; i < sizeof(ids) / sizeof(ids[0]); ++i)
        CheckNothingAt(ids[i]);
}

/* Sends Alice, in this order: MSG_PICKUP_STREAM_IN (serial 0x800, model
   366, quantity 25, at (10, 12, 10), alpha 0xC8), MSG_PICKUP_POSITION,
   MSG_PICKUP_ALPHA 0xFF, MSG_PICKUP_SERIAL 0x1000 and MSG_PICKUP_STREAM_OUT
   0x1000. */
static void CheckPickups(void)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    /* World and alpha cut to their fields, the position held to the world. */
    int32_t id = g_fn->CreatePickup(366, 0x10005, 25, 2000.0f, 10.0f, 10.0f, 0x1C8, 7);
    CHECK(id == 0);
    CHECK(g_fn->GetPickupWorld(id) == 5 && g_fn->GetPickupAlpha(id) == 0xC8);
    CHECK(g_fn->IsPickupAutomatic(id) == 1 && g_fn->GetPickupRespawnDelay(id) == 0);
    CHECK(g_fn->GetPickupModel(id) == 366 && g_fn->GetPickupQuantity(id) == 25);
    CHECK(g_fn->GetPickupPosition(id, &x, &y, &z) == 1 && x == 1550.0f && y == 10.0f && z == 10.0f);
    CHECK(g_fn->GetPickupPosition(id, NULL, NULL, NULL) == 1);
    CHECK(g_fn->IsPickupStreamedForPlayer(id, g_alice) == 0);

    CHECK(g_fn->SetPickupWorld(id, 0x10001) == 1 && g_fn->GetPickupWorld(id) == 1);
    CHECK(g_fn->SetPickupPosition(id, 10.0f, 12.0f, 10.0f) == 1);
    CHECK(g_fn->IsPickupStreamedForPlayer(id, g_alice) == 1);
    CHECK(g_fn->IsPickupStreamedForPlayer(id, g_bob) == 0);
    CHECK(g_fn->IsPickupStreamedForPlayer(id, 100) == 0);
    CHECK(g_fn->SetPickupAlpha(id, 0x1FF) == 1 && g_fn->GetPickupAlpha(id) == 0xFF);
    CHECK(g_fn->SetPickupAutomatic(id, 0) == 1 && g_fn->IsPickupAutomatic(id) == 0);
    CHECK(g_fn->SetPickupRespawnDelay(id, 3000) == 1 && g_fn->GetPickupRespawnDelay(id) == 3000);
    CHECK(g_fn->SetPickupRespawnDelay(id, -500) == 1 && g_fn->GetPickupRespawnDelay(id) == 0);
    CHECK(g_fn->RefreshPickup(id) == 1);
    CHECK(g_fn->DeletePickup(id) == 1);
    CHECK(g_fn->DeletePickup(id) == 0 && g_fn->GetPickupWorld(id) == -1);
}

/* Sends Alice, in this order: MSG_CHECKPOINT_STREAM_IN (id 0 at (10, 12,
   10), colour 1, 2, 3, 4, radius 5), MSG_CHECKPOINT_UPDATE with the
   position, MSG_CHECKPOINT_COLOUR 9, 8, 7, 6, MSG_CHECKPOINT_UPDATE with
   radius 7.5 and MSG_CHECKPOINT_STREAM_OUT. */
static void CheckCheckpoints(void)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    int32_t id = g_fn->CreateCheckpoint(g_alice, 0x10001, 2000.0f, 10.0f, 10.0f, 1, 2, 3, 4, 5.0f);
    CHECK(id == 0);
    CHECK(g_fn->GetCheckpointWorld(id) == 1 && g_fn->GetCheckpointRadius(id) == 5.0f);
    CHECK(g_fn->GetCheckpointOwner(id) == g_alice);
    CHECK(g_fn->GetCheckpointPosition(id, &x, &y, &z) == 1 && x == 1550.0f && z == 10.0f);
    CHECK(g_fn->GetCheckpointColour(id, &r, &g, &b, &a) == 1 && r == 1 && g == 2 && b == 3 &&
          a == 4);
    CHECK(g_fn->GetCheckpointColour(id, NULL, NULL, NULL, NULL) == 1);
    /* Owners that name nobody: none. */
    CHECK(g_fn->CreateCheckpoint(100, 1, FAR, 0, 0, 0, 0, 1.0f) == 1);
    CHECK(g_fn->CreateCheckpoint(5, 1, FAR, 0, 0, 0, 0, 1.0f) == 2);
    CHECK(g_fn->GetCheckpointOwner(1) == -1 && g_fn->GetCheckpointOwner(2) == -1);

    CHECK(g_fn->SetCheckpointPosition(id, 10.0f, 12.0f, 10.0f) == 1);
    CHECK(g_fn->IsCheckpointStreamedForPlayer(id, g_alice) == 1);
    CHECK(g_fn->IsCheckpointStreamedForPlayer(id, g_bob) == 0);
    CHECK(g_fn->SetCheckpointColour(id, 9, 8, 7, 6) == 1);
    CHECK(g_fn->GetCheckpointColour(id, &r, NULL, &b, &a) == 1 && r == 9 && b == 7 && a == 6);
    CHECK(g_fn->SetCheckpointRadius(id, 7.5f) == 1 && g_fn->GetCheckpointRadius(id) == 7.5f);
    CHECK(g_fn->SetCheckpointWorld(id, 0x10003) == 1 && g_fn->GetCheckpointWorld(id) == 3);
    CHECK(g_fn->IsCheckpointStreamedForPlayer(id, g_alice) == 0);
    CHECK(g_fn->DeleteCheckpoint(0) == 1 && g_fn->DeleteCheckpoint(1) == 1);
    CHECK(g_fn->DeleteCheckpoint(2) == 1 && g_fn->DeleteCheckpoint(2) == 0);
}

/* The same for a sphere: MSG_SPHERE_STREAM_IN (id 0 at (10, 12, 10),
   colour 1, 2, 3, radius 5), MSG_SPHERE_UPDATE with the position,
   MSG_SPHERE_COLOUR 9, 8, 7, MSG_SPHERE_UPDATE with radius 7.5 and
   MSG_SPHERE_STREAM_OUT. */
static void CheckSpheres(void)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t r = 0, g = 0, b = 0;
    int32_t id = g_fn->CreateSphere(g_alice, 0x10001, 2000.0f, 10.0f, 10.0f, 1, 2, 3, 5.0f);
    CHECK(id == 0);
    CHECK(g_fn->GetSphereWorld(id) == 1 && g_fn->GetSphereRadius(id) == 5.0f);
    CHECK(g_fn->GetSphereOwner(id) == g_alice);
    CHECK(g_fn->GetSpherePosition(id, &x, &y, &z) == 1 && x == 1550.0f && z == 10.0f);
    CHECK(g_fn->GetSphereColour(id, &r, &g, &b) == 1 && r == 1 && g == 2 && b == 3);
    CHECK(g_fn->CreateSphere(100, 1, FAR, 0, 0, 0, 1.0f) == 1);
    CHECK(g_fn->GetSphereOwner(1) == -1);

    CHECK(g_fn->SetSpherePosition(id, 10.0f, 12.0f, 10.0f) == 1);
    CHECK(g_fn->IsSphereStreamedForPlayer(id, g_alice) == 1);
    CHECK(g_fn->IsSphereStreamedForPlayer(id, g_bob) == 0);
    CHECK(g_fn->SetSphereColour(id, 9, 8, 7) == 1);
    CHECK(g_fn->GetSphereColour(id, &r, &g, NULL) == 1 && r == 9 && g == 8);
    CHECK(g_fn->SetSphereRadius(id, 7.5f) == 1 && g_fn->GetSphereRadius(id) == 7.5f);
    CHECK(g_fn->SetSphereWorld(id, 0x10003) == 1 && g_fn->GetSphereWorld(id) == 3);
    CHECK(g_fn->DeleteSphere(0) == 1 && g_fn->DeleteSphere(1) == 1 && g_fn->DeleteSphere(1) == 0);
}

/* Ids 0 to 1999 in each pool, the lowest free one first; then -1. Far
   from everybody: nothing is sent. */
static void CheckFullPools(void)
{
    int32_t i;
    int ok = 1;
    for (i = 0; i < 2000; ++i) {
        ok &= g_fn->CreatePickup(1, 1, 1, FAR, 255, 0) == i;
        ok &= g_fn->CreateCheckpoint(-1, 1, FAR, 0, 0, 0, 0, 1.0f) == i;
        ok &= g_fn->CreateSphere(-1, 1, FAR, 0, 0, 0, 1.0f) == i;
    }
    CHECK(ok);
    CHECK(g_fn->CreatePickup(1, 1, 1, FAR, 255, 0) == -1);
    CHECK(g_fn->CreateCheckpoint(-1, 1, FAR, 0, 0, 0, 0, 1.0f) == -1);
    CHECK(g_fn->CreateSphere(-1, 1, FAR, 0, 0, 0, 1.0f) == -1);
    CHECK(g_fn->DeletePickup(1500) == 1 && g_fn->CreatePickup(1, 1, 1, FAR, 0, 0) == 1500);
    for (i = 0, ok = 1; i < 2000; ++i)
        ok &= g_fn->DeletePickup(i) && g_fn->DeleteCheckpoint(i) && g_fn->DeleteSphere(i);
    CHECK(ok);
}

typedef struct {
    const char* name;
    void (*run)(void);
} Group;

static const Group g_groups[] = {
    {"nothing", CheckNothing},
    {"pickups", CheckPickups},
    {"checkpoints", CheckCheckpoints},
    {"spheres", CheckSpheres},
    {"full pools", CheckFullPools},
};

static void OnPluginCommand(uint32_t commandId, const char* text)
{
    size_t i;
    (void)commandId;
    for (i = 0; i < sizeof(g_groups) / sizeof(g_groups[0]); ++i) {
        if (strcmp(text, g_groups[i].name) == 0) {
            g_checks = 0;
            g_failed = 0;
            g_alice = g_fn->GetPlayerIdFromName("Alice");
            g_bob = g_fn->GetPlayerIdFromName("Bob");
            g_groups[i].run();
            g_fn->LogMessage("entity_functions: %s: %d checks, %d failed", text, g_checks,
                             g_failed);
            return;
        }
    }
    g_fn->LogMessage("entity_functions: no group '%s'", text);
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnPluginCommand = OnPluginCommand;
    /* Before the core exists every id names nothing, and nothing is made. */
    CheckNothingAt(0);
    CHECK(g_fn->CreatePickup(1, 1, 1, 0.0f, 0.0f, 0.0f, 255, 1) == -1);
    CHECK(g_fn->CreateCheckpoint(0, 1, 0.0f, 0.0f, 0.0f, 1, 1, 1, 1, 1.0f) == -1);
    CHECK(g_fn->CreateSphere(0, 1, 0.0f, 0.0f, 0.0f, 1, 1, 1, 1.0f) == -1);
    g_fn->LogMessage("entity_functions: before the core: %d checks, %d failed", g_checks,
                     g_failed);
    return 1;
}
