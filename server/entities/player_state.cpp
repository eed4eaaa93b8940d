// The player's setters, senders and relays, and the messages by which each
// change reaches himself, his observers or every connection.
#include <BitStream.h>

#include "core/globals.h"
#include "core/safe_str.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "plugins/plugin_manager.h"
#include "shared/ip_text.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"
#include "world/markers.h"
#include "shared/msg_player.h"
#include "shared/msg_player_state.h"

namespace {

constexpr int32_t kMaxAlpha = 255;
constexpr int32_t kMaxFadeTime = 50000;
constexpr uint32_t kNoRecipientColour = 0xB0B0B0FF;

// Works on full integers, so callers can limit a value before narrowing it.
int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Reaches every connection, not just observers. Without a network manager nothing is sent, but the
// change the caller stored remains.
void Broadcast(const RakNet::BitStream& bs)
{
    if (g_pNetworkManager)
        g_pNetworkManager->Broadcast(bs);
}

}  // namespace

// Renames a player under the same rule as a joining one, except that an overlong name is cut by
// the copy instead of refused. Every connection is told, then the plugins get both names.
bool CPlayer::SetName(const char* name)
{
    // One byte short of the field: a new name has at most 23 characters.
    char newName[kMaxPlayerNameSize - 1];
    SafeStrCopy(newName, name, sizeof(newName));
    // His own current name counts as taken, so a change of case alone, "Bob" to "BOB", is refused.
    if (!CPlayerPool::SanitiseName(newName) || !m_pPool->IsNameFree(newName))
        return false;
    // Saved before the field is overwritten, because the event below needs it.
    char oldName[kMaxPlayerNameSize];
    SafeStrCopy(oldName, m_szName, sizeof(oldName));
    SafeStrCopy(m_szName, newName, sizeof(m_szName));

    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_NAME, MsgPlayerName{m_nKey, m_szName});
    Broadcast(bs);
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerNameChange(m_nId, oldName, newName);
    return true;
}

void CPlayer::SetSkin(uint8_t skin, bool send) { SetShownByte(&m_nSkin, skin, send, MSG_PLAYER_SKIN); }

void CPlayer::SetTeam(uint8_t team, bool send) { SetShownByte(&m_nTeam, team, send, MSG_PLAYER_TEAM); }

// Common path of skin and team. With send false only the field changes, for callers that need no
// message. A player pending delete keeps his old value.
void CPlayer::SetShownByte(uint8_t* field, uint8_t value, bool send, int32_t messageId)
{
    if (IsPendingDelete())
        return;
    *field = value;
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, messageId, MsgPlayerByte{m_nId, value});
    SendToObserversAndSelf(bs);
}

void CPlayer::SetColour(uint32_t colour, bool send)
{
    if (IsPendingDelete())
        return;
    // Drops the top byte: 0xFFAA5500 is stored and sent as 0xAA5500.
    m_nColour = colour & 0xFFFFFF;
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_COLOUR, MsgPlayerColour{m_nId, m_nColour});
    // Goes to every connection, unlike skin and team, which only observers and he himself receive.
    Broadcast(bs);
}

void CPlayer::SetAlpha(int32_t alpha, int32_t fadeTime)
{
    if (IsPendingDelete())
        return;
    // Limited before the cast: 300 becomes 255, where a bare cast would give 44.
    m_nAlpha = static_cast<uint8_t>(Clamp(alpha, 0, kMaxAlpha));
    // The upper limit of 50000 fits 16 bits; a fade of 70000 is cut to it, where a bare cast would
    // wrap to 4464.
    uint16_t fade = static_cast<uint16_t>(Clamp(fadeTime, 0, kMaxFadeTime));
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_ALPHA, MsgPlayerAlpha{m_nId, m_nAlpha, fade});
    SendToObserversAndSelf(bs);
}

