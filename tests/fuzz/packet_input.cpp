/*
 * Converts between the fuzz input's bytes and what they ask for, in both directions. The decoding
 * half turns selector, reaction and step bytes into message ids, plugin reactions and clock steps;
 * the encoding half builds records that decode back to chosen values. Both halves index the same
 * ascending id list, so a changed set of handlers changes what existing selectors mean.
 */
#include "fuzz/packet_input.h"

#include <algorithm>

#include "network/message_handlers.h"
#include "shared/network_manager.h"

namespace {
constexpr uint8_t kActionMask = 0x07;
constexpr uint8_t kTimesShift = 3;
constexpr uint8_t kTimesMask = 0x03;
constexpr uint8_t kSecondBit = 0x20;
constexpr uint8_t kParamShift = 6;
constexpr uint8_t kTargetedIdMask = 0x3F;
constexpr uint8_t kFirstSecondsStep = 200;
}  // namespace

const FuzzStoreFile kFuzzStoreFiles[3] = {
    {"weapons/w101_s3_l25_fuzz.7z", "a custom weapon"},
    {"maps/island.txt", "island"},
    {"readme.txt", ""},
};

PluginReaction PluginReaction::Decode(uint8_t byte)
{
    // 0xA9 gives action 1, two times, the second entity and parameter 2.
    return {static_cast<uint8_t>(byte & kActionMask),
            static_cast<uint8_t>(((byte >> kTimesShift) & kTimesMask) + 1),
            (byte & kSecondBit) != 0, static_cast<uint8_t>(byte >> kParamShift)};
}

uint8_t PluginReaction::Encode() const
{
    // Only 1 to 4 times survive the round trip: 0 wraps to 4, and 5 to 1.
    return static_cast<uint8_t>((m_nAction & kActionMask) |
                                (((m_nTimes - 1) & kTimesMask) << kTimesShift) |
                                (m_bSecond ? kSecondBit : 0) | (m_nParam << kParamShift));
}

uint32_t FrameStepMs(uint8_t step)
{
    // Step 199 gives 995 ms, 200 gives 1000 ms and 255 gives 56 s; 0 leaves the clock still.
    if (step < kFirstSecondsStep)
        return step * 5u;
    return (step - kFirstSecondsStep + 1u) * 1000u;
}

std::vector<int32_t> TargetedMessageIds()
{
    CNetworkManager network;
    RegisterMessageHandlers(&network);
    std::vector<int32_t> ids;
    for (int32_t id = kFirstHandledMessageId; id <= kLastHandledMessageId; ++id) {
        if (network.HasHandler(id) && id != MSG_NET_DISCONNECTED && id != MSG_NET_CONNECTED &&
            id != MSG_NET_FILE_PUSHES_COMPLETE)
            ids.push_back(id);
    }
    return ids;
}

uint8_t TargetedSelector(int32_t id, uint32_t player)
{
    const std::vector<int32_t> ids = TargetedMessageIds();
    auto at = std::find(ids.begin(), ids.end(), id);
    // The id comes back from TargetedMessageId only if it is among the list's first 64.
    uint8_t index = static_cast<uint8_t>((at - ids.begin()) & kTargetedIdMask);
    return static_cast<uint8_t>(kTargetedSelector | (index << 1) | (player & 1));
}

uint32_t ReactionPlugin(uint8_t selector) { return (selector - kFirstReactionSelector) & 1u; }

uint8_t ReactionSelector(uint32_t plugin)
{
    return static_cast<uint8_t>(kFirstReactionSelector + (plugin & 1));
}

int32_t TargetedMessageId(const std::vector<int32_t>& ids, uint8_t selector)
{
    // The remainder keeps every selector valid for a shorter list, which must not be empty.
    return ids[((selector >> 1) & kTargetedIdMask) % ids.size()];
}

void AppendRecord(FuzzBytes* input, uint8_t selector, const FuzzBytes& payload)
{
    // The length has one byte, so a longer payload is cut to 255.
    size_t length = std::min<size_t>(payload.size(), 255);
    input->push_back(selector);
    input->push_back(static_cast<uint8_t>(length));
    input->insert(input->end(), payload.begin(), payload.begin() + static_cast<long>(length));
}
