// The page frame under the headless frame driver: hit test, moving and resizing by the
// handles, collapsing, the title icons, docking, sub-pages and the frame count.
#include "support/PageFixture.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormCollapsers.h"

namespace
{

struct Frame : PageFixture
{
    ImVec2 display = ImVec2(W, H);
    Frame()
    {
        m.displaySize = [this] { return display; };
    }
    // Presses at `from`, moves through `path` one frame per point, and releases.
    void DragAlong(ImVec2 from, std::vector<ImVec2> path)
    {
        ui.MouseMove(from.x, from.y);
        PageFixture::Frame();
        ui.MouseDown();
        PageFixture::Frame();
        for (ImVec2 p : path)
        {
            ui.MouseMove(p.x, p.y);
            PageFixture::Frame();
        }
        ui.MouseUp();
        PageFixture::Frame();
    }
    glm::vec4 Rect(int i = 0) const
    {
        return {pages[i].pos.x, pages[i].pos.y, pages[i].size.x, pages[i].size.y};
    }
    // The frame action a press at p starts on the page, "" for none; the button is released.
    std::string PressAction(ImVec2 p)
    {
        ui.MouseMove(p.x, p.y);
        PageFixture::Frame();
        ui.MouseDown();
        PageFixture::Frame();
        std::string action = m.activePage == 0 ? m.activeAction : "";
        ui.MouseUp();
        PageFixture::Frame();
        return action;
    }
    // Whether the last frame drew a vertex of colour rgb (any alpha) matching `where`.
    template <class F>
    bool Drew(unsigned int rgb, F&& where)
    {
        const ImU32 want = IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 0);
        for (int i = 0; i < ui.VtxCount(); i++)
            if ((ui.Vtx(i).col & ~IM_COL32_A_MASK) == want && where(ui.Vtx(i).pos)) return true;
        return false;
    }
};

}  // namespace

TEST_F(Frame, HitTestUsesTheGrownRectangleHalfOpen)
{
    Add("A", true, {100, 100}, {200, 150});
    Add("B", true, {250, 200}, {200, 150});
    struct
    {
        ImVec2 mouse;
        int hover;
    } cases[] = {
        {{90, 90}, 0},                       // minimum corner of the grown rectangle
        {{89.5f, 90}, -1},                   // just outside
        {{310, 120}, -1},                    // A's maximum edge
        {{460, 300}, -1},                    // B's maximum edge
        {{459, 300}, 1},   {{280, 230}, 1},  // both: the upper page wins
    };
    for (auto& c : cases)
    {
        ui.MouseMove(c.mouse.x, c.mouse.y);
        PageFixture::Frame();
        EXPECT_EQ(m.hoverPage, c.hover) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(m.AvoidPPG(), c.hover < 0);
    }
    // A collapsed page is hit only within its title strip and the margin.
    pages[1].collapsed = true;
    ui.MouseMove(300, 235);
    PageFixture::Frame();
    EXPECT_EQ(m.hoverPage, 0);
    ui.MouseMove(300, 225);
    PageFixture::Frame();
    EXPECT_EQ(m.hoverPage, 1);
}

TEST_F(Frame, TitleDragMovesAndKeepsTheTitleStripInside)
{
    Add("A", false, {100, 100}, {200, 150});
    DragAlong({150, 110}, {{250, 210}});
    EXPECT_EQ(Rect(), glm::vec4(200, 200, 200, 150));
    EXPECT_TRUE(pages[0].pinned);  // moving pins
    EXPECT_EQ(pages[0].baseSize, glm::vec2(200, 150));

    DragAlong({250, 210}, {{900, 210}, {5000, 210}});
    EXPECT_EQ(Rect(), glm::vec4(W - 200, 200, 200, 150));
    DragAlong({W - 150, 210}, {{600, 600}, {-5000, 5000}});
    EXPECT_EQ(Rect(), glm::vec4(0, H - 30, 200, 150));  // the grabbed point 20 above the bottom
    DragAlong({50, H - 20}, {{50, 300}, {50, -5000}});
    EXPECT_EQ(Rect(), glm::vec4(0, 5, 200, 150));  // the grabbed point 15 below the top
}

TEST_F(Frame, AShrinkingWindowKeepsTheTitleStripReachable)
{
    Add("A", true, {1000, 700}, {200, 150});
    Add("B", true, {100, 100}, {900, 150});
    PageFixture::Frame();
    display = ImVec2(600, 400);
    PageFixture::Frame();
    EXPECT_EQ(Rect(0), glm::vec4(400, 380, 200, 150));
    EXPECT_EQ(Rect(1), glm::vec4(0, 100, 600, 150));
}

