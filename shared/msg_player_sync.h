// The synchronisation messages a client sends about its own player and the
// vehicles it is responsible for (payloads after the identifier):
//   147 on foot:     u32 acknowledged change sequence, on-foot record
//   148 aim:         u32 sequence, on-foot record, aim record
//   149 driver:      u32 sequence, in-car record, vehicle record
//   150 passenger:   u32 sequence, passenger record
//   151 unoccupied:  u16 vehicle id, u16 spawn count, vehicle record
// The sequence echoes the last server change the client has seen. The
// server relays each record under the same identifier (Msg...Relay) and
// sends the far-player blips as 197.
#pragma once

#include <cstdint>

#include "shared/player_sync_records.h"
#include "shared/vehicle_sync_data.h"
#include "shared/wire_fields.h"

// Each Read is false, with the read position unchanged, when the payload
// ends before the last field; the message is then not to be used.
//
// A client's message and the server's relay carry the same records behind
// different heads: the u32 acknowledged change sequence from the client,
// the sender's u8 player id (not his key) from the server.
template <class Head>
struct OnFootSyncMessage {
    Head m_nHead;
    OnFootSyncData m_OnFoot;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nHead, m_OnFoot); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nHead, m_OnFoot); }
};

template <class Head>
struct AimSyncMessage {
    Head m_nHead;
    OnFootSyncData m_OnFoot;
    AimSyncData m_Aim;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nHead, m_OnFoot, m_Aim); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nHead, m_OnFoot, m_Aim); }
};

// The vehicle record is kept aligned here, so that its vectors are too.
template <class Head>
struct DriverSyncMessage {
    Head m_nHead;
    InCarSyncData m_InCar;
    alignas(4) VehicleSyncData m_Vehicle;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nHead, m_InCar, m_Vehicle); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nHead, m_InCar, m_Vehicle); }
};

template <class Head>
struct PassengerSyncMessage {
    Head m_nHead;
    PassengerSyncData m_Passenger;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nHead, m_Passenger); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nHead, m_Passenger); }
};

using MsgOnFootSync = OnFootSyncMessage<uint32_t>;
using MsgAimSync = AimSyncMessage<uint32_t>;
using MsgDriverSync = DriverSyncMessage<uint32_t>;
using MsgPassengerSync = PassengerSyncMessage<uint32_t>;
using MsgOnFootRelay = OnFootSyncMessage<uint8_t>;
using MsgAimRelay = AimSyncMessage<uint8_t>;
using MsgDriverRelay = DriverSyncMessage<uint8_t>;
using MsgPassengerRelay = PassengerSyncMessage<uint8_t>;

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

// 197 to one player: u8 count (0 after a world change with nobody to
// show), then the blips.
struct MsgFarPlayers {
    static constexpr uint32_t kMaxBlips = 100;

    uint8_t m_nCount = 0;
    FarPlayerBlip m_aBlips[kMaxBlips] = {};

    // False, with nothing changed, when the list is full.
    bool Add(const FarPlayerBlip& blip)
    {
        if (m_nCount >= kMaxBlips)
            return false;
        m_aBlips[m_nCount++] = blip;
        return true;
    }
    void Write(RakNet::BitStream& bs) const
    {
        WriteValue(bs, m_nCount);
        for (uint32_t i = 0; i < m_nCount; ++i)
            m_aBlips[i].Write(bs);
    }
    // False, with the read position put back, for a count above the
    // limit or fewer blips than it names.
    bool Read(RakNet::BitStream& bs)
    {
        return ReadOrRewind(bs, [&] {
            uint8_t count = 0;
            if (!ReadField(bs, count) || count > kMaxBlips)
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                if (!m_aBlips[i].Read(bs))
                    return false;
            }
            m_nCount = count;
            return true;
        });
    }
};
