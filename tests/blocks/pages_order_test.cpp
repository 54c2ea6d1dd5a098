// End of frame: raising and lowering by page mode, closing, and the renumbering of every
// stored page index (own index, children, request lists, tied combo boxes).
#include "support/PageFixture.h"
#include "uilib/UILibCombo.h"

namespace
{

struct Order : PageFixture
{
    // Pages named by the letters of `names`, all pinned, with the given modes, drawn once.
    void Open(const std::string& names, std::vector<int> modes = {})
    {
        for (size_t k = 0; k < names.size(); k++)
        {
            Add(std::string(1, names[k]), true);
            if (k < modes.size()) pages.back().mode = modes[k];
        }
        Frame();
    }
};

struct Request
{
    char kind;  // 't' raise, 'b' lower
    int page;
};

struct OrderCase
{
    const char* what;
    std::vector<int> modes;
    std::vector<Request> requests;
    const char* expected;
};

}  // namespace

TEST_F(Order, RaiseAndLowerFollowThePageModes)
{
    const OrderCase cases[] = {
        {"raise A", {0, 0, 0}, {{'t', 0}}, "BCA"},
        {"lower C then B: the latest lowest", {0, 0, 0}, {{'b', 2}, {'b', 1}}, "BCA"},
        {"raise twice keeps one entry", {0, 0, 0}, {{'t', 0}, {'t', 0}, {'t', 1}}, "CAB"},
        {"lower after raise wins", {0, 0, 0}, {{'t', 0}, {'b', 0}}, "ABC"},
        {"overlay A stays above raised B", {7, 0, 0}, {{'t', 1}}, "CBA"},
        {"underlay B stays below lowered C", {0, 2, 0}, {{'b', 2}}, "BCA"},
        {"underlay is never raised", {1, 0, 0}, {{'t', 0}}, "ABC"},
        {"overlay is never lowered", {0, 0, 8}, {{'b', 2}}, "ABC"},
        {"out of range lower is ignored", {0, 0, 0}, {{'b', -1}, {'b', 3}}, "ABC"},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        pages.clear();
        Open("ABC", c.modes);
        Frame();
        m.inFrame = true;
        for (const Request& r : c.requests)
            r.kind == 't' ? m.MovePPGToTop(r.page) : m.MovePPGToBottom(r.page);
        m.PostRenderSetup();
        EXPECT_EQ(Names(), c.expected);
        EXPECT_TRUE(IndicesMatch());
        EXPECT_TRUE(m.toTop.empty() && m.toBottom.empty());
    }
}

TEST_F(Order, RaiseThenLowerInTheNextFrame)
{
    Open("ABC");
    m.MovePPGToTop(0);
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "BCA");
    Frame();
    m.MovePPGToBottom(2);
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "ABC");
}

TEST_F(Order, SetModeRaisesOrLowersOnlyWhenEnteringABand)
{
    Open("ABC");
    pages[0].SetMode(Blocks::PageOverRight);
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "BCA");
    Frame();
    pages[2].SetMode(Blocks::PageUnderTop);
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "ABC");
    Frame();
    pages[1].SetMode(Blocks::PageFloating);
    EXPECT_TRUE(m.toTop.empty() && m.toBottom.empty());
    EXPECT_EQ(pages[1].mode, 0);
}

TEST_F(Order, ReorderRenumbersChildrenActivePageAndCombos)
{
    Open("ABC");
    pages[0].children = {2};
    UILib::UIAddComboBox("combo of A", 0, 0);
    UILib::UIAddComboBox("combo of C", 0, 2);
    m.activePage = 2;
    m.MovePPGToTop(0);
    m.PostRenderSetup();
    ASSERT_EQ(Names(), "BCA");
    EXPECT_EQ(pages[2].children, std::vector<int>{1});
    EXPECT_EQ(m.activePage, 1);
    EXPECT_EQ(UILib::UIGetComboBox("combo of A")->PageIndex, 2);
    EXPECT_EQ(UILib::UIGetComboBox("combo of C")->PageIndex, 1);
}

TEST_F(Order, ClosingRenumbersAndDropsClosedChildren)
{
    Open("ABC");
    pages[1].children = {2};
    m.RemovePPG(0);
    Frame();
    EXPECT_EQ(Names(), "BC");
    EXPECT_TRUE(IndicesMatch());
    EXPECT_EQ(pages[0].children, std::vector<int>{1});
    // Closing the child itself takes it out of its parent's list.
    m.RemovePPG(1);
    Frame();
    EXPECT_EQ(Names(), "B");
    EXPECT_TRUE(pages[0].children.empty());
}

