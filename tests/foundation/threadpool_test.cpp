/*
 * Tests ch_ThreadPool: worker-count clamping, futures from PushJob, message order per producer,
 * main-thread jobs drained by ExecMainQueue, stopping and dropping queued jobs, AddThreads and
 * join output, and detached workers. It also tests RunSplit and FreeWorkerParts, which use the
 * global pool set by SetTPOOL. The pool prints a line for each thread it creates, joins or
 * detaches, so most tests wrap it in gtest's stdout capture; several compare that text exactly.
 */
#include "foundation/ch_ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

unsigned HardwareThreads() { return std::thread::hardware_concurrency(); }

// Expected worker count for a request of n: clamped to hardware threads - 1, never below 1.
unsigned ExpectedWorkers(unsigned n)
{
    // With 8 hardware threads, a request of 200 becomes 7. An unknown count (0) keeps the request,
    // and 0 is raised to 1.
    unsigned h = HardwareThreads();
    if (h > 0 && n > h - 1) n = h - 1;
    return std::max(n, 1u);
}

// The exact text the constructor prints: one line per worker numbered from 0, then the ordered
// thread.
std::string CreatedLines(unsigned workers)
{
    std::string s;
    for (unsigned i = 0; i < workers; i++) s += "Created Thread " + std::to_string(i) + "\n";
    return s + "Created Ordered Thread\n";
}

