// Splitting work over all cores, with one set of worker threads kept for the
// life of the process: starting threads for every pass costs more than the
// passes themselves on small pictures.
#include "retinex/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lumenade::retinex {

namespace {

// One ParallelFor call in progress.
struct Job {
    // Borrowed from ParallelFor's argument; the Job itself lives on the caller's stack and is gone
    // once Run returns.
    const std::function<void(int, int)>* body = nullptr;
    int begin = 0, end = 0, grain = 1, chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::exception_ptr failure;
    std::mutex failureLock;

    // Takes chunks until none is left; returns how many this thread ran.
    int Work()
    {
        int ran = 0;
        for (;;) {
            // Each fetch_add hands out a distinct index, so every chunk runs on exactly one
            // thread; an index at or past chunks means the range is used up.
            const int chunk = next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks)
                return ran;
            // With begin 0, end 100 and grain 32 there are 4 chunks: 0-32, 32-64, 64-96, and
            // 96-100, which the min clips.
            const int first = begin + chunk * grain;
            try {
                (*body)(first, std::min(end, first + grain));
            } catch (...) {
                // Only the first exception is kept; later chunks still run and their exceptions
                // are dropped.
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
            ++ran;
        }
    }
};

class Pool {
public:
    explicit Pool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { Serve(); });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    void Run(Job& job)
    {
        // One job at a time; callers from several threads take turns.
        std::lock_guard<std::mutex> turn(m_runLock);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_job = &job;
            // A worker takes a job only when the generation differs from the last one it saw, so
            // it never runs the same job twice.
            ++m_generation;
        }
        m_wake.notify_all();
        int mine = job.Work();
        std::unique_lock<std::mutex> hold(m_lock);
        // Requiring m_busy == 0 as well as all chunks done means no worker still holds the Job
        // pointer when the stack Job is destroyed; a worker woken after m_job is reset finds it
        // null and sleeps again.
        m_done.wait(hold, [&] { return job.finished.load() + mine >= job.chunks && m_busy == 0; });
        m_job = nullptr;
    }

private:
    void Serve()
    {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [&] { return m_stopping || (m_job && m_generation != seen); });
            if (m_stopping)
                return;
            seen = m_generation;
            Job* job = m_job;
            // Counted under the lock before it is released, so Run cannot see m_busy at 0 while
            // this thread still works on the job.
            ++m_busy;
            hold.unlock();
            const int ran = job->Work();
            job->finished.fetch_add(ran);
            hold.lock();
            --m_busy;
            m_done.notify_all();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_runLock;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    Job* m_job = nullptr;
    unsigned long m_generation = 0;
    int m_busy = 0;
    bool m_stopping = false;
};

Pool& SharedPool()
{
    // One thread fewer than WorkerCount, because the thread calling Run takes chunks too; the
    // threads start on the first call that needs them.
    static Pool pool(WorkerCount() - 1);
    return pool;
}

}  // namespace

int WorkerCount()
{
    static const int count = [] {
        cpu_set_t set;
        // The affinity mask can allow fewer cores than the machine has. If it cannot be read,
        // hardware_concurrency is used instead, and since that may return 0, the count is at least
        // 1.
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            int n = CPU_COUNT(&set);
            if (n > 0)
                return n;
        }
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }();
    return count;
}

void ParallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body)
{
    if (end <= begin)
        return;
    grain = std::max(1, grain);
    // Ceiling division: 100 indices in grains of 32 give 4 chunks.
    const int chunks = (end - begin + grain - 1) / grain;
    if (chunks <= 1 || WorkerCount() <= 1) {
        body(begin, end);
        return;
    }
    Job job;
    job.body = &body;
    job.begin = begin;
    job.end = end;
    job.grain = grain;
    job.chunks = chunks;
    SharedPool().Run(job);
    // Raised on the calling thread only after every chunk has finished.
    if (job.failure)
        std::rethrow_exception(job.failure);
}

}  // namespace lumenade::retinex
