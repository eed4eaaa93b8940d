// A rotation as four 32-bit floats, w the scalar part. Expected to be of
// unit length; only Normalise (and what ends with it) enforces that.
//
// Euler angles in a CVector e: e.x about the Y axis, e.y about the X axis,
// e.z about the Z axis; the rotation is R_Y(e.x) * R_Z(e.z) * R_X(e.y), so
// applied to a vector X acts first, then Z, then Y.
#pragma once

#include "entities/vector.h"

class CQuaternion {
public:
    float x, y, z, w;

    CQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    CQuaternion(float fX, float fY, float fZ, float fW) { Set(fX, fY, fZ, fW); }
    explicit CQuaternion(const CVector& euler) { SetFromEuler(euler); }

    void Set(float fX, float fY, float fZ, float fW);
    // Rotation from Euler angles; of unit length, not normalised again.
    void SetEuler(const CVector& e);
    void SetFromEuler(CVector e) { SetEuler(e); }

    static float Dot(const CQuaternion& a, const CQuaternion& b);
    void Conjugate();
    void Scale(float f);
    // Divides by the length unless it is exactly 0.
    void Normalise();
    // this = b * this (b acts after this rotation), normalised.
    void Multiply(const CQuaternion& b);
    // this = spherical interpolation from `from` to `to` at t (not clamped),
    // normalised.
    void Slerp(const CQuaternion& from, const CQuaternion& to, float t);

    // Euler angles of this rotation, without clamping or pole handling,
    // except that an asin argument pushed just past +-1 by float rounding
    // is taken as +-1; a quaternion clearly longer than 1 can give NaN.
    void ToEuler(CVector& out) const;
    CVector GetEuler() const;

    void Rotate(CVector& v) const;
    CVector Rotated(CVector v) const;
    // By the conjugate rotation; this quaternion is unchanged.
    void InverseRotate(CVector& v) const;
    CVector InverseRotated(CVector v) const;

    // Wire form: one 16-byte block reversed as a whole, so w, z, y, x, each
    // a big-endian single.
    void Write(RakNet::BitStream& bs) const;
    // False, with the quaternion and the read position unchanged, when fewer
    // than 128 bits are left.
    bool Read(RakNet::BitStream& bs);
};
