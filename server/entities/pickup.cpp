// The pickup's lifecycle, the pick-up with its items and events, the
// respawn after a delay, and the messages 214 to 218.
#include "entities/pickup.h"

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/grid_placement.h"
#include "entities/pickup_pool.h"
#include "entities/player.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_pickup.h"
#include "shared/send_record.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"

namespace {

// What an automatic pickup gives, by model.
constexpr uint32_t kFirstSingleWeaponModel = 259;  // weapons 1..11 with ammunition 1
constexpr uint32_t kLastSingleWeaponModel = 269;
constexpr uint32_t kFirstWeaponModel = 270;  // the weapons below with the quantity
// Indexed by model minus 270, so the order is part of the mapping: model 276 is entry 6 and gives
// weapon 27.
constexpr uint8_t kModelWeapons[] = {12, 14, 15, 16, 17, 18, 27, 19, 20, 21, 26,
                                     22, 23, 24, 25, 28, 29, 30, 31, 32, 33};
// The 21 entries make 290 the last model; sizeof equals the entry count only while an entry is one
// byte.
constexpr uint32_t kLastWeaponModel = kFirstWeaponModel + sizeof(kModelWeapons) - 1;
constexpr uint32_t kMoneyModel = 337;
constexpr uint32_t kHealthModel = 366;
constexpr uint32_t kArmourModel = 368;
constexpr int32_t kMaxPickupPoints = 100;

constexpr uint8_t kShown = 255;
constexpr uint8_t kHidden = 0;

CStreamer* Streamer() { return g_pServer ? g_pServer->GetStreamer() : nullptr; }

CPickup* AsPickup(const IRefCounter* entity)
{
    return static_cast<CPickup*>(const_cast<IRefCounter*>(entity));
}

// Health or armour points after a pickup: the signed 32-bit sum, never
// above 100; the caller applies it only when it raises the value.
int32_t AddedPoints(uint8_t current, uint32_t quantity)
{
    // The addition is unsigned and may wrap: 50 points plus 4294967295 give 49, and a sum from
    // 2147483648 up turns negative, so neither raises the value.
    int32_t sum = static_cast<int32_t>(current + quantity);
    return sum >= kMaxPickupPoints ? kMaxPickupPoints : sum;
}

}  // namespace

const StreamKindOps CPickup::kStreamOps = {
    [](uint32_t id) -> IRefCounter* {
        CPickupPool* pool = g_pServer ? g_pServer->GetPickupPool() : nullptr;
        return pool ? pool->Get(id) : nullptr;
    },
    [](const IRefCounter* e) -> uint32_t { return AsPickup(e)->GetId(); },
    [](IRefCounter* e) -> CVector { return AsPickup(e)->GetPosition(); },
    [](const IRefCounter* e) -> uint32_t { return AsPickup(e)->GetWorld(); },
    nullptr,
    [](IRefCounter* e, const CPlayer* viewer) { AsPickup(e)->SendCreate(viewer); },
    [](IRefCounter* e, const CPlayer* viewer) { AsPickup(e)->SendDestroy(viewer); },
    nullptr,
};

// The count runs on per slot, so a pickup that reuses an id gets another serial than its
// predecessor, and a late claim of the old one fails in HandleClaim.
CPickup::CPickup(PickupSlots& slots, uint32_t id, CPickupPool& pool, const PickupSpec& spec)
    : m_pPool(&pool),
      m_pSlots(&slots),
      m_pGrid(nullptr),
      m_nWorld(spec.m_nWorld),
      m_nId(id),
      m_nSerial((pool.NextSerialCount(id) << kPickupSerialIdBits) | id),
      m_nModel(spec.m_nModel),
      m_nQuantity(spec.m_nQuantity),
      m_nAlpha(spec.m_nAlpha),
      m_bAutomatic(spec.m_bAutomatic ? 1 : 0),
      m_bHasRespawnDelay(0),
      m_nRespawnDelay(0),
      m_nRespawnAt(0)
{
    slots.AddToList(this, m_PoolLink);
    CStreamer* streamer = Streamer();
    m_pGrid = streamer ? streamer->GetPickupGrid() : nullptr;
    // The initialisers leave m_vecPosition out; it gets its value here, so the streamer may hear
    // of the pickup only afterwards.
    PlaceInGrid(&m_vecPosition, spec.m_vecPosition, m_pGrid, this, m_GridLink);
    if (streamer)
        streamer->UpdatePickup(this);
}

// Out of the grid first, so that no query finds it while it goes.
CPickup::~CPickup()
{
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    if (CStreamer* streamer = Streamer())
        streamer->RemovePickup(this);
    // Raised while the slot is still filled, so that a plugin handling the event can look the
    // pickup up by its id; ClearSlot has to stay last.
    m_pSlots->RaiseChange(m_nId, true);
    m_pSlots->RemoveFromList(m_PoolLink);
    m_pSlots->ClearSlot(m_nId);
}

