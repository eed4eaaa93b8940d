/*
 * Runs jobs from one shared queue on a fixed set of threads, handing finished clients back through
 * futures. The mutex guards the queue and the stop flag, and the destructor joins the threads once
 * the queue is drained.
 */
#include "peer_worker.h"

CPeerWorker::CPeerWorker(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_Threads.emplace_back([this] { Work(); });
}

CPeerWorker::~CPeerWorker()
{
    {
        // Set under the mutex, so a thread just about to sleep cannot miss it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

std::future<std::unique_ptr<testclient::CTestClient>> CPeerWorker::Make()
{
    // Shared because std::function needs a copyable job and a promise can only be moved.
    auto made = std::make_shared<std::promise<std::unique_ptr<testclient::CTestClient>>>();
    Post([made] { made->set_value(std::make_unique<testclient::CTestClient>()); });
    return made->get_future();
}

void CPeerWorker::Dispose(std::unique_ptr<testclient::CTestClient> client)
{
    std::shared_ptr<testclient::CTestClient> last(std::move(client));
    Post([last]() mutable { last.reset(); });
}

void CPeerWorker::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
    }
    m_Wake.notify_one();
}

// Jobs left at the stop still run, so every client given away is freed.
void CPeerWorker::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_bStop || !m_Jobs.empty(); });
            // An empty queue here means a stop; testing m_bStop instead would abandon queued jobs.
            if (m_Jobs.empty())
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        // Run without the lock, so jobs can overlap.
        job();
    }
}
