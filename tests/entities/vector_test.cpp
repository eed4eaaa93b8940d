/*
 * Checks the vector's operators against hand-worked values, then its form in a bit stream.
 * ExpectVector allows for float rounding, while the written bytes must match exactly. Division by
 * zero and a read that runs short have defined results, and both are held here.
 */
#include "entities/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BitStream.h"

namespace {

std::vector<uint8_t> BytesOf(RakNet::BitStream& bs)
{
    return std::vector<uint8_t>(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

void ExpectVector(const CVector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Vector, Arithmetic)
{
    CVector a(1.0f, 2.0f, 3.0f), b(0.5f, -1.0f, 4.0f);
    ExpectVector(CVector(), 0.0f, 0.0f, 0.0f);
    ExpectVector(a + b, 1.5f, 1.0f, 7.0f);
    ExpectVector(a - b, 0.5f, 3.0f, -1.0f);
    ExpectVector(a * 2.0f, 2.0f, 4.0f, 6.0f);
    ExpectVector(a + 1.0f, 2.0f, 3.0f, 4.0f);
    ExpectVector(a - 1.0f, 0.0f, 1.0f, 2.0f);
    ExpectVector(-a, -1.0f, -2.0f, -3.0f);
    ExpectVector(a / 2.0f, 0.5f, 1.0f, 1.5f);
    EXPECT_FLOAT_EQ(CVector(2.0f, 3.0f, 6.0f).Length(), 7.0f);
    EXPECT_FLOAT_EQ(a.LengthSquared(), 14.0f);

    // The compound operators run in a chain, each on the last result. For x: 1 + 0.5 = 1.5,
    // doubled 3, less 1 is 2, plus 0.5 is 2.5, less 0.25 is 2.25.
    CVector c = a;
    c += b;
    c *= 2.0f;
    c -= CVector(1.0f, 1.0f, 1.0f);
    c += 0.5f;
    c -= 0.25f;
    ExpectVector(c, 2.25f, 1.25f, 13.25f);
    c.Fill(-3.0f);
    ExpectVector(c, -3.0f, -3.0f, -3.0f);
}

TEST(Vector, DivisionByZeroGivesZero)
{
    // Negative zero compares equal to zero, so both signs must take the same path.
    for (float zero : {0.0f, -0.0f}) {
        CVector v(1.0f, -2.0f, 3.0f);
        v /= zero;
        ExpectVector(v, 0.0f, 0.0f, 0.0f);
        ExpectVector(CVector(1.0f, 2.0f, 3.0f) / zero, 0.0f, 0.0f, 0.0f);
    }
    CVector v(5.0f, 10.0f, -15.0f);
    v /= 5.0f;
    ExpectVector(v, 1.0f, 2.0f, -3.0f);
    // NaN is not equal to zero, so the rule for zero does not apply and it spreads to all three
    // components.
    v /= NAN;  // a NaN divisor divides
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

TEST(Vector, WireFormIsZYXBigEndian)
{
    RakNet::BitStream bs;
    CVector(1.0f, 2.0f, 3.0f).Write(bs);
    const std::vector<uint8_t> expected = {0x40, 0x40, 0x00, 0x00, 0x40, 0x00,
                                           0x00, 0x00, 0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(BytesOf(bs), expected);
}

TEST(Vector, ReadsBackBehindAnOddBitAndFailsClosed)
{
    RakNet::BitStream bs;
    // One leading bit pushes the floats off the byte boundary, so reading has to work at any bit
    // position.
    bs.Write1();
    CVector(-1.5f, 2400.25f, 1e-3f).Write(bs);
    bs.Write0();

    bs.IgnoreBits(1);
    CVector v;
    ASSERT_TRUE(v.Read(bs));
    ExpectVector(v, -1.5f, 2400.25f, 1e-3f);
    // One bit left: the read refuses and changes nothing.
    CVector keep(7.0f, 8.0f, 9.0f);
    EXPECT_FALSE(keep.Read(bs));
    ExpectVector(keep, 7.0f, 8.0f, 9.0f);
    // The refused read needed 96 bits and must not consume the one that is left.
    EXPECT_EQ(bs.GetNumberOfUnreadBits(), 1u);
}

}  // namespace
