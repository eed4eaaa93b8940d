/*
 * Checks quaternion arithmetic against hand-worked components: building from Euler angles and
 * reading them back, products, rotating vectors, interpolation and the byte form. EulerAxes ties
 * each angle to its axis, and the later tests use that convention to build their inputs and
 * expected values. ExpectQuat compares component by component, so q and -q count as different
 * although they are the same rotation. A tolerance of 0 demands exact equality and is used where
 * values are only copied, negated or doubled.
 */
#include "entities/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BitStream.h"

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kEps = 1e-5f;

void ExpectQuat(const CQuaternion& q, float x, float y, float z, float w, float eps = kEps)
{
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
    EXPECT_NEAR(q.w, w, eps);
}

void ExpectVec(const CVector& v, float x, float y, float z, float eps = kEps)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST(Quaternion, Construction)
{
    ExpectQuat(CQuaternion(), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    ExpectQuat(CQuaternion(1.0f, 2.0f, 3.0f, 4.0f), 1.0f, 2.0f, 3.0f, 4.0f, 0.0f);
    CQuaternion fromEuler(CVector(0.3f, -0.2f, 0.1f));
    CQuaternion set;
    set.SetEuler(CVector(0.3f, -0.2f, 0.1f));
    // Both ways of building from angles must agree to the last bit, hence the tolerance of 0.
    ExpectQuat(fromEuler, set.x, set.y, set.z, set.w, 0.0f);
}

// e.x turns about Y, e.y about X, e.z about Z.
TEST(Quaternion, EulerAxes)
{
    // A quaternion holds half the angle: 0.8 gives s = sin 0.4, about 0.389, and c = cos 0.4,
    // about 0.921.
    const float a = 0.8f, s = sinf(a / 2), c = cosf(a / 2);
    struct Case {
        CVector euler;
        float x, y, z, w;
    } cases[] = {
        {CVector(0, a, 0), s, 0, 0, c},
        {CVector(a, 0, 0), 0, s, 0, c},
        {CVector(0, 0, a), 0, 0, s, c},
        {CVector(0, 0, 0), 0, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.euler.x << "," << k.euler.y << "," << k.euler.z);
        CQuaternion q;
        q.SetEuler(k.euler);
        ExpectQuat(q, k.x, k.y, k.z, k.w);
    }
}

// SetEuler(e) is R_Y(e.x) * R_Z(e.z) * R_X(e.y).
TEST(Quaternion, EulerComposesYThenZThenX)
{
    const CVector e(0.7f, -0.4f, 1.1f);
    // Multiply puts its argument on the left, so the rotation that acts first is the starting
    // value and the one that acts last is multiplied in last.
    CQuaternion product(CVector(0, e.y, 0));  // X first
    product.Multiply(CQuaternion(CVector(0, 0, e.z)));
    product.Multiply(CQuaternion(CVector(e.x, 0, 0)));
    CQuaternion direct(e);
    ExpectQuat(direct, product.x, product.y, product.z, product.w);
}

TEST(Quaternion, EulerRoundTrips)
{
    // The angles stay inside half a turn for x and y and inside a quarter turn for z. Beyond that
    // another triple describes the same rotation and would come back instead.
    const CVector angles[] = {
        {0.0f, 0.0f, 0.0f},      {0.5f, -0.25f, 0.75f}, {-3.0f, 3.0f, -1.5f},
        {3.1f, -3.1f, 1.5f},     {-1.0f, 2.0f, 0.0f},   {0.01f, 0.02f, -0.03f},
    };
    for (const CVector& e : angles) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        // The wide tolerance is for z near a quarter turn: sin z is almost flat there, so at 1.5 a
        // rounding error in it grows about fourteenfold in the angle.
        ExpectVec(CQuaternion(e).GetEuler(), e.x, e.y, e.z, 2e-3f);
    }
}

// A sine one rounding step above 1 must still give a quarter turn, while 2 * 0.8 * 0.8 = 1.28 is
// no rounding error and stays NaN.
TEST(Quaternion, ToEulerOfAUnitQuaternionIsNeverNaN)
{
    // Normalised, yet 2(xy + zw) rounds to 1.00000012.
    CQuaternion q(0.707118213f, 0.707095444f, 7.88386751e-06f, 6.57604369e-06f);
    // Makes sure these components really round above 1; otherwise the test would pass without
    // reaching the case.
    ASSERT_GT(2.0f * (q.x * q.y + q.z * q.w), 1.0f);
    CVector e = q.GetEuler();
    EXPECT_FLOAT_EQ(e.z, kHalfPi);
    // Negating y and z turns xy + zw into its negative, which reaches the limit at -1.
    CQuaternion mirrored(q.x, -q.y, -q.z, q.w);
    EXPECT_FLOAT_EQ(mirrored.GetEuler().z, -kHalfPi);

    // Clearly longer than 1: keeps its NaN.
    EXPECT_TRUE(std::isnan(CQuaternion(0.8f, 0.8f, 0.0f, 0.0f).GetEuler().z));
}

