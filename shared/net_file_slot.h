// One distinct content of a store: its digest, its size, the names under
// which it was found and, when the list keeps data, its bytes.
#pragma once

#include <cstdint>
#include <list>

#include "shared/net_file_slot_instance.h"
#include "shared/sha1.h"

class CNetFileSlot {
public:
    explicit CNetFileSlot(const uint8_t digest[kSha1Length]);
    // Deletes every instance and frees the data.
    virtual ~CNetFileSlot();
    CNetFileSlot(const CNetFileSlot&) = delete;
    CNetFileSlot& operator=(const CNetFileSlot&) = delete;

    const uint8_t* GetHash() const { return m_anHash; }
    uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_nSize; }
    // Takes ownership of data (allocated with new[]; may be null).
    void SetData(uint8_t* data, uint32_t size);
    void FreeData();

    // In the order they were added; the slot owns them.
    std::list<CNetFileSlotInstance*>& GetInstances() { return m_Instances; }
    const std::list<CNetFileSlotInstance*>& GetInstances() const { return m_Instances; }

private:
    std::list<CNetFileSlotInstance*> m_Instances;
    uint8_t m_anHash[kSha1Length];
    uint8_t* m_pData;
    uint32_t m_nSize;
};
