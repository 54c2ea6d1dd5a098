// The layout tables, the pane registry and the view switching of the layout manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/AppFixture.h"
#include "app/c_PaneTreeManager.h"
#include "app/user_Layouts.h"

using AppCore::PaneLayoutRow;
using AppCore::PaneNode;
using AppCore::PaneTree;
using AppCore::PaneTreeManager;
using AppCore::TUI_PaneBase;
using testing::HasSubstr;

// Turns a point into a pair, so that two points compare with EXPECT_EQ as one value and a failure
// prints both coordinates.
static std::pair<float, float> P(const ImVec2& v) { return {v.x, v.y}; }

struct Rect
{
    float x, y, w, h;
};
// Checks all four placed values, each tagged with the node's name, so a failure says which node is
// off.
static void ExpectNode(const PaneNode& n, Rect r)
{
    EXPECT_FLOAT_EQ(n.x, r.x) << n.name;
    EXPECT_FLOAT_EQ(n.y, r.y) << n.name;
    EXPECT_FLOAT_EQ(n.w, r.w) << n.name;
    EXPECT_FLOAT_EQ(n.h, r.h) << n.name;
}

// Registers rows under name and then places them for a w × h window. AddPaneTree keeps the first
// tree under a name and only complains about a repeat, so each call within one app needs a name of
// its own.
static PaneTree* Layout(HeadlessApp& app, const std::string& name, const std::vector<PaneLayoutRow>& rows,
                        float w, float h)
{
    PaneTreeManager& ptm = *app.layout.GetPTM();
    ptm.AddPaneTree(name, false, rows);
    PaneTree* tree = ptm.GetPaneTree(name);
    ImVec2 size(w, h);
    ptm.GetDimensions(tree, &size);
    return tree;
}

TEST(LayoutNumbers, IsNumReadsOneWholeFloat)
{
    struct Case
    {
        const char* text;
        bool number;
    } cases[] = {{"25", true},   {"-4", true},    {"2.5", true}, {"1e3", true},  {"", false},
                 {" 25", false}, {"25px", false}, {"*", false},  {"25 ", false}, {"%", false}};
    // The whole text must be one number: empty text, a leading or trailing space, units or symbols
    // all fail, while a sign, a fraction and an exponent pass.
    for (const Case& c : cases) EXPECT_EQ(PaneTreeManager::IsNum(c.text), c.number) << '"' << c.text << '"';
}

TEST(LayoutNumbers, ConversionsAndTheirComplaints)
{
    // A fraction is cut off, and a value past the int range comes back as INT32_MAX.
    EXPECT_EQ(PaneTreeManager::StringToInt("2.5"), 2);
    EXPECT_EQ(PaneTreeManager::StringToInt("99999999999"), INT32_MAX);
    // The invalid inputs below print complaints, which are checked once capture ends.
    testing::internal::CaptureStdout();
    EXPECT_EQ(PaneTreeManager::StringToInt("abc"), 0);
    // The factor is 0.01 in single precision, a little below 0.01: 150.4999... rounds down.
    EXPECT_FLOAT_EQ(PaneTreeManager::LengthFromPerc("50%", 301), 150);
    EXPECT_FLOAT_EQ(PaneTreeManager::LengthFromPerc("26%", 10), 3);  // 2.5999... rounds, not truncates
    EXPECT_FLOAT_EQ(PaneTreeManager::LengthFromPerc("x%", 100), 0);
    // A negative length counts back from the total: 350 - 10 = 340.
    EXPECT_FLOAT_EQ(PaneTreeManager::ReverseNegative("-10", 350), 340);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Window Layout, includes invalid characters: abc\n"));
    EXPECT_THAT(out, HasSubstr("Assert: Window Layout, includes invalid percentage string: x%\n"));
}

TEST(LayoutTree, ApplicationTableInA1280x720Window)
{
    HeadlessApp app;
    // In the application table, node 1 is a 25 px strip along the top, nodes 2 and 3 both take the
    // 720 - 25 = 695 px below it, and node 4 covers the whole window.
    PaneTree* tree = Layout(app, "Copy", AppCore::WorkSpaceLayout(), 1280, 720);
    ASSERT_EQ(tree->nodes.size(), 5u);
    ExpectNode(tree->nodes[1], {0, 0, 1280, 25});
    ExpectNode(tree->nodes[2], {0, 25, 1280, 695});
    ExpectNode(tree->nodes[3], {0, 25, 1280, 695});
    ExpectNode(tree->nodes[4], {0, 0, 1280, 720});
}

