// The byte budget that decodes running at once share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thumbnails/c_DecodeBudget.h"

using AppCore::DecodeBudget;

namespace
{

// A budget whose waiting requests note their names as they are served, and tickets asked in turn.
struct Queue
{
    DecodeBudget budget;
    std::vector<std::string> served;
    std::vector<uint64_t> t;
    Queue(uint64_t total, int tickets) : budget(total)
    {
        for (int i = 0; i < tickets; i++) t.push_back(budget.Ticket());
    }
    DecodeBudget::Answer Ask(uint64_t bytes, uint64_t ticket, const std::string& name)
    {
        return budget.Ask(bytes, ticket, [this, name] { served.push_back(name); });
    }
};

}  // namespace

TEST(DecodeBudget, RefusesWhatNeverFitsQueuesWhatFitsLaterAndTakesBackWhatEnds)
{
    DecodeBudget budget(100);
    struct Step
    {
        bool take;  // else release
        uint64_t bytes;
        DecodeBudget::Answer answer;  // of a take
        uint64_t freeAfter;
    } steps[] = {
        {true, 101, DecodeBudget::Never, 100},  // more than the whole budget, even when empty
        {true, 60, DecodeBudget::Granted, 40},
        {true, 41, DecodeBudget::Later, 40},   // fits once the first ends
        {true, 40, DecodeBudget::Granted, 0},  // exactly what is left
        {true, 1, DecodeBudget::Later, 0},
        {false, 60, DecodeBudget::Granted, 60},  // the first ends
        {true, 41, DecodeBudget::Granted, 19},   // the one that waited
        {false, 40, DecodeBudget::Granted, 59},
        {false, 41, DecodeBudget::Granted, 100},  // all back
        {true, 100, DecodeBudget::Granted, 0},    // the whole budget at once
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        if (s.take)
            EXPECT_EQ(budget.Take(s.bytes), s.answer);
        else
            budget.Release(s.bytes);
        EXPECT_EQ(budget.Free(), s.freeAfter);
    }
}

// Requests told to wait are served in the order they were asked for (their tickets), whatever
// their sizes: a later small one never overtakes an earlier large one, and a new one goes behind
// the waiting ones even when it would fit.
TEST(DecodeBudget, WaitingRequestsAreServedInTheOrderAsked)
{
    Queue q(100, 8);
    auto& [budget, served, t] = q;
    auto ask = [&q](uint64_t bytes, uint64_t ticket, const std::string& name)
    { return q.Ask(bytes, ticket, name); };
    for (size_t i = 1; i < t.size(); i++) EXPECT_LT(t[i - 1], t[i]);

    EXPECT_EQ(ask(101, t[1], "too large"), DecodeBudget::Never);  // refused, not queued
    ASSERT_EQ(ask(90, t[0], "first"), DecodeBudget::Granted);
    EXPECT_EQ(ask(50, t[2], "large"), DecodeBudget::Later);
    EXPECT_EQ(ask(5, t[3], "small"), DecodeBudget::Later);  // fits, but the large one waits
    EXPECT_EQ(ask(5, t[4], "small 2"), DecodeBudget::Later);
    EXPECT_EQ(budget.Take(5), DecodeBudget::Later);  // an untied take goes behind them too
    EXPECT_EQ(budget.WaitingCount(), 3u);
    EXPECT_EQ(budget.Free(), 10u);

    budget.Release(90);
    EXPECT_EQ(served, (std::vector<std::string>{"large", "small", "small 2"}));
    EXPECT_EQ(budget.Free(), 40u);

    // The head waits for room; those behind it wait with it.
    EXPECT_EQ(ask(60, t[5], "larger"), DecodeBudget::Later);
    EXPECT_EQ(ask(10, t[6], "after"), DecodeBudget::Later);
    EXPECT_EQ(ask(30, t[1], "asked earlier"), DecodeBudget::Granted);  // before the head: goes first
    budget.Release(5);
    EXPECT_EQ(served.back(), "small 2");  // 15 bytes free: not yet
    budget.Release(50);
    EXPECT_EQ(served, (std::vector<std::string>{"large", "small", "small 2", "larger"}));
    EXPECT_EQ(budget.Free(), 5u);
    EXPECT_EQ(budget.WaitingCount(), 1u);

    // A request that is no longer wanted leaves its place to the next.
    EXPECT_EQ(ask(20, t[7], "last"), DecodeBudget::Later);
    budget.Withdraw({t[6]});
    EXPECT_EQ(budget.WaitingCount(), 1u);
    budget.Release(30);
    EXPECT_EQ(served.back(), "last");
    EXPECT_EQ(budget.WaitingCount(), 0u);
    budget.Release(5 + 60 + 20);
    EXPECT_EQ(budget.Free(), 100u);
}

// The requests of a sheet that closes leave together: none of them takes the bytes another of
// them leaves, and the first request of another sheet behind them is served once they are gone.
TEST(DecodeBudget, RequestsWithdrawnTogetherAreNoneOfThemGranted)
{
    Queue q(100, 5);
    auto& [budget, served, t] = q;
    auto ask = [&q](uint64_t bytes, uint64_t ticket, const std::string& name)
    { return q.Ask(bytes, ticket, name); };
    ASSERT_EQ(budget.Take(100), DecodeBudget::Granted);  // held by others
    EXPECT_EQ(ask(60, t[0], "closing large"), DecodeBudget::Later);
    EXPECT_EQ(ask(30, t[1], "closing small"), DecodeBudget::Later);
    EXPECT_EQ(ask(30, t[2], "other"), DecodeBudget::Later);
    EXPECT_EQ(ask(30, t[3], "closing small 2"), DecodeBudget::Later);
    budget.Release(40);  // room for a small one, not for the large one at the head
    EXPECT_TRUE(served.empty());

    budget.Withdraw({t[0], t[1], t[3], t[4]});  // t[4] never asked: nothing to withdraw
    EXPECT_EQ(served, (std::vector<std::string>{"other"}));
    EXPECT_EQ(budget.WaitingCount(), 0u);
    EXPECT_EQ(budget.Free(), 10u);
    budget.Withdraw({t[2]});  // granted already: it holds its bytes until it gives them back
    EXPECT_EQ(budget.Free(), 10u);
    budget.Release(60 + 30);
    EXPECT_EQ(budget.Free(), 100u);
}
