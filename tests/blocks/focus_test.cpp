/*
 * Tests FocusManager, which weighs two kinds of claim, focus and mouse focus (M), using a table
 * keyed by focus type. The fixture points UILib's input state at a local struct. It also replaces
 * the manager's callbacks with lambdas: setPoll records each poll request, avoidPPG and
 * mouseHitPPG report pages under the mouse, and contextMenuRect points at a rectangle the test
 * owns. Frame runs PreRenderSetup and then PostRenderSetup, and clears key and button presses
 * afterwards. This lets claims, Escape and menu dismissal be traced one frame at a time.
 */
#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/FocusManager.h"
#include "uilib/UIInputState.h"

using Blocks::FocusManager;

namespace
{

struct FocusFixture : ::testing::Test
{
    FocusManager fm;
    UILib::InputStateData input;
    // Every setPoll call, in order, as (name, on) pairs.
    std::vector<std::pair<std::string, bool>> polls;
    bool pageUnderMouse = false;
    // The only page index mouseHitPPG reports as hit; -1 hits none.
    int pageHit = -1;
    // ContextMenuDismissal checks that dismissal resets this rectangle to FLT_MAX minimum and
    // -FLT_MAX maximum.
    ImRect menuRect = ImRect(100, 100, 200, 200);

    void SetUp() override
    {
        // The manager reads input through this pointer; TearDown clears it before the struct is
        // destroyed.
        UILib::UISetInputStatePointer(&input);
        fm.setPoll = [this](const std::string& name, bool on) { polls.emplace_back(name, on); };
        fm.avoidPPG = [this] { return pageUnderMouse; };
        fm.mouseHitPPG = [this](int page) { return page == pageHit; };
        fm.contextMenuRect = &menuRect;
    }
    void TearDown() override { UILib::UISetInputStatePointer(nullptr); }

