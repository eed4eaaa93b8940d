// A store of content files: every file below a root folder, one slot per
// distinct content (by SHA-1 digest) with the names it was found under, and
// an index of the lower-cased names.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shared/net_file_slot.h"

class CNetFileList {
public:
    // Copies root without its trailing '/' and '\\'; nothing is scanned yet.
    explicit CNetFileList(const char* root);
    // Deletes every slot.
    virtual ~CNetFileList();
    CNetFileList(const CNetFileList&) = delete;
    CNetFileList& operator=(const CNetFileList&) = delete;

    // Scans the root folder once; later calls do nothing.
    void Build();
    // Adds one name of one content and returns the slot holding it. The
    // list takes data (new[], may be null); a content it already holds keeps
    // its slot and size, and the given data is freed.
    CNetFileSlot* AddFile(const uint8_t digest[kSha1Length], const char* name, uint8_t* data,
                          uint32_t size);
    // Fills the name index from the slots in digest order. With
    // removeDuplicates a name already indexed (without regard to case) is
    // dropped, and so is a slot left without names.
    void RebuildNameIndex(bool removeDuplicates);
    // Appends every indexed name that begins with prefix, in index order.
    // The names are lower case, so the prefix must be too.
    void ListByPrefix(std::vector<const char*>* out, const char* prefix) const;
    // nullptr when no slot has that digest.
    CNetFileSlot* FindSlotByHash(const uint8_t digest[kSha1Length]) const;

    const char* GetRoot() const { return m_szRoot; }

    virtual CNetFileSlot* CreateSlot(const uint8_t digest[kSha1Length]);
    virtual CNetFileSlotInstance* CreateInstance(const char* name);
    // Called before the index drops a duplicate name.
    virtual void OnDuplicateName(const char* name);

protected:
    struct SlotDigestLess {
        using is_transparent = void;
        bool operator()(const CNetFileSlot* a, const CNetFileSlot* b) const;
        bool operator()(const CNetFileSlot* a, const uint8_t* b) const;
        bool operator()(const uint8_t* a, const CNetFileSlot* b) const;
    };
    using SlotSet = std::set<CNetFileSlot*, SlotDigestLess>;
    using NameIndex = std::map<std::string, CNetFileSlot*>;

    // Scans folder, whose entries get store names beginning with prefix.
    void ScanDirectory(const std::string& folder, const std::string& prefix);
    void AddFileFromDisk(const std::string& path, const std::string& name);

    const SlotSet& GetSlots() const { return m_Slots; }
    const NameIndex& GetNames() const { return m_Names; }

    char m_szRoot[260];
    uint8_t m_bBuilt;
    uint8_t m_bKeepData;
    SlotSet m_Slots;
    NameIndex m_Names;
};
