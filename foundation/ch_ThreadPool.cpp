/*
 * Runs the pool: the constructor starts the clamped worker count plus one ordered thread, each
 * running RunQueue over its own deque, mutex and condition until stop is set. runningLoops counts
 * every live loop, detached ones included, and the destructor waits for zero after JoinThreads.
 * nbThreadsFree is moved by workers and the ordered thread alike and feeds FreeWorkerParts.
 * Messages have their own mutex; main jobs take no lock.
 */
#include "foundation/ch_ThreadPool.h"

#include <algorithm>
#include <iostream>

ch_ThreadPool* TPOOL = nullptr;

void SetTPOOL(ch_ThreadPool* pool) { TPOOL = pool; }

// Example: 8 requested on 4 hardware threads gives 3; on 1 the cap 0 is raised to 1;
// hardwareThreads 0 leaves the request uncapped.
uint8_t ch_ThreadPool::ClampWorkerCount(unsigned requested, unsigned hardwareThreads)
{
    unsigned n = requested;
    if (hardwareThreads > 0 && n > hardwareThreads - 1) n = hardwareThreads - 1;
    // With no worker at all every future from PushJob would wait forever.
    return uint8_t(std::clamp(n, 1u, 255u));
}

uint8_t ch_ThreadPool::DefaultWorkerCount()
{
    unsigned h = std::thread::hardware_concurrency();
    // An unknown count (0) asks for 1 worker; 8 hardware threads ask for 7.
    return ClampWorkerCount(h > 0 ? h - 1 : 1, h);
}

ch_ThreadPool::ch_ThreadPool(uint8_t n)
{
    unsigned count = ClampWorkerCount(n, std::thread::hardware_concurrency());
    // nbThreads counts workers only, though the ordered thread also moves nbThreadsFree.
    nbThreads = nbThreadsFree = uint8_t(count);
    try
    {
        for (unsigned i = 0; i < count; i++)
        {
            StartWorker();
            std::cout << "Created Thread " << i << std::endl;
        }
        {
            // Counted before the thread starts, so it cannot end uncounted; a failed start undoes
            // this through LoopEnded.
            std::lock_guard<std::mutex> lock(runningMutex);
            runningLoops++;
        }
        try
        {
            orderedThread = std::thread(&ch_ThreadPool::RunOrderedThread, this);
        }
        catch (...)
        {
            LoopEnded();
            throw;
        }
        std::cout << "Created Ordered Thread" << std::endl;
    }
    catch (...)
    {
        JoinThreads();  // the threads already started must not outlive a pool that never existed
        throw;
    }
}

ch_ThreadPool::~ch_ThreadPool()
{
    JoinThreads();
    // Detached workers still use our queues and locks: wait until their loops have ended.
    std::unique_lock<std::mutex> lock(runningMutex);
    runningCondition.wait(lock, [this] { return runningLoops == 0; });
}

void ch_ThreadPool::StartWorker()
{
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        runningLoops++;
    }
    try
    {
        workers.emplace_back(&ch_ThreadPool::RunThread, this);
    }
    catch (...)
    {
        LoopEnded();
        throw;
    }
}

void ch_ThreadPool::LoopEnded()
{
    std::lock_guard<std::mutex> lock(runningMutex);
    runningLoops--;
    // Notifying under runningMutex keeps the destructor from destroying the condition before this
    // call returns.
    runningCondition.notify_all();
}

// One loop serves both the workers' queue and the ordered thread's.
void ch_ThreadPool::RunQueue(std::deque<std::function<void()>>& queue, std::mutex& mutex,
                             std::condition_variable& condition)
{
    // stop is atomic, so this check needs no lock; the wait re-checks it under the queue's mutex.
    while (!stop)
    {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this, &queue] { return stop || !queue.empty(); });
            if (stop) break;  // queued jobs are never run once the pool stops
            job = std::move(queue.front());
            queue.pop_front();
        }
        {
            std::lock_guard<std::mutex> lock(countMutex);
            nbThreadsFree--;
        }
        job();
        {
            std::lock_guard<std::mutex> lock(countMutex);
            nbThreadsFree++;
        }
        // Releases the task and its bound arguments now, not when the next job arrives.
        job = nullptr;
    }
    LoopEnded();
}

