/* object_functions: calls the object functions of the table in a server
 * with joined, spawned players (Alice at the origin, Bob 1000 units east of
 * her, Carol 1000 units west) and checks what each answers.
 *
 * The test runs one group of checks at a time: the plugin command whose
 * text names the group (SendPluginCommand), in the order of the groups
 * below; the groups that change objects say in their comment what the
 * players receive, and the test checks those messages. Two groups run
 * without a command: inside the entry point, before the core exists,
 * nothing names an object; and in OnObjectTouched the plugin deletes the
 * object, which is then pending: it still answers, and changes nothing.
 *
 * Each failed check logs "object_functions: FAIL line <n>: <check>"; each
 * group ends with "object_functions: <group>: <n> checks, <m> failed". */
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
        g_fn->LogMessage("object_functions: FAIL line %d: %s", line, what);
    }
}
#define CHECK(expr) Check((expr) != 0, #expr, __LINE__)
#define COUNT(table) (sizeof(table) / sizeof((table)[0]))

static void Begin(void)
{
    g_checks = 0;
    g_failed = 0;
}

static void End(const char* group)
{
    g_fn->LogMessage("object_functions: %s: %d checks, %d failed", group, g_checks, g_failed);
}

static int Near(float a, float b) { return fabsf(a - b) < 1e-4f; }

static int32_t g_alice, g_bob, g_carol;

/* Position, rotation and Euler angles through all pointers. */
static void CheckPlace(int32_t id, float x, float y, float z, float qz, float qw, float ez)
{
    float px = 7, py = 7, pz = 7, rx = 7, ry = 7, rz = 7, rw = 7, ex = 7, ey = 7, e = 7;
    CHECK(g_fn->GetObjectPosition(id, &px, &py, &pz) == 1);
    CHECK(Near(px, x) && Near(py, y) && Near(pz, z));
    CHECK(g_fn->GetObjectRotation(id, &rx, &ry, &rz, &rw) == 1);
    CHECK(Near(rx, 0) && Near(ry, 0) && Near(rz, qz) && Near(rw, qw));
    CHECK(g_fn->GetObjectRotationEuler(id, &ex, &ey, &e) == 1);
    CHECK(Near(ex, 0) && Near(ey, 0) && Near(e, ez));
}

/* Every object function on an id that names no object: the failure value,
   nothing written through the pointers, nothing sent. */
static void CheckNoObject(int32_t id)
{
    float x = 7, y = 7, z = 7, w = 7;
    CHECK(g_fn->DeleteObject(id) == 0);
    CHECK(g_fn->IsObjectStreamedForPlayer(id, 0) == 0);
    CHECK(g_fn->GetObjectModel(id) == 0);
    CHECK(g_fn->SetObjectWorld(id, 2) == 0);
    CHECK(g_fn->GetObjectWorld(id) == -1);
    CHECK(g_fn->SetObjectAlpha(id, 9, 0) == 0);
    CHECK(g_fn->GetObjectAlpha(id) == 0);
    CHECK(g_fn->MoveObjectTo(id, 1, 2, 3, 100) == 0);
    CHECK(g_fn->MoveObjectBy(id, 1, 2, 3, 100) == 0);
    CHECK(g_fn->SetObjectPosition(id, 1, 2, 3) == 0);
    CHECK(g_fn->RotateObjectTo(id, 0, 0, 0, 1, 100) == 0);
    CHECK(g_fn->RotateObjectToEuler(id, 0, 0, 1, 100) == 0);
    CHECK(g_fn->RotateObjectBy(id, 0, 0, 0, 1, 100) == 0);
    CHECK(g_fn->RotateObjectByEuler(id, 0, 0, 1, 100) == 0);
    CHECK(g_fn->SetObjectFlagBit0(id, 1) == 0);
    CHECK(g_fn->GetObjectFlagBit0(id) == 0);
    CHECK(g_fn->SetObjectFlagBit1(id, 1) == 0);
    CHECK(g_fn->GetObjectFlagBit1(id) == 0);
    CHECK(g_fn->GetObjectPosition(id, &x, &y, &z) == 0);
    CHECK(g_fn->GetObjectRotation(id, &x, &y, &z, &w) == 0);
    CHECK(g_fn->GetObjectRotationEuler(id, &x, &y, &z) == 0);
    CHECK(x == 7 && y == 7 && z == 7 && w == 7);
}

