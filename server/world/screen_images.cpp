/*
 * Stores the plugins' images and sends their state on request. Creation and destruction go through
 * the shared table templates, which call back into this class to hide and destroy. Each setter
 * writes the table and then passes the same values to its sender for all players, while a sender
 * called directly leaves the table alone. So a value sent to one player lasts only until the
 * stored one is sent to him again.
 */
#include "world/screen_images.h"

#include "core/safe_str.h"
#include "shared/msg_element_values.h"
#include "shared/msg_screen_show.h"
#include "shared/send_record.h"
#include "world/screen_element_table.h"

// Static storage starts zeroed, so every entry begins unused with a null image.
ScreenImage g_aScreenImages[kMaxScreenImages];

namespace {

// Position and size travel as the low 16 bits.
uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value); }

bool IsImageId(int32_t id) { return IsTableId<kMaxScreenImages>(id); }

// The caller has already cut the id to a byte inside the record, so the full id comes along for
// the range check. Without it, id 256 would go out as 0 and act on image 0.
template <typename Record>
void SendImageRecord(int32_t id, uint32_t playerId, int32_t messageId, const Record& record)
{
    if (IsImageId(id))
        SendRecord(playerId, messageId, record);
}

}  // namespace

int32_t CScreenImages::Create(int32_t id, const char* image, uint32_t x, uint32_t y,
                              uint32_t width, uint32_t height, float angle, uint8_t alpha,
                              uint8_t flag)
{
    // The lambda runs only once the id is settled and the old image destroyed, so a refused id
    // never costs a copy of the text. Passing Destroy makes a replaced image go the normal way,
    // with its hide message and deleted event.
    return CreateScreenElement(g_aScreenImages, id, ENTITY_POOL_SCREEN_IMAGE, Destroy, [&] {
        return ScreenImage{1, DuplicateText(image), x, y, width, height, angle, alpha, flag};
    });
}

void CScreenImages::Destroy(int32_t id)
{
    DestroyScreenElement(g_aScreenImages, id, &ScreenImage::m_pszImage, ENTITY_POOL_SCREEN_IMAGE,
                         HideFromAll);
}

ScreenImage* CScreenImages::Get(int32_t id) { return FindUsedEntry(g_aScreenImages, id); }

void CScreenImages::SendShow(int32_t id, uint32_t playerId)
{
    // Get also does the range check here, so the send needs no further test of the id.
    const ScreenImage* e = Get(id);
    if (!e)
        return;
    SendRecord(playerId, MSG_SCREEN_IMAGE_SHOW,
               MsgScreenImageShow{static_cast<uint8_t>(id), e->m_pszImage, Low16(e->m_nX),
                                  Low16(e->m_nY), Low16(e->m_nWidth), Low16(e->m_nHeight),
                                  e->m_fAngle, e->m_nAlpha, e->m_bFlag});
}

void CScreenImages::SendHide(int32_t id, uint32_t playerId)
{
    SendImageRecord(id, playerId, MSG_SCREEN_IMAGE_HIDE, MsgElementId{static_cast<uint8_t>(id)});
}

void CScreenImages::SetPosition(int32_t id, uint32_t x, uint32_t y)
{
    // The update reports whether the id was in use, so the clients hear only of changes that were
    // stored.
    if (UpdateUsedEntry(g_aScreenImages, id, [&](ScreenImage& e) { e.m_nX = x; e.m_nY = y; }))
        SendPosition(id, kAllPlayers, x, y);
}

void CScreenImages::SendPosition(int32_t id, uint32_t playerId, uint32_t x, uint32_t y)
{
    // Each coordinate is cut to 16 bits: 70000 goes out as 4464, though SetPosition stores it
    // whole.
    SendImageRecord(id, playerId, MSG_SCREEN_IMAGE_POSITION,
                    MsgElementShortPair{static_cast<uint8_t>(id), {Low16(x), Low16(y)}});
}

void CScreenImages::SetSize(int32_t id, uint32_t width, uint32_t height)
{
    if (UpdateUsedEntry(g_aScreenImages, id,
                        [&](ScreenImage& e) { e.m_nWidth = width; e.m_nHeight = height; }))
        SendSize(id, kAllPlayers, width, height);
}

void CScreenImages::SendSize(int32_t id, uint32_t playerId, uint32_t width, uint32_t height)
{
    SendImageRecord(id, playerId, MSG_SCREEN_IMAGE_SIZE,
                    MsgElementShortPair{static_cast<uint8_t>(id), {Low16(width), Low16(height)}});
}

void CScreenImages::SetAngle(int32_t id, float angle)
{
    if (UpdateUsedEntry(g_aScreenImages, id, [&](ScreenImage& e) { e.m_fAngle = angle; }))
        SendAngle(id, kAllPlayers, angle);
}

void CScreenImages::SendAngle(int32_t id, uint32_t playerId, float angle)
{
    SendImageRecord(id, playerId, MSG_SCREEN_IMAGE_ANGLE,
                    MsgElementFloat{static_cast<uint8_t>(id), {angle}});
}

void CScreenImages::SetAlpha(int32_t id, uint8_t alpha)
{
    if (UpdateUsedEntry(g_aScreenImages, id, [&](ScreenImage& e) { e.m_nAlpha = alpha; }))
        SendAlpha(id, kAllPlayers, alpha);
}

void CScreenImages::SendAlpha(int32_t id, uint32_t playerId, uint8_t alpha)
{
    SendImageRecord(id, playerId, MSG_SCREEN_IMAGE_ALPHA,
                    MsgElementByte{static_cast<uint8_t>(id), {alpha}});
}

void CScreenImages::SetFlag(int32_t id, uint8_t flag)
{
    if (UpdateUsedEntry(g_aScreenImages, id, [&](ScreenImage& e) { e.m_bFlag = flag; }))
        SendFlag(id, kAllPlayers, flag);
}

void CScreenImages::SendFlag(int32_t id, uint32_t playerId, uint8_t flag)
{
    SendImageRecord(id, playerId, MSG_SCREEN_ELEMENT_FLAG,
                    MsgElementByte{static_cast<uint8_t>(id), {flag}});
}
