// The join request of a test client that passes every check of the join.
#pragma once

#include "shared/msg_join_request.h"

MsgJoinRequest JoinRequest(const char* name);