// The pickup holds itself, so that a plugin deleting it from an event
// destroys it only when the pick-up is over.
bool CPickup::PickUp(CPlayer* player)
{
    if (IsPendingDelete() || !player ||
        CStreamer::DistanceSquared(m_vecPosition, *player->GetPosition()) >
            kClaimDistance * kClaimDistance)
        return false;
    ScopedEntityLock holdSelf(this);
    int32_t playerId = player->GetId();
    ScopedEntityLock holdPlayer(player);
    bool allowed = !g_pPluginManager ||
                   g_pPluginManager->OnPickupPickAttempt(static_cast<int32_t>(m_nId), playerId);
    // Release stands first in the test so that the player's lock is given up here even after a
    // refusal; when it returns true, the claim ends before the player is used again.
    if (holdPlayer.Release() || !allowed)
        return false;

    ApplyItem(player);
    if (g_pPluginManager)
        g_pPluginManager->OnPickupPickedUp(static_cast<int32_t>(m_nId), playerId);
    // Tested after the event, so a delay the plugin sets there already counts for this claim, and
    // a pickup it deleted is left alone. Without a delay the pickup keeps its serial and alpha.
    if (m_bHasRespawnDelay && !IsPendingDelete()) {
        // The new serial goes out first because the alpha message names the pickup by it; in the
        // other order clients would get the alpha under the old serial.
        Refresh();
        SetAlpha(kHidden);
        m_nRespawnAt = TickDueAfter(g_pServer->GetTick(), m_nRespawnDelay);
    }
    return true;
}

void CPickup::ApplyItem(CPlayer* player) const
{
    if (!m_bAutomatic)
        return;
    if (m_nModel >= kFirstSingleWeaponModel && m_nModel <= kLastSingleWeaponModel) {
        player->SetWeapon(m_nModel - kFirstSingleWeaponModel + 1, 1, 1);
    } else if (m_nModel >= kFirstWeaponModel && m_nModel <= kLastWeaponModel) {
        player->GiveWeapon(kModelWeapons[m_nModel - kFirstWeaponModel], m_nQuantity, 1);
    } else if (m_nModel == kMoneyModel) {
        // Unsigned, since a signed overflow would be undefined: with 500 money, a quantity of
        // 4294967295 wraps to 499.
        uint32_t money = static_cast<uint32_t>(player->GetMoney()) + m_nQuantity;
        player->SetMoney(static_cast<int32_t>(money), true);
    } else if (m_nModel == kHealthModel) {
        // 80 health and a quantity of 50 give 100, while a player at 120 keeps his 120, as the
        // capped sum is lower. What passes the test lies between 1 and 100 and fits the byte.
        int32_t health = AddedPoints(player->GetHealth(), m_nQuantity);
        if (player->GetHealth() < health)
            player->SetHealth(static_cast<uint8_t>(health), true);
    } else if (m_nModel == kArmourModel) {
        int32_t armour = AddedPoints(player->GetArmour(), m_nQuantity);
        if (player->GetArmour() < armour)
            player->SetArmour(static_cast<uint8_t>(armour), true);
    }
}

void CPickup::Process()
{
    if (IsPendingDelete() || m_nRespawnAt == 0 ||
        !TickDeadlinePassed(g_pServer->GetTick(), m_nRespawnAt))
        return;
    // Cleared so that the pickup is shown once per claim; it keeps the serial it got when it was
    // hidden.
    m_nRespawnAt = 0;
    SetAlpha(kShown);
}

void CPickup::SetAlpha(uint8_t alpha)
{
    if (IsPendingDelete())
        return;
    m_nAlpha = alpha;
    SendToStreamingPlayers(this, MSG_PICKUP_ALPHA, MsgPickupAlpha{m_nSerial, {alpha}});
}

void CPickup::SetAutomatic(bool automatic)
{
    if (!IsPendingDelete())
        m_bAutomatic = automatic ? 1 : 0;
}

void CPickup::SetRespawnDelay(uint32_t ms)
{
    if (IsPendingDelete())
        return;
    m_nRespawnDelay = ms;
    m_bHasRespawnDelay = ms != 0 ? 1 : 0;
}

void CPickup::SetPosition(float x, float y, float z)
{
    if (IsPendingDelete())
        return;
    PlaceInGrid(&m_vecPosition, CVector(x, y, z), m_pGrid, this, m_GridLink);
    // Comes before the message, so that a player who starts streaming the pickup through this
    // update is sent the position as well.
    if (CStreamer* streamer = Streamer())
        streamer->UpdatePickup(this);
    const CVector& at = m_vecPosition;
    SendToStreamingPlayers(this, MSG_PICKUP_POSITION,
                           MsgPickupPosition{m_nSerial, {at.x, at.y, at.z}});
}

void CPickup::SetWorld(uint16_t world)
{
    if (IsPendingDelete() || world == m_nWorld)
        return;
    m_nWorld = world;
    if (CStreamer* streamer = Streamer())
        streamer->UpdatePickup(this);
}

void CPickup::Refresh()
{
    if (IsPendingDelete())
        return;
    m_nSerial = (m_pPool->NextSerialCount(m_nId) << kPickupSerialIdBits) | m_nId;
    SendToStreamingPlayers(this, MSG_PICKUP_SERIAL, MsgPickupSerial{m_nSerial});
}

void CPickup::SendCreate(const CPlayer* viewer) const
{
    if (IsPendingDelete())
        return;
    // The alpha goes along, so a player who arrives during the respawn delay gets the pickup
    // hidden. The model is cut to 16 bits: 65537 is sent as 1.
    MsgPickupStreamIn msg{m_nSerial, static_cast<uint16_t>(m_nModel), m_nQuantity, m_vecPosition,
                          m_nAlpha};
    SendRecord(viewer->GetId(), MSG_PICKUP_STREAM_IN, msg);
}

void CPickup::SendDestroy(const CPlayer* viewer) const
{
    // No pending test, unlike SendCreate: a pickup has to leave the clients' view while it is
    // being destroyed.
    SendRecord(viewer->GetId(), MSG_PICKUP_STREAM_OUT, MsgPickupSerial{m_nSerial});
}

