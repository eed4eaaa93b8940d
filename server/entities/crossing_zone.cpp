// The checkpoint's and the sphere's lifecycle, their crossing reports and
// their messages (260 to 263, 265 to 268).
#include "entities/crossing_zone.h"

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/crossing_zone_pool.h"
#include "entities/crossing_zone_traits.h"
#include "entities/grid_placement.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "plugins/plugin_manager.h"
#include "shared/message_ids.h"
#include "shared/send_record.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"

namespace {

// Stored in place of a player id when a zone has no owner; GetOwner tests for it before it asks
// the player pool.
constexpr uint8_t kNoOwner = 255;

CStreamer* Streamer() { return g_pServer ? g_pServer->GetStreamer() : nullptr; }

template <ZoneKind kKind>
CCrossingZone<kKind>* AsZone(const IRefCounter* entity)
{
    // The streamer's table hands over some entities as const and others not; dropping const here
    // lets one helper serve all its entries.
    return static_cast<CCrossingZone<kKind>*>(const_cast<IRefCounter*>(entity));
}

// A sphere keeps no alpha.
template <ZoneKind kKind>
ZoneColour KindColour(const ZoneColour& colour)
{
    ZoneColour kept = colour;
    if (!CCrossingZone<kKind>::kHasAlpha)
        kept.m_nAlpha = 0;
    return kept;
}

}  // namespace

template <ZoneKind kKind>
const StreamKindOps CCrossingZone<kKind>::kStreamOps = {
    [](uint32_t id) -> IRefCounter* {
        // The pool is fetched anew for each lookup, so an id simply finds nothing while there is
        // no server or no pool.
        CCrossingZonePool<kKind>* pool = ZoneTraits<kKind>::Pool();
        return pool ? pool->Get(id) : nullptr;
    },
    [](const IRefCounter* e) -> uint32_t { return AsZone<kKind>(e)->GetId(); },
    [](IRefCounter* e) -> CVector { return AsZone<kKind>(e)->GetPosition(); },
    [](const IRefCounter* e) -> uint32_t { return AsZone<kKind>(e)->GetWorld(); },
    [](const IRefCounter* e) -> const CPlayer* { return AsZone<kKind>(e)->GetOwner(); },
    [](IRefCounter* e, const CPlayer* viewer) { AsZone<kKind>(e)->SendCreate(viewer); },
    [](IRefCounter* e, const CPlayer* viewer) { AsZone<kKind>(e)->SendDestroy(viewer); },
    nullptr,
};

template <ZoneKind kKind>
CCrossingZone<kKind>::CCrossingZone(ZoneSlots<kKind>& slots, uint32_t id, const ZoneSpec& spec)
    : m_pSlots(&slots),
      m_pGrid(nullptr),
      m_nId(static_cast<uint16_t>(id)),
      m_nWorld(spec.m_nWorld),
      m_fRadius(spec.m_fRadius),
      m_Colour(KindColour<kKind>(spec.m_Colour)),
      m_nOwnerId(spec.m_pOwner ? spec.m_pOwner->GetId() : kNoOwner),
      m_nOwnerKey(spec.m_pOwner ? spec.m_pOwner->GetKey() : 0)
{
    // The pool writes its slot only after this constructor has returned, so until then a lookup by
    // id does not find the zone, although it is already in the list.
    slots.AddToList(this, m_PoolLink);
    CStreamer* streamer = Streamer();
    m_pGrid = streamer ? streamer->GetGrid(kStreamKind) : nullptr;
    // The initialiser list leaves m_vecPosition to this call, which stores the centre after
    // holding it to the world. It needs m_pGrid set first and must come before StreamUpdate,
    // because the streamer's table reads the position from the zone.
    PlaceInGrid(&m_vecPosition, spec.m_vecCentre, m_pGrid, this, m_GridLink);
    StreamUpdate();
}

template <ZoneKind kKind>
CCrossingZone<kKind>::~CCrossingZone()
{
    // The order matters. The zone leaves the streamer while its data is still whole, and the
    // deleted event is raised while the slot is still filled, so a plugin can look the zone up and
    // a zone created from the event cannot take the same id. ClearSlot comes last because it makes
    // the id free again.
    if (CStreamer* streamer = Streamer())
        streamer->RemoveEntity(kStreamKind, this);
    m_pSlots->RaiseChange(m_nId, true);
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    m_pSlots->RemoveFromList(m_PoolLink);
    m_pSlots->ClearSlot(m_nId);
}

