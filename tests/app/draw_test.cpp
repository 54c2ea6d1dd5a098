// Panes drawn headless into Dear ImGui frames: balanced window stacks, the tab bar's hit
// boxes, the viewer's reprint after a reload, the overlay's drop and cursor choice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/TUI_Overlay.h"
#include "app/TUI_TabBar.h"
#include "app/TUI_Viewer.h"
#include "blocks/FontManager.h"
#include "foundation/ch_ThreadPool.h"
#include "tables/MiniFrad.h"
#include "support/AppFixture.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibStatus.h"
#include "uilib/UILibText.h"

using testing::HasSubstr;

TEST(PaneDrawing, TabsSelectAndCloseByTheirBoxes)
{
    DrawApp app;
    for (const char* n : {"first.dp", "second.dp"})
    {
        WriteSample(app.dir.File(n), {n});
        ASSERT_TRUE(app.appData.OpenDP(app.dir.File(n)));
    }
    app.Frame();
    int font = 0;
    float scale = 1;
    Blocks::GetFontIndAndScale(0, 17, 0, font, scale);
    float w0 = UILib::UIGetTextWidth("first.dp", font, scale) + 23;
    float w1 = UILib::UIGetTextWidth("second.dp", font, scale) + 23;
    float left1 = 5 + w0 + 5;

    app.Click(ImVec2(10, 12));  // the first tab's label
    EXPECT_EQ(app.appData.selected, 0);
    EXPECT_EQ(app.ShownPane(), "DP1");
    app.Click(ImVec2(left1 + w1 + 5 + 17 + 50, 12));  // the empty bar past the "+" tab: nothing
    app.Click(ImVec2(left1 - 2, 12));                 // between the tabs: nothing
    EXPECT_EQ(app.appData.files.size(), 2u);
    EXPECT_EQ(app.appData.selected, 0);

    // The second tab's close box: 13 from its right edge, 7 square, hit box 2 larger.
    float boxLeft = left1 + w1 - 13;
    float boxTop = 5 + (20 - 7) / 2.0f;
    app.Click(ImVec2(boxLeft - 1.5f, boxTop + 3));
    ASSERT_EQ(app.appData.files.size(), 1u);
    EXPECT_EQ(app.appData.files[0]->name, "first.dp");
    EXPECT_EQ(app.appData.selected, 0);
}

// Many open files: the tabs shrink alike so that they and the "+" tab stay left of the help
// button, and every tab can still be selected.
TEST(PaneDrawing, ManyTabsShrinkToStayClearOfTheHelpButton)
{
    DrawApp app;
    for (int i = 0; i < 25; i++)
    {
        std::string name = "a-rather-long-file-name-" + std::to_string(i) + ".dp";
        WriteSample(app.dir.File(name), {"k"});
        ASSERT_TRUE(app.appData.OpenDP(app.dir.File(name)));
    }
    app.Frame();
    auto* bar = dynamic_cast<AppCore::TabBar*>(app.layout.GetPTM()->GetTUI("TabBar"));
    ASSERT_NE(bar, nullptr);
    int font = 0;
    float scale = 1;
    Blocks::GetFontIndAndScale(0, 17, 0, font, scale);
    std::vector<float> widths = bar->TabWidths(font, scale);
    ASSERT_EQ(widths.size(), 25u);
    float right = 5;
    for (float w : widths) right += w + 5;
    EXPECT_LE(right + 17, 1280 - 25 + 1);  // the "+" tab ends before the help button
    EXPECT_GT(widths[0], 20);

    app.Click(ImVec2(5 + widths[0] + 5 + 8, 12));  // the second tab's label
    EXPECT_EQ(app.appData.selected, 1);
}

