// The synchronisation messages a client sends about its own player and the
// vehicles it is responsible for (payloads after the identifier):
//   147 on foot:     u32 acknowledged change sequence, on-foot record
//   148 aim:         u32 sequence, on-foot record, aim record
//   149 driver:      u32 sequence, in-car record, vehicle record
//   150 passenger:   u32 sequence, passenger record
//   151 unoccupied:  u16 vehicle id, u16 spawn count, vehicle record
// The sequence echoes the last server change the client has seen.
#pragma once

#include <cstdint>

#include "shared/player_sync_records.h"
#include "shared/vehicle_sync_data.h"
#include "shared/wire_fields.h"

// Each Read is false, with the read position unchanged, when the payload
// ends before the last field; the message is then not to be used.
struct MsgOnFootSync {
    uint32_t m_nAckedSeq;
    OnFootSyncData m_OnFoot;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nAckedSeq, m_OnFoot); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nAckedSeq, m_OnFoot); }
};

struct MsgAimSync {
    uint32_t m_nAckedSeq;
    OnFootSyncData m_OnFoot;
    AimSyncData m_Aim;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nAckedSeq, m_OnFoot, m_Aim); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nAckedSeq, m_OnFoot, m_Aim); }
};

// The vehicle record is kept aligned here, so that its vectors are too.
struct MsgDriverSync {
    uint32_t m_nAckedSeq;
    InCarSyncData m_InCar;
    alignas(4) VehicleSyncData m_Vehicle;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nAckedSeq, m_InCar, m_Vehicle); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nAckedSeq, m_InCar, m_Vehicle); }
};

struct MsgPassengerSync {
    uint32_t m_nAckedSeq;
    PassengerSyncData m_Passenger;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nAckedSeq, m_Passenger); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nAckedSeq, m_Passenger); }
};

struct MsgUnoccupiedSync {
    uint16_t m_nVehicleId;
    uint16_t m_nSpawnCount;
    alignas(4) VehicleSyncData m_Vehicle;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nVehicleId, m_nSpawnCount, m_Vehicle);
    }
    bool Read(RakNet::BitStream& bs)
    {
        return ReadFields(bs, m_nVehicleId, m_nSpawnCount, m_Vehicle);
    }
};
