// One name under which a content file was found in a store.
#pragma once

#include <cstdint>

// Longest store name, without its terminator: the length the name field of
// the lists and messages holds.
constexpr uint32_t kMaxStoreNameLength = 127;

class CNetFileSlotInstance {
public:
    explicit CNetFileSlotInstance(const char* name) { SetName(name); }
    virtual ~CNetFileSlotInstance() = default;
    CNetFileSlotInstance(const CNetFileSlotInstance&) = delete;
    CNetFileSlotInstance& operator=(const CNetFileSlotInstance&) = delete;

    // Store-relative path with '/' between folders, case as found on disk.
    const char* GetName() const { return m_szName; }
    // Copies at most kMaxStoreNameLength characters.
    void SetName(const char* name);

private:
    char m_szName[kMaxStoreNameLength + 1];
};