void CPlayer::SetHealth(uint8_t health, bool send)
{
    SetGuardedByte(&m_nHealth, health, send, MSG_SET_HEALTH, SERVER_CHANGE_HEALTH);
}

void CPlayer::SetArmour(uint8_t armour, bool send)
{
    SetGuardedByte(&m_nArmour, armour, send, MSG_SET_ARMOUR, SERVER_CHANGE_ARMOUR);
}

// Common path of health and armour. Only a sent change is stamped; with send false the value is
// stored and the last stamp for its kind stays as it was.
void CPlayer::SetGuardedByte(uint8_t* field, uint8_t value, bool send, int32_t messageId,
                             uint8_t changeKind)
{
    if (IsPendingDelete())
        return;
    *field = value;
    if (!send)
        return;
    // The sequence is taken as the message is built, so the rule checks wait
    // for the client to echo this one.
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, messageId, MsgServerChange{StampServerChange(changeKind), value});
    SendToSelf(bs);
}

// Notes when the server last changed a value of this kind and returns the number that goes into
// the message. All kinds draw from one counter: if health takes 7, an armour change right after it
// takes 8. An unknown kind gets 0 and uses up no number.
uint32_t CPlayer::StampServerChange(uint8_t kind)
{
    if (kind >= kServerChangeKinds)
        return 0;
    m_anChangeTime[kind] = g_pServer->GetTick();
    m_anChangeSeq[kind] = m_nNextChangeSeq++;
    return m_anChangeSeq[kind];
}

void CPlayer::SetMoney(int32_t money, bool send)
{
    if (IsPendingDelete())
        return;
    m_nMoney = money;
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_MONEY, MsgValue<int32_t>{money});
    SendToSelf(bs);
}

// Sends nothing; clients see the new score the next time SendPlayerList runs for them.
void CPlayer::SetScore(int32_t score)
{
    if (!IsPendingDelete())
        m_nScore = score;
}

// Moves him on the server and, with send, also makes the client follow: surroundings are streamed,
// he leaves any vehicle, gets the position and is put on foot. Without send just the stored
// position moves and a vehicle is not left.
void CPlayer::SetPosition(float x, float y, float z, bool send)
{
    if (IsPendingDelete())
        return;
    MovePosition(x, y, z);
    if (!send)
        return;
    // Leaving his vehicle and going on foot raise events in which plugins
    // may remove him.
    HoldAround([&] {
        StreamNow();
        bool inVehicle = m_nVehicleEntryState != VEHICLE_ENTRY_NONE;
        // Stops the remaining steps if he is gone or marked for removal. Nothing follows the hold
        // either, so its result is not needed.
        if (inVehicle && (!ReleaseVehicle(true) || IsPendingDelete()))
            return;
        RakNet::BitStream bs;
        // Sends the stored position as MovePosition left it, not the arguments.
        BuildRecordMessage(&bs, MSG_SET_POSITION, m_vecPosition);
        SendToSelf(bs);
        ResetToOnFoot(0.0f);
    });
}

void CPlayer::SetPositionVec(const CVector& position, bool send)
{
    SetPosition(position.x, position.y, position.z, send);
}

// Tells the plugins first and stores afterwards, so during the event m_nState is still the old
// state. False means he was removed in the event.
bool CPlayer::SetState(uint8_t state)
{
    uint8_t old = m_nState;
    bool here = HoldAround([&] {
        if (g_pPluginManager)
            g_pPluginManager->OnPlayerStateChange(m_nId, old, state);
    });
    // If he is gone, the field no longer exists and must not be written.
    if (here)
        m_nState = state;
    return here;
}

// Makes slot 0 current by copying its weapon and ammunition into the fields for the held weapon.
// No message is sent.
void CPlayer::SelectFist()
{
    if (IsPendingDelete())
        return;
    m_nWeaponSlot = 0;
    m_nWeapon = m_anSlotWeapon[0];
    m_nAmmo = m_anSlotAmmo[0];
}

