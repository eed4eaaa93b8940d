#include "shared/net_file_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/log.h"
#include "core/safe_str.h"
#include "platform/platform.h"
#include "shared/text_util.h"

namespace {

// Files are hashed in pieces of this size, so memory does not grow with them.
constexpr uint32_t kHashChunkSize = 64 * 1024;

// A client stores each file under its name: a backslash would be a folder
// separator there and a control byte corrupts names and consoles.
bool HasUnsafeCharacter(const std::string& name)
{
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// The name as it may be shown in the log: control bytes become '?'.
std::string Printable(const std::string& name)
{
    std::string shown = name;
    for (char& c : shown) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return shown;
}

void LogSkipped(const std::string& name, const char* reason)
{
    LogPrintf("[STORE] Skipping '%s': %s", Printable(name).c_str(), reason);
}

// Whether a file of that store name can be offered, with the log line when not.
bool IsUsableFileName(const std::string& name)
{
    if (HasUnsafeCharacter(name)) {
        LogSkipped(name, "the name holds a backslash or a control character.");
        return false;
    }
    if (name.size() > kMaxStoreNameLength) {
        LogSkipped(name, "the name is longer than 127 characters.");
        return false;
    }
    return true;
}

// Whether a folder of that store prefix ("name/") can hold usable names. The
// length rule also bounds the depth of the scan.
bool IsUsableFolderPrefix(const std::string& prefix)
{
    if (HasUnsafeCharacter(prefix)) {
        LogSkipped(prefix, "the name holds a backslash or a control character.");
        return false;
    }
    if (prefix.size() >= kMaxStoreNameLength) {
        LogSkipped(prefix, "no name below it fits in 127 characters.");
        return false;
    }
    return true;
}

// Hashes the first size bytes of the file, reading them into data when it is
// given and through a small buffer otherwise.
bool HashFile(platform::File* file, uint32_t size, uint8_t* data, uint8_t digest[kSha1Length])
{
    std::vector<uint8_t> chunk(data ? 0 : std::min(size, kHashChunkSize));
    CSha1Hasher hasher;
    for (uint32_t done = 0; done < size;) {
        uint32_t want = std::min(kHashChunkSize, size - done);
        uint8_t* piece = data ? data + done : chunk.data();
        if (platform::ReadFileAt(file, done, piece, want) != want)
            return false;
        hasher.Update(piece, want);
        done += want;
    }
    hasher.Finish(digest);
    return true;
}

}  // namespace

bool CNetFileList::SlotDigestLess::operator()(const CNetFileSlot* a, const CNetFileSlot* b) const
{
    return CompareSHA1Less(a->GetHash(), b->GetHash());
}

bool CNetFileList::SlotDigestLess::operator()(const CNetFileSlot* a, const uint8_t* b) const
{
    return CompareSHA1Less(a->GetHash(), b);
}

bool CNetFileList::SlotDigestLess::operator()(const uint8_t* a, const CNetFileSlot* b) const
{
    return CompareSHA1Less(a, b->GetHash());
}

CNetFileList::CNetFileList(const char* root) : m_bBuilt(0), m_bKeepData(0)
{
    SafeStrCopy(m_szRoot, root, sizeof(m_szRoot));
    size_t length = strlen(m_szRoot);
    while (length > 0 && (m_szRoot[length - 1] == '/' || m_szRoot[length - 1] == '\\'))
        m_szRoot[--length] = '\0';
}

CNetFileList::~CNetFileList()
{
    for (CNetFileSlot* slot : m_Slots)
        delete slot;
}

void CNetFileList::Build()
{
    if (m_bBuilt)
        return;
    ScanDirectory(m_szRoot, "");
    m_bBuilt = 1;
}

void CNetFileList::ScanDirectory(const std::string& folder, const std::string& prefix)
{
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, &entries);
    for (const platform::DirEntry& entry : entries) {
        std::string name = prefix + entry.name;
        std::string path = folder + "/" + entry.name;
        if (entry.type == platform::EntryType::Directory) {
            if (IsUsableFolderPrefix(name + "/"))
                ScanDirectory(path, name + "/");
        } else if (entry.target == platform::EntryType::File) {
            if (IsUsableFileName(name))
                AddFileFromDisk(path, name);
        } else {
            // Links to folders stay unfollowed: they could make the scan loop.
            LogSkipped(name, "not a regular file or folder (links to folders are not followed).");
        }
    }
}

// A file that cannot be opened or read up to the size it had when opened is
// left out without a message.
void CNetFileList::AddFileFromDisk(const std::string& path, const std::string& name)
{
    uint64_t fileSize = 0;
    platform::File* file = platform::OpenRegularFile(path.c_str(), &fileSize);
    if (!file)
        return;
    if (fileSize > UINT32_MAX) {
        platform::CloseFile(file);
        LogSkipped(name, "the file is 4 GiB or larger.");
        return;
    }
    uint32_t size = static_cast<uint32_t>(fileSize);
    uint8_t* data = (m_bKeepData && size > 0) ? new (std::nothrow) uint8_t[size] : nullptr;
    uint8_t digest[kSha1Length];
    bool ok = (data || !m_bKeepData || size == 0) && HashFile(file, size, data, digest);
    platform::CloseFile(file);
    if (ok)
        AddFile(digest, name.c_str(), data, size);
    else
        delete[] data;
}

CNetFileSlot* CNetFileList::AddFile(const uint8_t digest[kSha1Length], const char* name,
                                    uint8_t* data, uint32_t size)
{
    CNetFileSlot* slot = FindSlotByHash(digest);
    if (slot) {
        if (data && data != slot->GetData())
            delete[] data;
    } else {
        slot = CreateSlot(digest);
        slot->SetData(data, size);
        m_Slots.insert(slot);
    }
    slot->GetInstances().push_back(CreateInstance(name));
    return slot;
}

void CNetFileList::RebuildNameIndex(bool removeDuplicates)
{
    m_Names.clear();
    for (auto it = m_Slots.begin(); it != m_Slots.end();) {
        CNetFileSlot* slot = *it;
        std::list<CNetFileSlotInstance*>& instances = slot->GetInstances();
        for (auto inst = instances.begin(); inst != instances.end();) {
            char key[kMaxStoreNameLength + 1];
            StrCopyLower(key, (*inst)->GetName(), sizeof(key));
            if (m_Names.emplace(key, slot).second || !removeDuplicates) {
                ++inst;
                continue;
            }
            OnDuplicateName((*inst)->GetName());
            delete *inst;
            inst = instances.erase(inst);
        }
        if (removeDuplicates && instances.empty()) {
            delete slot;
            it = m_Slots.erase(it);
        } else {
            ++it;
        }
    }
}

void CNetFileList::ListByPrefix(std::vector<const char*>* out, const char* prefix) const
{
    for (auto it = m_Names.lower_bound(prefix);
         it != m_Names.end() && StrStartsWithNoCase(it->first.c_str(), prefix); ++it)
        out->push_back(it->first.c_str());
}

CNetFileSlot* CNetFileList::FindSlotByHash(const uint8_t digest[kSha1Length]) const
{
    auto it = m_Slots.find(digest);
    return it != m_Slots.end() ? *it : nullptr;
}

CNetFileSlot* CNetFileList::CreateSlot(const uint8_t digest[kSha1Length])
{
    return new CNetFileSlot(digest);
}

CNetFileSlotInstance* CNetFileList::CreateInstance(const char* name)
{
    return new CNetFileSlotInstance(name);
}

void CNetFileList::OnDuplicateName(const char* name) {}
