// Property pages in the headless application: the help button opens "Info" (or raises it),
// Alt+X closes it, its links act once per click, and presses on a page never reach the tab bar
// or the viewer's "Browse File" button beneath it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "blocks/FocusManager.h"
#include "blocks/HelpPPG.h"
#include "blocks/PPGFrame.h"
#include "support/AppFixture.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibStatus.h"

using testing::HasSubstr;
using testing::Not;

namespace
{

// Adds to DrawApp a frame that runs its steps in the frame loop's order, a click made of frames,
// and pages with empty hooks that only take up screen area.
struct PageApp : DrawApp
{
    // A frame as the frame loop runs it: the frame hooks around the panes.
    void PageFrame(ImVec2 mouse, bool down)
    {
        // The mouse state is written before UIInputUpdate so that this frame's update sees the
        // position and button. Queued main-thread work runs next, and then the pages are set up
        // before the panes draw and finished after them.
        UILib::InputStateData& in = *pipelineManager.GetInputState();
        in.MousePos = {mouse.x, mouse.y};
        in.Buttons[0].Down = down;
        UILib::UIInputUpdate();
        TPOOL->ExecMainQueue();
        appData.PreRenderSetup();
        DrawPanes();
        appData.PostRenderSetup();
    }
    // Up, down and up again, so both the press and the release are seen as changes. The last
    // ExecMainQueue runs any work that the release queued.
    void PageClick(ImVec2 at)
    {
        PageFrame(at, false);
        PageFrame(at, true);
        PageFrame(at, false);
        TPOOL->ExecMainQueue();
    }
    // A pinned page with no content, covering `r`.
    void Cover(ImRect r)
    {
        Blocks::PropertyPage* p =
            appData.ppgManager.AddPPG("Cover", true, {r.Min.x, r.Min.y}, {r.GetWidth(), r.GetHeight()});
        // The hooks do nothing, so the page only covers r and draws no content.
        p->InitFunction = p->ExitFunction = [](Blocks::PropertyPage&) {};
        p->DrawFunction = [](Blocks::PropertyPage&, float, float) {};
    }
    // The centre of the 19 px help button, whose right edge sits 5 px inside the 1280 px window
    // and whose top is at 3: (1265.5, 12.5).
    const ImVec2 helpButton = ImVec2(1280 - 5 - 19 / 2.0f, 3 + 19 / 2.0f);
};

}  // namespace

TEST(HelpPage, VersionText)
{
    EXPECT_EQ(Blocks::HelpVersionText(3, 5, "20250909"), "3.5 (20250909)");
    // With no build text, the parentheses are left out as well.
    EXPECT_EQ(Blocks::HelpVersionText(3, 5, ""), "3.5");
}

TEST(HelpPage, HelpButtonOpensInfoCentredOnceAndAltXClosesIt)
{
    PageApp app;
    app.PageClick(app.helpButton);
    ASSERT_EQ(app.appData.pages.size(), 1u);
    Blocks::PropertyPage& info = app.appData.pages[0];
    EXPECT_EQ(info.name, "Info");
    EXPECT_TRUE(info.pinned);
    // Centred in 720 px of height: (720 - 310) / 2 = 205.
    EXPECT_EQ(info.pos, glm::vec2(450, (720 - 310) / 2));
    // The page is 20 px taller than its form's automatic height; form items are drawn 20 px below
    // the page's top.
    EXPECT_EQ(info.size.y, info.form->GetAutoDim().y + 20);
    EXPECT_EQ(info.baseSize, info.size);
    std::vector<std::string> texts;
    // Gathers the text of each header, text, link button and labelled item in form order; items of
    // other types add nothing.
    for (UILib::UIFormItem* item : info.form->items)
    {
        if (auto* t = dynamic_cast<UILib::UIFormHeader*>(item)) texts.push_back(t->text);
        if (auto* t = dynamic_cast<UILib::UIFormText*>(item)) texts.push_back(t->text);
        if (auto* t = dynamic_cast<UILib::UIFormTextButton*>(item)) texts.push_back(t->label);
        if (auto* t = dynamic_cast<UILib::UIFormLabeledText*>(item))
            texts.push_back(t->label.text + " " + t->control.text);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Tallix Datapack Viewer V3.5 (20250909)",
                                        "Tallix Help Documentation:", Blocks::HelpDocumentationLink(),
                                        "Tallix Help Videos:", "YouTube Help Playlist",
                                        "Support:", Blocks::HelpSupportAddress(),
                                        "Hardware Diagnostic:", "OS: " + app.pipelineManager.GetOSVersion(),
                                        "Selected GPU: , 0.00 GB VRAM", "Graphics API: Vulkan"}));

    // Another page on top: a second press raises "Info" instead of opening a second one.
    app.Cover(ImRect(0, 600, 100, 700));
    // A frame is needed before the new page shows up in pages.
    app.PageFrame(ImVec2(0, 0), false);
    ASSERT_EQ(app.appData.pages[1].name, "Cover");
    app.PageClick(app.helpButton);
    ASSERT_EQ(app.appData.pages.size(), 2u);
    EXPECT_EQ(app.appData.pages[1].name, "Info");
    // "Info" is moved to the top, index 1, instead of being opened a second time.
    EXPECT_EQ(app.appData.pages[1].index, 1);

    UILib::InputStateData& in = *app.pipelineManager.GetInputState();
    in.KeyEvents.push_back({UILib::KeyEventPress, UILib::KeyX, UILib::KeyModAlt});
    app.PageFrame(ImVec2(0, 0), false);
    // The test expects no page at all to be left after Alt+X, the cover included.
    EXPECT_TRUE(app.appData.pages.empty());
}

