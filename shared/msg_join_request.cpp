/*
 * Builds the join request and takes it apart in stages. Read resets the record and fills it field
 * by field, and its result names the last part that arrived, so the fields up to that part can be
 * used even when the payload is short. Unlike a plain record read, it neither rewinds the stream
 * nor restores the old contents on failure.
 */
#include "shared/msg_join_request.h"

#include <cstring>

#include <BitStream.h>

#include "shared/wire_text.h"

namespace {

// A kept text with its terminator.
template <uint32_t kMaxLength>
bool ReadKeptText(RakNet::BitStream& bs, std::string* out)
{
    char buffer[kMaxLength + 1];
    if (!ReadText(bs, TEXT_LENGTH_8, buffer, sizeof(buffer), TextOverflow::Cut))
        return false;
    *out = buffer;
    return true;
}

// A presence bit and, when it is set, the unique id behind it.
bool ReadUniqueId(RakNet::BitStream& bs, bool* present, std::string* id)
{
    return bs.Read(*present) && (!*present || ReadKeptText<kJoinMaxUniqueIdLength>(bs, id));
}

}  // namespace

void MsgJoinRequest::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nMagic);
    bs.Write(m_nVersion);
    WriteText(bs, TEXT_LENGTH_8, m_Name.data(), static_cast<uint32_t>(m_Name.size()));
    WriteText(bs, TEXT_LENGTH_8, m_Password.data(), static_cast<uint32_t>(m_Password.size()));
    bs.Write(m_bHasUniqueId1);
    // Without id 1 not even the presence bit of id 2 is sent; Read follows the same nesting.
    if (!m_bHasUniqueId1)
        return;
    WriteText(bs, TEXT_LENGTH_8, m_UniqueId1.data(), static_cast<uint32_t>(m_UniqueId1.size()));
    bs.Write(m_bHasUniqueId2);
    if (m_bHasUniqueId2)
        WriteText(bs, TEXT_LENGTH_8, m_UniqueId2.data(),
                  static_cast<uint32_t>(m_UniqueId2.size()));
}

JoinRequestParts MsgJoinRequest::Read(RakNet::BitStream& bs)
{
    *this = MsgJoinRequest{};
    // Both flags default to true for writing, so they are cleared here: a payload that ends before
    // a presence bit then leaves its flag false.
    m_bHasUniqueId1 = m_bHasUniqueId2 = false;
    if (!bs.Read(m_nMagic) || !bs.Read(m_nVersion))
        return JoinRequestParts::None;
    if (!bs.Read(m_nNameLength))
        return JoinRequestParts::Header;
    // A 24-byte name needs 192 unread bits; m_Name is not sized from the received length until
    // both checks pass.
    if (m_nNameLength > kJoinMaxNameLength || bs.GetNumberOfUnreadBits() < m_nNameLength * 8u)
        return JoinRequestParts::NameLength;
    m_Name.resize(m_nNameLength);
    bs.Read(m_Name.data(), m_nNameLength);
    // The name ends at its first zero byte, as the terminated buffer does.
    m_Name.resize(strnlen(m_Name.c_str(), m_Name.size()));
    // A failure anywhere in this tail yields Name, even if the password has already been stored.
    if (!ReadKeptText<kJoinMaxPasswordLength>(bs, &m_Password) ||
        !ReadUniqueId(bs, &m_bHasUniqueId1, &m_UniqueId1) ||
        (m_bHasUniqueId1 && !ReadUniqueId(bs, &m_bHasUniqueId2, &m_UniqueId2)))
        return JoinRequestParts::Name;
    return JoinRequestParts::All;
}
