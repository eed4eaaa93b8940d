// Three 32-bit floats: positions and offsets in world units, speeds as the
// clients report them, Euler angles in radians (see CQuaternion).
#pragma once

namespace RakNet {
class BitStream;
}

class CVector {
public:
    float x, y, z;

    CVector() : x(0.0f), y(0.0f), z(0.0f) {}
    CVector(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    void Fill(float s) { x = y = z = s; }

    CVector operator+(const CVector& v) const { return CVector(x + v.x, y + v.y, z + v.z); }
    CVector operator-(const CVector& v) const { return CVector(x - v.x, y - v.y, z - v.z); }
    CVector operator+(float s) const { return CVector(x + s, y + s, z + s); }
    CVector operator-(float s) const { return CVector(x - s, y - s, z - s); }
    CVector operator*(float s) const { return CVector(x * s, y * s, z * s); }
    // Dividing by +0 or -0 gives (0, 0, 0); a NaN divisor divides.
    CVector operator/(float s) const;
    CVector operator-() const { return CVector(-x, -y, -z); }

    CVector& operator+=(const CVector& v);
    CVector& operator-=(const CVector& v);
    CVector& operator+=(float s);
    CVector& operator-=(float s);
    CVector& operator*=(float s);
    // Same zero rule as operator/.
    CVector& operator/=(float s);

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;

    // Wire form: one 12-byte block reversed as a whole, so z, y, x, each a
    // big-endian single.
    void Write(RakNet::BitStream& bs) const;
    // False, with the vector and the read position unchanged, when fewer
    // than 96 bits are left.
    bool Read(RakNet::BitStream& bs);
};
