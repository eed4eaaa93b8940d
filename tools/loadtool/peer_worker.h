// Starts and ends test clients on threads of their own: a RakNet peer takes
// tens of milliseconds to start and as long to shut down, which the loop
// that drives every bot cannot wait for.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "testclient/test_client.h"

class CPeerWorker {
public:
    explicit CPeerWorker(unsigned threads);
    // Finishes every job given so far.
    ~CPeerWorker();
    CPeerWorker(const CPeerWorker&) = delete;
    CPeerWorker& operator=(const CPeerWorker&) = delete;

    // A started client, once ready.
    std::future<std::unique_ptr<testclient::CTestClient>> Make();
    // Shuts the client down and frees it.
    void Dispose(std::unique_ptr<testclient::CTestClient> client);

private:
    void Post(std::function<void()> job);
    void Work();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Jobs;
    bool m_bStop = false;
    std::vector<std::thread> m_Threads;
};
