// Announcements: joins and leaves go to the log and, while join messages
// are on, as chat lines to every player; deaths go as chat lines while death
// messages are on. All of them through the plugin function table.
#include <cstdint>

#include "core/disconnect_reason.h"
#include "core/server.h"
#include "core/server_output.h"

namespace {

// The base colour handed to ServerChatLine for the join, leave and death lines alike; player
// colours are set inside the text by the [#%06X] codes.
constexpr uint32_t kAnnouncementColour = 0xB0B0B0FF;

// Indexed by the death reason.
const char* const g_apszWeaponNames[] = {
    "fists", "knuckles", "a screwdriver", "a golf club", "a nightstick", "a knife",
    "a baseball bat", "a hammer", "a meat cleaver", "a machete", "a katana", "a chainsaw",
    "a grenade", "a remote grenade", "tear gas", "a molotov cocktail", "a rocket", "a Colt 45",
    "a Python", "a shotgun", "a SPAS shotgun", "a stubby shotgun", "a Tec9", "an Uzi",
    "a silenced Ingrams", "an MP5", "an M4", "a Ruger", "a sniper rifle", "a scoped rifle",
    "a rocket", "fire", "an M60", "a minigun", "a detonator", "a helicannon", "a camera",
    "unknown", "unknown", "a car", "a car", "an explosion", "a driveby weapon", "water",
    "collision", "unknown", "unknown", "unknown", "unknown", "unknown", "water", "collision",
    "unknown", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown",
    "helicopter blades", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown",
    "unknown", "unknown", "nothing",
};
// Signed, so that GetWeaponName can compare it with its signed reason without a mixed-sign
// comparison.
constexpr int32_t kWeaponNameCount =
    static_cast<int32_t>(sizeof(g_apszWeaponNames) / sizeof(g_apszWeaponNames[0]));
// Catches a name added or dropped, which would shift every later reason to the wrong text. Two
// names swapped keep the count at 70 and pass unnoticed.
static_assert(kWeaponNameCount == 70, "one name per death reason 0 to 69");

// Indexed by body part, 0 to 7. The last entry must stay at kBodyPartCar, which GetLoneDeathText
// tests by number.
const char* const kBodyPartNames[] = {"to body",      "to torso",     "to left arm",
                                      "to right arm", "to left leg",  "to right leg",
                                      "to head",      "hitting his car"};

// The reasons that the code below treats specially. Up to 51 they are also indices into
// g_apszWeaponNames, so the two must be kept in step; DEATH_SUICIDE is 70, one past the table's
// end, and has no weapon name. The uint32_t base matches the type of the reason passed in.
enum DeathReason : uint32_t {
    DEATH_TEAR_GAS = 14,
    DEATH_FIRE = 31,
    DEATH_CAR = 39,
    DEATH_CAR_B = 40,
    DEATH_EXPLOSION = 41,
    DEATH_WATER = 43,
    DEATH_COLLISION = 44,
    DEATH_WATER_B = 50,
    DEATH_EXPLOSION_B = 51,
    DEATH_SUICIDE = 70,
};
// Used only to tell a car crash from a fall when the reason is DEATH_CAR.
constexpr uint32_t kBodyPartCar = 7;

// The suffix carries its own leading space, so callers put it straight after "disconnected".
// DISCONNECT_QUIT and any value outside the enum take the default and add nothing, which matters
// because a client can send any byte.
const char* GetDisconnectSuffix(uint8_t reason)
{
    switch (reason) {
    case DISCONNECT_TIMEOUT:
        return " (timeout)";
    case DISCONNECT_KICKED:
        return " (kicked)";
    case DISCONNECT_CRASHED:
        return " (crashed)";
    case DISCONNECT_PROBABLE_CHEATING:
        return " (probable cheating)";
    default:
        return "";
    }
}

// What a death without a killer did to the victim.
const char* GetLoneDeathText(uint32_t reason, uint32_t bodyPart)
{
    // The body part counts for DEATH_CAR alone: reason 39 with part 7 gives "died in a car crash",
    // with any other part "fell to death". DEATH_CAR_B is always a fall. A reason without a case
    // still gets a usable text from the default, so the result is never null.
    switch (reason) {
    case DEATH_WATER:
    case DEATH_WATER_B:
        return "drowned";
    case DEATH_SUICIDE:
        return "committed suicide";
    case DEATH_EXPLOSION:
    case DEATH_EXPLOSION_B:
        return "exploded";
    case DEATH_CAR:
        return bodyPart == kBodyPartCar ? "died in a car crash" : "fell to death";
    case DEATH_CAR_B:
    case DEATH_COLLISION:
        return "fell to death";
    case DEATH_FIRE:
        return "burned to death";
    case DEATH_TEAR_GAS:
        return "choked to death";
    default:
        return "died for some reason";
    }
}

}  // namespace