// Set on the pool's own threads: a split started there runs on that thread alone.
static thread_local bool onPoolThread = false;

void ch_ThreadPool::RunThread()
{
    onPoolThread = true;
    RunQueue(jobs, jobMutex, jobCondition);
}

void ch_ThreadPool::RunOrderedThread()
{
    onPoolThread = true;
    RunQueue(orderedJobs, orderedMutex, orderedCondition);
}

void ch_ThreadPool::ExecMainQueue()
{
    // The deque is tested each turn, so jobs a main job pushes run in the same call.
    while (!mainJobs.empty())
    {
        std::function<void()> job = std::move(mainJobs.front());
        mainJobs.pop_front();
        job();
    }
}

void ch_ThreadPool::AddMsg(AppCore::AppMessage msg)
{
    std::lock_guard<std::mutex> lock(messageMutex);
    messages.push_back(std::move(msg));
}

int32_t ch_ThreadPool::GetMsgCount()
{
    std::lock_guard<std::mutex> lock(messageMutex);
    return int32_t(messages.size());
}

AppCore::AppMessage ch_ThreadPool::GetNextMsg()
{
    std::lock_guard<std::mutex> lock(messageMutex);
    AppCore::AppMessage msg = std::move(messages.front());
    messages.pop_front();
    return msg;
}

void ch_ThreadPool::JoinThreads()
{
    {
        // Set under both queue mutexes so no loop can pass its wait predicate and then sleep
        // through the notify below.
        std::scoped_lock lock(jobMutex, orderedMutex);
        stop = true;
    }
    jobCondition.notify_all();
    orderedCondition.notify_all();
    for (size_t i = 0; i < workers.size(); i++)
    {
        if (workers[i].joinable())
        {
            workers[i].join();
            std::cout << "Joined Thread " << i << std::endl;
        }
    }
    if (orderedThread.joinable())
    {
        orderedThread.join();
        std::cout << "Joined OrderedThread" << std::endl;
    }
}

void ch_ThreadPool::DetachThreads()
{
    // Only workers are detached; the destructor waits for their loops through runningLoops.
    for (size_t i = 0; i < workers.size(); i++)
    {
        if (workers[i].joinable())
        {
            workers[i].detach();
            std::cout << "Detached Thread " << i << std::endl;
        }
    }
}

void ch_ThreadPool::AddThreads(uint8_t n)
{
    for (unsigned i = 0; i < n; i++)
    {
        StartWorker();
        std::cout << "Created Thread " << i << std::endl;
        std::lock_guard<std::mutex> lock(countMutex);
        nbThreads++;
        nbThreadsFree++;
    }
}

uint8_t ch_ThreadPool::GetNbThreads()
{
    std::lock_guard<std::mutex> lock(countMutex);
    return nbThreads;
}

uint8_t ch_ThreadPool::GetNbThreadsFree()
{
    std::lock_guard<std::mutex> lock(countMutex);
    return nbThreadsFree;
}

int FreeWorkerParts(uint64_t count, uint64_t minPart)
{
    // A pool thread gets 1, so its job never waits for parts only busy workers could run.
    if (!TPOOL || onPoolThread || TPOOL->Stopped()) return 1;
    uint64_t free = TPOOL->GetNbThreadsFree();
    if (free > TPOOL->GetNbThreads()) free = 0;  // the ordered thread's job took the count below zero
    // Example: count 1000, minPart 100, 3 free gives clamp(3, 1, 11) = 3; count 150 gives clamp(3,
    // 1, 2) = 2. minPart 0 counts as 1.
    return int(std::clamp<uint64_t>(free, 1, count / std::max<uint64_t>(minPart, 1) + 1));
}
