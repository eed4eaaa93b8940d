/*
 * Quaternion arithmetic for rotations: built from Euler angles, composed, interpolated, applied to
 * vectors and moved through a BitStream. Multiply and Slerp finish in Normalise, so rounding does
 * not pile up over repeated use. Rotate and ToEuler use the components as they stand and give a
 * true rotation only at unit length. The inverse and by-value variants all end in Rotate.
 */
#include "entities/quaternion.h"

#include <cfloat>
#include <cmath>

#include "BitStream.h"

namespace {

// Both Slerp thresholds; a float constant, as the comparisons are in float.
constexpr float kSlerpThreshold = 0.005f;
constexpr double kPi = 3.14159265358979323846;
// How far past +-1 float rounding can push the asin argument of a unit
// quaternion: a few operations of half an ulp each, with room to spare.
constexpr float kAsinRoundingSlack = 16.0f * FLT_EPSILON;

float AsinAllowingRounding(float s)
{
    if (s > 1.0f && s <= 1.0f + kAsinRoundingSlack)
        s = 1.0f;
    else if (s < -1.0f && s >= -1.0f - kAsinRoundingSlack)
        s = -1.0f;
    return asinf(s);
}

}  // namespace

void CQuaternion::Set(float fX, float fY, float fZ, float fW)
{
    x = fX;
    y = fY;
    z = fZ;
    w = fW;
}

void CQuaternion::SetEuler(const CVector& e)
{
    // Half angles, as a quaternion holds the sine and cosine of half its turn. For e = (0, 0,
    // pi/2), w and z become about 0.7071 and x and y 0.
    float cx = cosf(e.x * 0.5f), sx = sinf(e.x * 0.5f);
    float cy = cosf(e.y * 0.5f), sy = sinf(e.y * 0.5f);
    float cz = cosf(e.z * 0.5f), sz = sinf(e.z * 0.5f);
    w = cx * cy * cz - sx * sy * sz;
    x = cx * sy * cz + sx * cy * sz;
    y = cx * sy * sz + sx * cy * cz;
    z = cx * cy * sz - sx * sy * cz;
}

float CQuaternion::Dot(const CQuaternion& a, const CQuaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

void CQuaternion::Conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

void CQuaternion::Scale(float f)
{
    x *= f;
    y *= f;
    z *= f;
    w *= f;
}

void CQuaternion::Normalise()
{
    float length = sqrtf(Dot(*this, *this));
    // A zero quaternion has no direction to keep, and dividing would turn it into NaN.
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
}

void CQuaternion::Multiply(const CQuaternion& b)
{
    // The old components are needed until w is computed, after x, y and z have been overwritten.
    const CQuaternion a = *this;
    x = a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z;
    y = a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x;
    z = a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y;
    w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    Normalise();
}

void CQuaternion::Slerp(const CQuaternion& from, const CQuaternion& to, float t)
{
    float d = Dot(from, to);
    CQuaternion f = from;
    CQuaternion g = to;
    // q and -q are the same rotation, so flipping one end takes the shorter way round: a dot of
    // -0.9 becomes 0.9.
    if (d < 0.0f) {
        f.Scale(-1.0f);
        d = -d;
    }
    float s0, s1;
    if (!(1.0f + d > kSlerpThreshold)) {
        // Only reached for a NaN dot: interpolate towards a perpendicular.
        g.Set(-f.y, f.x, -f.w, f.z);
        s0 = static_cast<float>(sin((0.5 - t) * kPi));
        s1 = static_cast<float>(sin(t * kPi));
    } else if (1.0f - d < kSlerpThreshold) {
        // With d above 0.995 the sine below nears 0, and rounding could push d past 1, where acosf
        // gives NaN. Plain linear weights serve here, and the final Normalise restores the length.
        s0 = 1.0f - t;
        s1 = t;
    } else {
        // Here d lies in 0 to 0.995, so the sine is never 0. For d = 0.5 and t = 0.5 both weights
        // are about 0.577.
        float omega = acosf(d);
        float k = 1.0f / sinf(omega);
        s0 = sinf((1.0f - t) * omega) * k;
        s1 = sinf(t * omega) * k;
    }
    Set(f.x * s0 + g.x * s1, f.y * s0 + g.y * s1, f.z * s0 + g.z * s1, f.w * s0 + g.w * s1);
    Normalise();
}

void CQuaternion::ToEuler(CVector& out) const
{
    out.x = atan2f(2.0f * (w * y - x * z), 1.0f - 2.0f * y * y - 2.0f * z * z);
    // asin answers within a quarter turn either way, so the angles can differ from those given to
    // SetEuler and still describe the same rotation.
    out.z = AsinAllowingRounding(2.0f * (x * y + z * w));
    out.y = atan2f(2.0f * (w * x - y * z), 1.0f - 2.0f * x * x - 2.0f * z * z);
}

CVector CQuaternion::GetEuler() const
{
    CVector e;
    ToEuler(e);
    return e;
}

void CQuaternion::Rotate(CVector& v) const
{
    // Each row reads all of v, so the result is gathered in r first. A quarter turn about Z takes
    // (1, 0, 0) to (0, 1, 0).
    CVector r((1.0f - 2.0f * y * y - 2.0f * z * z) * v.x + (2.0f * x * y - 2.0f * w * z) * v.y +
                  (2.0f * x * z + 2.0f * w * y) * v.z,
              (2.0f * x * y + 2.0f * w * z) * v.x + (1.0f - 2.0f * x * x - 2.0f * z * z) * v.y +
                  (2.0f * y * z - 2.0f * w * x) * v.z,
              (2.0f * x * z - 2.0f * w * y) * v.x + (2.0f * y * z + 2.0f * w * x) * v.y +
                  (1.0f - 2.0f * x * x - 2.0f * y * y) * v.z);
    v = r;
}

CVector CQuaternion::Rotated(CVector v) const
{
    Rotate(v);
    return v;
}

void CQuaternion::InverseRotate(CVector& v) const
{
    CQuaternion inverse = *this;
    // The conjugate undoes the rotation only at unit length.
    inverse.Conjugate();
    inverse.Rotate(v);
}

CVector CQuaternion::InverseRotated(CVector v) const
{
    InverseRotate(v);
    return v;
}

void CQuaternion::Write(RakNet::BitStream& bs) const
{
    bs.Write(w);
    bs.Write(z);
    bs.Write(y);
    bs.Write(x);
}

bool CQuaternion::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < 4 * 32)
        return false;
    CQuaternion q;
    bs.Read(q.w);
    bs.Read(q.z);
    bs.Read(q.y);
    bs.Read(q.x);
    *this = q;
    return true;
}
