#include "shared/msg_handling_rules.h"

void HandlingRuleEntry::Write(RakNet::BitStream& bs) const
{
    bs.Write(nKey);
    bs.Write(nRule);
    bs.Write(nValue);
}

void HandlingRuleEntry::Read(RakNet::BitStream& bs)
{
    bs.Read(nKey);
    bs.Read(nRule);
    bs.Read(nValue);
}
