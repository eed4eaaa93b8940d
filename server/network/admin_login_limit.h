// Bounds on guessing the administrator password. A connection, and an
// address across all its connections, may make 5 wrong attempts in a
// minute; after that every attempt is answered as wrong without being
// compared, until a minute has passed since the first wrong one. So a new
// connection does not buy new guesses, and the administrator who mistypes
// waits at most a minute.
//
// The windows of the addresses sit in a fixed table. An address that is
// new when the table is full takes the window with the fewest wrong
// attempts, or, when every window is used up, the one that ends first; the
// connection's own bound still holds then.
#pragma once

#include <cstdint>

#include "shared/message_ids.h"

enum AdminLoginVerdict : uint8_t {
    ADMIN_LOGIN_COMPARE = 0,        // compare the attempt with the password
    ADMIN_LOGIN_REFUSED = 1,        // answer it as wrong
    ADMIN_LOGIN_FIRST_REFUSAL = 2,  // the same, first of its window: worth a log line
};

constexpr uint32_t kAdminLoginWrongAttempts = 5;
constexpr uint32_t kAdminLoginWindowMs = 60000;

// The wrong attempts of one connection or address since the first of them.
struct AdminLoginWindow {
    uint32_t m_nStart;
    uint8_t m_nWrong;  // 0: no window
    uint8_t m_bRefusalLogged;

    // A wrong attempt came less than a minute ago.
    bool IsOpen(uint32_t now) const;
    bool IsUsedUp(uint32_t now) const;
    // Counts a wrong attempt, opening a window when none is open.
    void AddWrong(uint32_t now);
    // True for the first refusal of a used-up window only.
    bool TakeFirstRefusal(uint32_t now);
};

class CAdminLoginLimit {
public:
    static constexpr uint32_t kAddresses = 128;

    // What to do with an attempt from the connection index at the address
    // at frame tick now.
    AdminLoginVerdict Check(uint32_t index, uint32_t address, uint32_t now);
    // A compared attempt was wrong.
    void RecordWrong(uint32_t index, uint32_t address, uint32_t now);
    // The connection at the index is gone: a new one there starts afresh.
    void ForgetConnection(uint32_t index);

private:
    struct AddressWindow {
        uint32_t m_nAddress;
        AdminLoginWindow m_Window;
    };

    AdminLoginWindow* ConnectionWindow(uint32_t index);
    AdminLoginWindow* FindAddressWindow(uint32_t address);
    AdminLoginWindow* TakeAddressWindow(uint32_t address, uint32_t now);

    AdminLoginWindow m_aConnections[kMaxConnectionSlots] = {};
    AddressWindow m_aAddresses[kAddresses] = {};
};