TEST(LayoutTree, SharesPercentagesAndFixedLengths)
{
    HeadlessApp app;
    // R lays its children along x. B takes 20% of 300, which is 60, and the 240 left is split
    // evenly between the two stars, 120 each. That puts them at x 0, 120 and 180, each filling the
    // 40 px height.
    PaneTree* t = Layout(app, "P",
                         {{"R", "", "*", "*", "x", "", "", ""},
                          {"A", "R", "*", "", "", "", "", ""},
                          {"B", "R", "20%", "", "", "", "", ""},
                          {"C", "R", "*", "", "", "", "", ""}},
                         300, 40);
    ExpectNode(t->nodes[1], {0, 0, 120, 40});
    ExpectNode(t->nodes[2], {120, 0, 60, 40});
    ExpectNode(t->nodes[3], {180, 0, 120, 40});

    // The measuring pass counts the integer part of a fixed length, the placing pass all of it.
    PaneTree* f = Layout(app, "F",
                         {{"R", "", "*", "*", "y", "", "", ""},
                          {"A", "R", "", "25.5", "", "", "", ""},
                          {"B", "R", "", "*", "", "", "", ""}},
                         50, 100);
    ExpectNode(f->nodes[1], {0, 0, 50, 25.5f});
    // The star gets 100 - 25 = 75, but it is placed after the full 25.5, so together the children
    // reach 100.5.
    ExpectNode(f->nodes[2], {0, 25.5f, 50, 75});

    // No star: the share is 0 and the children need not fill the parent.
    PaneTree* n = Layout(
        app, "N", {{"R", "", "*", "*", "x", "", "", ""}, {"A", "R", "30", "", "", "", "", ""}}, 100, 10);
    // A keeps its 30 px, and the other 70 px of R stay empty.
    ExpectNode(n->nodes[1], {0, 0, 30, 10});
}

TEST(LayoutTree, FloatingNodesAndAxes)
{
    HeadlessApp app;
    // The parent starts at x 100, 400 wide.
    PaneTree* u = Layout(app, "Float2",
                         {{"R", "", "*", "*", "x", "", "", ""},
                          {"Gap", "R", "100", "", "", "", "", ""},
                          {"P", "R", "400", "", "y", "", "", ""},
                          {"F", "P", "50", "20", "", "", "-10", "0"},
                          {"G", "P", "50", "20", "", "", "1000", "*"}},
                         500, 300);
    // F is 50 wide and its x is -10, counted back from 400 - 50 = 350: 350 - 10 = 340, plus the
    // parent's start of 100, gives 440.
    EXPECT_FLOAT_EQ(u->nodes[3].x, 440);
    // An x of 1000 lies beyond the parent; the test expects G at 100 + 400 - 50 = 450, against the
    // parent's right edge.
    EXPECT_FLOAT_EQ(u->nodes[4].x, 450);
    // A y of "*" puts G at the far end of the 300 px height: 300 - 20 = 280.
    EXPECT_FLOAT_EQ(u->nodes[4].y, 280);

    // None of these axes is exactly "x", and each is expected to stack the children along y: two
    // stars in 60 px get 30 each, so B starts at y 30.
    for (const char* axis : {"X", "xx", "y", ""})
    {
        PaneTree* v = Layout(app, std::string("Axis") + axis,
                             {{"R", "", "*", "*", axis, "", "", ""},
                              {"A", "R", "*", "*", "", "", "", ""},
                              {"B", "R", "*", "*", "", "", "", ""}},
                             100, 60);
        ExpectNode(v->nodes[2], {0, 30, 100, 30});
    }
}

