// The plugin-defined radio stations 11 to 30, the numbers a vehicle's radio
// can take above the built-in stations. Every player receives all of them.
// Setting and removing a station raises the plugins' pool-change event
// (ENTITY_POOL_RADIO_STREAM with the entry index, id - 11). One instance,
// owned by the core. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kFirstRadioStreamId = 11;
constexpr int32_t kLastRadioStreamId = 30;
constexpr uint32_t kRadioStreamCount = kLastRadioStreamId - kFirstRadioStreamId + 1;
constexpr uint32_t kRadioStreamNameSize = 24;

struct RadioStream {
    char m_szName[kRadioStreamNameSize];
    char* m_pszText;  // owned; null: the entry is empty
    uint8_t m_bFlag;  // 0 or 1
};

class CRadioStreamList {
public:
    CRadioStreamList();
    // Frees every text; nothing is sent.
    ~CRadioStreamList();
    CRadioStreamList(const CRadioStreamList&) = delete;
    CRadioStreamList& operator=(const CRadioStreamList&) = delete;

    // With name and text: stores them (the name cut to 23 characters, the
    // text whole) with the flag in place of what id held, sends the station
    // to every player and raises the created event (also when it replaces
    // a station, without a deleted event). Without either: removes what id
    // held, as Remove. Ids outside 11..30 are ignored.
    void Set(int32_t id, const char* name, const char* text, uint8_t flag);
    // When id holds a station: frees it, sends its empty form to every
    // player and raises the deleted event. Otherwise nothing.
    void Remove(int32_t id);
    // The entry of id to the player, or to every player with kAllPlayers.
    void Send(uint32_t playerId, int32_t id) const;
    // Every station, ids ascending, to a joining player.
    void SendAllTo(uint32_t playerId) const;
    // The entry of id 11..30, else null.
    const RadioStream* Get(int32_t id) const;

private:
    static bool IsStreamId(int32_t id);
    RadioStream& Entry(int32_t id) { return m_aStreams[id - kFirstRadioStreamId]; }
    const RadioStream& Entry(int32_t id) const { return m_aStreams[id - kFirstRadioStreamId]; }
    void Clear(RadioStream& stream);

    RadioStream m_aStreams[kRadioStreamCount];
};
