/*
 * Counts wrong password attempts per connection index and per address, and refuses an attempt when
 * either count is used up. Check comes before the password is compared and RecordWrong only after
 * a compared attempt failed, so refused attempts neither raise a count nor prolong a window. No
 * timer clears an ended window: it keeps its values until overwritten, and the tick passed in
 * decides whether it still counts.
 */
#include "network/admin_login_limit.h"

#include "platform/tick.h"

bool AdminLoginWindow::IsOpen(uint32_t now) const
{
    return m_nWrong > 0 && !TickReached(now, m_nStart, kAdminLoginWindowMs);
}

bool AdminLoginWindow::IsUsedUp(uint32_t now) const
{
    // The count outlives its window, so it means nothing without IsOpen. With five wrong attempts
    // at ticks 1000 to 5000, refusals end at 61000, measured from the first.
    return IsOpen(now) && m_nWrong >= kAdminLoginWrongAttempts;
}

void AdminLoginWindow::AddWrong(uint32_t now)
{
    if (IsOpen(now))
        ++m_nWrong;
    else
        *this = AdminLoginWindow{now, 1, 0};
}

bool AdminLoginWindow::TakeFirstRefusal(uint32_t now)
{
    if (!IsUsedUp(now) || m_bRefusalLogged)
        return false;
    m_bRefusalLogged = 1;
    return true;
}

AdminLoginVerdict CAdminLoginLimit::Check(uint32_t index, uint32_t address, uint32_t now)
{
    AdminLoginWindow* connection = ConnectionWindow(index);
    AdminLoginWindow* byAddress = FindAddressWindow(address);
    bool refused =
        (connection && connection->IsUsedUp(now)) || (byAddress && byAddress->IsUsedUp(now));
    if (!refused)
        return ADMIN_LOGIN_COMPARE;
    // Both are marked, so a window that ran out along with the other is not
    // reported again on its own.
    bool first = connection && connection->TakeFirstRefusal(now);
    // The call stands left of the || so that it still runs, and marks the window, when first is
    // already true.
    first = (byAddress && byAddress->TakeFirstRefusal(now)) || first;
    return first ? ADMIN_LOGIN_FIRST_REFUSAL : ADMIN_LOGIN_REFUSED;
}

void CAdminLoginLimit::RecordWrong(uint32_t index, uint32_t address, uint32_t now)
{
    if (AdminLoginWindow* connection = ConnectionWindow(index))
        connection->AddWrong(now);
    // May find an ended window too; AddWrong then restarts it in place, so an address never holds
    // two entries.
    AdminLoginWindow* byAddress = FindAddressWindow(address);
    (byAddress ? byAddress : TakeAddressWindow(address, now))->AddWrong(now);
}

void CAdminLoginLimit::ForgetConnection(uint32_t index)
{
    if (AdminLoginWindow* connection = ConnectionWindow(index))
        *connection = AdminLoginWindow{};
}

AdminLoginWindow* CAdminLoginLimit::ConnectionWindow(uint32_t index)
{
    return index < kMaxConnectionSlots ? &m_aConnections[index] : nullptr;
}

AdminLoginWindow* CAdminLoginLimit::FindAddressWindow(uint32_t address)
{
    for (AddressWindow& entry : m_aAddresses) {
        // A zeroed entry has address 0, which the count check keeps from matching a lookup of 0.
        if (entry.m_Window.m_nWrong > 0 && entry.m_nAddress == address)
            return &entry.m_Window;
    }
    return nullptr;
}

// A free or ended window, else the one with the fewest wrong attempts and,
// among those, the one that ends first.
AdminLoginWindow* CAdminLoginLimit::TakeAddressWindow(uint32_t address, uint32_t now)
{
    AddressWindow* taken = &m_aAddresses[0];
    for (AddressWindow& entry : m_aAddresses) {
        const AdminLoginWindow& window = entry.m_Window;
        if (!window.IsOpen(now)) {
            taken = &entry;
            break;
        }
        const AdminLoginWindow& best = taken->m_Window;
        if (window.m_nWrong < best.m_nWrong ||
            (window.m_nWrong == best.m_nWrong &&
             TickElapsed(now, window.m_nStart) > TickElapsed(now, best.m_nStart)))
            taken = &entry;
    }
    *taken = AddressWindow{address, AdminLoginWindow{}};
    return &taken->m_Window;
}
