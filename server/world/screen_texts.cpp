/*
 * Stores the plugins' screen texts and sends them on request, through the same table templates as
 * the images. A setter updates a used entry and then has its sender tell every player; a sender
 * called directly only transmits. Showing reads the stored entry, so it needs a used id, while
 * hiding and the value senders need only an id within the table.
 */
#include "world/screen_texts.h"

#include "core/safe_str.h"
#include "shared/msg_element_values.h"
#include "shared/msg_screen_show.h"
#include "shared/send_record.h"
#include "world/screen_element_table.h"

ScreenText g_aScreenTexts[kMaxScreenTexts];

namespace {

// The game client takes a text's flag in the message of the image flag;
// the protocol has no message of its own for it.
constexpr int32_t kScreenTextFlagMessage = MSG_SCREEN_ELEMENT_FLAG;

bool IsTextId(int32_t id) { return IsTableId<kMaxScreenTexts>(id); }

// The 256 ids fill the one-byte wire id exactly, so the check must see the full id: 256 would go
// out as 0 and -1 as 255, both valid texts.
template <typename Record>
void SendTextRecord(int32_t id, uint32_t playerId, int32_t messageId, const Record& record)
{
    if (IsTextId(id))
        SendRecord(playerId, messageId, record);
}

}  // namespace

int32_t CScreenTexts::Create(int32_t id, const char* text, uint32_t x, uint32_t y,
                             uint32_t colour, uint8_t flag)
{
    // Nothing is copied until the template has a valid, emptied slot and calls the lambda; the
    // leading 1 marks the entry used.
    return CreateScreenElement(g_aScreenTexts, id, ENTITY_POOL_SCREEN_TEXT, Destroy, [&] {
        return ScreenText{1, DuplicateText(text), x, y, colour, flag};
    });
}

void CScreenTexts::Destroy(int32_t id)
{
    // The template hides the text first, then marks the entry unused and frees its copy, so a
    // handler of the deleted event finds the id free.
    DestroyScreenElement(g_aScreenTexts, id, &ScreenText::m_pszText, ENTITY_POOL_SCREEN_TEXT,
                         HideFromAll);
}

ScreenText* CScreenTexts::Get(int32_t id) { return FindUsedEntry(g_aScreenTexts, id); }

void CScreenTexts::SendShow(int32_t id, uint32_t playerId)
{
    const ScreenText* e = Get(id);
    if (!e)
        return;
    // Position goes out uncut, unlike that of an image, which is narrowed to 16 bits.
    SendRecord(playerId, MSG_SCREEN_TEXT_SHOW,
               MsgScreenTextShow{static_cast<uint8_t>(id), e->m_pszText, e->m_nX, e->m_nY,
                                 e->m_nColour, e->m_bFlag});
}

void CScreenTexts::SendHide(int32_t id, uint32_t playerId)
{
    SendTextRecord(id, playerId, MSG_SCREEN_TEXT_HIDE, MsgElementId{static_cast<uint8_t>(id)});
}

void CScreenTexts::SetPosition(int32_t id, uint32_t x, uint32_t y)
{
    if (UpdateUsedEntry(g_aScreenTexts, id, [&](ScreenText& e) { e.m_nX = x; e.m_nY = y; }))
        SendPosition(id, kAllPlayers, x, y);
}

void CScreenTexts::SendPosition(int32_t id, uint32_t playerId, uint32_t x, uint32_t y)
{
    SendTextRecord(id, playerId, MSG_SCREEN_TEXT_POSITION,
                   MsgElementWordPair{static_cast<uint8_t>(id), {x, y}});
}

void CScreenTexts::SetColour(int32_t id, uint32_t colour)
{
    // For an unused id the update fails and nothing is sent, although SendColour alone would send
    // for it.
    if (UpdateUsedEntry(g_aScreenTexts, id, [&](ScreenText& e) { e.m_nColour = colour; }))
        SendColour(id, kAllPlayers, colour);
}

void CScreenTexts::SendColour(int32_t id, uint32_t playerId, uint32_t colour)
{
    SendTextRecord(id, playerId, MSG_SCREEN_TEXT_COLOUR,
                   MsgElementWord{static_cast<uint8_t>(id), {colour}});
}

void CScreenTexts::SetFlag(int32_t id, uint8_t flag)
{
    if (UpdateUsedEntry(g_aScreenTexts, id, [&](ScreenText& e) { e.m_bFlag = flag; }))
        SendFlag(id, kAllPlayers, flag);
}

void CScreenTexts::SendFlag(int32_t id, uint32_t playerId, uint8_t flag)
{
    SendTextRecord(id, playerId, kScreenTextFlagMessage,
                   MsgElementByte{static_cast<uint8_t>(id), {flag}});
}
