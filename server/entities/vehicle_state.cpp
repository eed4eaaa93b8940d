// The vehicle's setters: those that tell the players who see it, those
// that tell its sync source alone (whose client moves it), and the radio,
// which its occupants hear.
#include <BitStream.h>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_world.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_vehicle.h"
#include "shared/send_record.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"

namespace {

// Higher station numbers are lowered to this one, not refused.
constexpr uint8_t kLastRadioStation = 30;
// Records do not take over the damage word for this long after the server
// changed it: the change is still on its way to the client.
constexpr uint32_t kDamageHoldMs = 2000;
// Damage fields are two bits wide.
constexpr uint32_t kDamageFieldMask = 3;

}  // namespace

// A plugin may delete the vehicle inside this call, so the setters below make it their last step.
// A caller that goes on using the vehicle afterwards must hold a lock on it, as Process does.
void CVehicle::RaiseUpdate(VehicleUpdateType type)
{
    if (g_pPluginManager)
        g_pPluginManager->OnVehicleUpdate(m_nId, type);
}

void CVehicle::SetPositionVec(const CVector& position, bool eject, bool broadcast)
{
    SetPosition(position.x, position.y, position.z, eject, broadcast);
}

// Without broadcast just the stored place and the grid change: no event is raised, the streamer is
// not told, and eject has no effect. Respawn and ApplySync use it that way, Respawn updating the
// streamer itself.
void CVehicle::SetPosition(float x, float y, float z, bool eject, bool broadcast)
{
    if (IsPendingDelete())
        return;
    m_vecPosition = CVector(x, y, z);
    // Clamped before the grid and the message use it, so the server, the grid and the viewers
    // agree on the place.
    CServer::ClampToWorld(&m_vecPosition);
    if (m_pGrid)
        m_pGrid->Move(this, m_GridLink, m_vecPosition.x, m_vecPosition.y);
    if (!broadcast)
        return;
    // The occupants' events and the update event may delete the vehicle;
    // it is then destroyed when this hold ends.
    ScopedEntityLock hold(this);
    // The occupants get out before the streamer and the viewers learn of the move, so they stay
    // where they are.
    if (eject)
        EjectOccupants();
    if (IsPendingDelete())
        return;
    // The streamer goes first because it settles who sees the vehicle at its new place; the
    // position message is then sent to those players.
    if (CStreamer* streamer = VehicleStreamer())
        streamer->UpdateVehicle(this);
    if (IsPendingDelete())
        return;
    SendToStreamingPlayers(this, MSG_VEHICLE_POSITION, MsgVehicleVector{m_nId, m_vecPosition});
    RaiseUpdate(VEHICLE_UPDATE_POSITION);
}

// Each occupant is put back on foot where he stands, and out of the
// vehicle; the caller holds the vehicle.
void CVehicle::EjectOccupants()
{
    // The deletion test is repeated for each seat, since one occupant's exit event may delete the
    // vehicle.
    for (uint32_t seat = 0; seat < kVehicleSeats && !IsPendingDelete(); ++seat) {
        CPlayer* occupant = FindVehiclePlayer(GetOccupant(seat));
        if (!occupant)
            continue;
        // Moving the occupant may get him deleted; the hold keeps the object alive for the check
        // and the release that follow.
        ScopedEntityLock holdOccupant(occupant);
        occupant->SetPositionVec(*occupant->GetPosition(), true);
        if (!occupant->IsPendingDelete())
            occupant->ReleaseVehicle(true);
    }
}

void CVehicle::SetRotationQuat(const CQuaternion& rotation, bool broadcast)
{
    SetRotation(rotation.x, rotation.y, rotation.z, rotation.w, broadcast);
}

void CVehicle::SetRotation(float x, float y, float z, float w, bool broadcast)
{
    if (IsPendingDelete())
        return;
    m_quatRotation.Set(x, y, z, w);
    if (!broadcast)
        return;
    SendToStreamingPlayers(this, MSG_VEHICLE_ROTATION, MsgVehicleRotation{m_nId, m_quatRotation});
    RaiseUpdate(VEHICLE_UPDATE_ROTATION);
}