TEST_F(Frame, EdgeResizeKeepsTheMinimumAndTheWindow)
{
    Add("A", true, {100, 100}, {200, 150});
    // Right edge: a fast move to just right of the minimum stops at the minimum.
    DragAlong({305, 200}, {{160, 200}, {151, 200}});
    EXPECT_EQ(Rect(), glm::vec4(100, 100, 50, 150));
    // Beyond the minimum the edge waits for the mouse to come back past it.
    DragAlong({155, 200}, {{120, 200}, {140, 200}, {400, 200}});
    EXPECT_EQ(Rect(), glm::vec4(100, 100, 50 + 400 - 140, 150));
    // Towards the window's right edge it stops there.
    DragAlong({412, 200}, {{5000, 200}});
    EXPECT_EQ(Rect(), glm::vec4(100, 100, W - 100, 150));

    pages[0].size = {200, 150};
    // Left edge moving right past (right - minimum) keeps the width; left stops at x = 0.
    DragAlong({95, 200}, {{240, 200}, {400, 200}});
    EXPECT_EQ(Rect(), glm::vec4(245, 100, 55, 150));
    DragAlong({235, 200}, {{100, 200}, {-500, 200}});
    EXPECT_EQ(Rect(), glm::vec4(0, 100, 300, 150));
    // Bottom-right corner resizes both ways.
    DragAlong({305, 255}, {{355, 305}});
    EXPECT_EQ(Rect(), glm::vec4(0, 100, 350, 200));
}

TEST_F(Frame, DoubleClickOnTheTitleCollapsesAndPins)
{
    Add("A", false, {100, 100}, {200, 150});
    for (bool expected : {true, false})
    {
        ui.MouseMove(150, 110);
        PageFixture::Frame();
        ui.MouseDown();
        UILib::UILibIS->DoubleClick = true;
        PageFixture::Frame();
        ui.MouseUp();
        PageFixture::Frame();
        EXPECT_EQ(pages[0].collapsed, expected);
        EXPECT_TRUE(pages[0].pinned);
        EXPECT_FALSE(UILib::UILibIS->DoubleClick);
    }
    EXPECT_EQ(Rect(), glm::vec4(100, 100, 200, 150));  // the press did not move it

    // The flag alone, in a frame without a press, collapses and pins.
    for (bool expected : {true, false})
    {
        pages[0].pinned = false;
        UILib::UILibIS->DoubleClick = true;
        PageFixture::Frame();
        EXPECT_EQ(pages[0].collapsed, expected);
        EXPECT_TRUE(pages[0].pinned);
        EXPECT_FALSE(UILib::UILibIS->DoubleClick);
    }
}

// Only pages higher than 25 px get the white body and the drop shadow; the title strip stays.
TEST_F(Frame, ALowPageShowsOnlyItsTitleStrip)
{
    Add("A", true, {100, 100}, {200, 150});
    const struct
    {
        float height;
        bool title, body;
    } cases[] = {
        {25, true, false}, {26, true, true}, {10, true, false}, {25, false, false}, {26, false, true}};
    for (const auto& c : cases)
    {
        pages[0].size.y = c.height;
        pages[0].showTitle = c.title;
        PageFixture::Frame();
        const float bottom = 100 + c.height;
        EXPECT_EQ(Drew(0xFFFFFF, [&](ImVec2 p) { return p.y == bottom; }), c.body) << c.height << c.title;
        EXPECT_EQ(Drew(0x222222, [](ImVec2) { return true; }), c.body) << c.height << c.title;
        EXPECT_EQ(Drew(0xEBEEEF, [](ImVec2) { return true; }), c.title) << c.height << c.title;
    }
}

// The title strip moves the page between its left margin and the pin icon, never over the icons.
TEST_F(Frame, TitleMoveAreaStopsShortOfTheIcons)
{
    Add("A", false, {100, 100}, {200, 150});
    const struct
    {
        float x;
        bool grab;
    } cases[] = {
        {111, true},  {262, true},                 // x + 10 to x + w - 37
        {108, false},                              // left of it
        {264, false}, {275, false}, {280, false},  // pin icon
        {285, false}, {298, false},                // close icon
    };
    for (const auto& c : cases)
    {
        ui.MouseMove(c.x, 110);
        PageFixture::Frame();
        EXPECT_EQ(focus.GetMFocusType() == Blocks::FocusHoverGrab, c.grab) << c.x;
    }
    // A press and drag on the pin icon's right half moves nothing.
    pages[0].pinned = true;
    DragAlong({275, 110}, {{400, 300}});
    EXPECT_EQ(Rect(), glm::vec4(100, 100, 200, 150));
    EXPECT_FALSE(pages[0].pinned);
}

