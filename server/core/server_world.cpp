// World settings of the core object: the world block, the game clock, the
// client-settings block, the stored-only world values, spawn classes, the
// world clamp and the core's text lines to clients.
#include <cmath>
#include <cstring>

#include "BitStream.h"
#include "core/server.h"
#include "platform/tick.h"
#include "shared/client_text_record.h"
#include "shared/send_record.h"

namespace {

// More than this since the last MSG_TIME to all, and a passing game minute
// resends the clock so that the clients' own running clocks do not drift.
constexpr uint32_t kTimeResyncInterval = 10000;

constexpr uint32_t kDefaultWorldOptions = 0x2620;
// In the order of SetWorldBounds: max x, min x, max y, min y.
constexpr float kDefaultWorldBounds[4] = {1550.0f, -2350.0f, 1950.0f, -1950.0f};

// The fixed playing area of ClampToWorld.
constexpr float kWorldMinX = -2350.0f, kWorldMaxX = 1550.0f;
// ClampToWorld uses these constants and not m_afWorldBounds, so changing the world bounds does not
// move the clamp.
constexpr float kWorldMinY = -1950.0f, kWorldMaxY = 1950.0f;
constexpr float kWorldMinZ = -100.0f, kWorldMaxZ = 20000.0f;

const CVector kDefaultSpawnPlayerPosition(475.755f, -1717.149f, 63.102f);
const CVector kDefaultSpawnCameraPosition(477.508f, -1720.071f, 65.049f);
const CVector kDefaultSpawnCameraLookAt(475.755f, -1717.149f, 63.102f);

// NaN compares false with both limits and would pass straight through, so non-finite values are
// caught first and become 0, infinities included. A finite value goes to the nearer limit: x 5000
// becomes 1550.
float ClampCoordinate(float value, float min, float max)
{
    if (!IsFiniteFloat(value))
        return 0.0f;
    return value < min ? min : (value > max ? max : value);
}

void SetClamped(CVector* v, float x, float y, float z)
{
    *v = CVector(x, y, z);
    CServer::ClampToWorld(v);
}

// Shared by both kinds of text message, with value holding the colour or the type. Null is sent as
// an empty text, and the length leaves out the terminator.
void SendText(uint32_t playerId, int32_t id, uint32_t value, const char* text)
{
    if (!text)
        text = "";
    SendRecord(playerId, id, ClientTextRecord{value, text, static_cast<uint32_t>(strlen(text))});
}

}  // namespace

// Stores values without sending any of them; clients learn of them through the Send methods or the
// server information.
void CServer::SetWorldDefaults()
{
    m_bUseClasses = 1;
    // The count alone decides which classes exist; the loop also wipes the old entries behind it.
    m_nSpawnClassCount = 0;
    for (SpawnClass& spawnClass : m_aSpawnClasses)
        spawnClass = SpawnClass{};
    m_vecSpawnPlayerPosition = kDefaultSpawnPlayerPosition;
    m_vecSpawnCameraPosition = kDefaultSpawnCameraPosition;
    m_vecSpawnCameraLookAt = kDefaultSpawnCameraLookAt;
    // The size is taken from the member, so the default array must be at least as large.
    memcpy(m_afWorldBounds, kDefaultWorldBounds, sizeof(m_afWorldBounds));
    m_fVehicleRespawnHeight = 200.0f;
    m_bDeathMessages = 1;
    m_bJoinMessages = 1;
    m_bNewPlayerOptionBit8 = 0;

    m_Time.m_nClockByteA = 0;
    m_Time.m_nHour = 12;
    m_Time.m_nMinute = 0;
    m_Time.m_nTimeRate16 = 0;
    // A rate of 0 keeps the clock standing at 12:00 until SetTimeRate gives it another.
    m_nTimeRate = 0;
    m_nClockTick = m_nTick;
    m_nLastTimeSyncTick = 0;

    m_World.m_nWorldOptions = kDefaultWorldOptions;
    m_World.m_fWorldFloatA = 0.008f;
    m_World.m_fWorldFloatB = 1.0f;
    m_World.m_fWorldFloatC = 6.0f;
    m_World.m_fWorldFloatD = 10000.0f;
    m_World.m_nWorldByteE = 0;

    m_ClientSettings.m_nValue1 = 4096;
    m_ClientSettings.m_nValue2 = 2048;
    m_ClientSettings.m_fValue3 = 2.0f;
    m_ClientSettings.m_fValue4 = 3.0f;
    m_ClientSettings.m_nColour = 0xC8C8C8;
    m_ClientSettings.m_nValue6 = 4000;
    m_ClientSettings.m_nValue7 = 2000;
}

