// The packet fuzzer's input, read by the fuzzer and written by the seed
// writer: a run of records, each [selector][length][length bytes]; a length
// that runs past the end of the input is cut to what is left.
//
//   selector 0..99    the bytes as a whole message (identifier included)
//                     from that connection index; RakNet's own notices in
//                     the first byte (19, 21, 22) reach the handlers as the
//                     connection events they stand for
//            100      the same from a sender RakNet knows no connection for
//            101..111 plugin reactions for the plugin of id
//                     (selector - 101) & 1: pairs of (event slot, reaction
//                     byte), see PluginReaction
//            112..119 frames: one per byte, the clock moving FrameStepMs of
//                     the byte before it; without bytes one frame, 5 ms on
//            120..127 RakNet's report that the content download of
//                     connection selector - 120 has ended
//            128..255 the bytes as the payload of the client message
//                     TargetedMessageIds()[(selector >> 1 & 63) % count]
//                     from player selector & 1, who first joins again and
//                     spawns when a kick, quit, ban or death took him out
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

constexpr size_t kRecordHeaderSize = 2;
constexpr uint8_t kUnknownSenderSelector = 100;
constexpr uint8_t kFirstReactionSelector = 101;
constexpr uint8_t kFirstFramesSelector = 112;
constexpr uint8_t kFirstDownloadEndSelector = 120;
constexpr uint8_t kTargetedSelector = 0x80;

// Two copies of the probe plugin answer the events, ids 0 and 1.
constexpr uint32_t kFuzzPluginCount = 2;

// The two players joined before the records; the second is an
// administrator.
constexpr uint32_t kJoinedPlayers = 2;
constexpr uint32_t kAdminPlayer = 1;

// What a plugin does when an event reaches it: the low three bits.
enum PluginAction : uint8_t {
    ACTION_VETO,              // answers 0
    ACTION_DELETE,            // deletes the event's entity (kicks a player)
    ACTION_KICK,              // kicks the event's player
    ACTION_BAN,               // bans the event's player
    ACTION_RESPAWN_VEHICLE,   // the event's vehicle, or its player's
    ACTION_EXPLODE_VEHICLE,   // the same
    ACTION_PUT_IN_VEHICLE,    // the event's player into vehicle 1 + param
    ACTION_MOVE_PLAYER,       // the event's player far off, or into world 2
};

// A reaction byte: action (bits 0-2), how many events it acts on, less one
// (bits 3-4), whether it takes the event's second entity rather than its
// first (bit 5), and a parameter (bits 6-7).
struct PluginReaction {
    uint8_t m_nAction;
    uint8_t m_nTimes;
    bool m_bSecond;
    uint8_t m_nParam;

    static PluginReaction Decode(uint8_t byte);
    uint8_t Encode() const;
};

// A frame byte as milliseconds: below 200 five per step (up to 995 ms),
// from 200 on whole seconds (1 to 56 s), so a few frames pass every timer
// of the server.
uint32_t FrameStepMs(uint8_t step);

// The client messages a targeted record can send: every identifier with a
// handler but the local events, ascending.
std::vector<int32_t> TargetedMessageIds();
// The selector of a targeted record of that identifier from that player,
// and back: the identifier among ids (TargetedMessageIds) and the player.
uint8_t TargetedSelector(int32_t id, uint32_t player);
int32_t TargetedMessageId(const std::vector<int32_t>& ids, uint8_t selector);
inline uint32_t TargetedPlayer(uint8_t selector) { return selector & 1u; }

// The plugin a reaction record arms, and the selector that arms it.
uint32_t ReactionPlugin(uint8_t selector);
uint8_t ReactionSelector(uint32_t plugin);

// Appends one record; a payload longer than 255 bytes is cut.
void AppendRecord(FuzzBytes* input, uint8_t selector, const FuzzBytes& payload);

// The content store the fuzzed server offers ("./store" in its working
// folder): a custom weapon and two plain files.
struct FuzzStoreFile {
    const char* name;
    const char* contents;
};
extern const FuzzStoreFile kFuzzStoreFiles[3];
