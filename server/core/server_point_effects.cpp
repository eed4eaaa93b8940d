// The core's one-off effects and cues at a point: the receivers are the
// players the player grid lists around the point, so the cost is a few
// cells, not the whole pool; each receiver writes the message itself.
#include <cmath>

#include "core/server.h"
#include "entities/player.h"
#include "entities/vehicle.h"
#include "streaming/spatial_grid.h"
#include "streaming/streamer.h"

namespace {

// Half the side of the search square, in world units: effects look 150 to each side of the point,
// cues 200, so a cue reaches farther.
constexpr float kEffectHalfSize = 150.0f;
constexpr float kCueHalfSize = 200.0f;

// One NaN or infinite coordinate rejects the whole point. The public calls below take raw floats
// and leave this test to SendAround.
bool IsFinitePoint(const CVector& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// What one send needs, carried through the grid's void* argument. The pointers are borrowed and
// the struct lives on the caller's stack, so it serves for the length of one search. It is filled
// by position, so a moved field must move in the three initialisers too.
struct PointSend {
    CStreamer* m_pStreamer;
    uint32_t m_nWorld;
    // The message one receiver gets.
    void (*m_pfnSend)(const PointSend& send, const CPlayer& receiver);
    CVector m_vecPoint;
    uint8_t m_nType;
    uint8_t m_nValue;
    uint16_t m_nCueId;
    const CPlayer* m_pSource;
    const CVehicle* m_pVehicle;
    CVector m_vecOffset;
};

// The cast has no type check and relies on the player grid holding players alone. A player skipped
// for his world returns true just like one who was sent to.
bool SendToFoundPlayer(IRefCounter* found, void* arg)
{
    const PointSend& send = *static_cast<const PointSend*>(arg);
    const CPlayer* receiver = static_cast<const CPlayer*>(found);
    if (receiver->IsWorldCompatible(send.m_nWorld))
        send.m_pfnSend(send, *receiver);
    return true;
}

void SendAround(PointSend& send, float halfSize)
{
    // z plays no part in the search but is tested too, because the receivers write it into their
    // messages.
    if (!send.m_pStreamer || !IsFinitePoint(send.m_vecPoint))
        return;
    send.m_pStreamer->GetPlayerGrid()->ForEachInSquare(send.m_vecPoint.x, send.m_vecPoint.y,
                                                       halfSize, SendToFoundPlayer, &send);
}

void SendEffect(const PointSend& send, const CPlayer& receiver)
{
    const CVector& at = send.m_vecPoint;
    receiver.SendPointEffect(send.m_nType, at.x, at.y, at.z, send.m_pSource, send.m_nValue, 0);
}

// The offset form only where the receiver's client holds the vehicle it
// is relative to.
void SendVehicleEffect(const PointSend& send, const CPlayer& receiver)
{
    // A client without the vehicle could not resolve an offset, so it gets the world point worked
    // out beforehand. The streamer is not null here, since SendAround has tested it.
    if (!send.m_pStreamer->IsVehicleStreamed(&receiver, send.m_pVehicle)) {
        SendEffect(send, receiver);
        return;
    }
    const CVector& offset = send.m_vecOffset;
    // The vehicle's id marks the coordinates as relative; SendEffect passes 0 in its place with
    // world coordinates.
    receiver.SendPointEffect(send.m_nType, offset.x, offset.y, offset.z, send.m_pSource, 0,
                             send.m_pVehicle->GetId());
}

void SendCue(const PointSend& send, const CPlayer& receiver)
{
    const CVector& at = send.m_vecPoint;
    receiver.SendPointCue(send.m_nCueId, at.x, at.y, at.z);
}

}  // namespace

// Type and value are cut to their low 8 bits: a type of 257 is sent as 1.
void CServer::SendPointEffect(int32_t world, int32_t type, float x, float y, float z,
                              const CPlayer* source, uint32_t value) const
{
    PointSend send{m_pStreamer, static_cast<uint32_t>(world), SendEffect,
                   CVector(x, y, z), static_cast<uint8_t>(type), static_cast<uint8_t>(value),
                   0, source, nullptr, CVector()};
    SendAround(send, kEffectHalfSize);
}

void CServer::SendVehiclePointEffect(const CVehicle* vehicle, int32_t type, float x, float y,
                                     float z, const CPlayer* source) const
{
    if (!vehicle)
        return;
    CVector offset(x, y, z);
    // The offset is turned with the vehicle before it is added: for an unrotated vehicle at (100,
    // 50, 10), offset (0, 2, 0) gives (100, 52, 10). This point centres the search and serves the
    // fallback, while the raw offset is kept for the relative form.
    CVector point = vehicle->GetPosition() + vehicle->GetRotation().Rotated(offset);
    PointSend send{m_pStreamer, vehicle->GetWorld(), SendVehicleEffect, point,
                   static_cast<uint8_t>(type), 0, 0, source, vehicle, offset};
    SendAround(send, kEffectHalfSize);
}

// The cue id is cut to 16 bits, and the fields a cue does not use are filled with zeros and nulls.
void CServer::SendPointCue(int32_t world, int32_t cueId, float x, float y, float z) const
{
    PointSend send{m_pStreamer, static_cast<uint32_t>(world), SendCue, CVector(x, y, z),
                   0, 0, static_cast<uint16_t>(cueId), nullptr, nullptr, CVector()};
    SendAround(send, kCueHalfSize);
}