TEST_F(Frame, CloseIconQueuesThePageAndTellsIt)
{
    Add("A", true, {100, 100}, {200, 150});
    std::vector<std::string> got;
    pages[0].UpdateFunction = [&](Blocks::PropertyPage& p, std::string msg, std::vector<std::string> args)
    {
        got.push_back(msg + ":" + args.at(0) + (p.closing ? " closing" : ""));
        got.push_back(std::to_string(pages.size()));
        return 0;
    };
    ui.MouseMove(290, 110);
    PageFixture::Frame();
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"Close:DrawBasePPG closing", "1"}));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(Count("exit A"), 1);
}

TEST_F(Frame, PinIconTogglesAndBackIconSendsTheLink)
{
    Add("A", false, {100, 100}, {200, 150});
    pages[0].backLink = "colors";
    std::vector<std::string> got;
    pages[0].UpdateFunction = [&](Blocks::PropertyPage&, std::string msg, std::vector<std::string> args)
    {
        got.push_back(msg + ":" + args.at(0));
        return 0;
    };
    ui.MouseMove(265, 110);  // pin icon: 27 px left of the close icon
    PageFixture::Frame();
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_TRUE(pages[0].pinned);
    ui.MouseUp();
    PageFixture::Frame();
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_FALSE(pages[0].pinned);  // a second press unpins
    ui.MouseUp();
    ui.MouseMove(110, 110);
    PageFixture::Frame();
    log.clear();
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_EQ(got, std::vector<std::string>{"BackLink:colors"});
    EXPECT_EQ(Count("draw A"), 0);  // nothing more of the page that frame
}

TEST_F(Frame, ALowerPageTakesNoClicks)
{
    Add("A", true, {100, 100}, {200, 150});
    Add("B", true, {150, 50}, {300, 300});
    ui.MouseMove(290, 110);  // A's close icon, under B
    PageFixture::Frame();
    EXPECT_TRUE(pages[0].clickBlocked);
    EXPECT_FALSE(pages[1].clickBlocked);
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_EQ(Names(), "AB");
    EXPECT_EQ(Count("exit A"), 0);
    // A click anywhere on a page raises it.
    ui.MouseUp();
    ui.MouseMove(120, 200);
    PageFixture::Frame();
    ui.MouseDown();
    PageFixture::Frame();
    EXPECT_EQ(Names(), "BA");
}

TEST_F(Frame, DockedPageFollowsItsPane)
{
    m.paneRect = [](const std::string& name, ImRect& r)
    {
        if (name != "Viewer") return false;
        r = ImRect(100, 50, 500, 350);
        return true;
    };
    Blocks::PropertyPage* p = Add("A", true, {0, 0}, {120, 80});
    p->mode = Blocks::PageUnderRight;
    p->paneName = "Viewer";
    PageFixture::Frame();
    EXPECT_EQ(Rect(), glm::vec4(380, 50, 120, 300));
    // Only the left, top and bottom edges react: not the right edge nor the title.
    DragAlong({501, 200}, {{520, 200}});
    DragAlong({420, 55}, {{300, 200}});
    EXPECT_EQ(Rect(), glm::vec4(380, 50, 120, 300));
    pages[0].paneName = "Missing";
    PageFixture::Frame();
    EXPECT_EQ(Rect(), glm::vec4(380, 50, 120, 300));  // floating where it was
}