    void PressEscape()
    {
        input.Key = 256;
        input.KeyState = 1;
    }
    void Frame()
    {
        fm.PreRenderSetup();
        fm.PostRenderSetup();
        // Presses last exactly one frame; MousePos and the buttons' Down flags are kept.
        input.Key = 0;
        input.KeyState = 0;
        input.Buttons[0].State = input.Buttons[1].State = 0;
    }
};

TEST(FocusTable, RowsAndLookups)
{
    FocusManager fm;
    // The table has 28 rows although types reach 37; types 3, 36 and -1 have no row.
    ASSERT_EQ(28u, Blocks::FocusTypeTable.size());
    struct Case
    {
        int type;
        std::array<int, 3> info;
    };
    // Each row is the triple GetFocusMap returns. Types without a row give {-1, -1, 0}.
    const Case cases[] = {
        {0, {0, 0, 1}},   {1, {10, 0, 1}},  {5, {10, 0, 0}},  {6, {10, 1, 0}},   {8, {90, 0, 0}},
        {13, {90, 0, 0}}, {14, {80, 0, 0}}, {22, {80, 0, 0}}, {31, {85, 0, 0}},  {34, {85, 0, 0}},
        {35, {85, 1, 0}}, {37, {99, 0, 0}}, {3, {-1, -1, 0}}, {36, {-1, -1, 0}}, {-1, {-1, -1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.info, fm.GetFocusMap(c.type)) << "type " << c.type;
    // Drag kinds are their hover kinds + 12 at weight 85.
    for (int hover : {14, 15, 16, 17, 18}) EXPECT_EQ(85, fm.GetFocusMap(hover + 12)[0]);
}

TEST_F(FocusFixture, ClaimsFollowWeights)
{
    EXPECT_TRUE(fm.SetFocus(1, "DF1"));
    // After this claim, the last pane stays type 1 "DF1", so type 5 does not replace it.
    EXPECT_TRUE(fm.SetFocus(5, "PPG0"));  // equal weight wins
    EXPECT_TRUE(fm.HasFocus(5, "PPG0"));
    EXPECT_EQ(1, fm.GetLastPaneType());
    EXPECT_EQ("DF1", fm.GetLastPaneName());
    EXPECT_FALSE(fm.SetFocus(3, "nobody"));  // unknown type
    EXPECT_TRUE(fm.SetFocus(31, "CellSelectionDrag"));
    // 10 is below the drag's 85, so the pane cannot take focus back.
    EXPECT_FALSE(fm.SetFocus(1, "DF1"));
    EXPECT_TRUE(fm.HasFocus(31, "CellSelectionDrag"));
    EXPECT_EQ(85, fm.GetFocusWeight());
}

TEST_F(FocusFixture, DragBlocksGatesAndHover)
{
    // Order matters: hover 15 is claimed first, then pane 1, then drag 27 (15 + 12, weight 85).
    ASSERT_TRUE(fm.SetMFocus(15, "DF1"));
    fm.SetFocus(1, "DF1");
    fm.SetFocus(27, "DF1");
    // While weight 85 is held, ClickOK refuses 10 and 80, and AnyClickOK passes 90 but refuses 80.
    EXPECT_FALSE(fm.ClickOK(10));
    EXPECT_FALSE(fm.ClickOK(80));
    EXPECT_FALSE(fm.AnyClickOK(80));
    EXPECT_TRUE(fm.AnyClickOK(90));
    // Mouse claims are refused during the drag as well.
    EXPECT_FALSE(fm.SetMFocus(14, "PPG0"));
    EXPECT_TRUE(fm.HasMFocus(15, "DF1"));  // the hover claim made before the drag stays
    EXPECT_FALSE(fm.HasCursorFocus());     // 85 > 80 hides hover cursors
    EXPECT_TRUE(fm.HasDragFocus(27));
    EXPECT_TRUE(fm.HasDragFocus("DF1"));
    EXPECT_FALSE(fm.HasDragFocus(31));
}

TEST_F(FocusFixture, GatesConsultPages)
{
    fm.SetMFocus(14, "PPG1");
    EXPECT_TRUE(fm.ClickOK(10));
    // With a page under the mouse, ClickOK and MouseOK refuse. AnyClickOK passes at 10, and
    // AnyMouseOK passes at 80 but fails at 79.
    pageUnderMouse = true;
    EXPECT_FALSE(fm.ClickOK(10));
    EXPECT_TRUE(fm.AnyClickOK(10));
    EXPECT_FALSE(fm.MouseOK(90));
    EXPECT_TRUE(fm.AnyMouseOK(80));
    EXPECT_FALSE(fm.AnyMouseOK(79));
    // The PPG gates accept only the page that mouseHitPPG reports; PPGMouseOK passes at 80 and
    // fails at 10.
    pageHit = 1;
    EXPECT_TRUE(fm.PPGClickOK(1, 10));
    EXPECT_FALSE(fm.PPGClickOK(0, 10));
    EXPECT_TRUE(fm.PPGMouseOK(1, 80));
    EXPECT_FALSE(fm.PPGMouseOK(1, 10));
    fm.SetFocus(31, "CellSelectionDrag");
    EXPECT_TRUE(fm.PPGMouseOK(1, 80));  // the focus weight is not consulted here
    // PPGClickOK does compare against the held 85.
    EXPECT_FALSE(fm.PPGClickOK(1, 80));
}

TEST_F(FocusFixture, EscapeDuringDragLastsOneFrame)
{
    fm.SetFocus(1, "DF1");
    fm.SetFocus(31, "CellSelectionDrag");
    PressEscape();
    // PreRenderSetup turns Escape into a type 37 "FM ESCAPE" claim over the drag; PostRenderSetup
    // then drops it to empty focus.
    fm.PreRenderSetup();
    EXPECT_TRUE(fm.HasFocus(37, "FM ESCAPE"));
    fm.PostRenderSetup();
    EXPECT_EQ(0, fm.GetFocusType());
    EXPECT_EQ("", fm.GetFocusName());
    // The drag is not restored, while the last pane is still DF1.
    fm.RevertFocus();  // the previous focus is the Escape claim
    EXPECT_TRUE(fm.HasFocus(37, "FM ESCAPE"));
    EXPECT_EQ(1, fm.GetLastPaneType());
    EXPECT_EQ("DF1", fm.GetLastPaneName());
}

TEST_F(FocusFixture, EscapeLeavesTextEditingAlone)
{
    fm.SetFocus(6, "HelpPPG");
    PressEscape();
    // A full frame with Escape leaves type 6 holding focus. HasInputFocus matches it by name or by
    // type, but not as type 5.
    Frame();
    EXPECT_TRUE(fm.HasInputFocus("HelpPPG"));
    EXPECT_TRUE(fm.HasInputFocus(6));
    EXPECT_FALSE(fm.HasInputFocus(5));
}

TEST_F(FocusFixture, ContextMenuDismissal)
{
    fm.SetFocus(1, "DF1");
    fm.SetFocus(8, "Menu");
    // A press inside the menu is the menu's.
    input.MousePos = {150, 150};
    input.Buttons[0].State = 1;
    Frame();
    EXPECT_TRUE(fm.HasFocus(8));
    // Escape beats the menu; the dismissal rule is not applied in that frame.
    input.MousePos = {10, 10};
    input.Buttons[1].State = 1;
    PressEscape();
    fm.PreRenderSetup();
    EXPECT_TRUE(fm.HasFocus(37));
    EXPECT_EQ(100.0f, menuRect.Min.x);
    fm.PostRenderSetup();
    // A right press outside goes back to the pane and empties the rectangle.
    fm.SetFocus(8, "Menu");
    // Clears the Escape left from the previous step, so only the right press counts.
    input.Key = input.KeyState = 0;
    input.Buttons[1].State = 1;
    fm.PreRenderSetup();
    EXPECT_TRUE(fm.HasFocus(1, "DF1"));
    EXPECT_EQ(FLT_MAX, menuRect.Min.x);
    EXPECT_EQ(-FLT_MAX, menuRect.Max.y);
}

TEST_F(FocusFixture, ReclaimKeepsFrameCountAndHistory)
{
    fm.SetFocus(1, "DF1");
    fm.SetFocus(5, "PPG0");
    Frame();
    Frame();
    EXPECT_EQ(2, fm.GetFocusFrameCount());
    // Reclaiming the same type and name succeeds without resetting the frame count or pushing
    // history. One revert therefore reaches DF1 and resets the count to 0.
    EXPECT_TRUE(fm.SetFocus(5, "PPG0"));
    EXPECT_EQ(2, fm.GetFocusFrameCount());
    fm.RevertFocus();
    EXPECT_TRUE(fm.HasFocus(1, "DF1"));
    EXPECT_EQ(0, fm.GetFocusFrameCount());
}

TEST_F(FocusFixture, ClearAndRevertFromNothing)
{
    // With nothing held, clearing and reverting leave type 0 and an empty name.
    fm.ClearFocus();
    EXPECT_EQ(0, fm.GetFocusType());
    fm.RevertFocus();
    EXPECT_EQ(0, fm.GetFocusType());
    EXPECT_EQ("", fm.GetFocusName());

    // A fresh manager with only setPoll set accepts RevertToPane and reports weight 0.
    FocusManager fresh;
    fresh.setPoll = [](const std::string&, bool) {};
    fresh.RevertToPane();
    EXPECT_EQ(0, fresh.GetFocusType());
    EXPECT_EQ(0, fresh.GetFocusWeight());
}

TEST_F(FocusFixture, ConditionalReleasesOnlyTheirOwnClaim)
{
    fm.SetFocus(1, "DF1");
    fm.SetFocus(31, "CellSelectionDrag");
    // Conditional releases act only when both type and name match the current claim; a type-only
    // clear needs the type to match.
    fm.RevertToPane(31, "RowSelectionDrag");
    fm.ClearFocus(31, "RowSelectionDrag");
    fm.ClearFocus(27);
    EXPECT_TRUE(fm.HasFocus(31, "CellSelectionDrag"));
    fm.RevertToPane(31, "CellSelectionDrag");
    EXPECT_TRUE(fm.HasFocus(1, "DF1"));
    EXPECT_EQ(10, fm.GetFocusWeight());
    // Mouse claims follow the same rule: a wrong type or a wrong name leaves 14 "PPG0" in place.
    fm.SetMFocus(14, "PPG0");
    fm.ClearMFocus(15);
    fm.ClearMFocus(14, "PPG1");
    EXPECT_TRUE(fm.HasMFocus(14, "PPG0"));
    fm.ClearMFocus(14);
    EXPECT_EQ(0, fm.GetMFocusWeight());
}

TEST_F(FocusFixture, PollRequestsFollowTheFocus)
{
    fm.SetFocus(6, "HelpPPG");
    fm.SetFocus(35, "Move");
    fm.SetFocus(1, "DF1");  // refused: 10 < 85
    fm.ClearFocus();
    // Each change of focus sends off for the old type's poll name and on for the new one. The
    // refused claim sends nothing, and clearing to type 0 sends no on.
    std::vector<std::pair<std::string, bool>> want = {
        {"FocusManager0", false}, {"FocusManager6", true},   {"FocusManager6", false},
        {"FocusManager35", true}, {"FocusManager35", false},
    };
    EXPECT_EQ(want, polls);
    polls.clear();
    // Reverting from the cleared state sends off for type 0, then on for 35.
    fm.RevertFocus();  // back to (35, "Move")
    want = {{"FocusManager0", false}, {"FocusManager35", true}};
    EXPECT_EQ(want, polls);
}

TEST_F(FocusFixture, CursorFocusTable)
{
    struct Case
    {
        int mType, fType;
        const char* mName;
        int askType;
        const char* askName;
        bool any, byType, byName;
    };
    // Each row sets optional focus and mouse claims on a fresh manager, then asks HasCursorFocus
    // with no argument, by type and by name.
    const Case cases[] = {
        {15, 1, "DF1", 15, "DF1", true, true, true},          // a pane click does not hide a hover cursor
        {22, 1, "DF1", 22, "DF1", false, false, false},       // scroll-bar hover is not a cursor type
        {0, 13, "", 13, "ColorPicker", false, false, false},  // a heavier focus hides even its own cursor
        {14, 0, "PPG0", 15, "PPG1", true, false, false},
    };
    for (const Case& c : cases)
    {
        FocusManager m;
        m.setPoll = [](const std::string&, bool) {};
        // Type 13 is claimed as "ColorPicker" and any other type as "DF1"; 0 skips the claim.
        if (c.fType) m.SetFocus(c.fType, c.fType == 13 ? "ColorPicker" : "DF1");
        if (c.mType) m.SetMFocus(c.mType, c.mName);
        EXPECT_EQ(c.any, m.HasCursorFocus()) << c.mType << "/" << c.fType;
        EXPECT_EQ(c.byType, m.HasCursorFocus(c.askType)) << c.mType << "/" << c.fType;
        EXPECT_EQ(c.byName, m.HasCursorFocus(std::string(c.askName))) << c.mType << "/" << c.fType;
    }
}

TEST_F(FocusFixture, TransformBoxHandles)
{
    fm.SetFocus(1, "DF1");
    // With the button up, the handle value becomes mouse claim 18. With the button held, the next
    // call becomes focus claim 30 and drops the mouse claim.
    fm.SetUITransformBBFocus(4, "box", false, false);  // handle 2 hovered: top-right corner
    EXPECT_TRUE(fm.HasMFocus(18, "box"));
    input.Buttons[0].Down = true;
    fm.SetUITransformBBFocus(5, "box", false, false);
    EXPECT_TRUE(fm.HasFocus(30, "box"));
    EXPECT_EQ(0, fm.GetMFocusType());
    input.Buttons[0].Down = false;
    // Value 0 with the button released ends the drag, and focus goes back to the pane.
    fm.SetUITransformBBFocus(0, "box", false, false);  // no handle: the drag ends
    EXPECT_TRUE(fm.HasFocus(1, "DF1"));
    fm.SetUITransformBBFocus(1, "box", false, true);  // the move handle is off
    EXPECT_EQ(0, fm.GetMFocusType());
    // With the last flag cleared, value 1 claims mouse type 14; value 0 then clears it.
    fm.SetUITransformBBFocus(1, "box", false, false);
    EXPECT_TRUE(fm.HasMFocus(14, "box"));
    fm.SetUITransformBBFocus(0, "box", false, false);
    EXPECT_EQ(0, fm.GetMFocusType());
}

}  // namespace

namespace
{

// LogFocus prints both claims' types and names on one line.
TEST(FocusLog, OneLine)
{
    FocusManager fm;
    fm.setPoll = [](const std::string&, bool) {};
    fm.SetFocus(1, "DF2");
    fm.SetMFocus(22, "DF2");
    ::testing::internal::CaptureStdout();
    fm.LogFocus();
    fflush(stdout);
    EXPECT_EQ("CURRENT FocusType: 1, FocusName: DF2, MFocusType: 22, MFocusName: DF2\n",
              ::testing::internal::GetCapturedStdout());
}

}  // namespace