// Accepts any value: below 0 or from 70 on it returns "unknown". AnnounceDeath casts an unsigned
// reason to get here, so 0xFFFFFFFF arrives as -1 and the lower bound catches it. The text is
// static and must not be freed.
const char* CServer::GetWeaponName(int32_t reason)
{
    return reason >= 0 && reason < kWeaponNameCount ? g_apszWeaponNames[reason] : "unknown";
}

// The argument is unsigned, so the upper bound alone covers every bad value; 8 and above give
// "unknown".
const char* CServer::GetBodyPartName(uint32_t bodyPart)
{
    return bodyPart < sizeof(kBodyPartNames) / sizeof(kBodyPartNames[0]) ? kBodyPartNames[bodyPart]
                                                                         : "unknown";
}

// Decides whether AnnounceDeath names the body part after the weapon. The reasons listed here
// leave it out; any other, including one outside the name table, counts as plain.
bool CServer::IsPlainWeapon(uint32_t reason)
{
    switch (reason) {
    case DEATH_TEAR_GAS:
    case DEATH_FIRE:
    case DEATH_CAR:
    case DEATH_CAR_B:
    case DEATH_EXPLOSION:
    case DEATH_COLLISION:
    case DEATH_EXPLOSION_B:
        return false;
    default:
        return true;
    }
}

void CServer::AnnounceConnect(uint32_t id, const char* name)
{
    ServerLogLine("Player '%s' ID %d connected.", name, static_cast<int>(id));
    // The setting governs the chat line alone; the log line above is written either way.
    if (GetJoinMessages())
        ServerChatLine(kAnnouncementColour, "*> %s connected. <*", name);
}

void CServer::AnnounceDisconnect(uint32_t id, const char* name, uint8_t reason)
{
    // Worked out once, so that the log and the chat give the same cause, such as "disconnected
    // (timeout)".
    const char* suffix = GetDisconnectSuffix(reason);
    ServerLogLine("Player '%s' ID %d disconnected%s.", name, static_cast<int>(id), suffix);
    if (GetJoinMessages())
        ServerChatLine(kAnnouncementColour, "*> %s disconnected%s. <*", name, suffix);
}

// The victim is required, while a null killer marks a death that nobody else caused and selects
// the shorter wording.
void CServer::AnnounceDeath(const AnnouncedPlayer& victim, const AnnouncedPlayer* killer,
                            uint32_t reason, uint32_t bodyPart)
{
    if (!GetDeathMessages())
        return;
    // Must come before the weapon lines, which read the killer's name and colour.
    if (!killer) {
        ServerChatLine(kAnnouncementColour, "*> [#%06X]%s[$FF] %s. <*", victim.colour,
                       victim.name, GetLoneDeathText(reason, bodyPart));
        return;
    }
    // Reason 17 with body part 6 ends in "with a Colt 45 to head", while reason 41 ends in "with
    // an explosion" whatever the body part.
    const char* weapon = GetWeaponName(static_cast<int32_t>(reason));
    if (IsPlainWeapon(reason))
        ServerChatLine(kAnnouncementColour,
                       "*> [#%06X]%s[$FF] killed [#%06X]%s[$FF] with %s %s. <*", killer->colour,
                       killer->name, victim.colour, victim.name, weapon, GetBodyPartName(bodyPart));
    else
        ServerChatLine(kAnnouncementColour, "*> [#%06X]%s[$FF] killed [#%06X]%s[$FF] with %s. <*",
                       killer->colour, killer->name, victim.colour, victim.name, weapon);
}