// An option already in the wanted state sends nothing. A change sends the whole world block, not
// just the one bit.
void CServer::SetWorldOption(uint32_t mask, bool on)
{
    if (IsWorldOptionSet(mask) == on)
        return;
    if (on)
        m_World.m_nWorldOptions |= mask;
    else
        m_World.m_nWorldOptions &= ~mask;
    SendWorldSettings(kAllPlayers);
}

// This and the setters after it store the value without a range check and send the block even if
// nothing changed, unlike SetWorldOption.
void CServer::SetWorldFloatA(float value)
{
    m_World.m_fWorldFloatA = value;
    SendWorldSettings(kAllPlayers);
}

void CServer::SetWorldFloatB(float value)
{
    m_World.m_fWorldFloatB = value;
    SendWorldSettings(kAllPlayers);
}

void CServer::SetWorldFloatC(float value)
{
    m_World.m_fWorldFloatC = value;
    SendWorldSettings(kAllPlayers);
}

void CServer::SetWorldFloatD(float value)
{
    m_World.m_fWorldFloatD = value;
    SendWorldSettings(kAllPlayers);
}

void CServer::SetWorldByteE(uint8_t value)
{
    m_World.m_nWorldByteE = value;
    SendWorldSettings(kAllPlayers);
}

// Takes one player's id or kAllPlayers and sends the block as it stands, so a setter must store
// its value before calling this.
void CServer::SendWorldSettings(uint32_t playerId) { SendRecord(playerId, MSG_WORLD_SETTINGS, m_World); }

// The hour is stored and sent as given. One past 23 is folded when the clock next advances: 25
// becomes 1, unless the minutes carry a further hour.
void CServer::SetHour(uint8_t value)
{
    m_Time.m_nHour = value;
    SendTime(kAllPlayers);
}

// A minute past 59 is likewise sent as given and folded later: 10:75 becomes 11:16 when the next
// minute passes.
void CServer::SetMinute(uint8_t value)
{
    m_Time.m_nMinute = value;
    SendTime(kAllPlayers);
}

void CServer::SetClockByteA(uint8_t value)
{
    m_Time.m_nClockByteA = value;
    SendTime(kAllPlayers);
}

void CServer::SetTimeRate(uint32_t msPerGameMinute)
{
    m_nTimeRate = msPerGameMinute;
    // Counting restarts now, so time gathered under the old rate is not converted at the new one.
    m_nClockTick = m_nTick;
    // The message field has 16 bits and takes the low half of the rate; the server's own clock
    // runs on the full number.
    m_Time.m_nTimeRate16 = static_cast<uint16_t>(msPerGameMinute & 0xFFFF);
    SendTime(kAllPlayers);
}

// Only a send to everyone restarts the resync interval. A send to one player must not, since the
// other clients' clocks are still due for theirs.
void CServer::SendTime(uint32_t playerId)
{
    if (playerId == kAllPlayers)
        m_nLastTimeSyncTick = m_nTick;
    SendRecord(playerId, MSG_TIME, m_Time);
}

void CServer::UpdateClock()
{
    // A rate of 0 means a stopped clock and would also divide by zero below.
    if (m_nTimeRate == 0)
        return;
    // Whole minutes only: at 1000 ms a minute, 2500 elapsed ms give 2 minutes, m_nClockTick moves
    // on by 2000 and 500 stay for later.
    uint32_t minutes = TickElapsed(m_nTick, m_nClockTick) / m_nTimeRate;
    if (minutes == 0)
        return;
    // The remainder carries over to the next frame.
    m_nClockTick += m_nTimeRate * minutes;
    // The clock advances before the resync so that the message carries the new time. A resync can
    // happen only in a frame in which a minute passed.
    AdvanceClock(minutes);
    if (TickPassed(m_nTick, m_nLastTimeSyncTick, kTimeResyncInterval))
        SendTime(kAllPlayers);
}

