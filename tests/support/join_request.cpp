/*
 * Builds a join request in which only the name varies; both unique ids are marked present and are
 * the same for each caller.
 */
#include "support/join_request.h"

MsgJoinRequest JoinRequest(const char* name)
{
    return MsgJoinRequest{.m_Name = name,
                          .m_Password = "",
                          .m_bHasUniqueId1 = true,
                          .m_UniqueId1 = "uid-1",
                          .m_bHasUniqueId2 = true,
                          .m_UniqueId2 = "uid-2"};
}
