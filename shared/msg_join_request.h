// The join handshake of the client protocol: the client's join request
// (MSG_JOIN_REQUEST, 152) and the codes of the server's refusal
// (MSG_JOIN_REFUSED, 175, payload u8 code).
//
// Payload of 152 after the identifier, numbers big-endian, bits packed
// without padding (so the fields after the first presence bit may start
// inside a byte):
//   u32 magic (kJoinRequestMagic), u32 version,
//   u8 name length, the name bytes,
//   u8 password length, the password bytes,
//   1 bit: unique id 1 follows; then u8 length, the bytes and
//     1 bit: unique id 2 follows; then u8 length, the bytes.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {
class BitStream;
}

// The fixed first field of every join request, the bytes "OSTJ".
constexpr uint32_t kJoinRequestMagic = 0x4F53544A;
// A client version is accepted when version / 10 equals this (66210 to
// 66219); the refusal lines name kCurrentClientVersion as current.
constexpr uint32_t kJoinVersionSeries = 6621;
constexpr uint32_t kCurrentClientVersion = 66215;

// What the server keeps of the texts; the rest of a longer password or
// unique id is skipped.
constexpr uint32_t kJoinMaxNameLength = 24;
constexpr uint32_t kJoinMaxPasswordLength = 63;
constexpr uint32_t kJoinMaxUniqueIdLength = 41;

enum JoinRefusal : uint8_t {
    JOIN_REFUSED_MAGIC = 1,
    JOIN_REFUSED_OLD_VERSION = 2,
    JOIN_REFUSED_NEW_VERSION = 3,
    JOIN_REFUSED_NAME = 4,
    JOIN_REFUSED_NAME_IN_USE = 5,
    JOIN_REFUSED_SERVER_ERROR = 6,
    JOIN_REFUSED_LOGIN = 7,
    JOIN_REFUSED_UNIQUE_ID = 8,
};

// How far a read got: the server checks each part once it has arrived, in
// this order, so a payload that ends early is refused for what it holds.
enum class JoinRequestParts : uint8_t {
    None,        // not even magic and version
    Header,      // magic and version
    NameLength,  // and the name length (the name stays unread when too long)
    Name,        // and the name
    All,         // and the password and the unique-id fields
};

struct MsgJoinRequest {
    uint32_t m_nMagic = kJoinRequestMagic;
    uint32_t m_nVersion = kCurrentClientVersion;
    uint8_t m_nNameLength = 0;  // as sent; Write takes the name's own length
    std::string m_Name;
    std::string m_Password;
    bool m_bHasUniqueId1 = true;
    std::string m_UniqueId1;
    bool m_bHasUniqueId2 = true;  // only sent after unique id 1
    std::string m_UniqueId2;

    // Writes the payload (the caller has written the identifier); a text
    // longer than 255 bytes is cut to 255.
    void Write(RakNet::BitStream& bs) const;
    // Reads a payload, never beyond its end: the name only when its length
    // is at most kJoinMaxNameLength, the password and unique ids cut to
    // what is kept, each read whole so the fields behind it stay in place.
    JoinRequestParts Read(RakNet::BitStream& bs);
};
