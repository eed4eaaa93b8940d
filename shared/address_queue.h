// Addresses that one of RakNet's threads hands to the main thread: RakNet
// pushes them as it learns of them, the main thread takes them all once a
// frame. Nothing else is shared.
#pragma once

#include <mutex>
#include <vector>

#include <RakNetTypes.h>

class CAddressQueue {
public:
    void Push(const RakNet::SystemAddress& address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Addresses.push_back(address);
    }
    // Moves the queued addresses, oldest first, into out.
    void Take(std::vector<RakNet::SystemAddress>* out)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        out->insert(out->end(), m_Addresses.begin(), m_Addresses.end());
        m_Addresses.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<RakNet::SystemAddress> m_Addresses;
};