static void CheckBeforeTheCore(void)
{
    Begin();
    CHECK(g_fn->CreateObject(1, 1, 0, 0, 0, 255) == -1);
    CheckNoObject(0);
    End("before the core");
}

/* No object exists yet. */
static void CheckNone(void)
{
    const int32_t ids[] = {0, 2999, 3000, -1};
    size_t i;
    for (i = 0; i < COUNT(ids); ++i)
        CheckNoObject(ids[i]);
}

/* Object 0 near Alice and object 1 near Bob: each receives the 206 of his.
   Object 1 is deleted again: Bob receives its 207. */
static void CheckCreate(void)
{
    CHECK(g_fn->CreateObject(0x12345, 0x10001, 10, 0, 5, 0x1FF) == 0);
    CHECK(g_fn->CreateObject(7, 1, 1000, 0, 5, 255) == 1);
    CHECK(g_fn->GetObjectModel(0) == 0x2345);
    CHECK(g_fn->GetObjectWorld(0) == 1);
    CHECK(g_fn->GetObjectAlpha(0) == 0xFF);
    CHECK(g_fn->GetObjectFlagBit0(0) == 0 && g_fn->GetObjectFlagBit1(0) == 0);
    CheckPlace(0, 10, 0, 5, 0, 1, 0);
    CHECK(g_fn->GetObjectPosition(0, NULL, NULL, NULL) == 1);
    CHECK(g_fn->GetObjectRotation(0, NULL, NULL, NULL, NULL) == 1);
    CHECK(g_fn->IsObjectStreamedForPlayer(0, g_alice) == 1);
    CHECK(g_fn->IsObjectStreamedForPlayer(0, g_bob) == 0);
    CHECK(g_fn->IsObjectStreamedForPlayer(1, g_bob) == 1);
    CHECK(g_fn->IsObjectStreamedForPlayer(0, 100) == 0);
    CHECK(g_fn->DeleteObject(1) == 1);
    CHECK(g_fn->DeleteObject(1) == 0);
    CHECK(g_fn->GetObjectWorld(1) == -1);
}

/* To Alice, in this order: MSG_OBJECT_ALPHA (128, fade 0x0010),
   MSG_OBJECT_FLAGS 2, 3 and 1 (bit 1 set twice sends once), then
   MSG_OBJECT_MOVE_TO to (110, 0, 5) and MSG_OBJECT_ROTATE_TO to a turn of 1
   about z, both over 2000 ms. The world change to 0 sends nothing. */
static void CheckChange(void)
{
    CHECK(g_fn->SetObjectWorld(0, 0x10000) == 1);
    CHECK(g_fn->GetObjectWorld(0) == 0);
    CHECK(g_fn->SetObjectAlpha(0, 128, 0x10010) == 1);
    CHECK(g_fn->GetObjectAlpha(0) == 128);
    CHECK(g_fn->SetObjectFlagBit1(0, 1) == 1);
    CHECK(g_fn->SetObjectFlagBit1(0, 7) == 1);
    CHECK(g_fn->SetObjectFlagBit0(0, 1) == 1);
    CHECK(g_fn->SetObjectFlagBit1(0, 0) == 1);
    CHECK(g_fn->GetObjectFlagBit0(0) == 1 && g_fn->GetObjectFlagBit1(0) == 0);
    CHECK(g_fn->MoveObjectTo(0, 110, 0, 5, 2000) == 1);
    CHECK(g_fn->RotateObjectToEuler(0, 0, 0, 1.0f, 2000) == 1);
    CHECK(g_fn->IsObjectStreamedForPlayer(0, g_alice) == 1);
}

