// The tooltip's life: registration by key, the delay, removal, polling requests and the box.
#include <chrono>

#include <gtest/gtest.h>

#include "blocks/FocusManager.h"
#include "blocks/TipManager.h"
#include "uilib/UIClipboard.h"
#include "uilib/UILibContext.h"

using Clock = std::chrono::system_clock;

namespace
{

struct Tips : testing::Test
{
    UILib::UILibContext* ctx = nullptr;
    Clock::time_point now = Clock::time_point(std::chrono::seconds(1000));
    std::vector<std::pair<std::string, bool>> polls;
    Blocks::FocusManager focus;
    Blocks::TipManager tips;
    const ImRect hover = ImRect(100, 100, 200, 120);

    void SetUp() override
    {
        ctx = UILib::UICreateContext();
        UILib::UISetNowFunction([this] { return now; });
        focus.setPoll = [](const std::string&, bool) {};
        tips.focusManager = &focus;
        tips.setPoll = [this](const std::string& name, bool on) { polls.push_back({name, on}); };
        Mouse(150, 110);
    }
    void TearDown() override
    {
        UILib::UISetNowFunction({});
        UILib::UIDestroyContext(ctx);
    }
    void Mouse(double x, double y) { UILib::UILibIS->MousePos = {x, y}; }
    void Wait(int ms) { now += std::chrono::milliseconds(ms); }
};

}  // namespace

TEST_F(Tips, TheFirstRegistrationOfAKeyStays)
{
    tips.SetToolTip("a", "first", glm::vec2(5, 6), hover);
    Wait(100);
    tips.SetToolTip("a", "second", glm::vec2(7, 8), ImRect(0, 0, 1, 1));
    EXPECT_EQ(tips.text, "first");
    EXPECT_EQ(tips.position, glm::vec2(5, 6));
    EXPECT_EQ(tips.startTime, Clock::time_point(std::chrono::seconds(1000)));
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"ToolTip", true}));
    size_t requests = polls.size();
    // Another key replaces it and restarts the delay.
    tips.SetToolTip("b", "other", glm::vec2(0, 0), hover);
    EXPECT_EQ(tips.key, "b");
    EXPECT_EQ(tips.startTime, now);
    EXPECT_GT(polls.size(), requests);
}

TEST_F(Tips, ClearingByKeyAndOnLeaving)
{
    tips.SetToolTip("a", "text", glm::vec2(0, 0), hover);
    tips.ClearTip("someone else");
    EXPECT_EQ(tips.kind, 0);
    tips.ClearTip("a");
    EXPECT_EQ(tips.kind, -1);
    EXPECT_EQ(tips.key, "");
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"ToolTip", false}));

    // The mouse leaves before the delay: never shown, polling stops at once.
    tips.SetToolTip("a", "text", glm::vec2(0, 0), hover);
    Wait(100);
    tips.Draw();
    EXPECT_EQ(tips.kind, 0);
    Mouse(200, 110);  // the right edge is outside
    tips.Draw();
    EXPECT_EQ(tips.kind, -1);
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"ToolTip", false}));
}

TEST_F(Tips, HeavierFocusRemovesTheTip)
{
    focus.SetFocus(1, "DF1");  // a pane focus keeps it
    tips.SetToolTip("a", "text", glm::vec2(0, 0), hover);
    tips.Draw();
    EXPECT_EQ(tips.kind, 0);
    focus.SetFocus(31, "CellSelectionDrag");  // a drag removes it
    tips.Draw();
    EXPECT_EQ(tips.kind, -1);
}

TEST_F(Tips, CallbackTipsRunAfterTheDelay)
{
    int calls = 0;
    glm::vec2 seen(0, 0);
    tips.SetFuncTip(
        "f", [&](const glm::vec2& p) { calls++, seen = p; }, glm::vec2(3, 4), hover);
    tips.Draw();
    EXPECT_EQ(calls, 0);
    Wait(300);
    tips.Draw();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, glm::vec2(3, 4));
    tips.Clear();
    tips.SetFuncTip("g", nullptr, glm::vec2(0, 0), hover);  // an empty callback draws nothing
    Wait(300);
    tips.Draw();
}

TEST(TipBox, PlacedInsideTheDisplay)
{
    ImVec2 display(1000, 800);
    // A short line: 18 wider and 8 taller than the text.
    auto l = Blocks::TipManager::Place(glm::vec2(10, 20), 100, 17, display);
    EXPECT_FALSE(l.remeasure);
    EXPECT_FLOAT_EQ(l.box.GetWidth(), 118);
    EXPECT_FLOAT_EQ(l.box.GetHeight(), 25);
    EXPECT_FLOAT_EQ(l.textRect.Min.x, 19);
    EXPECT_FLOAT_EQ(l.textRect.Min.y, 23);
    // Near the right and bottom edges: moved to end 2 px inside.
    l = Blocks::TipManager::Place(glm::vec2(950, 790), 100, 17, display);
    EXPECT_FLOAT_EQ(l.box.Max.x, 998);
    EXPECT_FLOAT_EQ(l.box.Max.y, 798);
    // Wider than 30 % of the display: limited and re-measured; taller than 40 %: half the height.
    l = Blocks::TipManager::Place(glm::vec2(0, 0), 500, 400, display);
    EXPECT_TRUE(l.remeasure);
    EXPECT_FLOAT_EQ(l.w, 300);
    EXPECT_FLOAT_EQ(l.h, 400);
    EXPECT_FLOAT_EQ(l.box.Min.x, 2);  // aligned to the bounds' start
    // Taller than 40 % of a small display: half its height, moved up to end inside.
    l = Blocks::TipManager::Place(glm::vec2(500, 500), 100, 2000, ImVec2(300, 300));
    EXPECT_FLOAT_EQ(l.h, 150);
    EXPECT_FLOAT_EQ(l.box.Max.y, 298);
    // A box larger than the bounds is aligned to their top-left corner.
    l.w = 400;
    Blocks::TipManager::PlaceBox(l, glm::vec2(50, 60), ImVec2(300, 300));
    EXPECT_FLOAT_EQ(l.box.Min.x, 2);
}