void CPlayer::SetSpeed(float x, float y, float z, bool send)
{
    if (IsPendingDelete())
        return;
    m_vecSpeed = CVector(x, y, z);
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_SPEED, m_vecSpeed);
    SendToSelf(bs);
}

// The client gets the increment and not the sum: with 1 stored and 2 added, the server keeps 3 and
// sends 2.
void CPlayer::AddSpeed(float x, float y, float z, bool send)
{
    if (IsPendingDelete())
        return;
    CVector added(x, y, z);
    m_vecSpeed += added;
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_ADD_SPEED, added);
    SendToSelf(bs);
}

void CPlayer::SetHeading(float heading, bool send)
{
    if (IsPendingDelete())
        return;
    m_fHeading = heading;
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_HEADING, MsgValue<float>{heading});
    SendToSelf(bs);
}

void CPlayer::SetClientByte(uint8_t value)
{
    if (IsPendingDelete())
        return;
    m_nClientByte = value;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_CLIENT_BYTE, MsgValue<uint8_t>{value});
    SendToSelf(bs);
}

void CPlayer::SetOptionByte(uint8_t value)
{
    if (IsPendingDelete())
        return;
    m_nOptionByte = value;
    // Observers are left out because their options message does not carry this byte.
    SendOptions(false);
}

// Sets or clears the bits of mask. A call with 0 or 1 that matches the current setting sends
// nothing.
void CPlayer::SetOption(uint16_t mask, uint8_t on)
{
    if (on == (HasOption(mask) ? 1 : 0))
        return;
    if (on)
        m_nOptions |= mask;
    else
        m_nOptions &= static_cast<uint16_t>(~mask);
    // Observers are told only if the mask touches a public bit.
    SendOptions((mask & kPublicOptionMask) != 0);
}

// He gets all his options and the option byte; observers get just the public bits, so private ones
// never leave for other clients here.
void CPlayer::SendOptions(bool toObservers)
{
    RakNet::BitStream own;
    BuildRecordMessage(&own, MSG_SET_OPTIONS, MsgSetOptions{m_nOptions, m_nOptionByte});
    SendToSelf(own);
    if (!toObservers)
        return;
    RakNet::BitStream shown;
    BuildRecordMessage(&shown, MSG_PLAYER_OPTIONS,
                 MsgPlayerPublicOptions{m_nId, static_cast<uint16_t>(m_nOptions & kPublicOptionMask)});
    SendToObservers(shown);
}

// Clamps the caller's position in place, so the caller sees the clamped value afterwards; lookAt
// is sent as given. The camera then counts as locked until RestoreCamera or a spawn unlocks it.
void CPlayer::SetCamera(CVector& position, const CVector& lookAt)
{
    if (IsPendingDelete())
        return;
    CServer::ClampToWorld(&position);
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_CAMERA, MsgSetCamera{position, lookAt});
    SendToSelf(bs);
    m_bCameraLocked = 1;
}

void CPlayer::RestoreCamera()
{
    if (IsPendingDelete())
        return;
    RakNet::BitStream bs;
    CNetworkManager::WriteMessageId(bs, MSG_RESTORE_CAMERA);
    SendToSelf(bs);
    m_bCameraLocked = 0;
}

// Moves him to another world; 0 and negative numbers mean world 1. Setting the world he is already
// in does nothing.
void CPlayer::SetWorld(int32_t world)
{
    if (IsPendingDelete())
        return;
    uint16_t newWorld = world < 1 ? 1 : static_cast<uint16_t>(world);
    if (newWorld == m_nWorld)
        return;
    // Taken before the field changes, because the marker swap needs the worlds he saw before and
    // those he sees now.
    PlayerWorlds before = GetWorlds();
    m_nWorld = newWorld;
    CMarkers::SwapForWorldChange(before, GetWorlds());
    // Compares each spectator's world with m_nWorld, so it must follow the assignment above.
    StopSpectatorsFromOtherWorlds();
    StreamNow();
    m_bWorldChanged = 1;
}

