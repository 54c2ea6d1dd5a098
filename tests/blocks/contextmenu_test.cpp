// The context menu drawn over the pages as the overlay draws it: placement, highlight, clicks,
// the three ways it closes, and the demonstration menu's actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/ContextMenu.h"
#include "support/DrawnText.h"
#include "support/FakePortal.h"
#include "support/PageFixture.h"
#include "uilib/UILibStatus.h"

namespace
{

// Entries of the demonstration menu, with "-" as a separator; the tests click these names and
// compare what gets printed and opened.
const std::vector<std::string> kDemo = {
    "Add Floating PPG",   "-", "Open Overlay PPG", "Open Underlay PPG", "-", "Close Overlay PPG",
    "Close Underlay PPG", "-", "Open File Dialog", "Save File Dialog"};
constexpr float kCharWidth = UITest::GlyphAdvance;

// Flattens a rectangle so EXPECT_EQ can compare it and print both sides.
std::vector<float> Corners(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

struct MenuTest : PageFixture
{
    std::vector<std::string> items = kDemo;
    std::string menuName = "Example_RightClick";

    // A sheet pane named DF1 holds focus first, so tests can check whether closing the menu hands
    // focus back to it.
    MenuTest() { focus.SetFocus(Blocks::FocusSheetPane, "DF1"); }

    // The menu opened by a component that draws with the mouse at (x, y).
    void Open(float x, float y)
    {
        // The mouse is moved before the frame because the menu is placed from the mouse position
        // in the frame that sets it.
        ui.MouseMove(x, y);
        Frame(
            [&]
            {
                UILib::UISetContextMenu(menuName, items);
                focus.SetFocus(Blocks::FocusContextMenu, "Menu");
            });
    }
    bool IsOpen() const { return focus.GetFocusType() == Blocks::FocusContextMenu; }
    // A closed menu leaves menuRect inverted, with Min at FLT_MAX and Max at -FLT_MAX.
    bool MenuRectEmpty() const { return menuRect.Min.x == FLT_MAX && menuRect.Max.x == -FLT_MAX; }

    // Walks the rows down from the menu top: separators are 10 high and entries 22. For Alpha,
    // "-", Beta, the Beta row starts 32 down and its centre is 43 down, 50 pixels in from the
    // left. An unknown item fails the test and returns (-1,-1).
    ImVec2 RowCentre(const std::string& item)
    {
        float y = menuRect.Min.y;
        for (const std::string& it : items)
        {
            float h = it[0] == '-' ? 10 : 22;
            if (it == item) return ImVec2(menuRect.Min.x + 50, y + h / 2);
            y += h;
        }
        ADD_FAILURE() << item;
        return ImVec2(-1, -1);
    }
    // A press and release of a button at p; what was printed.
    std::string Press(ImVec2 p, int button = 0)
    {
        // Output is captured over both the press frame and the release frame, so a print from
        // either is caught.
        testing::internal::CaptureStdout();
        ui.MouseMove(p.x, p.y);
        ui.MouseDown(button);
        Frame();
        ui.MouseUp(button);
        Frame();
        return testing::internal::GetCapturedStdout();
    }
    // The demonstration menu opened beside the pages and one of its entries clicked.
    std::string Choose(const std::string& item)
    {
        Open(60, 60);
        return Press(RowCentre(item));
    }
    // Every vertex of this colour lies in r (edges included), and there is one.
    bool FilledOnlyIn(unsigned int rgb, ImRect r)
    {
        // Grows r by half a pixel so that vertices lying exactly on its edges count as inside.
        r.Expand(0.5f);
        ImU32 want = IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
        int n = 0;
        for (int i = 0; i < ui.VtxCount(); i++)
        {
            const ImDrawVert& v = ui.Vtx(i);
            if (v.col != want) continue;
            if (!r.Contains(v.pos)) return false;
            n++;
        }
        // The colour must appear at least once; a missing highlight fails rather than passing
        // vacuously.
        return n > 0;
    }
};

TEST_F(MenuTest, SizedByItsTextsAndFittedInsideTheWindow)
{
    // The widest demo entry, "Close Underlay PPG", is 18 glyphs plus 40 of padding; the height is
    // 7 entries at 22 plus 3 separators at 10, which gives 184.
    const float demoW = 18 * kCharWidth + 40, demoH = 7 * 22 + 3 * 10;  // "Close Underlay PPG"
    struct Case
    {
        const char* what;
        std::vector<std::string> items;
        ImVec2 mouse;
        ImRect want;
    };
    // The menu opens 15 pixels right of the mouse and is pushed back to stay 30 pixels inside the
    // window. An empty menu is 40 wide and 0 high. A too-tall menu is pinned at top 30 and runs
    // 40×22 = 880 down. A too-wide one is pinned at left 30. The literals assume a glyph advance
    // of 7, since 7+40 = 47 and 200×7+40 = 1440.
    const Case cases[] = {
        {"beside the mouse", kDemo, {100, 200}, {115, 200, 115 + demoW, 200 + demoH}},
        {"lower right corner", kDemo, {W - 1, H - 1}, {W - 30 - demoW, H - 30 - demoH, W - 30, H - 30}},
        {"upper left corner", kDemo, {0, 0}, {30, 30, 30 + demoW, 30 + demoH}},
        {"empty", {}, {100, 200}, {115, 200, 155, 200}},
        {"taller than the window", std::vector<std::string>(40, "x"), {500, 400}, {515, 30, 562, 30 + 880}},
        {"wider than the window", {std::string(200, 'x')}, {500, 400}, {30, 400, 30 + 1440, 422}},
    };
    for (const Case& c : cases)
    {
        items = c.items;
        Open(c.mouse.x, c.mouse.y);
        // Later frames keep the place, wherever the mouse goes.
        for (ImVec2 m : {ImVec2(5, 5), ImVec2(W - 5, H - 5)})
        {
            ui.MouseMove(m.x, m.y);
            Frame();
            EXPECT_EQ(Corners(menuRect), Corners(c.want)) << c.what;
            EXPECT_TRUE(IsOpen()) << c.what;
        }
        // Closes the menu so the next case opens a fresh one.
        focus.RevertToPane();
    }
}

TEST_F(MenuTest, EntryUnderTheMouseIsHighlightedAndItsClickDispatchedOnce)
{
    items = {"Alpha", "-", "Beta", "Gamma"};
    Open(100, 100);
    ImVec2 beta = RowCentre("Beta");
    ui.MouseMove(beta.x, beta.y);
    Frame();
    // The highlight band is one pixel inside each side and the 22-pixel row height around Beta's
    // centre.
    ImRect row(menuRect.Min.x + 1, beta.y - 11, menuRect.Max.x - 1, beta.y + 11);
    EXPECT_TRUE(FilledOnlyIn(0xE6E8E7, row));
    // Separators draw no text, so only the three entry labels are joined.
    EXPECT_EQ(UITest::DrawnText(ui, 0), "AlphaBetaGamma");

    // The click frame: Beta and what follows are not drawn; the pane has its focus back.
    testing::internal::CaptureStdout();
    ui.MouseDown();
    Frame();
    EXPECT_EQ(UITest::DrawnText(ui, 0), "Alpha");
    EXPECT_EQ(focus.GetFocusType(), Blocks::FocusSheetPane);
    EXPECT_EQ(focus.GetFocusName(), "DF1");
    ui.MouseUp();
    Frame();
    // After the release frame the menu draws nothing at all.
    EXPECT_EQ(ui.VtxCount(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Clicked on: Beta\n");

    // Another menu's entries are nobody's business here.
    menuName = "Other";
    Open(100, 100);
    // The click is printed only for the menu named Example_RightClick; a menu with any other name
    // closes on the click and prints nothing.
    EXPECT_EQ(Press(RowCentre("Beta")), "");
    EXPECT_FALSE(IsOpen());
}

TEST_F(MenuTest, SeparatorsAndRightPressesInsideAreInert)
{
    Open(100, 100);
    ImVec2 separator = RowCentre("-");
    for (int button : {0, 1})
    {
        EXPECT_EQ(Press(separator, button), "") << button;
        EXPECT_TRUE(IsOpen()) << button;
    }
    EXPECT_EQ(Press(RowCentre("Add Floating PPG"), 1), "");
    EXPECT_TRUE(IsOpen());
    // No pages were opened, so the right press on "Add Floating PPG" ran no action.
    EXPECT_TRUE(pages.empty());
}

TEST_F(MenuTest, APressOutsideClosesItWithoutAnAction)
{
    for (int button : {0, 1})
    {
        Open(100, 100);
        EXPECT_FALSE(MenuRectEmpty());
        // Thirty pixels below the centre of the last 22-high row lands outside the menu.
        ImVec2 below = RowCentre("Save File Dialog");
        below.y += 30;
        EXPECT_EQ(Press(below, button), "") << button;
        EXPECT_FALSE(IsOpen()) << button;
        EXPECT_EQ(focus.GetFocusName(), "DF1") << button;
        EXPECT_TRUE(MenuRectEmpty()) << button;
        EXPECT_EQ(ui.VtxCount(), 0) << button;
    }
}

TEST_F(MenuTest, EscapeClosesItAndNothingIsDrawnInItsFrame)
{
    Open(100, 100);
    EXPECT_GT(ui.VtxCount(), 0);
    // Escape stops the drawing on its press frame, but the menu stays set in UILib until the
    // release frame.
    ui.KeyPress(UILib::KeyEscape);
    Frame();
    EXPECT_EQ(ui.VtxCount(), 0);
    EXPECT_EQ(UILib::UIGetContextMenu()->Name, "Example_RightClick");  // still pending
    ui.KeyRelease(UILib::KeyEscape);
    Frame();
    EXPECT_EQ(ui.VtxCount(), 0);
    // Unlike a click on an entry, Escape leaves focus at FocusNone rather than returning it to
    // DF1.
    EXPECT_EQ(focus.GetFocusType(), Blocks::FocusNone);
}

// The floating pages' numbers run on through the process: the first opened is #1.
TEST_F(MenuTest, FloatingPageNumbersCountFromOne)
{
    // A fresh process, whatever this one has opened before.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the statement in a freshly started process, so the page counter
    // there has not been advanced by earlier tests; the previous style is put back afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int n = 0; n < 3; n++)
            {
                Choose("Add Floating PPG");
                Frame();
            }
            std::exit(Names() == "Floating PPG #1Floating PPG #2Floating PPG #3" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(MenuTest, ExampleEntriesOpenAndCloseTestPages)
{
    // Other tests in this process may already have opened floating pages, so the first number seen
    // is recorded and each later page is expected one higher.
    int first = 0;
    for (int n = 1; n <= 3; n++)
    {
        EXPECT_EQ(Choose("Add Floating PPG"), "Clicked on: Add Floating PPG\n");
        Frame();
        ASSERT_EQ(pages.size(), size_t(n));
        const std::string prefix = "Floating PPG #";
        ASSERT_EQ(pages.back().name.rfind(prefix, 0), 0u) << pages.back().name;
        if (n == 1) first = std::stoi(pages.back().name.substr(prefix.size()));
        EXPECT_EQ(pages.back().name, prefix + std::to_string(first + n - 1));  // one up each time
        EXPECT_EQ(pages.back().mode, Blocks::PageFloating);
        EXPECT_TRUE(pages.back().pinned);
        // A floating page is centred in the window for a 400 by 500 page.
        EXPECT_EQ(pages.back().pos, glm::vec2((W - 400) / 2, (H - 500) / 2));
    }

    EXPECT_EQ(Choose("Open Overlay PPG"), "Clicked on: Open Overlay PPG\n");
    EXPECT_EQ(Choose("Open Underlay PPG"), "Clicked on: Open Underlay PPG\n");
    Choose("Open Overlay PPG");  // already open: nothing new
    Frame();
    // Three floating pages plus one overlay and one underlay: the second overlay open added
    // nothing.
    ASSERT_EQ(pages.size(), 5u);
    const Blocks::PropertyPage& over = pages[m.GetPpgIndex("Overlay PPG")];
    EXPECT_EQ(over.mode, Blocks::PageOverLeft);
    EXPECT_EQ(over.paneName, "Overlay");
    EXPECT_TRUE(over.showTitle);
    const Blocks::PropertyPage& under = pages[m.GetPpgIndex("Underlay PPG")];
    EXPECT_EQ(under.mode, Blocks::PageFill);
    EXPECT_FALSE(under.showTitle);
    EXPECT_EQ(m.GetPpgIndex("Underlay PPG"), 0);  // underlays go to the bottom

    EXPECT_EQ(Choose("Close Overlay PPG"), "Clicked on: Close Overlay PPG\n");
    Frame();
    EXPECT_EQ(m.GetPpgIndex("Overlay PPG"), -1);
    Choose("Close Underlay PPG");
    Frame();
    EXPECT_EQ(m.GetPpgIndex("Underlay PPG"), -1);
    EXPECT_EQ(Choose("Close Underlay PPG"), "Clicked on: Close Underlay PPG\n");  // not open: nothing
    Frame();
    EXPECT_EQ(Names(), "Floating PPG #" + std::to_string(first) + "Floating PPG #" +
                           std::to_string(first + 1) + "Floating PPG #" + std::to_string(first + 2));
    EXPECT_TRUE(IndicesMatch());
    // Closes the remaining floating pages so that nothing carries over to later tests.
    m.CloseAllPPGs();
}

TEST_F(MenuTest, FileDialogEntriesPrintWhatWasChosen)
{
    // The fake portal answers file-dialog calls on a private bus. "okay" returns the given path
    // and "cancel" returns none, so the save line prints an empty path. Each portal lives only in
    // its own block.
    PrivateBus bus;
    bus.Start();
    std::string picked = (bus.dir / "chosen file.csv").string();
    std::filesystem::path log = bus.dir / "calls.log";
    {
        FakePortal portal;
        portal.Start(bus, "okay", log, picked);
        EXPECT_EQ(Choose("Open File Dialog"),
                  "Clicked on: Open File Dialog\nOpen File Dialog path: " + picked + "\n");
    }
    {
        FakePortal portal;
        portal.Start(bus, "cancel", log);
        EXPECT_EQ(Choose("Save File Dialog"), "Clicked on: Save File Dialog\nSave File Dialog path: \n");
    }
    std::ifstream in(log);
    std::string open, save;
    std::getline(in, open);
    std::getline(in, save);
    // The logged calls show the open dialog carried the csv and txt filters, and the save dialog
    // carried no filters at all.
    EXPECT_NE(open.find("\"method\": \"OpenFile\""), std::string::npos) << open;
    EXPECT_NE(open.find("[[0, \"*.csv\"], [0, \"*.txt\"]]"), std::string::npos) << open;
    EXPECT_NE(save.find("\"method\": \"SaveFile\""), std::string::npos) << save;
    EXPECT_EQ(save.find("filters"), std::string::npos) << save;
    EXPECT_FALSE(IsOpen());
    bus.Stop();
}

}  // namespace
