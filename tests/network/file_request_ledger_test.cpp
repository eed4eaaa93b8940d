// The per-connection record of running pushed sets, on which the end of a
// download waits.
#include "network/file_request_ledger.h"

#include <gtest/gtest.h>

namespace {

// The last of the running sets ends the download. An end nobody expects
// counts as the last without owing one to a later set, and a connection
// gone with sets still running leaves nothing owed to the next at its index.
TEST(FileRequestLedger, TheLastRunningSetEndsTheDownload)
{
    CFileRequestLedger ledger;
    ledger.StartPush(3);
    ledger.StartPush(3);
    ledger.StartPush(4);
    EXPECT_FALSE(ledger.EndPush(3));
    EXPECT_TRUE(ledger.EndPush(3));
    EXPECT_TRUE(ledger.EndPush(3)) << "a stray end";
    ledger.StartPush(3);
    EXPECT_TRUE(ledger.EndPush(3));

    ledger.StartPush(4);
    ledger.ForgetConnection(4);
    ledger.StartPush(4);
    EXPECT_TRUE(ledger.EndPush(4));

    ledger.StartPush(kMaxConnectionSlots);
    EXPECT_TRUE(ledger.EndPush(kMaxConnectionSlots));
}

}  // namespace
