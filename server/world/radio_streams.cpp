/*
 * Holds the plugin-defined stations and mirrors each change to every player. An entry counts as a
 * station exactly while its text pointer is set, and that one test decides what is removed and
 * what a joining player receives. Setting and removing both change the entry first, then send it,
 * then raise the event.
 */
#include "world/radio_streams.h"

#include "core/safe_str.h"
#include "entities/entity_pool_change.h"
#include "shared/message_ids.h"
#include "shared/msg_radio_stream.h"
#include "shared/send_record.h"

CRadioStreamList::CRadioStreamList()
{
    // The struct has no initialisers, so without this a text pointer could hold garbage, which Set
    // would then free.
    for (RadioStream& stream : m_aStreams)
        stream = RadioStream{};
}

CRadioStreamList::~CRadioStreamList()
{
    for (RadioStream& stream : m_aStreams)
        Clear(stream);
}

bool CRadioStreamList::IsStreamId(int32_t id)
{
    return id >= kFirstRadioStreamId && id <= kLastRadioStreamId;
}

void CRadioStreamList::Clear(RadioStream& stream)
{
    // Frees before the reset, which drops the only pointer to the text.
    FreeText(stream.m_pszText);
    stream = RadioStream{};
}

void CRadioStreamList::Set(int32_t id, const char* name, const char* text, uint8_t flag)
{
    if (!IsStreamId(id))
        return;
    // Emptying a station silently would leave it on the clients that have
    // it and keep its deleted event from the plugins.
    if (!name || !text) {
        Remove(id);
        return;
    }
    RadioStream& stream = Entry(id);
    Clear(stream);
    stream.m_pszText = DuplicateText(text);
    SafeStrCopy(stream.m_szName, name, sizeof(stream.m_szName));
    stream.m_bFlag = flag;
    Send(kAllPlayers, id);
    // The event carries the array index, not the station id: 11 gives 0 and 30 gives 19.
    RaiseEntityPoolChange(ENTITY_POOL_RADIO_STREAM, id - kFirstRadioStreamId, false);
}

void CRadioStreamList::Remove(int32_t id)
{
    if (!IsStreamId(id) || !Entry(id).m_pszText)
        return;
    // Cleared before the send because Send reads the entry: the empty texts and flag 0 are what
    // tell the clients of the removal.
    Clear(Entry(id));
    Send(kAllPlayers, id);
    RaiseEntityPoolChange(ENTITY_POOL_RADIO_STREAM, id - kFirstRadioStreamId, true);
}

// An empty entry goes with empty texts and flag 0, its removal.
void CRadioStreamList::Send(uint32_t playerId, int32_t id) const
{
    if (!IsStreamId(id))
        return;
    const RadioStream& stream = Entry(id);
    SendRecord(playerId, MSG_RADIO_STREAM,
               MsgRadioStream{static_cast<uint8_t>(id), stream.m_pszText, stream.m_szName,
                              stream.m_bFlag});
}

void CRadioStreamList::SendAllTo(uint32_t playerId) const
{
    for (int32_t id = kFirstRadioStreamId; id <= kLastRadioStreamId; ++id) {
        if (Entry(id).m_pszText)
            Send(playerId, id);
    }
}

const RadioStream* CRadioStreamList::Get(int32_t id) const
{
    return IsStreamId(id) ? &Entry(id) : nullptr;
}