void CVehicle::SetColours(uint8_t colour1, uint8_t colour2)
{
    if (IsPendingDelete())
        return;
    m_nColour1 = colour1;
    m_nColour2 = colour2;
    SendToStreamingPlayers(this, MSG_VEHICLE_COLOURS, MsgVehicleColours{m_nId, colour1, colour2});
    RaiseUpdate(VEHICLE_UPDATE_COLOURS);
}

void CVehicle::SetHealth(float health, bool broadcast)
{
    if (IsPendingDelete())
        return;
    // Stored as given, without a range check. Zero health does not make a wreck here: m_bWrecked
    // is left alone, and Explode sets it.
    m_fHealth = health;
    if (!broadcast)
        return;
    SendToStreamingPlayers(this, MSG_VEHICLE_HEALTH, MsgVehicleHealth{m_nId, health});
    RaiseUpdate(VEHICLE_UPDATE_HEALTH);
}

void CVehicle::SetStatusByte(uint8_t value)
{
    if (IsPendingDelete())
        return;
    m_nStatusByte = value;
    SendFlagsToViewers();
}

void CVehicle::SetFlagBit(uint8_t mask, bool on)
{
    // Nothing is sent when the flag already has the wanted state. The mask should have one bit:
    // with two, either one being set counts as on. Clearing 0x04 in flags 0x05 leaves 0x01.
    if (IsPendingDelete() || ((m_nFlags & mask) != 0) == on)
        return;
    m_nFlags = static_cast<uint8_t>(on ? m_nFlags | mask : m_nFlags & ~mask);
    SendFlagsToViewers();
}

void CVehicle::SendFlagsToViewers()
{
    SendToStreamingPlayers(this, MSG_VEHICLE_FLAGS, MsgVehicleFlags{m_nId, m_nFlags, m_nStatusByte});
}

void CVehicle::SetWorld(uint16_t world)
{
    if (IsPendingDelete() || world == m_nWorld)
        return;
    // Set before the update below, because the streamer reads the vehicle's world back through its
    // stream operations.
    m_nWorld = world;
    // Occupants left in their world leave it with their exit events.
    ScopedEntityLock hold(this);
    if (CStreamer* streamer = VehicleStreamer())
        streamer->UpdateVehicle(this);
}

void CVehicle::SetSpawnPosition(float x, float y, float z)
{
    if (IsPendingDelete())
        return;
    // Takes effect at the next Respawn; the vehicle stays where it is and no one is told.
    m_vecSpawnPosition = CVector(x, y, z);
    CServer::ClampToWorld(&m_vecSpawnPosition);
}

void CVehicle::SetSpawnRotation(const CQuaternion& rotation)
{
    if (!IsPendingDelete())
        m_quatSpawnRotation = rotation;
}

void CVehicle::SetLocked(uint8_t locked)
{
    if (!IsPendingDelete())
        m_bLocked = locked;
}

void CVehicle::SetIdleRespawnTime(uint32_t milliseconds)
{
    // 0 turns the idle respawn off: Process applies that rule only to a time above zero.
    if (!IsPendingDelete())
        m_nIdleRespawnTime = milliseconds;
}

// Setters that tell the sync source: the speed messages carry the vector
// the plugin gave.

void CVehicle::SendVectorToSyncSource(int32_t messageId, const CVector& given, bool send) const
{
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, messageId, MsgVehicleVector{m_nId, given});
    SendToSyncSource(bs);
}

void CVehicle::SetSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    // The server's copy is provisional: the next record accepted from the sync source overwrites
    // it.
    m_vecSpeed = speed;
    SendVectorToSyncSource(MSG_VEHICLE_SPEED, speed, send);
}

void CVehicle::AddSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    m_vecSpeed += speed;
    SendVectorToSyncSource(MSG_VEHICLE_ADD_SPEED, speed, send);
}

void CVehicle::AddRelativeSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    // The given vector is in the vehicle's own axes and the stored speed in the world's, so it is
    // rotated before it is added. The client gets it unrotated, under a message of its own.
    m_vecSpeed += m_quatRotation.Rotated(speed);
    SendVectorToSyncSource(MSG_VEHICLE_ADD_RELATIVE_SPEED, speed, send);
}

void CVehicle::SetTurnSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    m_vecTurnSpeed = speed;
    SendVectorToSyncSource(MSG_VEHICLE_TURN_SPEED, speed, send);
}