/* 1000 ms later, half way: nothing is sent. */
static void CheckMidway(void) { CheckPlace(0, 60, 0, 5, sinf(0.25f), cosf(0.25f), 0.5f); }

/* To Alice: MSG_OBJECT_POSITION (110, 10, 5) (the running move's target
   moved by 10 in y, at once), then MSG_OBJECT_ROTATION twice with the
   running rotation's target (a turn of 1 about z), once turned by the
   identity and once by Euler angles of 0, then MSG_OBJECT_POSITION
   (20, 0, 5) and MSG_OBJECT_ROTATION identity. */
static void CheckRelative(void)
{
    CHECK(g_fn->MoveObjectBy(0, 0, 10, 0, 0) == 1);
    CHECK(g_fn->RotateObjectBy(0, 0, 0, 0, 1, 0) == 1);
    CHECK(g_fn->RotateObjectByEuler(0, 0, 0, 0, 0) == 1);
    CheckPlace(0, 110, 10, 5, sinf(0.5f), cosf(0.5f), 1.0f);
    CHECK(g_fn->SetObjectPosition(0, 20, 0, 5) == 1);
    CHECK(g_fn->RotateObjectTo(0, 0, 0, 0, 1, 0) == 1);
    CheckPlace(0, 20, 0, 5, 0, 1, 0);
}

/* The test has Alice stand on object 0 and Bob on object 1, which is
   gone. */
static void CheckStanding(void)
{
    CHECK(g_fn->GetPlayerStandingOnObject(g_alice) == 0);
    CHECK(g_fn->GetPlayerStandingOnObject(g_bob) == -1);
    CHECK(g_fn->GetPlayerStandingOnObject(g_carol) == -1);
    CHECK(g_fn->GetPlayerStandingOnObject(100) == -1);
}

/* The object is held by the report: the deletion waits, the object still
   answers, its setters answer 1 and send nothing. */
static void OnObjectTouched(int32_t objectId, int32_t playerId)
{
    float x = 7;
    Begin();
    CHECK(playerId == g_alice);
    CHECK(g_fn->DeleteObject(objectId) == 0);
    CHECK(g_fn->GetObjectWorld(objectId) == 0);
    CHECK(g_fn->GetObjectModel(objectId) == 0x2345);
    CHECK(g_fn->SetObjectAlpha(objectId, 1, 0) == 1);
    CHECK(g_fn->GetObjectAlpha(objectId) == 128);
    CHECK(g_fn->MoveObjectTo(objectId, 1, 2, 3, 0) == 1);
    CHECK(g_fn->SetObjectFlagBit1(objectId, 1) == 1 && g_fn->GetObjectFlagBit1(objectId) == 0);
    CHECK(g_fn->GetObjectPosition(objectId, &x, NULL, NULL) == 1 && x == 20);
    CHECK(g_fn->IsObjectStreamedForPlayer(objectId, g_alice) == 1);
    CHECK(g_fn->DeleteObject(objectId) == 0);
    End("pending");
}

typedef struct {
    const char* name;
    void (*run)(void);
} Group;

static const Group g_groups[] = {
    {"none", CheckNone},         {"create", CheckCreate},     {"change", CheckChange},
    {"midway", CheckMidway},     {"relative", CheckRelative}, {"standing", CheckStanding},
};

static void OnPluginCommand(uint32_t commandId, const char* text)
{
    size_t i;
    (void)commandId;
    for (i = 0; i < COUNT(g_groups); ++i) {
        if (strcmp(text, g_groups[i].name) == 0) {
            Begin();
            g_alice = g_fn->GetPlayerIdFromName("Alice");
            g_bob = g_fn->GetPlayerIdFromName("Bob");
            g_carol = g_fn->GetPlayerIdFromName("Carol");
            g_groups[i].run();
            End(text);
            return;
        }
    }
    g_fn->LogMessage("object_functions: no group '%s'", text);
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnPluginCommand = OnPluginCommand;
    callbacks->OnObjectTouched = OnObjectTouched;
    CheckBeforeTheCore();
    return 1;
}
