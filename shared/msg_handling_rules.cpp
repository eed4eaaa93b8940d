#include "shared/msg_handling_rules.h"

#include "shared/wire_fields.h"

void HandlingRuleEntry::Write(RakNet::BitStream& bs) const { WriteFields(bs, nKey, nRule, nValue); }

// The list has checked that the entry's bytes are there.
void HandlingRuleEntry::Read(RakNet::BitStream& bs) { ReadFields(bs, nKey, nRule, nValue); }
