// Window placement, double-click timing, icon names and the size records.
#include <gtest/gtest.h>

#include "engine/c_EngineState.h"
#include "engine/c_Window.h"

using namespace AppCore;

TEST(WindowPlacement, WorkAreaChoice)
{
    std::vector<WorkArea> two = {{0, 0, 1920, 1040}, {1920, 30, 1280, 994}};
    EXPECT_EQ(ChooseWorkArea(two, 0).w, 1920);
    EXPECT_EQ(ChooseWorkArea(two, 1920).w, 1920);  // both ends included: the first one wins
    EXPECT_EQ(ChooseWorkArea(two, 2500).w, 1280);
    EXPECT_EQ(ChooseWorkArea(two, -50).w, 1280);  // none holds it: the last one
    WorkArea none = ChooseWorkArea({}, 5);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
}

TEST(WindowPlacement, NineTenthsCentredBelowAPanel)
{
    int w = 0, h = 0, x = 0, y = 0;
    PlaceWindow({0, 40, 1600, 960}, w, h, x, y);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 864);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40 + 48);
    w = 800;
    h = 0;  // either side below 1 resizes both
    PlaceWindow({0, 0, 1001, 1001}, w, h, x, y);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 900);
    EXPECT_EQ(x, 50);
    w = 2000;
    h = 500;  // an explicit size larger than the area is kept and centred
    PlaceWindow({0, 0, 1000, 1000}, w, h, x, y);
    EXPECT_EQ(x, -500);
    EXPECT_EQ(y, 250);
}

TEST(WindowInput, DoubleClickGap)
{
    EXPECT_FALSE(IsDoubleClickGap(0));
    EXPECT_FALSE(IsDoubleClickGap(5));
    EXPECT_FALSE(IsDoubleClickGap(10));
    EXPECT_TRUE(IsDoubleClickGap(10.5));
    EXPECT_TRUE(IsDoubleClickGap(299));
    EXPECT_FALSE(IsDoubleClickGap(300));
    EXPECT_FALSE(IsDoubleClickGap(1000));
}

TEST(WindowIcons, FileNames)
{
    EXPECT_TRUE(IsWindowIconFile("Data/Icons/dpviewer_icon_32.png"));
    EXPECT_TRUE(IsWindowIconFile("dpviewer_icon.png"));
    EXPECT_FALSE(IsWindowIconFile("dpviewer_icon.ico"));
    EXPECT_TRUE(IsWindowIconFile("dpviewer_icon.ICO"));  // only exactly ".ico" is left out
    EXPECT_FALSE(IsWindowIconFile("icon_dpviewer.png"));
    EXPECT_FALSE(IsWindowIconFile("Dpviewer_icon.png"));
}

namespace
{
struct NullTarget : WindowBase
{
    int renders = 0;
    void OnWindowSizeChanged() override {}
    void RenderPipelines() override { renders++; }
    void SetPoll(std::string, bool) override {}
    void SetTimedPoll(int) override {}
    void QueueForwardFrames(int) override {}
};
}  // namespace

TEST(WindowBaseRecords, SizesScaleAndZeroSize)
{
    NullTarget t;
    EXPECT_EQ(t.displayState.UIScale.x, 1.0f);
    EXPECT_EQ(t.displayState.FramebufferRatio.y, 1.0f);
    t.displayState.UIScale = ImVec2(2, 2);
    t.UpdateWindowSize(400, 300);
    EXPECT_EQ(t.displayState.DisplaySize.x, 800.0f);
    EXPECT_EQ(EngineState().displaySize.y, 600.0f);
    t.UpdateFramebufferSize(800, 600);
    EXPECT_EQ(t.displayState.FramebufferRatio.x, 2.0f);
    // Minimised: no division by zero, the ratio stays finite.
    t.UpdateWindowSize(0, 0);
    t.UpdateFramebufferSize(0, 0);
    EXPECT_TRUE(std::isfinite(t.displayState.FramebufferRatio.x));
    EXPECT_TRUE(std::isfinite(t.displayState.FramebufferRatio.y));
    t.UpdateMousePosition(10.25, 3);
    EXPECT_EQ(t.inputState.MousePos.x, 20.5);
    t.UpdateMouseButton(3, true);  // no such button: nothing but a render when ready
    t.UpdateMouseButton(1, true);
    EXPECT_TRUE(t.inputState.Buttons[1].Down);
    EXPECT_EQ(t.renders, 0);
    t.ready = true;
    t.UpdateMouseButton(1, false);
    EXPECT_EQ(t.renders, 1);
}