TEST(ThreadPool, WorkerCountIsClampedWithoutWrapping)
{
    for (unsigned n : {0u, 1u, 3u, 200u, 255u})
    {
        SCOPED_TRACE(n);
        testing::internal::CaptureStdout();
        // Every n tried fits in uint8_t, so the cast passes each request unchanged.
        auto pool = std::make_unique<ch_ThreadPool>(uint8_t(n));
        std::string created = testing::internal::GetCapturedStdout();
        EXPECT_EQ(pool->GetNbThreads(), ExpectedWorkers(n));
        EXPECT_EQ(created, CreatedLines(ExpectedWorkers(n)));
        // Even the smallest pool runs jobs: no future may wait forever.
        EXPECT_EQ(pool->PushJob([] { return 7; }).get(), 7);
        testing::internal::CaptureStdout();
        // Destruction prints join lines, captured and discarded here.
        pool.reset();
        testing::internal::GetCapturedStdout();
    }
    struct Case
    {
        unsigned requested, hardware, workers;
    };
    // 255 is a cap whatever the hardware; hardware 1 leaves 0 workers, raised to 1; hardware 0
    // keeps the request.
    const Case cases[] = {
        {7, 8, 7},       {200, 8, 7},     {0, 8, 1},        {7, 1, 1}, {5, 0, 5},  // 0: count unknown
        {255, 300, 255}, {299, 300, 255}, {256, 1000, 255}, {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ch_ThreadPool::ClampWorkerCount(c.requested, c.hardware), c.workers)
            << c.requested << " on " << c.hardware;

    unsigned def = ch_ThreadPool::DefaultWorkerCount();
    EXPECT_GE(def, 1u);
    EXPECT_LE(def, 255u);
    if (HardwareThreads() > 1)
    {
        // The default is hardware threads minus one, capped at 255.
        EXPECT_EQ(def, std::min(HardwareThreads() - 1, 255u));
    }
}

TEST(ThreadPool, ManyFuturesSum)
{
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(4);
    std::vector<std::future<uint64_t>> futures;
    // Job i returns 2i, so the sum is 2 × (2000 × 2001 / 2) = 2000 × 2001.
    for (uint64_t i = 1; i <= 2000; i++)
        futures.push_back(pool.PushJob([](uint64_t a, uint64_t b) { return a * b; }, i, uint64_t(2)));
    uint64_t sum = 0;
    for (auto& f : futures) sum += f.get();
    EXPECT_EQ(sum, 2000u * 2001u);

    // The exception thrown inside the job is stored and rethrown by get().
    auto failing = pool.PushJob([]() -> int { throw std::logic_error("job failed"); });
    EXPECT_THROW(failing.get(), std::logic_error);

    // Arguments are bound by value; std::ref shares an object.
    std::atomic<int> counter = 0;
    pool.PushJob([](std::atomic<int>& c) { c += 5; }, std::ref(counter)).get();
    EXPECT_EQ(counter.load(), 5);
    auto owned = std::make_unique<int>(9);  // move-only arguments work too
    EXPECT_EQ(pool.PushJob([](std::unique_ptr<int> p) { return *p; }, std::move(owned)).get(), 9);

    pool.JoinThreads();
    // Once joined, every worker counts as free.
    EXPECT_EQ(pool.GetNbThreadsFree(), pool.GetNbThreads());
    testing::internal::GetCapturedStdout();
}

TEST(ThreadPool, MessagesComeOutInOrderPerProducer)
{
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(2);
    // Four threads push 2000 messages each while this thread drains them; only order within one
    // producer is checked, since producers interleave.
    constexpr int kProducers = 4, kPerProducer = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; p++)
        producers.emplace_back(
            [&pool, p]
            {
                for (int i = 0; i < kPerProducer; i++)
                    pool.AddMsg({"P" + std::to_string(p), std::to_string(i), {"arg"}});
            });

    std::vector<int> next(kProducers, 0);
    int taken = 0;
    while (taken < kProducers * kPerProducer)
    {
        // GetNextMsg is only called when the count is nonzero; the loop spins with yield rather
        // than blocking.
        if (pool.GetMsgCount() == 0)
        {
            std::this_thread::yield();
            continue;
        }
        AppCore::AppMessage m = pool.GetNextMsg();
        int p = std::stoi(m.target.substr(1));
        ASSERT_EQ(std::stoi(m.message), next[p]) << "producer " << p;
        ASSERT_EQ(m.args, std::vector<std::string>{"arg"});
        next[p]++;
        taken++;
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(pool.GetMsgCount(), 0);

    pool.AddMsg({"TUI", "A", {}});
    pool.AddMsg({"PPG", "B", {}});
    pool.AddMsg({"PM", "SetPoll", {"x", "1"}});
    std::string order;
    // Messages from one thread come out first in, first out, whatever their target name.
    for (int expected = 3; expected > 0; expected--)
    {
        EXPECT_EQ(pool.GetMsgCount(), expected);
        order += pool.GetNextMsg().message + ",";
    }
    EXPECT_EQ(order, "A,B,SetPoll,");
    EXPECT_EQ(pool.GetMsgCount(), 0);
    pool.JoinThreads();
    testing::internal::GetCapturedStdout();
}

struct AppLike
{
    std::vector<std::string> log;
    ch_ThreadPool* pool = nullptr;
    // Queues Close as a further main job while a main job is running, to test nesting.
    void Select(int index)
    {
        log.push_back("select " + std::to_string(index));
        pool->PushMainJob(&AppLike::Close, this, index);  // queued from a running main job
    }
    void Close(int index) { log.push_back("close " + std::to_string(index)); }
};

TEST(ThreadPool, NestedMainJobsRunInTheSameDrain)
{
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(1);
    AppLike app;
    app.pool = &pool;
    pool.PushMainJob(&AppLike::Select, std::ref(app), 3);
    pool.PushMainJob([&app] { app.log.push_back("lambda"); });
    pool.PushMainJob([]() { throw std::runtime_error("kept in its task"); });
    EXPECT_TRUE(app.log.empty()) << "main jobs wait for the drain";
    pool.ExecMainQueue();
    // The nested Close runs in the same drain, after the jobs queued before it; the throwing
    // lambda does not stop the drain.
    EXPECT_EQ(app.log, (std::vector<std::string>{"select 3", "lambda", "close 3"}));
    pool.ExecMainQueue();
    // A second drain finds nothing left.
    EXPECT_EQ(app.log.size(), 3u);
    pool.JoinThreads();
    // Main-thread jobs and messages stay usable after the pool stopped.
    pool.PushMainJob(&AppLike::Close, &app, 4);
    pool.ExecMainQueue();
    EXPECT_EQ(app.log.back(), "close 4");
    testing::internal::GetCapturedStdout();
}

TEST(ThreadPool, StoppedPoolRefusesAndDropsQueuedJobs)
{
    testing::internal::CaptureStdout();
    auto pool = std::make_unique<ch_ThreadPool>(1);
    // The release and started promises keep the single worker busy, so queued is still waiting
    // when the stop happens.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    auto blocker = pool->PushJob(
        [released, &started]
        {
            started.set_value();
            released.wait();
        });
    started.get_future().wait();  // the only worker is now busy
    std::atomic<bool> ran = false;
    auto queued = pool->PushJob([&ran] { ran = true; });

    // JoinThreads runs on its own thread because it blocks until the busy worker finishes.
    std::thread joiner([&] { pool->JoinThreads(); });
    // PushJob starts refusing as soon as JoinThreads has set the stop flag.
    std::vector<std::future<void>> probes;
    // Pushes until the first refusal; probes accepted before the stop flag was set are dropped
    // like queued.
    for (;;)
    {
        try
        {
            probes.push_back(pool->PushJob([&ran] { ran = true; }));
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "PushJob on stopped ThreadPool");
            break;
        }
        std::this_thread::yield();
    }
    release.set_value();
    joiner.join();
    blocker.get();  // a running job is finished, not abandoned
    EXPECT_FALSE(ran.load()) << "jobs still queued at the stop are never run";
    EXPECT_THROW(pool->PushJob([] {}), std::runtime_error);

    // Destroying the pool destroys its never-run tasks, which breaks their promises.
    pool.reset();
    try
    {
        queued.get();
        ADD_FAILURE() << "a dropped job's future must report a broken promise";
    }
    catch (const std::future_error& e)
    {
        EXPECT_EQ(e.code(), std::future_errc::broken_promise);
    }
    testing::internal::GetCapturedStdout();
}

