// The messages about an object, each to one player that has it streamed
// in. Payloads follow the identifier; numbers are big-endian, a vector is
// one reversed 12-byte block (z, y, x), a rotation one reversed 16-byte
// block (w, z, y, x).
#pragma once

#include <cstdint>

#include "entities/quaternion.h"
#include "entities/vector.h"
#include "shared/wire_fields.h"

// 206, 35 to 71 bytes: u16 object id, u16 model, u8 alpha, the current
// position and rotation, u8 flags, u8 motion bits; with motion bit 1 the
// move's u32 ms left and its target, then with bit 2 the rotation's u32 ms
// left and its target.
struct MsgObjectStreamIn {
    static constexpr uint8_t kMoving = 1;
    static constexpr uint8_t kRotating = 2;

    uint16_t m_nObjectId;
    uint16_t m_nModel;
    uint8_t m_nAlpha;
    CVector m_vecPosition;
    CQuaternion m_quatRotation;
    uint8_t m_nFlags;
    uint8_t m_nMotion;
    uint32_t m_nMoveTimeLeft;
    CVector m_vecMoveTarget;
    uint32_t m_nRotateTimeLeft;
    CQuaternion m_quatRotateTarget;

    void Write(RakNet::BitStream& bs) const;
    // False, with the read position unchanged, when the payload ends
    // before the last field its motion bits announce.
    bool Read(RakNet::BitStream& bs);
};

// 207: u16 object id.
struct MsgObjectId {
    uint16_t m_nObjectId;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId); }
};

// 208: u16 object id, u8 alpha, u16 fade time in ms.
struct MsgObjectAlpha {
    uint16_t m_nObjectId;
    uint8_t m_nAlpha;
    uint16_t m_nFadeTime;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId, m_nAlpha, m_nFadeTime); }
};

// 209: u16 object id, u8 flags.
struct MsgObjectFlags {
    uint16_t m_nObjectId;
    uint8_t m_nFlags;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId, m_nFlags); }
};

// 210 (rotations) and 211 (moves): u16 object id, u16 duration in ms, the
// start and the target.
template <class T>
struct MsgObjectMotion {
    uint16_t m_nObjectId;
    uint16_t m_nDuration;
    T m_From;
    T m_To;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nObjectId, m_nDuration, m_From, m_To);
    }
};
using MsgObjectRotateTo = MsgObjectMotion<CQuaternion>;
using MsgObjectMoveTo = MsgObjectMotion<CVector>;

// 212 (rotation) and 213 (position): u16 object id, the value.
template <class T>
struct MsgObjectPlacement {
    uint16_t m_nObjectId;
    T m_Value;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId, m_Value); }
};
using MsgObjectRotation = MsgObjectPlacement<CQuaternion>;
using MsgObjectPosition = MsgObjectPlacement<CVector>;
