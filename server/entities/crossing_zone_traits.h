// What tells a checkpoint from a sphere: pool kind, messages, events and
// the core's pool, for the code that serves both kinds.
#pragma once

#include <cstdint>

#include "core/globals.h"
#include "core/server.h"
#include "entities/crossing_zone_kind.h"
#include "entities/entity_pool_change.h"
#include "plugins/plugin_manager.h"
#include "shared/message_ids.h"
#include "shared/msg_crossing_zone.h"

// Left without a definition, so that using a kind that has no specialisation fails to compile
// instead of picking up another kind's messages.
template <ZoneKind kKind>
struct ZoneTraits;

template <>
struct ZoneTraits<ZONE_CHECKPOINT> {
    static constexpr EntityPoolType kPoolType = ENTITY_POOL_CHECKPOINT;
    static constexpr int32_t kStreamIn = MSG_CHECKPOINT_STREAM_IN;
    static constexpr int32_t kStreamOut = MSG_CHECKPOINT_STREAM_OUT;
    static constexpr int32_t kUpdate = MSG_CHECKPOINT_UPDATE;
    static constexpr int32_t kColour = MSG_CHECKPOINT_COLOUR;
    // The two events are pointers to members that HandleCrossingReport chooses between in one
    // conditional expression, so both need the same type, and they are called with the zone id
    // first and the player id second.
    static constexpr auto kEntered = &CPluginManager::OnCheckpointEntered;
    static constexpr auto kExited = &CPluginManager::OnCheckpointExited;
    // Read from the server at each call and null without one, so callers test the result before
    // using it.
    static CCheckpointPool* Pool() { return g_pServer ? g_pServer->GetCheckpointPool() : nullptr; }
    static MsgCheckpointColour ColourRecord(uint16_t id, const ZoneColour& c)
    {
        // The record type differs between the kinds; this one carries four components, the alpha
        // last.
        return {id, {c.m_nRed, c.m_nGreen, c.m_nBlue, c.m_nAlpha}};
    }
};

template <>
struct ZoneTraits<ZONE_SPHERE> {
    static constexpr EntityPoolType kPoolType = ENTITY_POOL_SPHERE;
    static constexpr int32_t kStreamIn = MSG_SPHERE_STREAM_IN;
    static constexpr int32_t kStreamOut = MSG_SPHERE_STREAM_OUT;
    static constexpr int32_t kUpdate = MSG_SPHERE_UPDATE;
    static constexpr int32_t kColour = MSG_SPHERE_COLOUR;
    static constexpr auto kEntered = &CPluginManager::OnSphereEntered;
    static constexpr auto kExited = &CPluginManager::OnSphereExited;
    static CSpherePool* Pool() { return g_pServer ? g_pServer->GetSpherePool() : nullptr; }
    static MsgSphereColour ColourRecord(uint16_t id, const ZoneColour& c)
    {
        // Three components only: the sphere's record has no place for an alpha.
        return {id, {c.m_nRed, c.m_nGreen, c.m_nBlue}};
    }
};

// Kept apart from kPoolType because the plugins' lookup and the pool-change event each have their
// own enumeration of kinds.
template <ZoneKind kKind>
constexpr EventEntityKind kZoneEventKind =
    kKind == ZONE_CHECKPOINT ? EventEntityKind::Checkpoint : EventEntityKind::Sphere;