TEST(ThreadPool, JoinPrintsOnceAndAddThreadsCounts)
{
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(1);
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    pool.AddThreads(2);
    // The new workers are numbered from 0 in this output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Created Thread 0\nCreated Thread 1\n");
    unsigned workers = ExpectedWorkers(1) + 2;
    EXPECT_EQ(pool.GetNbThreads(), workers);
    EXPECT_EQ(pool.GetNbThreadsFree(), workers);
    // AddThreads(0) adds nothing.
    pool.AddThreads(0);
    EXPECT_EQ(pool.GetNbThreads(), workers);

    testing::internal::CaptureStdout();
    pool.JoinThreads();
    std::string joined;
    for (unsigned i = 0; i < workers; i++) joined += "Joined Thread " + std::to_string(i) + "\n";
    // One join line per worker, then the ordered thread's line, text matched exactly.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), joined + "Joined OrderedThread\n");

    testing::internal::CaptureStdout();
    // A second JoinThreads has nothing left to join and prints nothing.
    pool.JoinThreads();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ThreadPool, DestructionWaitsForDetachedWorkers)
{
    testing::internal::CaptureStdout();
    std::atomic<bool> finished = false;
    {
        ch_ThreadPool pool(1);
        std::promise<void> started;
        auto f = pool.PushJob(
            [&]
            {
                started.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                finished = true;
            });
        started.get_future().wait();
        pool.DetachThreads();
        pool.JoinThreads();  // nothing left to join but the ordered thread
    }                        // must not free the queues while the detached worker still runs
    EXPECT_TRUE(finished.load());
    std::string out = testing::internal::GetCapturedStdout();
    // Worker 0 is reported as detached and never as joined.
    EXPECT_NE(out.find("Detached Thread 0\n"), std::string::npos);
    EXPECT_EQ(out.find("Joined Thread 0"), std::string::npos);
}