// Every mode against the pane (100, 50, 400 x 300): the page's place and the handles that react.
TEST_F(Frame, DockingModesPlaceThePageAndChooseItsHandles)
{
    m.paneRect = [](const std::string&, ImRect& r)
    {
        r = ImRect(100, 50, 500, 350);
        return true;
    };
    Add("A", true, {600, 400}, {120, 80})->paneName = "Viewer";
    const std::string corners = "TL BR TR BL ", edges = "L R T B ";
    const struct
    {
        int mode;
        glm::vec4 rect;
        std::string handles;
    } cases[] = {
        {Blocks::PageFloating, {600, 400, 120, 80}, corners + edges + "Drag "},
        {Blocks::PageFill, {100, 50, 400, 300}, ""},
        {Blocks::PageUnderTop, {100, 50, 400, 80}, "L R B "},
        {Blocks::PageOverTop, {100, 50, 400, 80}, "L R B "},
        {Blocks::PageUnderRight, {380, 50, 120, 300}, "L T B "},
        {Blocks::PageOverRight, {380, 50, 120, 300}, "L T B "},
        {Blocks::PageUnderBottom, {100, 270, 400, 80}, "L R T "},
        {Blocks::PageOverBottom, {100, 270, 400, 80}, "L R T "},
        {Blocks::PageUnderLeft, {100, 50, 120, 300}, "R T B "},
        {Blocks::PageOverLeft, {100, 50, 120, 300}, "R T B "},
        {10, {600, 400, 120, 80}, corners + edges},
    };
    for (const auto& c : cases)
    {
        pages[0].pos = {600, 400};
        pages[0].size = {120, 80};
        pages[0].mode = c.mode;
        PageFixture::Frame();
        EXPECT_EQ(Rect(), c.rect) << c.mode;
        // A point inside each handle of the placed page, outside every other handle.
        const float x = c.rect.x, y = c.rect.y, w = c.rect.z, h = c.rect.w;
        const std::pair<const char*, ImVec2> points[] = {
            {"TL", {x - 5, y - 5}},     {"BR", {x + w + 5, y + h + 5}}, {"TR", {x + w + 5, y - 5}},
            {"BL", {x - 5, y + h + 5}}, {"L", {x - 5, y + h / 2}},      {"R", {x + w + 5, y + h / 2}},
            {"T", {x + w / 2, y - 5}},  {"B", {x + w / 2, y + h + 5}},  {"Drag", {x + w / 2, y + 10}},
        };
        std::string reacting;
        for (const auto& [handle, at] : points)
        {
            const std::string action = PressAction(at);
            if (action.empty()) continue;
            reacting += std::string(handle) + " ";
            EXPECT_EQ(action, handle == std::string("Drag") ? "Drag" : "Resize" + std::string(handle));
            pages[0].pos = {600, 400};
            pages[0].size = {120, 80};
            PageFixture::Frame();
        }
        EXPECT_EQ(reacting, c.handles) << c.mode;
    }
}

TEST_F(Frame, SubPageOpensBesideItsParentAndRaisesIt)
{
    Add("P", true, {10, 40}, {200, 100});
    Add("Q", true, {900, 40}, {200, 100});
    PageFixture::Frame();
    PageFixture::Frame(
        [&]
        {
            Blocks::PropertyPage* a = Blocks::OpenSubPPG(pages[0], "a", {270, 180}, 7, 1200, 800, {0, 0});
            EXPECT_EQ(a->pos, glm::vec2(220, 40));
            EXPECT_EQ(a->openerTag, 7);
            Blocks::PropertyPage* b = Blocks::OpenSubPPG(pages[1], "b", {270, 180}, 8, 1200, 800, {0, 300});
            EXPECT_EQ(b->pos, glm::vec2(620, 300));
        });
    EXPECT_EQ(Names(), "abPQ");
    EXPECT_EQ(pages[2].children, std::vector<int>{0});
    EXPECT_EQ(pages[3].children, std::vector<int>{1});
}

TEST_F(Frame, InitRunsOnceOnTheFirstFramedFrame)
{
    Add("A", true, {100, 100}, {200, 150});
    Add("B", true, {500, 100}, {200, 150});
    pages[1].drawFrame = false;
    PageFixture::Frame();
    PageFixture::Frame();
    EXPECT_EQ(Count("init A"), 1);
    EXPECT_EQ(Count("init B"), 0);
    EXPECT_EQ(Count("draw B"), 2);
    pages[0].frameCount = 0x7ffffffe;
    PageFixture::Frame();
    EXPECT_EQ(pages[0].frameCount, 1);
    EXPECT_EQ(Count("init A"), 1);
}

TEST_F(Frame, AltXWithoutPagesDoesNothing)
{
    UILib::UILibIS->KeyEvents.push_back({UILib::KeyEventPress, UILib::KeyX, UILib::KeyModAlt});
    PageFixture::Frame();
    EXPECT_FALSE(m.closeAllRequest);
}

