// Checkpoints and spheres are twins: coloured zones of a radius around a
// point, for everybody or for one player alone, whose crossings clients
// report. One class template serves both; a sphere's colour has no alpha,
// and each kind has its own pool, messages, events and streamer kind.
#pragma once

#include <cstdint>

enum ZoneKind : uint8_t {
    ZONE_CHECKPOINT = 0,
    ZONE_SPHERE = 1,
};

template <ZoneKind kKind>
class CCrossingZone;
template <ZoneKind kKind>
class CCrossingZonePool;

using CCheckpoint = CCrossingZone<ZONE_CHECKPOINT>;
using CSphere = CCrossingZone<ZONE_SPHERE>;
using CCheckpointPool = CCrossingZonePool<ZONE_CHECKPOINT>;
using CSpherePool = CCrossingZonePool<ZONE_SPHERE>;