TEST(ThreadPool, RunSplitCoversTheRangeOnceAndWaitsForEveryPart)
{
    testing::internal::CaptureStdout();
    {
        ch_ThreadPool pool(3);
        const uint64_t count = 1001;
        // Runs with no global pool and then with the pool, for 1 to 9 parts; 9 is more parts than
        // workers.
        for (ch_ThreadPool* shared : {static_cast<ch_ThreadPool*>(nullptr), &pool})
            for (int parts : {1, 2, 4, 9})
            {
                SetTPOOL(shared);
                // Atomic counters, since parts run concurrently; each index must be visited
                // exactly once.
                std::vector<std::atomic<int>> hits(count);
                std::mutex mutex;
                std::set<std::thread::id> threads;
                RunSplit(count, parts,
                         [&](uint64_t b, uint64_t e)
                         {
                             for (uint64_t i = b; i < e; i++) hits[i]++;
                             std::lock_guard<std::mutex> lock(mutex);
                             threads.insert(std::this_thread::get_id());
                         });
                for (uint64_t i = 0; i < count; i++)
                    ASSERT_EQ(hits[i], 1) << i << " of " << parts << " parts";
                // Parts go to the workers; the calling thread runs the range only when it is not split.
                const bool caller = threads.count(std::this_thread::get_id()) > 0;
                EXPECT_EQ(caller, !shared || parts == 1) << parts << " parts";
            }

        // A failing part is reported once every part has run; the others are not abandoned.
        SetTPOOL(&pool);
        std::atomic<int> ran = 0;
        auto failing = [&](uint64_t b, uint64_t)
        {
            // The part at 0 sleeps, so it finishes last; ran reaching 4 shows RunSplit rethrew
            // only after it ran.
            std::this_thread::sleep_for(std::chrono::milliseconds(b == 0 ? 50 : 0));
            ran++;
            if (b > 0) throw std::runtime_error("part failed");
        };
        EXPECT_THROW(RunSplit(400, 4, failing), std::runtime_error);
        EXPECT_EQ(ran, 4);
        SetTPOOL(nullptr);
    }
    testing::internal::GetCapturedStdout();
}

TEST(ThreadPool, FreeWorkerPartsNeverOutnumberFreeWorkersOrSmallParts)
{
    // With no global pool, FreeWorkerParts gives 1.
    EXPECT_EQ(FreeWorkerParts(1000, 1), 1);  // no pool
    testing::internal::CaptureStdout();
    {
        ch_ThreadPool pool(3);
        SetTPOOL(&pool);
        const int workers = int(ExpectedWorkers(3));
        struct Case
        {
            uint64_t count, minPart;
            int parts;
        };
        // Parts are limited by free workers and by the minimum: 1000 with a minimum of 400 allows
        // at most 3. Ten items under a minimum of 100 give 1, a count of 0 gives 1, and a minimum
        // of 0 sets no limit.
        for (const Case& c : {Case{1000, 1, workers}, Case{1000, 400, std::min(workers, 3)}, Case{10, 100, 1},
                              Case{0, 1, 1}, Case{1000, 0, workers}})
            EXPECT_EQ(FreeWorkerParts(c.count, c.minPart), c.parts) << c.count << " / " << c.minPart;
        // On a worker a split stays there: waiting for parts only workers could run might never end.
        EXPECT_EQ(pool.PushJob([] { return FreeWorkerParts(1000, 1); }).get(), 1);
        SetTPOOL(nullptr);
    }
    testing::internal::GetCapturedStdout();
}

TEST(ThreadPool, GlobalPointer)
{
    testing::internal::CaptureStdout();
    {
        ch_ThreadPool pool(1);
        SetTPOOL(&pool);
        // TPOOL reads back the pointer given to SetTPOOL.
        EXPECT_EQ(TPOOL, &pool);
        EXPECT_EQ(TPOOL->PushJob([](int a) { return a + 1; }, 41).get(), 42);
        SetTPOOL(nullptr);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
