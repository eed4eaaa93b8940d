/* stream_burst: fills every entity pool far from everyone, and on a
 * player's command "burst" moves every entity at once next to the players,
 * so that each spawned player streams in the whole world in one frame.
 *
 * Players spawn at the one class it adds, so everyone stands at the
 * meeting point and within every kind's add radius of all of it. At the
 * start it logs "stream_burst: <v> vehicles, <o> objects, <p> pickups,
 * <c> checkpoints, <s> spheres" for what it created, and each burst ends
 * with "stream_burst: moved <n> entities". */
#include <string.h>

#include "sandreth_plugin.h"

enum {
    VEHICLES = 1000,
    OBJECTS = 3000,
    PICKUPS = 2000,
    CHECKPOINTS = 2000,
    SPHERES = 2000,
    /* The allowed vehicle models run from 130 to 236, save these three. */
    FIRST_MODEL = 130,
    MODELS = 107,
    WORLD = 1,
    NO_OWNER = -1,
    /* Entities stand on a square of SPREAD by SPREAD cells around the
       point: well inside the smallest add radius, that of pickups. */
    SPREAD = 40
};

/* The players' spawn point and the entities' first place, some 2 000
   apart: farther than any keep radius. */
static const float kMeetX = 100.0f, kMeetY = 100.0f, kZ = 20.0f;
static const float kFarX = 1500.0f, kFarY = 1900.0f;

static PluginFunctionTable* g_fn;

static int AllowedModel(int32_t model) { return model != 165 && model != 180 && model != 181; }

/* The next allowed model after the one given, in turn. */
static int32_t NextModel(int32_t model)
{
    do
        model = FIRST_MODEL + (model - FIRST_MODEL + 1) % MODELS;
    while (!AllowedModel(model));
    return model;
}

static int CreateVehicles(void)
{
    int created = 0;
    int32_t model = FIRST_MODEL;
    int i;
    for (i = 0; i < VEHICLES; ++i, model = NextModel(model))
        created += g_fn->CreateVehicle(model, WORLD, kFarX, kFarY, kZ, 0.0f, 1, 2) > 0;
    return created;
}

static int CreateObjects(void)
{
    int created = 0;
    int i;
    for (i = 0; i < OBJECTS; ++i)
        created += g_fn->CreateObject(1000 + i % 100, WORLD, kFarX, kFarY, kZ, 255) >= 0;
    return created;
}

static int CreatePickups(void)
{
    int created = 0;
    int i;
    for (i = 0; i < PICKUPS; ++i)
        created += g_fn->CreatePickup(366, WORLD, 1, kFarX, kFarY, kZ, 255, 0) >= 0;
    return created;
}

static int CreateCheckpoints(void)
{
    int created = 0;
    int i;
    for (i = 0; i < CHECKPOINTS; ++i)
        created += g_fn->CreateCheckpoint(NO_OWNER, WORLD, kFarX, kFarY, kZ, 255, 0, 0, 255,
                                          2.0f) >= 0;
    return created;
}

static int CreateSpheres(void)
{
    int created = 0;
    int i;
    for (i = 0; i < SPHERES; ++i)
        created += g_fn->CreateSphere(NO_OWNER, WORLD, kFarX, kFarY, kZ, 0, 0, 255, 2.0f) >= 0;
    return created;
}

static uint32_t OnServerInitialise(void)
{
    int vehicles, objects, pickups, checkpoints, spheres;
    g_fn->AddPlayerClass(0, 0xFFFFFFFFu, 0, kMeetX, kMeetY, kZ, 0.0f, 0, 0, 0, 0, 0, 0);
    vehicles = CreateVehicles();
    objects = CreateObjects();
    pickups = CreatePickups();
    checkpoints = CreateCheckpoints();
    spheres = CreateSpheres();
    g_fn->LogMessage("stream_burst: %d vehicles, %d objects, %d pickups, %d checkpoints, "
                     "%d spheres",
                     vehicles, objects, pickups, checkpoints, spheres);
    return 1;
}

/* The place of the i-th entity of a kind beside the meeting point. */
static float SpreadX(int i) { return kMeetX + (float)(i % SPREAD) - SPREAD / 2; }
static float SpreadY(int i) { return kMeetY + (float)(i / SPREAD % SPREAD) - SPREAD / 2; }

static int MoveAll(void)
{
    int moved = 0;
    int i;
    for (i = 0; i < VEHICLES; ++i)
        moved += g_fn->SetVehiclePosition(i + 1, SpreadX(i), SpreadY(i), kZ, 0) != 0;
    for (i = 0; i < OBJECTS; ++i)
        moved += g_fn->SetObjectPosition(i, SpreadX(i), SpreadY(i), kZ) != 0;
    for (i = 0; i < PICKUPS; ++i)
        moved += g_fn->SetPickupPosition(i, SpreadX(i), SpreadY(i), kZ) != 0;
    for (i = 0; i < CHECKPOINTS; ++i)
        moved += g_fn->SetCheckpointPosition(i, SpreadX(i), SpreadY(i), kZ) != 0;
    for (i = 0; i < SPHERES; ++i)
        moved += g_fn->SetSpherePosition(i, SpreadX(i), SpreadY(i), kZ) != 0;
    return moved;
}

static uint32_t OnPlayerCommand(int32_t playerId, const char* text)
{
    (void)playerId;
    if (strcmp(text, "burst") == 0)
        g_fn->LogMessage("stream_burst: moved %d entities", MoveAll());
    return 1;
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnServerInitialise = OnServerInitialise;
    callbacks->OnPlayerCommand = OnPlayerCommand;
    return 1;
}
