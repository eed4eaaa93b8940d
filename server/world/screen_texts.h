// The screen texts: 256 texts that plugins put on the players' screens, on
// the pattern of the screen images (screen_images.h): creating one sends
// nothing, a plugin shows, changes, hides and destroys it, and nothing is
// re-sent by itself. Creation and destruction raise the plugins' pool-change
// event (ENTITY_POOL_SCREEN_TEXT). Main thread only.
//
// Every sender takes a player id, or kAllPlayers for every joined player. Ids
// outside 0..255 send nothing.
#pragma once

#include <cstdint>

#include "shared/message_ids.h"

constexpr uint32_t kMaxScreenTexts = 256;

struct ScreenText {
    uint8_t m_bUsed;
    char* m_pszText;  // owned
    uint32_t m_nX;
    uint32_t m_nY;
    uint32_t m_nColour;
    uint8_t m_bFlag;
};

// Indexed by text id 0..255.
extern ScreenText g_aScreenTexts[kMaxScreenTexts];

class CScreenTexts {
public:
    // Stores a copy of the text (empty for null) and the values at id, or at
    // the lowest free id for -1, and raises the created event; a text
    // already at id is destroyed first. Sends nothing. The id, or -1 with
    // nothing changed for an id outside 0..255 or a full table.
    static int32_t Create(int32_t id, const char* text, uint32_t x, uint32_t y, uint32_t colour,
                          uint8_t flag);
    // A used id: hidden for every player, freed, the deleted event.
    static void Destroy(int32_t id);
    // The entry of a used id 0..255, else null.
    static ScreenText* Get(int32_t id);

    // Nothing for an id not in use.
    static void ShowToAll(int32_t id) { SendShow(id, kAllPlayers); }
    static void SendShow(int32_t id, uint32_t playerId);
    // Whether or not the id is in use.
    static void HideFromAll(int32_t id) { SendHide(id, kAllPlayers); }
    static void SendHide(int32_t id, uint32_t playerId);

    // Setters store into a used entry and send to every player (nothing for
    // an id not in use); senders store nothing and send the values given.
    static void SetPosition(int32_t id, uint32_t x, uint32_t y);
    static void SendPosition(int32_t id, uint32_t playerId, uint32_t x, uint32_t y);
    static void SetColour(int32_t id, uint32_t colour);
    static void SendColour(int32_t id, uint32_t playerId, uint32_t colour);
    static void SetFlag(int32_t id, uint8_t flag);
    static void SendFlag(int32_t id, uint32_t playerId, uint8_t flag);
};