// Unlike SetWorld this accepts 0, leaves his spectators alone and does not set m_bWorldChanged.
void CPlayer::SetSecondaryWorld(uint16_t world)
{
    if (IsPendingDelete() || world == m_nSecondaryWorld)
        return;
    PlayerWorlds before = GetWorlds();
    m_nSecondaryWorld = world;
    CMarkers::SwapForWorldChange(before, GetWorlds());
    StreamNow();
}

void CPlayer::SetClientFlag(uint8_t on)
{
    // Held across the event: a removal asked for there takes effect at the
    // end of this scope, after the flag is stored.
    ScopedEntityLock hold(this);
    if (g_pPluginManager) {
        // Events are raised only when the flag really changes, and the old value is still stored
        // while they run. Any non-zero value counts as on and is stored as 1.
        if (!m_bClientFlag && on)
            g_pPluginManager->OnPlayerClientFlagSet(m_nId);
        else if (m_bClientFlag && !on)
            g_pPluginManager->OnPlayerClientFlagCleared(m_nId);
    }
    m_bClientFlag = on != 0 ? 1 : 0;
}

void CPlayer::SetDisconnectReason(uint8_t reason)
{
    // Once he is pending delete the reason is fixed, so the first removal's reason is the one that
    // stays.
    if (!IsPendingDelete())
        m_nDisconnectReason = reason;
}

void CPlayer::GetIPText(char* buffer, uint32_t size) const
{
    // Without a network manager the address formatted is 0.
    FormatIPv4(g_pNetworkManager ? g_pNetworkManager->GetPlayerIP(m_nId) : 0, buffer, size);
}

void CPlayer::SendKickNotice(uint8_t value) const
{
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_KICK_NOTICE, MsgValue<uint8_t>{value});
    SendToSelf(bs);
}

// Sends him the score list with ping and address of each player. Entries are packed in ascending
// id order: players in slots 0, 3 and 7 fill entries 0, 1 and 2, which is why each entry carries
// its id.
void CPlayer::SendPlayerList() const
{
    MsgPlayerList list{};
    // The pool's count can be one below the number of entries while OnPlayerConnect runs, since
    // the new player has a slot but is not yet counted.
    list.m_nCount = static_cast<uint8_t>(m_pPool->GetCount());
    list.m_bAdmin = IsAdmin() ? 1 : 0;
    for (uint32_t id = 0; id < CPlayerPool::kSlots; ++id) {
        const CPlayer* player = m_pPool->Get(id);
        if (!player)
            continue;
        MsgPlayerList::Entry& entry = list.m_aEntries[list.m_nEntries++];
        entry.m_nPlayerId = player->m_nId;
        entry.m_nScore = player->m_nScore;
        // -1 stands for an unknown ping when there is no network manager.
        entry.m_nPing = g_pNetworkManager ? g_pNetworkManager->GetPlayerPing(id) : -1;
        entry.m_nAddress = g_pNetworkManager ? g_pNetworkManager->GetPlayerIP(id) : 0;
    }
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_LIST, list);
    SendToSelf(bs);
}

void CPlayer::SendPointEffect(uint8_t type, float x, float y, float z, const CPlayer* source,
                              uint8_t flag, uint16_t vehicleId) const
{
    if (IsPendingDelete())
        return;
    // The source is named by key, not by slot id; an effect without a source carries kNoSource.
    uint32_t sourceKey = source ? source->m_nKey : MsgPointEffect::kNoSource;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_POINT_EFFECT, MsgPointEffect{type, x, y, z, sourceKey, flag, vehicleId});
    SendToSelf(bs);
}

void CPlayer::SendPointCue(uint16_t cueId, float x, float y, float z) const
{
    if (IsPendingDelete())
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_POINT_CUE, MsgPointCue{cueId, x, y, z});
    SendToSelf(bs);
}