TEST_F(Order, ClosingTwoPagesRemovesExactlyTheirCombos)
{
    Open("ABCD");
    for (int i = 0; i < 4; i++) UILib::UIAddComboBox(std::string("combo") + char('A' + i), 0, i);
    m.inFrame = true;
    m.RemovePPG(0);
    m.RemovePPG(2);
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "BD");
    EXPECT_EQ(UILib::UIGetComboBox("comboA"), nullptr);
    EXPECT_EQ(UILib::UIGetComboBox("comboC"), nullptr);
    EXPECT_EQ(UILib::UIGetComboBox("comboB")->PageIndex, 0);
    EXPECT_EQ(UILib::UIGetComboBox("comboD")->PageIndex, 1);
}

TEST_F(Order, OpeningAPageClosesTheOtherUnpinnedOnes)
{
    Frame([&] { Add("A"); });
    Frame([&] { Add("B"); });
    Frame([&] { Add("C"); });
    EXPECT_EQ(Names(), "C");
    EXPECT_EQ(Count("exit A") + Count("exit B"), 2);

    pages.clear();
    log.clear();
    Frame(
        [&]
        {
            Add("A");
            Add("B");
            Add("P", true);
        });
    EXPECT_EQ(Names(), "ABP");
    Frame([&] { Add("D"); });
    EXPECT_EQ(Names(), "PD");
    EXPECT_EQ(log[log.size() - 2], "exit A");  // in list order
}

TEST_F(Order, APageAddedAndClosedInOneFrameExitsOnce)
{
    Add("A");
    Frame();
    ui.BeginFrame();
    m.PreRenderSetup();
    Add("B");
    m.RemovePPG(1);
    ui.EndFrame();
    m.PostRenderSetup();
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(Count("exit B"), 1);
    EXPECT_EQ(Count("exit A"), 1);
}

TEST_F(Order, RemoveBetweenFramesWaitsForTheNextFrameEnd)
{
    Open("AB");
    m.RemovePPG(0);  // after the frame end: carried into the next frame
    EXPECT_EQ(Names(), "AB");
    EXPECT_TRUE(pages[0].closing);
    Frame();
    EXPECT_EQ(Names(), "B");
    EXPECT_EQ(Count("draw A"), 1);  // not drawn once queued
}

// A sub-page may hold pointers into its parent's data: whichever way the parent goes, its
// sub-pages (and theirs) exit first, while the parent's data is still there.
TEST_F(Order, ClosingAParentClosesItsSubPagesFirst)
{
    for (int way = 0; way < 3; way++)
    {
        SCOPED_TRACE(way);
        pages.clear();
        log.clear();
        Add("P", true, {100, 100});
        Frame();
        Add("Q", true);
        pages[0].children = {1};
        Add("R", true);
        pages[1].children = {2};
        Add("S", true);
        Frame();
        m.MovePPGToTop(0);  // the parent on top, as OpenSubPPG leaves it
        m.PostRenderSetup();
        ASSERT_EQ(Names(), "QRSP");
        log.clear();
        if (way == 0) m.RemovePPG(3);
        if (way == 2)
            UILib::UILibIS->KeyEvents.push_back({UILib::KeyEventPress, UILib::KeyX, UILib::KeyModAlt});
        pages[3].pinned = way != 1;  // 1: closed because another page opens
        Frame(
            [&]
            {
                if (way == 1) Add("T", true);
            });
        std::vector<std::string> order;
        for (const std::string& e : log)
            if (e.rfind("exit", 0) == 0) order.push_back(e);
        if (way == 2)
            EXPECT_EQ(order, (std::vector<std::string>{"exit R", "exit Q", "exit S", "exit P"}));
        else
            EXPECT_EQ(order, (std::vector<std::string>{"exit R", "exit Q", "exit P"}));
        EXPECT_EQ(Names(), way == 0 ? "S" : way == 1 ? "ST" : "");
        EXPECT_TRUE(IndicesMatch());
    }
}

// A frame with no page still ends the frame: a page added and closed before the next frame
// closes at that frame's end instead of staying queued for ever.
TEST_F(Order, ACloseBetweenFramesAfterAFrameWithoutPages)
{
    Frame();
    Add("A", true);
    m.RemovePPG(0);
    Frame();
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(Count("exit A"), 1);
}