TEST_F(Frame, AltMinusAndEqualsCollapseAndExpandTheTopPagesForm)
{
    bool changed = false;
    Add("A", true)->MakeNewForm(0);
    Add("B", true)->MakeNewForm(0);
    UILib::UIFormCollapserButton* lower = pages[0].form->AddCollapserButton(8, 8, changed);
    UILib::UIFormCollapserButton* top = pages[1].form->AddCollapserButton(8, 8, changed);
    for (auto [key, open] :
         {std::pair{Blocks::PageKeyCollapse, false}, std::pair{Blocks::PageKeyExpand, true}})
    {
        UILib::UILibIS->KeyEvents.push_back({UILib::KeyEventPress, key, UILib::KeyModAlt});
        PageFixture::Frame();
        UILib::UILibIS->KeyEvents.push_back({UILib::KeyEventRelease, key, UILib::KeyModAlt});
        PageFixture::Frame();
        EXPECT_EQ(top->open, open);
        EXPECT_TRUE(lower->open);
    }
    for (Blocks::PropertyPage& p : pages) p.DeletePPGForm();
}

TEST_F(Frame, FitAndCloseFloatingPages)
{
    Add("A", true, {-30, 300}, {W + 100, 150});
    Add("B", true, {W - 50, H - 20}, {200, 100})->mode = Blocks::PageOverTop;
    m.FitPPGs();
    EXPECT_EQ(Rect(0), glm::vec4(0, 300, W, 150));
    EXPECT_EQ(Rect(1), glm::vec4(W - 200, H - 100, 200, 100));
    // Only the floating pages close, at the end of the frame; the request is honoured once.
    m.RemoveFloatingPPGs();
    PageFixture::Frame();
    EXPECT_EQ(Names(), "B");
    EXPECT_FALSE(m.closeFloatingRequest);
}

// An init hook may open pages of its own, which moves the page list while the hook runs.
TEST_F(Frame, AnInitHookThatAddsPagesLeavesItsPageWhole)
{
    Add("A", true, {100, 100}, {200, 150})->InitFunction = [this](Blocks::PropertyPage&)
    {
        for (int k = 0; k < 8; k++) Add("S" + std::to_string(k), true, {400, 100 + 20.0f * k}, {100, 60});
        log.push_back("init done");
    };
    PageFixture::Frame();
    ASSERT_EQ(pages.size(), 9u);
    EXPECT_EQ(Count("init done"), 1);
    EXPECT_EQ(pages[0].baseSize, glm::vec2(200, 150));
    EXPECT_EQ(Count("draw S7"), 1);  // drawn in the same pass
    EXPECT_TRUE(IndicesMatch());
}

// A page narrowed for a small window gets its own width back as the window grows, also after
// it was moved while narrow; a width set by resizing it while narrow is its own from then on.
TEST_F(Frame, ANarrowedPageGetsItsOwnWidthBackWhenThereIsRoom)
{
    struct Case
    {
        const char* what;
        std::function<void(Frame&)> whileNarrow;
        float at800, atFull;
    } cases[] = {
        {"window grows", [](Frame&) {}, 800, 900},
        {"moved while narrow",
         [](Frame& f) {
             f.DragAlong({300, 110}, {{250, 160}});
         },
         800, 900},
        {"resized while narrow",
         [](Frame& f) {
             f.DragAlong({603, 200}, {{503, 200}});
         },
         500, 500},
    };
    for (const Case& c : cases)
    {
        pages.clear();
        display = ImVec2(W, H);
        Add("A", true, {100, 100}, {900, 150});
        PageFixture::Frame();
        display = ImVec2(600, 400);
        PageFixture::Frame();
        EXPECT_EQ(Rect(), glm::vec4(0, 100, 600, 150)) << c.what;
        c.whileNarrow(*this);
        display = ImVec2(800, 400);
        PageFixture::Frame();
        EXPECT_EQ(pages[0].size.x, c.at800) << c.what;
        display = ImVec2(W, H);
        PageFixture::Frame();
        EXPECT_EQ(pages[0].size.x, c.atFull) << c.what;
    }
}

// Pages are found by name: the first one, or every one in list order.
TEST_F(Frame, PagesByName)
{
    Add("A", true);
    Add("B", true);
    Add("A", true);
    struct
    {
        const char* name;
        int first;
        std::vector<int> all;
    } cases[] = {{"A", 0, {0, 2}}, {"B", 1, {1}}, {"C", -1, {}}};
    for (auto& c : cases)
    {
        EXPECT_EQ(m.GetPpgIndex(c.name), c.first) << c.name;
        EXPECT_EQ(m.GetPpgIndexes(c.name), c.all) << c.name;
    }
}
