#include "shared/server_file_list.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "shared/text_util.h"

CServerFileList::CServerFileList(const char* root) : CNetFileList(root)
{
    m_bKeepData = 0;
    Build();
    RebuildNameIndex(true);
}

bool CServerFileList::GetFilePath(const uint8_t digest[kSha1Length], char* path,
                                  uint32_t pathSize, const char** name, uint32_t* size) const
{
    const CNetFileSlot* slot = FindSlotByHash(digest);
    if (!slot || slot->GetInstances().empty())
        return false;
    const char* first = slot->GetInstances().front()->GetName();
    // A cut path could name another file, so one that does not fit is refused.
    if (strlen(m_szRoot) + 1 + strlen(first) >= pathSize)
        return false;
    snprintf(path, pathSize, "%s/%s", m_szRoot, first);
    *name = first;
    *size = slot->GetSize();
    return true;
}

bool CServerFileList::GetRecordedSize(const char* path, uint32_t* size) const
{
    size_t rootLength = strlen(m_szRoot);
    if (strncmp(path, m_szRoot, rootLength) != 0 || path[rootLength] != '/')
        return false;
    char key[kMaxStoreNameLength + 1];
    const char* name = path + rootLength + 1;
    if (strlen(name) > kMaxStoreNameLength)
        return false;
    StrCopyLower(key, name, sizeof(key));
    auto it = GetNames().find(key);
    if (it == GetNames().end())
        return false;
    *size = it->second->GetSize();
    return true;
}

void CServerFileList::CollectEntries(std::vector<ServerFileEntry>* out) const
{
    for (const CNetFileSlot* slot : GetSlots()) {
        for (const CNetFileSlotInstance* instance : slot->GetInstances())
            out->push_back({slot->GetHash(), instance->GetName()});
    }
}

// Only one of several names that differ in case can be offered: a client on
// a case-blind file system could not keep them apart.
void CServerFileList::OnDuplicateName(const char* name)
{
    LogPrintf("[STORE] Skipping '%s': another file has the same name apart from case.", name);
}