TEST(PaneDrawing, ViewerReprintsAfterTheFileChangedAndSurvivesItsTruncation)
{
    DrawApp app;
    std::string path = app.dir.File("live.dp");
    WriteSample(path, {"before"});
    ASSERT_TRUE(app.appData.OpenDP(path));
    app.Frame();
    auto* viewer = dynamic_cast<AppCore::DPViewer*>(app.layout.GetPTM()->GetTUI("DP1"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_THAT(viewer->textMap.GetText(), HasSubstr("\"before\""));

    WriteSample(path, {"before", "after"});
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    app.appData.PreRenderSetup();
    app.Frame();
    EXPECT_THAT(viewer->textMap.GetText(), HasSubstr("\"after\""));

    std::filesystem::resize_file(path, 0);
    app.appData.PreRenderSetup();
    app.Frame();
    EXPECT_THAT(viewer->textMap.GetText(), HasSubstr("\"after\""));
}

TEST(PaneDrawing, OverlayOpensDroppedFilesAndClearsThePath)
{
    DrawApp app;
    std::string path = app.dir.File("dropped.dp");
    WriteSample(path, {"k"});
    app.pipelineManager.GetInputState()->DroppedPath = path;
    app.Frame();
    EXPECT_EQ(app.appData.files.size(), 1u);
    EXPECT_TRUE(app.pipelineManager.GetInputState()->DroppedPath.empty());

    // Held above weight 10 (a drag), a drop is discarded and leaves nothing behind.
    ASSERT_TRUE(app.appData.focusManager.SetFocus(26, "Drag"));
    app.pipelineManager.GetInputState()->DroppedPath = app.dir.File("other.dp");
    app.Frame();
    EXPECT_EQ(app.appData.files.size(), 1u);
    EXPECT_TRUE(app.pipelineManager.GetInputState()->DroppedPath.empty());
}

TEST(PaneDrawing, OverlayTellsWhyADropWasRefused)
{
    DrawApp app;
    UILib::InputStateData* is = app.pipelineManager.GetInputState();
    is->DropRefusal = "its address names another computer";
    app.Frame();
    EXPECT_EQ(UILib::UIGetStatusMessage().Text,
              "Could not open the dropped file: its address names another computer");
    EXPECT_TRUE(is->DropRefusal.empty());
    EXPECT_TRUE(app.appData.files.empty());
}

TEST(OverlayCursor, FocusChoosesTheCursor)
{
    struct Case
    {
        int focus;
        int mouseFocus;
        int type;
        const char* name;
    } cases[] = {
        {0, 0, 1, ""},       {13, 0, 12, "DROPPER"}, {13, 14, 12, "DROPPER"}, {26, 0, 12, "GRABBER"},
        {0, 14, 2, ""},      {0, 17, 7, ""},         {29, 0, 7, ""},          {0, 18, 8, ""},
        {30, 0, 8, ""},      {0, 15, 5, ""},         {27, 0, 5, ""},          {0, 16, 6, ""},
        {28, 0, 6, ""},      {0, 20, 9, ""},         {35, 0, 9, ""},          {0, 19, 12, "PLUS"},
        {34, 0, 12, "PLUS"},
    };
    for (const Case& c : cases)
    {
        Blocks::FocusManager f;
        f.setPoll = [](const std::string&, bool) {};
        if (c.focus) f.SetFocus(c.focus, "F");
        if (c.mouseFocus) f.SetMFocus(c.mouseFocus, "M");
        AppCore::CursorChoice got = AppCore::ChooseCursor(f);
        EXPECT_EQ(got.type, c.type) << c.focus << "/" << c.mouseFocus;
        EXPECT_EQ(got.name, c.name) << c.focus << "/" << c.mouseFocus;
    }
}

TEST(PaneDrawing, ViewerToggleSwitchesToTheTable)
{
    DrawApp app;
    std::vector<std::vector<std::string>> cells = {{"1", "a"}, {"2", "b"}};
    MiniFrad t = MiniFrad::GenMiniFrad("T", {2, 6}, cells, {"n", "label"});
    Datapack dp(false);
    ASSERT_TRUE(t.AddToDatapack(dp, "T"));
    ASSERT_TRUE(dp.Save(app.dir.File("table.dp")));
    ASSERT_TRUE(app.appData.OpenDP(app.dir.File("table.dp")));
    EXPECT_EQ(app.ShownPane(), "DF1");

    app.appData.files[0]->viewMode = 0;
    app.appData.SelectDP(0);
    EXPECT_EQ(app.ShownPane(), "DP1");
    app.Frame();
    app.Click(ImVec2(1280 - 12, 25 + 15));  // the toggle's right end: "Table"
    EXPECT_EQ(app.appData.files[0]->viewMode, 1);
    EXPECT_EQ(app.ShownPane(), "DF1");
}

// The overlay hosts the tooltip: a tip whose hover box the mouse has left is gone after a frame.
TEST(PaneDrawing, OverlayHostsTheTooltip)
{
    DrawApp app;
    app.appData.tipManager.SetToolTip("cell", "A tip", glm::vec2(50, 50), ImRect(40, 40, 60, 60));
    app.Frame(ImVec2(50, 50));
    EXPECT_EQ(app.appData.tipManager.kind, 0);
    app.Frame(ImVec2(300, 300));
    EXPECT_EQ(app.appData.tipManager.kind, -1);
}
