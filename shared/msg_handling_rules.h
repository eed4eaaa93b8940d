// Message 220, the handling rules: up to 20 entries, each one rule of a
// model or of one vehicle set or reset. Payload after the identifier:
//   u8 count (1..20), then per entry u16 key, u8 rule, u32 value
//   (big-endian).
// The key is a model id, a vehicle id + 10000, or 0 with rule 0 for every
// rule of every key; rule 0 means every rule of the key.
#pragma once

#include <cstdint>

#include "shared/msg_entry_list.h"

// Rule byte of an entry that concerns every rule of its key.
constexpr uint8_t kHandlingEveryRule = 0;
// Key of an entry that concerns every key.
constexpr uint16_t kHandlingEveryKey = 0;
// Value of every reset entry: back to the default.
constexpr uint32_t kHandlingResetValue = 0xFFFFFFFF;

struct HandlingRuleEntry {
    static constexpr uint32_t kBits = (2 + 1 + 4) * 8;

    uint16_t nKey;
    uint8_t nRule;
    uint32_t nValue;

    void Write(RakNet::BitStream& bs) const;
    void Read(RakNet::BitStream& bs);
};

using MsgHandlingRules = MsgEntryList<HandlingRuleEntry, 20>;
