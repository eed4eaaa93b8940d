// The administrator's messages: the login with the administrator password
// setting, and the kick and ban that only a logged-in administrator may
// send.
#pragma once

#include <cstdint>

// MSG_ADMIN_LOGIN (158): the text (cut to 127 bytes) against the setting,
// whole and case-sensitive; an empty setting logs nobody in. The reply goes
// to the sender alone. Past the bounds on wrong attempts (CAdminLoginLimit)
// an attempt is answered as wrong without being compared, and the first
// such refusal is logged with the sender's name and address.
void HandleAdminLogin(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                      uint32_t length);
// MSG_ADMIN_KICK (159): logs the kick of a player at the target id and
// closes whatever connection has that index. Ignored from a player who is
// not an administrator.
void HandleAdminKick(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                     uint32_t length);
// MSG_ADMIN_BAN (160): bans the target's address and closes the connection
// at that index. Ignored likewise.
void HandleAdminBan(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                    uint32_t length);
