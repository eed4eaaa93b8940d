// Wire forms of the world, time and client-settings blocks: each block is
// reversed as a whole, so its fields stand last first, each big-endian.
#include <gtest/gtest.h>

#include <string>

#include "BitStream.h"
#include "core/server.h"
#include "shared/client_settings_block.h"
#include "shared/time_block.h"
#include "shared/world_block.h"
#include "support/record_check.h"

namespace {

TEST(WorldRecords, DefaultsOnTheWire)
{
    CServer server(CServer::DefaultsOnly{});
    EXPECT_EQ(Hex(server.GetWorldBlock()),
              "00"          // byte E
              "461c4000"    // float D 10000
              "40c00000"    // float C 6
              "3f800000"    // float B 1
              "3c03126f"    // float A 0.008
              "00002620");  // option bits
    EXPECT_EQ(Hex(server.GetTimeBlock()), "0000" "00" "0c" "00");  // rate, minute, hour 12, byte A
    ClientSettingsBlock settings;
    server.GetClientSettingsBlock(&settings);
    EXPECT_EQ(Hex(settings),
              "000007d0"    // value 7: 2000
              "00000fa0"    // value 6: 4000
              "00c8c8c8"    // colour
              "40400000"    // value 4: 3.0
              "40000000"    // value 3: 2.0
              "00000800"    // value 2: 2048
              "00001000");  // value 1: 4096
}

TEST(WorldRecords, DistinctFieldsStandLastFirst)
{
    WorldBlock world{0x01020304, 1.0f, 2.0f, 3.0f, 4.0f, 0x05};
    EXPECT_EQ(Hex(world), "05" "40800000" "40400000" "40000000" "3f800000" "01020304");
    TimeBlock time{0x01, 0x02, 0x03, 0x0405};
    EXPECT_EQ(Hex(time), "0405" "03" "02" "01");
    ClientSettingsBlock settings{1, 2, 3.0f, 4.0f, 5, 6, 7};
    EXPECT_EQ(Hex(settings), "00000007" "00000006" "00000005" "40800000" "40400000" "00000002"
                             "00000001");

    ExpectRoundTrip(world);
    ExpectRoundTrip(time);
    ExpectRoundTrip(settings);
}

}  // namespace