// Centred in the window, but never nearer than 50 px to its top or left edge.
TEST(HelpPage, OpensCentredAndAtLeast50FromTheTopLeft)
{
    PageApp app;
    const struct
    {
        ImVec2 display;
        glm::vec2 pos;
    } cases[] = {
        {{1280, 800}, {450, 245}},
        {{400, 300}, {50, 50}},
        {{1280, 300}, {450, 50}},
        {{400, 800}, {50, 245}},
    };
    for (const auto& c : cases)
    {
        app.appData.displaySize = c.display;
        Blocks::OpenHelpPPG();
        ASSERT_EQ(app.appData.pages.size(), 1u);
        EXPECT_EQ(app.appData.pages[0].pos, c.pos) << c.display.x << "x" << c.display.y;
        app.appData.ppgManager.CloseAllPPGs();
        // Closing takes effect on a frame, and only after it is the list empty.
        app.PageFrame(ImVec2(0, 0), false);
        ASSERT_TRUE(app.appData.pages.empty());
    }
}

TEST(HelpPage, SupportLinkPutsTheAddressOnTheClipboardOnce)
{
    PageApp app;
    std::vector<std::string> sets;
    // The getter always returns empty text, and the setter records each set, so a second set would
    // show up.
    UILib::UISetClipboardBackend({[] { return ""; }, [&](const char* t) { sets.push_back(t); }});
    app.PageClick(app.helpButton);
    ASSERT_EQ(app.appData.pages.size(), 1u);
    // The support link: the third link button of the form.
    Blocks::PropertyPage& info = app.appData.pages[0];
    UILib::UIFormItem* link = nullptr;
    int links = 0;
    for (UILib::UIFormItem* item : info.form->items)
        if (item->itemType == UILib::UIFormItemType_TextButton && ++links == 3) link = item;
    ASSERT_NE(link, nullptr);
    // The page's position, plus the 20 px offset of the form, plus the item's position, with 5 px
    // more to land inside the item.
    ImVec2 at(info.pos.x + link->pos.x + 5, info.pos.y + 20 + link->pos.y + 5);
    app.PageClick(at);
    // A further frame with no press must not set the clipboard again.
    app.PageFrame(at, false);
    EXPECT_EQ(sets, std::vector<std::string>{Blocks::HelpSupportAddress()});
    UILib::UISetClipboardBackend({});
}

TEST(PagesOverPanes, APressOnAPageNeverReachesTheTabBar)
{
    PageApp app;
    for (const char* n : {"first.dp", "second.dp"})
    {
        WriteSample(app.dir.File(n), {n});
        ASSERT_TRUE(app.appData.OpenDP(app.dir.File(n)));
    }
    // (10, 12) lies on the first tab, so a click there selects file 0.
    app.PageClick(ImVec2(10, 12));
    ASSERT_EQ(app.appData.selected, 0);
    app.appData.SelectDP(1);
    app.Cover(ImRect(0, 0, 300, 100));
    app.PageClick(ImVec2(10, 12));  // the first tab, under the page
    // The cover is over the tab, so the selection stays 1.
    EXPECT_EQ(app.appData.selected, 1);
    app.Cover(ImRect(1100, 0, 1280, 100));
    app.PageClick(app.helpButton);  // the help button, under a page
    // The press lands on the page covering the help button, so "Info" is not opened.
    for (const Blocks::PropertyPage& p : app.appData.pages) EXPECT_NE(p.name, "Info");
}