// Summed in wide numbers: an 8-bit minute sum would lose whole hours once it
// passed 255 (a long stall of the frame, or a minute set out of range).
void CServer::AdvanceClock(uint32_t minutes)
{
    // From 23:50, 75 minutes give a total of 125: the hour becomes (23 + 2) % 24 = 1 and the
    // minute 5. Days are not counted.
    uint64_t total = static_cast<uint64_t>(m_Time.m_nMinute) + minutes;
    m_Time.m_nHour = static_cast<uint8_t>((m_Time.m_nHour + total / 60) % 24);
    m_Time.m_nMinute = static_cast<uint8_t>(total % 60);
}

// The block is copied, so the caller keeps his own. Null changes nothing and sends nothing.
void CServer::SetClientSettingsBlock(const ClientSettingsBlock* block)
{
    if (!block)
        return;
    m_ClientSettings = *block;
    SendClientSettingsBlock(kAllPlayers);
}

void CServer::GetClientSettingsBlock(ClientSettingsBlock* out) const
{
    if (out)
        *out = m_ClientSettings;
}

void CServer::SendClientSettingsBlock(uint32_t playerId)
{
    SendRecord(playerId, MSG_CLIENT_SETTINGS_BLOCK, m_ClientSettings);
}

// Each maximum comes before its minimum, and the values are not compared or clamped. Nothing is
// sent here: SendServerInfo copies the array into a joining player's first message.
void CServer::SetWorldBounds(float maxX, float minX, float maxY, float minY)
{
    m_afWorldBounds[0] = maxX;
    m_afWorldBounds[1] = minX;
    m_afWorldBounds[2] = maxY;
    m_afWorldBounds[3] = minY;
}

// The three spawn setters store the clamped point, so reading it back can differ from what was
// passed: x 3000 is kept as 1550.
void CServer::SetSpawnPlayerPosition(float x, float y, float z)
{
    SetClamped(&m_vecSpawnPlayerPosition, x, y, z);
}

void CServer::SetSpawnCameraPosition(float x, float y, float z)
{
    SetClamped(&m_vecSpawnCameraPosition, x, y, z);
}

void CServer::SetSpawnCameraLookAt(float x, float y, float z)
{
    SetClamped(&m_vecSpawnCameraLookAt, x, y, z);
}

// Returns the index of the stored copy, counting from 0, or -1 for null or a full table.
// SetWorldDefaults starts the numbering again.
int32_t CServer::AddSpawnClass(const SpawnClass* spawnClass)
{
    if (!spawnClass || m_nSpawnClassCount >= kMaxSpawnClasses)
        return -1;
    m_aSpawnClasses[m_nSpawnClassCount] = *spawnClass;
    return static_cast<int32_t>(m_nSpawnClassCount++);
}

const SpawnClass* CServer::GetSpawnClass(int32_t index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<uint32_t>(index) >= m_nSpawnClassCount)
        return nullptr;
    // Points into the server's own array: adding classes does not move the entry, but
    // SetWorldDefaults overwrites it.
    return &m_aSpawnClasses[index];
}

// Each axis is clamped on its own, in place: (2000, NaN, -500) becomes (1550, 0, -100).
void CServer::ClampToWorld(CVector* position)
{
    if (!position)
        return;
    position->x = ClampCoordinate(position->x, kWorldMinX, kWorldMaxX);
    position->y = ClampCoordinate(position->y, kWorldMinY, kWorldMaxY);
    position->z = ClampCoordinate(position->z, kWorldMinZ, kWorldMaxZ);
}

void CServer::SendClientMessage(uint32_t playerId, uint32_t colour, const char* text)
{
    SendText(playerId, MSG_CLIENT_MESSAGE, colour, text);
}

// Same record as SendClientMessage; only the message id and the meaning of the number differ.
void CServer::SendGameMessage(uint32_t playerId, uint32_t type, const char* text)
{
    SendText(playerId, MSG_GAME_MESSAGE, type, text);
}

bool IsFiniteFloat(float value) { return std::isfinite(value); }
