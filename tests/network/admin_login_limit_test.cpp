// The bounds on administrator login attempts, on a tick the test sets.
#include "network/admin_login_limit.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kHome = 0x0100007F;

// Five wrong attempts, each compared.
void UseUp(CAdminLoginLimit& limit, uint32_t index, uint32_t address, uint32_t now)
{
    for (uint32_t i = 0; i < kAdminLoginWrongAttempts; ++i) {
        EXPECT_EQ(limit.Check(index, address, now), ADMIN_LOGIN_COMPARE);
        limit.RecordWrong(index, address, now);
    }
}

// A connection is held to its own five however many addresses it seems to
// come from, an address to its five across connections; a forgotten
// connection starts afresh, its address does not. The tick may wrap.
TEST(AdminLoginLimit, BoundsConnectionsAndAddresses)
{
    for (uint32_t start : {5000u, 0xFFFFFFFFu - 30000}) {
        SCOPED_TRACE(start);
        CAdminLoginLimit limit;
        uint32_t compared = 0;
        for (uint32_t address = 1; compared < kAdminLoginWrongAttempts; ++address) {
            EXPECT_EQ(limit.Check(3, address, start), ADMIN_LOGIN_COMPARE);
            limit.RecordWrong(3, address, start);
            ++compared;
        }
        EXPECT_EQ(limit.Check(3, 99, start + 1), ADMIN_LOGIN_FIRST_REFUSAL);
        EXPECT_EQ(limit.Check(3, 99, start + 2), ADMIN_LOGIN_REFUSED);

        UseUp(limit, 4, kHome, start);
        limit.ForgetConnection(4);
        EXPECT_EQ(limit.Check(4, kHome, start + 1), ADMIN_LOGIN_FIRST_REFUSAL);
        EXPECT_EQ(limit.Check(6, kHome, start + 1), ADMIN_LOGIN_REFUSED);
        EXPECT_EQ(limit.Check(4, 77, start + 1), ADMIN_LOGIN_COMPARE);

        const uint32_t end = start + kAdminLoginWindowMs;
        EXPECT_EQ(limit.Check(3, 99, end - 1), ADMIN_LOGIN_REFUSED);
        EXPECT_EQ(limit.Check(3, 99, end), ADMIN_LOGIN_COMPARE);
        EXPECT_EQ(limit.Check(5, kHome, end), ADMIN_LOGIN_COMPARE);
        // A new window of wrong attempts is logged again.
        UseUp(limit, 5, kHome, end);
        EXPECT_EQ(limit.Check(5, kHome, end), ADMIN_LOGIN_FIRST_REFUSAL);
    }
}

// A full table of addresses gives up the windows with fewest wrong
// attempts first, so an address that has used its five keeps its window
// however many other addresses try once.
TEST(AdminLoginLimit, FullTableKeepsUsedUpAddresses)
{
    CAdminLoginLimit limit;
    UseUp(limit, 0, kHome, 100);
    // Fewer than five attempts on each connection.
    for (uint32_t address = 1; address <= 3 * CAdminLoginLimit::kAddresses; ++address) {
        ASSERT_EQ(limit.Check(1 + address % 99, address, 200), ADMIN_LOGIN_COMPARE);
        limit.RecordWrong(1 + address % 99, address, 200);
    }
    EXPECT_EQ(limit.Check(kMaxConnectionSlots - 1, kHome, 300), ADMIN_LOGIN_FIRST_REFUSAL);
}

}  // namespace
