/*
 * Tests the status message API on a headless UI, where UIGetStatusMessage is also where a timed
 * message lapses and its follower takes over. Time is advanced by moving the stored StartTime back
 * instead of waiting, so each expiry is seen on the next read.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UIStatus, DefaultAndPermanentMessages)
{
    UITest::UIHeadless ui;
    UIStatusMessage& m = UIGetStatusMessage();
    EXPECT_EQ(m.Text, "Ready");
    EXPECT_EQ(m.Format[1], 0xF5F5F5);
    // A duration of -1 marks the default message as permanent, with no timer to run out.
    EXPECT_EQ(m.Duration, -1.0);
    // The three numbers after the text are its format values; Format[2] reads back the last one,
    // 3.
    UISetFormattedStatusMessage("Loaded", 1, 2, 3);
    EXPECT_EQ(UIGetStatusMessage().Text, "Loaded");
    EXPECT_EQ(UIGetStatusMessage().Format[2], 3);
    UIResetStatusMessage();
    EXPECT_EQ(UIGetStatusMessage().Text, "Ready");
    EXPECT_EQ(UIGetStatusMessageHistory().size(), 1u);  // reset leaves the history
}

TEST(UIStatus, TimedMessagesExpireWhenRead)
{
    UITest::UIHeadless ui;
    using namespace std::chrono;
    UISetTimedStatusMessage("Saving", 2, "");
    EXPECT_EQ(UIGetStatusMessage().Text, "Saving");
    ui.ctx->StatusMessage.StartTime -= seconds(3);  // as if 3 s had passed
    EXPECT_EQ(UIGetStatusMessage().Text, "Ready");

    UISetTimedStatusMessage("Saving", 2, "Saved");
    EXPECT_EQ(UIGetStatusMessage().Text, "Saving");
    ui.ctx->StatusMessage.StartTime -= seconds(3);
    EXPECT_EQ(UIGetStatusMessage().Text, "Saved");
    ui.ctx->StatusMessage.StartTime -= seconds(30);
    EXPECT_EQ(UIGetStatusMessage().Text, "Saved");            // the follower stays
    EXPECT_EQ(UIGetStatusMessageHistory().back(), "Saving");  // follower texts are not history

    UISetTimedStatusMessage("Forever", 0, "Next");
    // A duration of 0 leaves StartTime at the epoch (count 0), unlike the timed messages above.
    EXPECT_EQ(ui.ctx->StatusMessage.StartTime.time_since_epoch().count(), 0);
    EXPECT_EQ(UIGetStatusMessage().Text, "Forever");

    // Each text takes three format values; once the 1-second message lapses, the follower's own
    // values (4, 5, 6) replace them, so Format[0] reads 4.
    UISetFormattedTimedStatusMessage("Nine", 1, 2, 3, 1, "", 4, 5, 6);
    ui.ctx->StatusMessage.StartTime -= seconds(2);
    EXPECT_EQ(UIGetStatusMessage().Text, "");  // an empty follower, not "Ready"
    EXPECT_EQ(UIGetStatusMessage().Format[0], 4);
}

TEST(UIStatus, HistoryKeepsTwenty)
{
    UITest::UIHeadless ui;
    // Twenty-one messages into a history capped at 20: m1, the oldest, drops off the front.
    for (int i = 1; i <= 21; i++) UISetStatusMessage("m" + std::to_string(i));
    auto& h = UIGetStatusMessageHistory();
    ASSERT_EQ(h.size(), 20u);
    EXPECT_EQ(h.front(), "m2");
    EXPECT_EQ(h.back(), "m21");
}

TEST(UIStatus, ContextMenuRequests)
{
    UITest::UIHeadless ui;
    std::vector<std::string> items = {"Copy", "Paste"};
    std::string got;
    UISetContextMenu("Example_RightClick", items, [&](std::string s) { got = s; });
    UIContextMenu* m = UIGetContextMenu();
    EXPECT_EQ(m->Name, "Example_RightClick");
    EXPECT_EQ(m->Items.size(), 2u);
    ASSERT_TRUE(m->Callback);
    m->Callback("Copy");
    EXPECT_EQ(got, "Copy");
    UISetContextMenu("Other", {"A"});
    EXPECT_FALSE(UIGetContextMenu()->Callback);
    EXPECT_EQ(UIGetContextMenu()->Items, std::vector<std::string>{"A"});
}
