// The screen images: 128 two-dimensional images that plugins put on the
// players' screens. Creating one sends nothing; a plugin shows it to one
// player or to all, changes it, hides it and destroys it, and nothing is
// re-sent by itself. Creation and destruction raise the plugins' pool-change
// event (ENTITY_POOL_SCREEN_IMAGE). Main thread only.
//
// Every sender takes a player id, or kAllPlayers for every joined player. Ids
// outside 0..127 send nothing: their one-byte wire id would name another
// image.
#pragma once

#include <cstdint>

#include "shared/message_ids.h"

constexpr uint32_t kMaxScreenImages = 128;

struct ScreenImage {
    uint8_t m_bUsed;
    char* m_pszImage;  // owned; the server does not read it
    // Only the low 16 bits of position and size reach the clients.
    uint32_t m_nX;
    uint32_t m_nY;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    float m_fAngle;
    uint8_t m_nAlpha;
    uint8_t m_bFlag;
};

// Indexed by image id 0..127.
extern ScreenImage g_aScreenImages[kMaxScreenImages];

class CScreenImages {
public:
    // Stores a copy of the image text (empty for null) and the values at id,
    // or at the lowest free id for -1, and raises the created event; an
    // image already at id is destroyed first. Sends nothing. The id, or -1
    // with nothing changed for an id outside 0..127 or a full table.
    static int32_t Create(int32_t id, const char* image, uint32_t x, uint32_t y, uint32_t width,
                          uint32_t height, float angle, uint8_t alpha, uint8_t flag);
    // A used id: hidden for every player, freed, the deleted event.
    static void Destroy(int32_t id);
    // The entry of a used id 0..127, else null.
    static ScreenImage* Get(int32_t id);

    // The show message needs the entry: nothing for an id not in use.
    static void ShowToAll(int32_t id) { SendShow(id, kAllPlayers); }
    static void SendShow(int32_t id, uint32_t playerId);
    // The hide message goes whether or not the id is in use.
    static void HideFromAll(int32_t id) { SendHide(id, kAllPlayers); }
    static void SendHide(int32_t id, uint32_t playerId);

    // The setters store into a used entry and send to every player; for an
    // id not in use they do nothing. The senders store nothing and send the
    // values given.
    static void SetPosition(int32_t id, uint32_t x, uint32_t y);
    static void SendPosition(int32_t id, uint32_t playerId, uint32_t x, uint32_t y);
    static void SetSize(int32_t id, uint32_t width, uint32_t height);
    static void SendSize(int32_t id, uint32_t playerId, uint32_t width, uint32_t height);
    static void SetAngle(int32_t id, float angle);
    static void SendAngle(int32_t id, uint32_t playerId, float angle);
    static void SetAlpha(int32_t id, uint8_t alpha);
    static void SendAlpha(int32_t id, uint32_t playerId, uint8_t alpha);
    static void SetFlag(int32_t id, uint8_t flag);
    static void SendFlag(int32_t id, uint32_t playerId, uint8_t flag);
};