TEST(PagesOverPanes, APressOnAPageNeverReachesBrowseFile)
{
    // A dialog that is started fails at once and says so.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dpv-test-bus", 1);
    PageApp app;
    // A frame places the panes, so the viewer's geometry can be read.
    app.PageFrame(ImVec2(0, 0), false);
    const AppCore::TUI_PaneBase& viewer = *app.layout.paneList[1];
    // The "Browse File" button sits at the centre of the viewer, 55 px below its middle.
    const ImVec2 browse(viewer.x + viewer.w / 2, viewer.y + viewer.h / 2 + 55);

    app.Cover(ImRect(browse.x - 200, browse.y - 50, browse.x + 200, browse.y + 50));
    testing::internal::CaptureStdout();
    app.PageClick(browse);
    // No "Error" in the output shows that no dialog was started through the page.
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("Error")));

    // With the cover removed and a frame drawn, the same click reaches the button, and the dialog
    // that starts fails with "Error".
    app.appData.ppgManager.RemovePPG(0);
    app.PageFrame(ImVec2(0, 0), false);
    ASSERT_TRUE(app.appData.pages.empty());
    testing::internal::CaptureStdout();
    app.PageClick(browse);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Error"));
}

TEST(ContextMenu, TheOverlayDrawsItAboveThePagesAndItsEntriesAct)
{
    PageApp app;
    // A page over the whole window, so the menu must be drawn above it to be seen.
    app.Cover(ImRect(0, 0, 1280, 720));
    auto open = [&](ImVec2 at)
    {
        // "-" is a separator, which is why the menu's height is 22 + 10 + 22: two 22 px entries
        // with a 10 px separator between them.
        UILib::UISetContextMenu("Example_RightClick", {"Open Underlay PPG", "-", "Close Underlay PPG"});
        app.appData.focusManager.SetFocus(Blocks::FocusContextMenu, "Test");
        app.PageFrame(at, false);
    };
    const ImVec2 at(300, 200);
    open(at);
    const ImRect menu = app.appData.contextMenuRect;
    // The menu opens 15 px to the right of the point, at the same height.
    EXPECT_EQ(menu.Min.x, at.x + 15);
    EXPECT_EQ(menu.Min.y, at.y);
    EXPECT_EQ(menu.GetHeight(), 22 + 10 + 22);
    // 30 px into the menu and halfway down the first 22 px entry.
    const ImVec2 first(menu.Min.x + 30, menu.Min.y + 11);
    app.PageFrame(first, false);
    EXPECT_TRUE(DrawsColour("Overlay", 0xE6E8E7));  // the entry under the mouse

    testing::internal::CaptureStdout();
    app.PageClick(first);
    // Choosing the entry prints it once, opens "Underlay PPG" and takes focus away from the menu.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Clicked on: Open Underlay PPG\n");
    EXPECT_NE(app.appData.ppgManager.GetPpgIndex("Underlay PPG"), -1);
    EXPECT_NE(app.appData.focusManager.GetFocusType(), Blocks::FocusContextMenu);

    // A press outside closes the next one without an action.
    open(at);
    testing::internal::CaptureStdout();
    app.PageClick(ImVec2(menu.Max.x + 50, menu.Max.y + 50));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(app.appData.focusManager.GetFocusType(), Blocks::FocusContextMenu);
    // A closed menu's rect goes back to a Min of FLT_MAX.
    EXPECT_EQ(app.appData.contextMenuRect.Min.x, FLT_MAX);
    EXPECT_NE(app.appData.ppgManager.GetPpgIndex("Underlay PPG"), -1);
    app.appData.ppgManager.CloseAllPPGs();
}

// Pages still open when the application ends run their exit hooks, children first, while the
// UI context they drew with is still the current one; the Info page frees its form there.
TEST(PagesAtExit, OpenPagesRunTheirExitHooksWhileTheUIContextLives)
{
    std::vector<std::string> exits;
    auto app = std::make_unique<PageApp>();
    const UILib::UILibContext* ui = app->layout.GetTUIPipeline()->uiContext;
    auto record = [&](Blocks::PropertyPage& p, std::function<void(Blocks::PropertyPage&)> exit)
    {
        // Wraps the page's existing exit hook. Each call records the page's name, marked when
        // UILibCTX is no longer the context the app drew with, and then runs the old hook, so the
        // Info page still frees its form.
        p.ExitFunction = [&exits, ui, exit](Blocks::PropertyPage& q)
        {
            exits.push_back(q.name + (UILib::UILibCTX == ui ? "" : " without its context"));
            if (exit) exit(q);
        };
    };
    app->PageClick(app->helpButton);
    ASSERT_EQ(app->appData.pages.size(), 1u);
    ASSERT_NE(app->appData.pages[0].form, nullptr);
    record(app->appData.pages[0], app->appData.pages[0].ExitFunction);
    Blocks::PropertyPage* sub =
        Blocks::OpenSubPPG(app->appData.pages[0], "Sub", {100, 50}, 0, 1280, 720, {0, 0});
    record(*sub, nullptr);
    // A page that is never drawn still has its exit hook run.
    app->Cover(ImRect(0, 600, 100, 700));  // never drawn
    record(app->appData.pages.back(), nullptr);

    // Destroying the app runs the hooks. The expected order has the sub-page before its parent,
    // and the pages in the order they were opened.
    app.reset();
    EXPECT_EQ(exits, (std::vector<std::string>{"Sub", "Info", "Cover"}));
}
