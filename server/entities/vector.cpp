/*
 * Component-wise vector arithmetic, the length and the wire form, with the binary division going
 * through operator/= so that the zero rule lives in one place.
 */
#include "entities/vector.h"

#include <cmath>

#include "BitStream.h"

CVector CVector::operator/(float s) const
{
    CVector v = *this;
    v /= s;
    return v;
}

CVector& CVector::operator+=(const CVector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

CVector& CVector::operator-=(const CVector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

CVector& CVector::operator+=(float s)
{
    x += s;
    y += s;
    z += s;
    return *this;
}

CVector& CVector::operator-=(float s)
{
    x -= s;
    y -= s;
    z -= s;
    return *this;
}

CVector& CVector::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

CVector& CVector::operator/=(float s)
{
    // The comparison holds for -0 too, so (4, 2, 0) divided by it gives (0, 0, 0) instead of
    // infinities and a NaN.
    if (s == 0.0f) {
        Fill(0.0f);
        return *this;
    }
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

float CVector::Length() const { return sqrtf(LengthSquared()); }

// BitStream writes each float in network (big-endian) order; writing them last
// field first gives the reversed block.
void CVector::Write(RakNet::BitStream& bs) const
{
    bs.Write(z);
    bs.Write(y);
    bs.Write(x);
}

bool CVector::Read(RakNet::BitStream& bs)
{
    // Testing for all 96 bits before the first read keeps a short stream from being half consumed.
    if (bs.GetNumberOfUnreadBits() < 3 * 32)
        return false;
    CVector v;
    bs.Read(v.z);
    bs.Read(v.y);
    bs.Read(v.x);
    *this = v;
    return true;
}