TEST(LayoutTree, ParentsOrphansAndCycles)
{
    HeadlessApp app;
    PaneTreeManager& ptm = *app.layout.GetPTM();
    ptm.AddPaneTree(
        "O", false,
        {{"Root", "Nobody", "*", "*", "y", "", "", ""}, {"A", "Missing", "", "*", "", "", "", ""}});
    PaneTree* o = ptm.GetPaneTree("O");
    EXPECT_EQ(o->nodes[0].parent, -1);
    // Root's parent is not found, so it gets -1. A's parent "Missing" is not found either, and A
    // is hung on node 0.
    EXPECT_EQ(o->nodes[1].parent, 0);

    testing::internal::CaptureStdout();
    // Root names itself as its parent. The second call with the same name is refused and prints a
    // message, so the first tree stays.
    ptm.AddPaneTree("Loop", false,
                    {{"Root", "Root", "*", "*", "y", "", "", ""}, {"A", "Root", "", "*", "", "", "", ""}});
    ptm.AddPaneTree("Loop", false, {});
    EXPECT_EQ(ptm.GetPaneTree("None"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("PTMap already contains Loop\n"));
    EXPECT_THAT(out, HasSubstr("PTMap Object not found: None\n"));
    PaneTree* loop = ptm.GetPaneTree("Loop");
    ImVec2 size(10, 10);
    // Placing has to end even though Root is its own parent. A then fills the 10 × 10 window.
    ptm.GetDimensions(loop, &size);  // must come back
    ExpectNode(loop->nodes[1], {0, 0, 10, 10});
}

TEST(PaneRegistry, AddsFindsAndRemovesByName)
{
    HeadlessApp app;
    PaneTreeManager& ptm = *app.layout.GetPTM();
    testing::internal::CaptureStdout();
    // The app has already registered "Viewer", so a second pane under that name is refused and
    // nullptr comes back.
    EXPECT_EQ(ptm.AddTUI<TUI_PaneBase>("Viewer"), nullptr);
    TUI_PaneBase* a = ptm.AddTUI<TUI_PaneBase>("A");
    TUI_PaneBase* b = ptm.AddTUI<TUI_PaneBase>("B");
    TUI_PaneBase* c = ptm.AddTUI<TUI_PaneBase>("C");
    ptm.RemoveTUI("B");
    ptm.RemoveTUI("NeverAdded");
    std::string out = testing::internal::GetCapturedStdout();
    // The output must match exactly, so removing a name that was never added prints nothing.
    EXPECT_EQ(out,
              "Assert: PaneTreeManager map already has object with name Viewer\n"
              "Adding TUI: A\nAdding TUI: B\nAdding TUI: C\nRemoving TUI: B\n");
    (void)b;
    EXPECT_EQ(ptm.GetTUI("C"), c);
    EXPECT_EQ(ptm.GetTUI("A"), a);
    EXPECT_EQ(ptm.GetTUI("B"), nullptr);
    // An unknown name gives -1, and a plain TUI_PaneBase gives type 0.
    EXPECT_EQ(ptm.GetPaneType("B"), -1);
    EXPECT_EQ(ptm.GetPaneType("C"), 0);
    std::vector<TUI_PaneBase*> all = ptm.GetAllTUIVector();
    ASSERT_EQ(all.size(), 5u);  // TabBar, Viewer, Overlay, A, C
    // The app's three panes come first, then the added ones in the order they were added; B's
    // removal leaves no gap.
    EXPECT_EQ(all[3], a);
    EXPECT_EQ(all[4], c);
    EXPECT_EQ(a->instanceName, "A");
}

TEST(PaneBase, RectangleFollowsDimensions)
{
    HeadlessApp app;
    TUI_PaneBase* pane = app.layout.GetPTM()->AddTUI<TUI_PaneBase>("Fresh");
    // A fresh pane's rect has Min beyond Max, so it contains no point until it is given
    // dimensions.
    EXPECT_FALSE(pane->rect.Contains(ImVec2(0, 0)));
    EXPECT_GT(pane->rect.Min.x, pane->rect.Max.x);
    pane->UpdateDimensions(10, 20, 100, 50);
    EXPECT_EQ(P(pane->rect.Min), P(ImVec2(10, 20)));
    // UpdateDimensions takes x, y, width and height: Max is (10 + 100, 20 + 50) = (110, 70).
    EXPECT_EQ(P(pane->rect.Max), P(ImVec2(110, 70)));
}

TEST(LayoutManager, ViewSlotShowsTheChosenPane)
{
    HeadlessApp app;
    AppCore::LayoutManager& lm = app.layout;
    lm.SetCurrentView("");
    std::vector<std::string> names;
    for (TUI_PaneBase* p : lm.paneList) names.push_back(p->instanceName);
    EXPECT_EQ(names, (std::vector<std::string>{"TabBar", "Viewer", "Overlay"}));

    TUI_PaneBase* dp = lm.GetPTM()->AddTUI<TUI_PaneBase>("DP7");
    TUI_PaneBase* empty = lm.GetPTM()->GetTUI("Viewer");
    ImRect before = empty->rect;
    // Switching to the same view twice must not add it twice, so the list stays at three panes.
    lm.SetCurrentView("DP7");
    lm.SetCurrentView("DP7");
    ASSERT_EQ(lm.paneList.size(), 3u);
    EXPECT_EQ(lm.paneList[1], dp);
    // The chosen pane takes slot 1 and gets the view area below the 25 px strip, from (0, 25) to
    // (1280, 720).
    EXPECT_EQ(P(dp->rect.Min), P(ImVec2(0, 25)));
    EXPECT_EQ(P(dp->rect.Max), P(ImVec2(1280, 720)));
    // The viewer pane it replaced keeps the rect it had.
    EXPECT_EQ(P(empty->rect.Min), P(before.Min));

    lm.SetCurrentView("NotRegistered");
    EXPECT_EQ(lm.paneList.size(), 2u);  // the slot draws nothing
    lm.SetCurrentView("");
    // An empty name puts the viewer pane back in slot 1.
    EXPECT_EQ(lm.paneList[1], empty);
}

TEST(LayoutManager, ASwitchedViewIsDrawnByAFrameAskedForAtOnce)
{
    // Views switch while a frame draws (a dropped file, a tab click): the waiting loop is woken
    // for the next frame rather than left until the next event or its 0.2 s timeout.
    HeadlessApp app;
    uint64_t before = app.pipelineManager.framesQueued;
    app.layout.GetPTM()->AddTUI<TUI_PaneBase>("DP3");
    app.layout.SetCurrentView("DP3");
    // Each switch asks for exactly one more frame, even back to the viewer.
    EXPECT_EQ(app.pipelineManager.framesQueued, before + 1);
    app.layout.SetCurrentView("");
    EXPECT_EQ(app.pipelineManager.framesQueued, before + 2);
}
