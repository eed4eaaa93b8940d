#include "shared/msg_object.h"

#include <BitStream.h>

namespace {

constexpr uint32_t kStreamInHeadBits = (2 + 2 + 1 + 12 + 16 + 1 + 1) * 8;
constexpr uint32_t kMoveBits = (4 + 12) * 8;
constexpr uint32_t kRotateBits = (4 + 16) * 8;

}  // namespace

void MsgObjectStreamIn::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nObjectId);
    bs.Write(m_nModel);
    bs.Write(m_nAlpha);
    m_vecPosition.Write(bs);
    m_quatRotation.Write(bs);
    bs.Write(m_nFlags);
    bs.Write(m_nMotion);
    if (m_nMotion & kMoving) {
        bs.Write(m_nMoveTimeLeft);
        m_vecMoveTarget.Write(bs);
    }
    if (m_nMotion & kRotating) {
        bs.Write(m_nRotateTimeLeft);
        m_quatRotateTarget.Write(bs);
    }
}

bool MsgObjectStreamIn::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < kStreamInHeadBits)
        return false;
    RakNet::BitSize_t start = bs.GetReadOffset();
    MsgObjectStreamIn msg{};
    bs.Read(msg.m_nObjectId);
    bs.Read(msg.m_nModel);
    bs.Read(msg.m_nAlpha);
    msg.m_vecPosition.Read(bs);
    msg.m_quatRotation.Read(bs);
    bs.Read(msg.m_nFlags);
    bs.Read(msg.m_nMotion);
    uint32_t tail = ((msg.m_nMotion & kMoving) ? kMoveBits : 0) +
                    ((msg.m_nMotion & kRotating) ? kRotateBits : 0);
    if (bs.GetNumberOfUnreadBits() < tail) {
        bs.SetReadOffset(start);
        return false;
    }
    if (msg.m_nMotion & kMoving) {
        bs.Read(msg.m_nMoveTimeLeft);
        msg.m_vecMoveTarget.Read(bs);
    }
    if (msg.m_nMotion & kRotating) {
        bs.Read(msg.m_nRotateTimeLeft);
        msg.m_quatRotateTarget.Read(bs);
    }
    *this = msg;
    return true;
}

void MsgObjectId::Write(RakNet::BitStream& bs) const { bs.Write(m_nObjectId); }

void MsgObjectAlpha::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nObjectId);
    bs.Write(m_nAlpha);
    bs.Write(m_nFadeTime);
}

void MsgObjectFlags::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nObjectId);
    bs.Write(m_nFlags);
}

template <class T>
void MsgObjectMotion<T>::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nObjectId);
    bs.Write(m_nDuration);
    m_From.Write(bs);
    m_To.Write(bs);
}

template <class T>
void MsgObjectPlacement<T>::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nObjectId);
    m_Value.Write(bs);
}

template struct MsgObjectMotion<CQuaternion>;
template struct MsgObjectMotion<CVector>;
template struct MsgObjectPlacement<CQuaternion>;
template struct MsgObjectPlacement<CVector>;
