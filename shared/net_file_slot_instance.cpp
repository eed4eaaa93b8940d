/*
 * Copies the name into the instance, so the caller's string may go.
 */
#include "shared/net_file_slot_instance.h"

#include "core/safe_str.h"

void CNetFileSlotInstance::SetName(const char* name) { SafeStrCopy(m_szName, name, sizeof(m_szName)); }