void CVehicle::AddTurnSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    // Unlike m_vecSpeed, the turn speed is not overwritten by ApplySync, so additions build on
    // what the setters stored.
    m_vecTurnSpeed += speed;
    SendVectorToSyncSource(MSG_VEHICLE_ADD_TURN_SPEED, speed, send);
}

void CVehicle::AddRelativeTurnSpeed(const CVector& speed, bool send)
{
    if (IsPendingDelete())
        return;
    m_vecTurnSpeed += m_quatRotation.Rotated(speed);
    SendVectorToSyncSource(MSG_VEHICLE_ADD_RELATIVE_TURN_SPEED, speed, send);
}

void CVehicle::SetDamageData(uint32_t data)
{
    if (IsPendingDelete() || data == m_nDamageData)
        return;
    m_nDamageData = data;
    SendDamageToSyncSource();
}

void CVehicle::SetDamageField(uint32_t index, int32_t value)
{
    // Sixteen fields fill the word, and a larger index wraps: index 3 is bits 6 and 7, index 16 is
    // field 0 again. The shift is even and at most 30, so a field does not run over the end.
    SetDamageBits((2 * index) % 32, value);
}

void CVehicle::SetDamageFieldAt22(uint32_t index, int32_t value)
{
    // Fields 0 to 4 lie in bits 22 to 31; index 5 gives 32 % 32 and wraps to bits 0 and 1.
    SetDamageBits((22 + 2 * index) % 32, value);
}

void CVehicle::SetDamageBits(uint32_t shift, int32_t value)
{
    if (IsPendingDelete())
        return;
    // Only the low two bits of the value count: 5 becomes 1 and -1 becomes 3. With data 0xFF,
    // shift 2 and value 1, the field is cleared to 0xF3 and the result is 0xF7. An unchanged word
    // is still sent and renews the hold, unlike in SetDamageData.
    uint32_t bits = static_cast<uint32_t>(value) & kDamageFieldMask;
    m_nDamageData = (m_nDamageData & ~(kDamageFieldMask << shift)) | (bits << shift);
    SendDamageToSyncSource();
}

void CVehicle::SendDamageToSyncSource()
{
    if (IsPendingDelete())
        return;
    // Starts the hold that ApplySync checks; without it, a record the client sent before this
    // message arrived would undo the change.
    m_nDamageHoldUntil = g_pServer->GetTick() + kDamageHoldMs;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_VEHICLE_DAMAGE, MsgVehicleDamage{m_nId, m_nDamageData});
    SendToSyncSource(bs);
}

// A change at tick 10000 stores 12000; taking 2000 off gives the start again, so the damage is
// held at 11000 and free at 13000. The unsigned subtraction also undoes a sum that wrapped.
bool CVehicle::IsDamageHeld(uint32_t now) const
{
    // Counted from the start of the hold, so that the hold ends once and
    // for all even when the tick has run far past it.
    return !TickReached(now, m_nDamageHoldUntil - kDamageHoldMs, kDamageHoldMs);
}

// Radio.

void CVehicle::SetRadio(uint8_t station, const CPlayer* player)
{
    // Lowered before the comparison, so 200 asked for while station 30 plays changes nothing and
    // sends nothing.
    if (station > kLastRadioStation)
        station = kLastRadioStation;
    if (station == m_nRadio || !IsControlledBy(player))
        return;
    m_nRadio = station;
    SendRadioToOccupants(player);
}

void CVehicle::SetRadioLocked(uint8_t locked)
{
    if (locked == m_bRadioLocked)
        return;
    m_bRadioLocked = locked;
    // Null matches no occupant, so all of them are told; SetRadio leaves out the player who
    // changed the station.
    SendRadioToOccupants(nullptr);
}

void CVehicle::SendRadioToOccupants(const CPlayer* except) const
{
    RakNet::BitStream bs;
    MsgVehicleRadio msg{m_nId, m_nRadio, m_bRadioLocked != 0};
    BuildRecordMessage(&bs, MSG_VEHICLE_RADIO, msg);
    for (uint32_t seat = 0; seat < kVehicleSeats; ++seat) {
        const CPlayer* occupant = FindVehiclePlayer(GetOccupant(seat));
        if (occupant && occupant != except)
            SendMessageTo(occupant->GetId(), bs);
    }
}