TEST(Quaternion, NormaliseMultiplyConjugate)
{
    CQuaternion zero(0, 0, 0, 0);
    // A zero length must leave the zeros alone, since dividing by it would give NaN.
    zero.Normalise();
    ExpectQuat(zero, 0, 0, 0, 0, 0.0f);
    CQuaternion q(0, 0, 3, 4);
    q.Normalise();
    ExpectQuat(q, 0, 0, 0.6f, 0.8f);

    const CQuaternion b(1, 2, 3, 4);
    // The squares 1 + 4 + 9 + 16 make 30. Multiply normalises its result, so even a product with
    // the identity returns b divided by this length.
    const float n = sqrtf(30.0f);
    CQuaternion identity;
    identity.Multiply(b);
    ExpectQuat(identity, 1 / n, 2 / n, 3 / n, 4 / n);
    CQuaternion c = b;
    c.Multiply(CQuaternion());
    ExpectQuat(c, 1 / n, 2 / n, 3 / n, 4 / n);

    // Two quarter turns about Z make a half turn.
    CQuaternion quarter(CVector(0, 0, kHalfPi));
    CQuaternion half = quarter;
    half.Multiply(quarter);
    ExpectQuat(half, 0, 0, 1, 0);

    c = b;
    c.Conjugate();
    ExpectQuat(c, -1, -2, -3, 4, 0.0f);
    c.Scale(2.0f);
    ExpectQuat(c, -2, -4, -6, 8, 0.0f);
    // With c at (-2, -4, -6, 8) the sum is 4.
    EXPECT_FLOAT_EQ(CQuaternion::Dot(b, c), -2 - 8 - 18 + 32);
}

TEST(Quaternion, RotatesRightHanded)
{
    struct Case {
        CVector euler, v, expected;
    } cases[] = {
        {CVector(0, 0, kHalfPi), CVector(1, 0, 0), CVector(0, 1, 0)},  // about Z
        {CVector(0, kHalfPi, 0), CVector(0, 1, 0), CVector(0, 0, 1)},  // about X
        {CVector(kHalfPi, 0, 0), CVector(0, 0, 1), CVector(1, 0, 0)},  // about Y
        {CVector(0, 0, 0), CVector(3, -4, 5), CVector(3, -4, 5)},
    };
    for (const Case& k : cases) {
        CQuaternion q(k.euler);
        // Rotate changes its argument, so it works on a copy and k.v stays usable for the two
        // checks after it.
        CVector v = k.v;
        q.Rotate(v);
        ExpectVec(v, k.expected.x, k.expected.y, k.expected.z);
        ExpectVec(q.Rotated(k.v), k.expected.x, k.expected.y, k.expected.z);
        ExpectVec(q.InverseRotated(k.expected), k.v.x, k.v.y, k.v.z);
    }
}

TEST(Quaternion, InverseRotateUndoesRotate)
{
    CQuaternion q(CVector(0.4f, -1.2f, 0.9f));
    const CQuaternion before = q;
    CVector v(12.5f, -3.0f, 7.25f);
    q.Rotate(v);
    q.InverseRotate(v);
    // Components up to 12.5 pass through two rotations, so the rounding error may exceed the
    // default tolerance.
    ExpectVec(v, 12.5f, -3.0f, 7.25f, 1e-4f);
    ExpectQuat(q, before.x, before.y, before.z, before.w, 0.0f);  // unchanged
}

TEST(Quaternion, Slerp)
{
    const CQuaternion from(CVector(0, 0, 0.2f));
    const CQuaternion to(CVector(0, 0, 1.4f));
    CQuaternion r;
    r.Slerp(from, to, 0.0f);
    ExpectQuat(r, from.x, from.y, from.z, from.w);
    r.Slerp(from, to, 1.0f);
    ExpectQuat(r, to.x, to.y, to.z, to.w);
    r.Slerp(from, to, 0.5f);
    // Halfway from 0.2 to 1.4 about the same axis is 0.2 + 0.5 * 1.2 = 0.8.
    const CQuaternion mid(CVector(0, 0, 0.8f));
    ExpectQuat(r, mid.x, mid.y, mid.z, mid.w);

    // Equal ends take the linear form; the result is the start.
    for (float t : {0.0f, 0.3f, 1.0f, 2.0f}) {
        // With equal ends t has no effect, not even 2.0, which lies past the end.
        r.Slerp(from, from, t);
        ExpectQuat(r, from.x, from.y, from.z, from.w);
    }
    // The other sign of the same rotation: the start is negated first.
    CQuaternion negated = from;
    // The dot product of the ends is now -1. Flipping the start makes both ends equal to -from, so
    // that is the result and not from.
    negated.Scale(-1.0f);
    r.Slerp(from, negated, 0.5f);
    ExpectQuat(r, -from.x, -from.y, -from.z, -from.w);
    // Unnormalised ends give a normalised result.
    r.Slerp(CQuaternion(0, 0, 0, 2), CQuaternion(0, 0, 0, 2), 0.0f);
    ExpectQuat(r, 0, 0, 0, 1);
}

TEST(Quaternion, WireFormIsWZYXBigEndian)
{
    RakNet::BitStream bs;
    CQuaternion(1.0f, 2.0f, 3.0f, 4.0f).Write(bs);
    // The bytes start with w: 4.0 is 40 80 00 00, then 3.0, 2.0 and 1.0.
    const std::vector<uint8_t> expected = {0x40, 0x80, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00,
                                           0x40, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()),
              expected);

    CQuaternion q;
    ASSERT_TRUE(q.Read(bs));
    ExpectQuat(q, 1, 2, 3, 4, 0.0f);
    // The first read used up the stream. The second must report failure and leave the four
    // components as they were.
    EXPECT_FALSE(q.Read(bs));
    ExpectQuat(q, 1, 2, 3, 4, 0.0f);
}

}  // namespace
