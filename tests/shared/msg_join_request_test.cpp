// The join request's wire form: golden bytes with the unique ids packed
// behind single bits, the parts a cut payload still holds, and texts longer
// than what the server keeps.
#include "shared/msg_join_request.h"

#include <gtest/gtest.h>

#include <string>

#include <BitStream.h>

#include "support/hex.h"

namespace {

MsgJoinRequest Sample()
{
    return MsgJoinRequest{.m_Name = "Ann", .m_Password = "pw", .m_UniqueId1 = "u",
                          .m_UniqueId2 = "v"};
}

std::string Written(const MsgJoinRequest& request)
{
    RakNet::BitStream bs;
    request.Write(bs);
    return std::string(reinterpret_cast<const char*>(bs.GetData()), bs.GetNumberOfBytesUsed());
}

JoinRequestParts ReadBack(const std::string& bytes, MsgJoinRequest* out)
{
    RakNet::BitStream bs(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
                         bytes.size(), false);
    return out->Read(bs);
}

TEST(MsgJoinRequest, GoldenBytesPackTheUniqueIdsBehindTheirBits)
{
    // magic, version 66215, "Ann", "pw", then 1 | 01 'u' | 1 | 01 'v' from
    // the top bit of the byte down.
    EXPECT_EQ(HexBytes(Written(Sample())),
              "4f53544a" "000102a7" "03416e6e" "027077" "80bac05d80");
    MsgJoinRequest back;
    ASSERT_EQ(ReadBack(Written(Sample()), &back), JoinRequestParts::All);
    EXPECT_EQ(back.m_nMagic, kJoinRequestMagic);
    EXPECT_EQ(back.m_nVersion, kCurrentClientVersion);
    EXPECT_EQ(back.m_nNameLength, 3);
    EXPECT_EQ(back.m_Name, "Ann");
    EXPECT_EQ(back.m_Password, "pw");
    EXPECT_TRUE(back.m_bHasUniqueId1 && back.m_bHasUniqueId2);
    EXPECT_EQ(back.m_UniqueId1, "u");
    EXPECT_EQ(back.m_UniqueId2, "v");

    MsgJoinRequest none = Sample();
    none.m_bHasUniqueId1 = false;
    EXPECT_EQ(HexBytes(Written(none)), "4f53544a000102a703416e6e02707700");
    ASSERT_EQ(ReadBack(Written(none), &back), JoinRequestParts::All);
    EXPECT_FALSE(back.m_bHasUniqueId1 || back.m_bHasUniqueId2);
}

TEST(MsgJoinRequest, CutPayloadHoldsOnlyItsLeadingParts)
{
    const std::string whole = Written(Sample());
    struct Cut {
        size_t bytes;
        JoinRequestParts parts;
    };
    for (Cut cut : {Cut{0, JoinRequestParts::None}, Cut{7, JoinRequestParts::None},
                    Cut{8, JoinRequestParts::Header}, Cut{9, JoinRequestParts::NameLength},
                    Cut{11, JoinRequestParts::NameLength}, Cut{12, JoinRequestParts::Name},
                    Cut{15, JoinRequestParts::Name}, Cut{18, JoinRequestParts::Name},
                    Cut{19, JoinRequestParts::Name}}) {
        MsgJoinRequest back;
        EXPECT_EQ(ReadBack(whole.substr(0, cut.bytes), &back), cut.parts) << cut.bytes;
    }

    // A name too long is not read: the length alone decides.
    MsgJoinRequest longName = Sample();
    longName.m_Name = std::string(25, 'n');
    MsgJoinRequest back;
    EXPECT_EQ(ReadBack(Written(longName).substr(0, 9), &back), JoinRequestParts::NameLength);
    EXPECT_EQ(back.m_nNameLength, 25);
    EXPECT_EQ(back.m_Name, "");
}

// The rest of a longer text is skipped, so the bits behind it stay in place.
TEST(MsgJoinRequest, LongTextsAreCutAndReadWhole)
{
    MsgJoinRequest request = Sample();
    request.m_Name = std::string("Bo\0b", 4);
    request.m_Password = std::string(200, 'p');
    request.m_UniqueId1 = std::string(100, 'a');
    request.m_UniqueId2 = "second";
    MsgJoinRequest back;
    ASSERT_EQ(ReadBack(Written(request), &back), JoinRequestParts::All);
    EXPECT_EQ(back.m_nNameLength, 4);
    EXPECT_EQ(back.m_Name, "Bo") << "the name ends at its first zero byte";
    EXPECT_EQ(back.m_Password, std::string(kJoinMaxPasswordLength, 'p'));
    EXPECT_EQ(back.m_UniqueId1, std::string(kJoinMaxUniqueIdLength, 'a'));
    EXPECT_TRUE(back.m_bHasUniqueId2);
    EXPECT_EQ(back.m_UniqueId2, "second");
}

}  // namespace