// Reaches observers and himself, not every connection. The last number in the record is how many
// of its three bytes are in use, here 2, and the third is filler.
void CPlayer::BroadcastCodePair(uint8_t code1, uint8_t code2)
{
    if (IsPendingDelete())
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_CODE_PAIR, MsgPlayerKeyBytes{m_nKey, {code1, code2, 0}, 2});
    SendToObserversAndSelf(bs);
}

// Goes to observers only; unlike BroadcastCodePair he gets no copy himself.
void CPlayer::RelayEvent168(uint8_t a, uint8_t b)
{
    if (IsPendingDelete())
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_EVENT_168, MsgPlayerKeyBytes{m_nKey, {a, b, 0}, 2});
    SendToObservers(bs);
}

void CPlayer::RelayEvent169(uint32_t value, uint8_t a, uint8_t b)
{
    if (IsPendingDelete())
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_EVENT_169, MsgPlayerEvent169{m_nKey, value, a, b});
    SendToObservers(bs);
}

void CPlayer::RelayEvent172(uint8_t a, uint8_t b, uint8_t c)
{
    RakNet::BitStream bs;
    // All three bytes are in use here, and the message sent is number 164.
    BuildRecordMessage(&bs, MSG_PLAYER_EVENT_164, MsgPlayerKeyBytes{m_nKey, {a, b, c}, 3});
    SendToObservers(bs);
}

// Asks the plugins first; any of them answering through OnPlayerMessage with 0 stops the line.
// Without a plugin manager it is allowed. The chat goes to every connection, the speaker's
// included.
void CPlayer::SendChat(const char* text)
{
    uint32_t allowed = 1;
    bool stays = HoldAround([&] {
        if (g_pPluginManager)
            allowed = g_pPluginManager->OnPlayerMessage(m_nId, text);
    });
    // The removal test comes first, since a removed player has no key or options left to read
    // below.
    if (!stays || !allowed)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_CHAT, MsgPlayerChat{m_nKey, HasOption(kOptionBit8), text});
    Broadcast(bs);
}

// Delivers a line to one recipient, who sees it under the sender's key; the sender gets no copy. A
// missing recipient is answered with a notice to the sender.
void CPlayer::SendPrivateMessage(CPlayer* recipient, const char* text)
{
    if (!recipient) {
        g_pServer->SendClientMessage(m_nId, kNoRecipientColour,
                                     "*> Private message recipient does not exist. <*");
        return;
    }
    // The plugins may remove either player; the recipient is held as well,
    // so that a removed one is neither touched nor written to.
    ScopedEntityLock holdRecipient(recipient);
    // Read before the events, while the recipient is certain to exist.
    uint8_t recipientId = recipient->GetId();
    uint32_t allowed = 1;
    bool stays = HoldAround([&] {
        if (g_pPluginManager)
            allowed = g_pPluginManager->OnPlayerPrivateMessage(m_nId, recipientId, text);
    });
    // Carries out a removal of the recipient before anything is sent. This also covers a player
    // writing to himself: the outer hold keeps him through the event, and his removal shows up
    // here.
    bool recipientGone = holdRecipient.Release();
    if (!stays || recipientGone || !allowed)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_PRIVATE_MESSAGE,
                 MsgPlayerChat{m_nKey, HasOption(kOptionBit8), text});
    recipient->SendToSelf(bs);
}

// The server handles no command itself: the text goes to the plugins, and without a plugin manager
// nothing happens.
void CPlayer::ProcessCommand(const char* text)
{
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerCommand(m_nId, text);
}

// True says only that the message was sent, not that the client acted on it. False is returned for
// a null address, with nothing sent.
bool CPlayer::SendServerAddress(const char* address, uint16_t port, const char* text1,
                                const char* text2, const char* text3) const
{
    if (!address)
        return false;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SERVER_ADDRESS, MsgServerAddress{address, port, {text1, text2, text3}});
    SendToSelf(bs);
    return true;
}
