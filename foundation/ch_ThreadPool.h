#pragma once
// The program's one thread pool: worker jobs with futures, an ordered job thread, main-thread jobs
// drained by the frame loop, the application message queue, and a range split over the workers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "foundation/ch_Tools.h"

namespace AppCore
{

// From a job or component to the main thread, routed by target ("TUI", "PPG", "PM"; "SKIP" ends a batch).
struct AppMessage
{
    std::string target;
    std::string message;
    std::vector<std::string> args;
};

}  // namespace AppCore

static std::exception_ptr globalExceptionPtr = nullptr;

class ch_ThreadPool
{
public:
    // Starts n workers (at least 1, at most hardware threads - 1 when the platform knows that count)
    // and the ordered thread.
    explicit ch_ThreadPool(uint8_t n);
    ~ch_ThreadPool();
    ch_ThreadPool(const ch_ThreadPool&) = delete;
    ch_ThreadPool& operator=(const ch_ThreadPool&) = delete;

    // One worker fewer than the hardware threads, kept within 1..255 without wrapping.
    static uint8_t DefaultWorkerCount();
    // The count a pool starts for `requested`: at most hardwareThreads - 1 when that is known (not 0),
    // never below 1, computed without narrowing.
    static uint8_t ClampWorkerCount(unsigned requested, unsigned hardwareThreads);

    // Binds copies of the arguments; pass std::ref or a pointer to share an object.
    // Throws std::runtime_error "PushJob on stopped ThreadPool" after JoinThreads.
    template <class F, class... Args>
    auto PushJob(F&& f, Args&&... args)
        -> std::future<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>>
    {
        auto task = MakeTask(std::forward<F>(f), std::forward<Args>(args)...);
        auto future = task->get_future();
        {
            std::unique_lock<std::mutex> lock(jobMutex);
            if (stop) throw std::runtime_error("PushJob on stopped ThreadPool");
            jobs.emplace_back([task]() { (*task)(); });
        }
        jobCondition.notify_one();
        return future;
    }

    // Main thread only, no lock. An error raised by the job is kept in its task and not reported.
    template <class F, class... Args>
    void PushMainJob(F&& f, Args&&... args)
    {
        auto task = MakeTask(std::forward<F>(f), std::forward<Args>(args)...);
        mainJobs.emplace_back([task]() { (*task)(); });
    }

    void ExecMainQueue();  // runs every main job queued before or during the call

    void AddMsg(AppCore::AppMessage msg);
    int32_t GetMsgCount();
    AppCore::AppMessage GetNextMsg();  // only after GetMsgCount reported a message

    void JoinThreads();
    void DetachThreads();
    void AddThreads(uint8_t n);
    uint8_t GetNbThreads();
    uint8_t GetNbThreadsFree();
    bool Stopped() const { return stop; }

private:
    template <class F, class... Args>
    static auto MakeTask(F&& f, Args&&... args)
    {
        using R = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
        return std::make_shared<std::packaged_task<R()>>(
            [fn = std::forward<F>(f), ... bound = std::forward<Args>(args)]() mutable -> R
            { return std::invoke(std::move(fn), std::move(bound)...); });
    }

    void StartWorker();
    void RunThread();
    void RunOrderedThread();
    void RunQueue(std::deque<std::function<void()>>& queue, std::mutex& mutex,
                  std::condition_variable& condition);
    void LoopEnded();

    uint8_t nbThreads = 0;
    uint8_t nbThreadsFree = 0;
    std::mutex countMutex;
    std::vector<std::thread> workers;
    std::deque<std::function<void()>> jobs;
    std::condition_variable jobCondition;
    std::mutex jobMutex;
    std::atomic<bool> stop = false;
    std::deque<AppCore::AppMessage> messages;
    std::mutex messageMutex;
    std::deque<std::function<void()>> orderedJobs;
    std::condition_variable orderedCondition;
    std::mutex orderedMutex;
    std::thread orderedThread;
    std::deque<std::function<void()>> mainJobs;

    // Loops still running, detached ones included: the destructor waits for them.
    int runningLoops = 0;
    std::mutex runningMutex;
    std::condition_variable runningCondition;
};

extern ch_ThreadPool* TPOOL;
void SetTPOOL(ch_ThreadPool* pool);

// Runs job(begin, end) over `parts` parts of [0, count) on the pool's workers and returns when
// all have run; with one part (or no pool) the calling thread runs it all. Jobs already pushed are
// waited for even when the pool refuses a later one, so the caller's data outlives every job; the
// first error is rethrown afterwards. Not for the pool's own jobs: workers waiting for parts that
// only workers can run could wait for each other.
template <typename Job>
void RunSplit(uint64_t count, int parts, const Job& job)
{
    if (parts <= 1 || !TPOOL)
    {
        job(uint64_t(0), count);
        return;
    }
    std::vector<uint64_t> bounds = AppCore::Tools::SplitRange(0, count, uint32_t(parts));
    std::vector<std::future<void>> futures;
    std::exception_ptr error;
    try
    {
        for (size_t i = 0; i + 1 < bounds.size(); i++)
            futures.push_back(TPOOL->PushJob([&job, b = bounds[i], e = bounds[i + 1]]() { job(b, e); }));
    }
    catch (...)
    {
        error = std::current_exception();
    }
    for (auto& f : futures)
    {
        try
        {
            f.get();
        }
        catch (...)
        {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

// Parts for RunSplit over `count` items: one per worker that is free now, none of fewer than
// `minPart` items, so that a split never waits behind other work queued on the pool. With none
// free, no pool, a stopped one, or on one of the pool's own threads, 1: the calling thread runs
// it all.
int FreeWorkerParts(uint64_t count, uint64_t minPart);
