/*
 * Serializes an object's stream-in record, whose motion byte decides which optional blocks follow,
 * the move always ahead of the rotation.
 */
#include "shared/msg_object.h"

void MsgObjectStreamIn::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nObjectId, m_nModel, m_nAlpha, m_vecPosition, m_quatRotation, m_nFlags,
                m_nMotion);
    if (m_nMotion & kMoving)
        WriteFields(bs, m_nMoveTimeLeft, m_vecMoveTarget);
    if (m_nMotion & kRotating)
        WriteFields(bs, m_nRotateTimeLeft, m_quatRotateTarget);
}

bool MsgObjectStreamIn::Read(RakNet::BitStream& bs)
{
    // Zeroed, so the fields of a motion that is not announced read as 0.
    MsgObjectStreamIn msg{};
    // The motion byte is read before the && chain tests it. The base is 35 bytes, a move adds 16
    // and a rotation 20, which gives 51, 55 or 71.
    bool read = ReadOrRewind(bs, [&] {
        return ReadFields(bs, msg.m_nObjectId, msg.m_nModel, msg.m_nAlpha, msg.m_vecPosition,
                          msg.m_quatRotation, msg.m_nFlags, msg.m_nMotion) &&
               (!(msg.m_nMotion & kMoving) ||
                ReadFields(bs, msg.m_nMoveTimeLeft, msg.m_vecMoveTarget)) &&
               (!(msg.m_nMotion & kRotating) ||
                ReadFields(bs, msg.m_nRotateTimeLeft, msg.m_quatRotateTarget));
    });
    if (read)
        *this = msg;
    return read;
}
