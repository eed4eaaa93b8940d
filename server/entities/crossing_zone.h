// A checkpoint or a sphere (crossing_zone_kind.h): a centre, a radius, a
// colour, a world, and an owner, the one player who sees it through his own
// view, or none for everybody. Clients report when their player enters or
// leaves it; a report that agrees with the player's distance raises the
// plugins' entered or exited event, whoever the owner is.
//
// The owner is named at creation and never changed. He counts only while
// he is in the server: once he has left, the zone has no owner (shown to
// everybody, owner id -1), and a later player in his slot is not taken for
// him.
//
// Created and destroyed only through the kind's pool. While pending delete
// the getters answer and everything else does nothing. Main thread only.
#pragma once

#include <cstdint>

#include "entities/crossing_zone_kind.h"
#include "entities/entity_link.h"
#include "entities/entity_pool.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "shared/msg_crossing_zone.h"
#include "streaming/stream_kind.h"

namespace RakNet {
class BitStream;
}

class CPlayer;
class CSpatialGrid;

template <ZoneKind kKind>
using ZoneSlots = CEntityPool<CCrossingZone<kKind>, 0, 1999>;

// What a plugin gives a new zone; the alpha counts for checkpoints only.
struct ZoneSpec {
    const CPlayer* m_pOwner;  // null: for everybody
    uint16_t m_nWorld;
    CVector m_vecCentre;
    ZoneColour m_Colour;
    float m_fRadius;
};

template <ZoneKind kKind>
class CCrossingZone : public IRefCounter {
public:
    static constexpr StreamKind kStreamKind =
        kKind == ZONE_CHECKPOINT ? STREAM_KIND_CHECKPOINT : STREAM_KIND_SPHERE;
    static constexpr bool kHasAlpha = kKind == ZONE_CHECKPOINT;
    // How the streamer reaches the kind; installed by the core.
    static const StreamKindOps kStreamOps;

    // Holds the centre to the world, joins the kind's grid and is streamed
    // in. Only through ZoneSlots.
    CCrossingZone(ZoneSlots<kKind>& slots, uint32_t id, const ZoneSpec& spec);

    // A player's report of entering (d <= radius) or leaving (d > radius):
    // when his distance from the centre agrees, the plugins' event with the
    // player held. True when it was raised and the player is still there.
    // The zone may be destroyed by the time this returns.
    bool HandleCrossingReport(CPlayer* player, bool entered);

    // Held to the world, moved in the grid, re-streamed, then the update's
    // position form to every player streaming it.
    void SetPosition(float x, float y, float z);
    // The update's radius form; the radius plays no part in streaming.
    void SetRadius(float radius);
    // Stored (a sphere keeps no alpha) and sent, also when unchanged.
    void SetColour(const ZoneColour& colour);
    // Re-streamed when it changes; no message of its own.
    void SetWorld(uint16_t world);

    // The streamer's senders, to one viewer: stream-in (nothing while
    // pending) and stream-out.
    void SendCreate(const CPlayer* viewer) const;
    void SendDestroy(const CPlayer* viewer) const;

    uint32_t GetId() const { return m_nId; }
    uint16_t GetWorld() const { return m_nWorld; }
    const CVector& GetPosition() const { return m_vecPosition; }
    float GetRadius() const { return m_fRadius; }
    const ZoneColour& GetColour() const { return m_Colour; }
    // The owner while he is in the server, else null.
    const CPlayer* GetOwner() const;
    // His player id, -1 without one.
    int32_t GetOwnerId() const;

private:
    // Only through the virtual destructor: streamed out of every view, the
    // deleted event, then out of the grid, the list and the slot.
    ~CCrossingZone() override;

    void StreamUpdate();

    // Not part of the zone's data: its slots.
    ZoneSlots<kKind>* m_pSlots;

    CSpatialGrid* m_pGrid;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;
    uint16_t m_nId;
    uint16_t m_nWorld;
    CVector m_vecPosition;
    float m_fRadius;
    ZoneColour m_Colour;
    // The owner by slot and key, so that neither a departed owner is read
    // nor a later player in his slot taken for him; 255: none.
    uint8_t m_nOwnerId;
    uint32_t m_nOwnerKey;
};

extern template class CCrossingZone<ZONE_CHECKPOINT>;
extern template class CCrossingZone<ZONE_SPHERE>;