template <ZoneKind kKind>
const CPlayer* CCrossingZone<kKind>::GetOwner() const
{
    if (m_nOwnerId == kNoOwner)
        return nullptr;
    CPlayerPool* players = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    // The slot alone does not prove identity. If the owner had id 7 and key 41 and a later player
    // in slot 7 has key 42, the keys differ and the result is null.
    const CPlayer* owner = players ? players->Get(m_nOwnerId) : nullptr;
    return owner && owner->GetKey() == m_nOwnerKey ? owner : nullptr;
}

template <ZoneKind kKind>
int32_t CCrossingZone<kKind>::GetOwnerId() const
{
    const CPlayer* owner = GetOwner();
    return owner ? owner->GetId() : -1;
}

// Nothing of the zone is read after the event: a plugin may have deleted
// it there, and nobody else holds it.
template <ZoneKind kKind>
bool CCrossingZone<kKind>::HandleCrossingReport(CPlayer* player, bool entered)
{
    if (IsPendingDelete() || !player)
        return false;
    float distance = CStreamer::Distance(m_vecPosition, *player->GetPosition());
    // The edge belongs to the inside: with a radius of 5, a distance of exactly 5 confirms an
    // entry and refutes an exit. The distance is taken from the player's position as the server
    // holds it, not from the report.
    bool agrees = entered ? distance <= m_fRadius : distance > m_fRadius;
    if (!agrees)
        return false;
    int32_t id = m_nId;
    // A plugin may delete the player from the event. The lock keeps his object valid until
    // Release, whose result tells whether letting go destroyed him; the caller must not touch him
    // after false.
    ScopedEntityLock holdPlayer(player);
    if (g_pPluginManager)
        (g_pPluginManager->*(entered ? ZoneTraits<kKind>::kEntered : ZoneTraits<kKind>::kExited))(
            id, player->GetId());
    return !holdPlayer.Release();
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SetPosition(float x, float y, float z)
{
    if (IsPendingDelete())
        return;
    // The message below is built from m_vecPosition, not from the arguments, so clients get the
    // position after it was held to the world, the same one that crossing reports are measured
    // against.
    PlaceInGrid(&m_vecPosition, CVector(x, y, z), m_pGrid, this, m_GridLink);
    StreamUpdate();
    SendToStreamingPlayers(this, ZoneTraits<kKind>::kUpdate,
                    MsgZonePosition{m_nId, {m_vecPosition.x, m_vecPosition.y, m_vecPosition.z}});
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SetRadius(float radius)
{
    if (IsPendingDelete())
        return;
    // Later reports are tested against the new radius at once. The change itself raises no entered
    // or exited event, even for a player it takes in or leaves out.
    m_fRadius = radius;
    SendToStreamingPlayers(this, ZoneTraits<kKind>::kUpdate, MsgZoneRadius{m_nId, {radius}});
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SetColour(const ZoneColour& colour)
{
    if (IsPendingDelete())
        return;
    // Reduced before it is stored, so the getter, the colour message and later stream-ins agree on
    // an alpha of 0 for a sphere.
    m_Colour = KindColour<kKind>(colour);
    SendToStreamingPlayers(this, ZoneTraits<kKind>::kColour,
                           ZoneTraits<kKind>::ColourRecord(m_nId, m_Colour));
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SetWorld(uint16_t world)
{
    if (IsPendingDelete() || world == m_nWorld)
        return;
    // Stored before the streamer is told, since the streamer's table reads the world back from the
    // zone.
    m_nWorld = world;
    StreamUpdate();
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SendCreate(const CPlayer* viewer) const
{
    if (IsPendingDelete())
        return;
    MsgZoneStreamIn msg{kHasAlpha, m_nId, m_vecPosition, m_Colour, m_fRadius};
    SendRecord(viewer->GetId(), ZoneTraits<kKind>::kStreamIn, msg);
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::SendDestroy(const CPlayer* viewer) const
{
    // Unlike SendCreate this does not test for pending delete: a zone that waits for its last
    // unlock must still be able to disappear from a client.
    SendRecord(viewer->GetId(), ZoneTraits<kKind>::kStreamOut, MsgZoneId{m_nId});
}

template <ZoneKind kKind>
void CCrossingZone<kKind>::StreamUpdate()
{
    if (CStreamer* streamer = Streamer()) {
        // The choice is made at compile time because each streamer call takes its own zone type;
        // with a plain if, the branch for the other kind would have to compile too.
        if constexpr (kKind == ZONE_CHECKPOINT)
            streamer->UpdateCheckpoint(this);
        else
            streamer->UpdateSphere(this);
    }
}


// The member bodies exist only in this file. The header declares both instantiations extern, so
// other files link to these two, and a new kind would need its own line here.
template class CCrossingZone<ZONE_CHECKPOINT>;
template class CCrossingZone<ZONE_SPHERE>;
