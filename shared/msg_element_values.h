// The messages that name an entity or table entry by its id and carry a few
// numbers after it, each big-endian. Map markers and screen elements have
// one-byte ids:
//   224 marker destroy, 227 image hide, 234 text hide     u8 id
//   231 image alpha, 232 element flag                     u8 id, u8
//   228 image position, 229 image size                    u8 id, u16, u16
//   230 image angle                                       u8 id, f32
//   236 text colour                                       u8 id, u32
//   235 text position                                     u8 id, u32, u32
// Pickups go by their u32 serial, checkpoints and spheres by a u16 id
// (shared/msg_pickup.h, shared/msg_crossing_zone.h).
#pragma once

#include <cstdint>
#include <tuple>

#include "shared/wire_value.h"

template <typename Id, typename... Values>
struct MsgIdValues {
    static constexpr uint32_t kBits = ((sizeof(Id) * 8) + ... + (sizeof(Values) * 8));

    Id m_nId = 0;
    std::tuple<Values...> m_Values{};

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const
    {
        WriteValue(bs, m_nId);
        if constexpr (sizeof...(Values) > 0)
            std::apply([&bs](Values... values) { (WriteValue(bs, values), ...); }, m_Values);
    }
    // False, with the record and the read position unchanged, when the
    // stream holds fewer bytes than the record.
    bool Read(RakNet::BitStream& bs)
    {
        if (bs.GetNumberOfUnreadBits() < kBits)
            return false;
        m_nId = ReadValue<Id>(bs);
        // Braced, so that the values are read in order.
        m_Values = std::tuple<Values...>{ReadValue<Values>(bs)...};
        return true;
    }
};

template <typename... Values>
using MsgElementValues = MsgIdValues<uint8_t, Values...>;

using MsgElementId = MsgElementValues<>;
using MsgElementByte = MsgElementValues<uint8_t>;
using MsgElementShortPair = MsgElementValues<uint16_t, uint16_t>;
using MsgElementFloat = MsgElementValues<float>;
using MsgElementWord = MsgElementValues<uint32_t>;
using MsgElementWordPair = MsgElementValues<uint32_t, uint32_t>;
