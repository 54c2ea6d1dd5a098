// The byte budget that decodes running at once share.
#include <gtest/gtest.h>

#include "app/c_DecodeBudget.h"

using AppCore::DecodeBudget;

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
