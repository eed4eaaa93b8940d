// The plugins of the packet fuzzer: two copies of the probe test plugin,
// loaded through the real loader, whose events the fuzz input answers. A
// reaction, armed by the input for one event slot of one plugin, acts from
// inside that event through the function table the plugin received:
// it vetoes, deletes the entity the event is about, kicks or bans its
// player, respawns or explodes a vehicle, puts the player into one or moves
// him out of sight. Each reaction acts a bounded number of times, so nested
// events always end.
#pragma once

#include <cstdint>

#include "fuzz/packet_input.h"
#include "plugins/probe_control.h"

class TempDir;

class CFuzzPlugins {
public:
    // Puts the probe into the folder's plugins/ under both names.
    static void Install(const TempDir& folder);
    // Loads both from the working folder's plugins/ into g_pPluginManager,
    // ids 0 and 1. False when either does not load.
    bool Load();
    // No reaction armed, every veto answered with 1.
    void Reset();
    // Arms a reaction of plugin (0 or 1) for the event slot; ignored once
    // kMaxReactions are armed for that plugin.
    void Arm(uint32_t plugin, uint8_t slot, uint8_t reaction);

    static constexpr uint32_t kMaxReactions = 8;
    static constexpr const char* kNames[kFuzzPluginCount] = {"fuzz_a", "fuzz_b"};

private:
    struct Armed {
        uint8_t m_nSlot;
        PluginReaction m_Reaction;
    };
    struct Plugin {
        ProbeControl* m_pProbe = nullptr;
        Armed m_aArmed[kMaxReactions] = {};
        uint32_t m_nArmed = 0;
    };

    static void OnEvent(void* context, ProbeControl* probe);

    Plugin m_aPlugins[kFuzzPluginCount];
};
