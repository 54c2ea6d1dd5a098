// Text map per frame: mouse placement, word selection, drags, added carets, column
// selection, caret blink, the wheel, and drawing only what is visible.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::TextFormat;
using TM = UITextMap;

namespace
{

// Box at (10, 10); line l spans y 10 + 13 l .. 23 + 13 l; record i of a line starts at x 10 + 7 i.
struct TextMapMouse : ::testing::Test
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;
    ImRect box{10, 10, 410, 140};
    ImRect clip{0, 0, 500, 400};
    std::unique_ptr<TM> map;

    void Make(const std::string& text, TM::ModeType mode = TM::MultiLine, UITextWrap wrap = UITextWrap_None)
    {
        map = std::make_unique<TM>(mode, text, TextFormat(wrap), box);
    }
    void Frame()
    {
        ui.BeginFrame();
        map->Draw(box, clip);
        ui.EndFrame();
    }
    static float X(int col) { return 10 + 7 * col + 2; }
    static float Y(int line) { return 10 + 13 * line + 6; }
    void Click(float x, float y, int button = 0)
    {
        ui.MouseMove(x, y);
        ui.MouseDown(button);
        Frame();
        ui.MouseUp(button);
        Frame();
    }
    void DoubleClick(float x, float y)
    {
        ui.MouseMove(x, y);
        Frame();
        UILibIS->DoubleClick = true;
        Frame();
    }
    std::vector<std::pair<int, int>> Sel() { return map->GetSelection(); }
};

TEST_F(TextMapMouse, ClickPlacesCaretWithinTheLine)
{
    Make("abc\ndef");
    struct Case
    {
        float x, y;
        int caret;
    } cases[] = {{2, Y(0), 0}, {300, Y(0), 3}, {300, Y(1), 7}, {X(1), Y(1), 5}, {X(2) + 3, Y(0), 3}};
    for (const Case& c : cases)
    {
        Click(c.x, c.y);
        ASSERT_EQ(map->selections.size(), 1u);
        EXPECT_EQ(map->CaretOf(map->selections[0]), c.caret) << c.x << "," << c.y;
    }
    EXPECT_TRUE(map->focused);
    Click(450, 390);  // inside the clip, outside the text: still a click on the map
    EXPECT_TRUE(map->focused);
    clip = ImRect(0, 0, 100, 100);
    Click(300, 300);
    EXPECT_FALSE(map->focused) << "a press outside the clip drops the focus";
}

TEST_F(TextMapMouse, DoubleClickSelectsWordsAndBlankRuns)
{
    Make("alpha. beta  gamma");
    struct Case
    {
        int col;
        std::pair<int, int> sel;
    } cases[] = {{1, {0, 5}}, {4, {0, 5}}, {8, {7, 11}}, {11, {11, 13}}, {12, {11, 13}}};
    for (const Case& c : cases)
    {
        DoubleClick(X(c.col), Y(0));
        EXPECT_EQ(Sel()[0], c.sel) << "column " << c.col;
        EXPECT_FALSE(UILibIS->DoubleClick) << "the word takes the double click";
    }
    map->noMouseSelect = true;
    map->SetCarets({0});
    DoubleClick(X(8), Y(0));
    EXPECT_EQ(Sel()[0], std::make_pair(0, 0));
    EXPECT_TRUE(UILibIS->DoubleClick) << "not taken: left for others";
}

TEST_F(TextMapMouse, DragShiftClickAndAddedCarets)
{
    Make("0123456789\nabcdefghij");
    ui.MouseMove(X(2), Y(0));
    ui.MouseDown();
    Frame();
    ui.MouseMove(X(6), Y(1));
    Frame();
    EXPECT_EQ(Sel()[0], std::make_pair(2, 17));
    EXPECT_TRUE(map->dragSelecting);
    ui.MouseMove(X(0), Y(0));
    Frame();
    EXPECT_EQ(Sel()[0], std::make_pair(0, 2)) << "dragging back past the anchor";
    ui.MouseUp();
    Frame();
    EXPECT_FALSE(map->dragSelecting);

    UILibIS->Shift = true;
    Click(X(5), Y(0));
    UILibIS->Shift = false;
    EXPECT_EQ(Sel()[0], std::make_pair(2, 5));

    map->SetCarets({1});
    UILibIS->Ctrl = true;
    Click(X(4), Y(0));
    Click(X(3), Y(1));
    UILibIS->Ctrl = false;
    ASSERT_EQ(map->selections.size(), 3u);
    ui.TypeChar('+');
    Frame();
    EXPECT_EQ(map->GetText(), "0+123+456789\nabc+defghij");
}

TEST_F(TextMapMouse, MiddleDragMakesColumns)
{
    Make("aaaaaaaa\nbbbbbbbb\ncccccccc\ndddddddd\neeeeeeee\nffff");
    ui.MouseMove(X(3), Y(0));
    ui.MouseDown(2);
    Frame();
    ui.MouseMove(X(3), Y(4));
    Frame();
    ASSERT_EQ(map->selections.size(), 5u);
    for (int l = 0; l < 5; l++) EXPECT_EQ(Sel()[l], std::make_pair(9 * l + 3, 9 * l + 3));
    ui.MouseMove(X(6), Y(4));
    Frame();
    ASSERT_EQ(map->selections.size(), 5u);
    for (int l = 0; l < 5; l++) EXPECT_EQ(Sel()[l], std::make_pair(9 * l + 3, 9 * l + 6));
    ui.MouseUp(2);
    Frame();
    EXPECT_FALSE(map->boxSelecting);
}

TEST_F(TextMapMouse, CaretBlinksAfterAClick)
{
    Make("abc");
    Click(X(1), Y(0));
    ASSERT_TRUE(map->focused);
    auto frameVertices = [&](double after)
    {
        clock.Advance(after);
        Frame();
        return ui.VtxCount();
    };
    int shown = frameVertices(0.3);   // 0.3 s after the click
    int hidden = frameVertices(0.6);  // 0.9 s
    int again = frameVertices(0.6);   // 1.5 s
    EXPECT_EQ(shown, hidden + 4);
    EXPECT_EQ(again, shown);
    EXPECT_EQ(frameVertices(0.4), hidden);  // 1.9 s
    Click(X(2), Y(0));
    EXPECT_EQ(frameVertices(0.0), shown) << "a caret move restarts the blink";
}

TEST_F(TextMapMouse, ReadOnlyViewsAndFocus)
{
    Make("abc", TM::ReadOnly);
    map->manageFocus = false;
    Frame();
    int bare = ui.VtxCount();
    Click(X(1), Y(0));
    EXPECT_EQ(Sel()[0], std::make_pair(1, 1)) << "read-only text still takes carets";
    EXPECT_FALSE(map->focused);
    Frame();
    EXPECT_EQ(ui.VtxCount(), bare) << "no focus, no caret drawn";

    Make("abc", TM::ReadOnly);
    Click(X(1), Y(0));
    EXPECT_TRUE(map->focused);
    Frame();
    EXPECT_EQ(ui.VtxCount(), bare + 4);
}

TEST_F(TextMapMouse, WheelScrollsOnlyWhatOverflows)
{
    Make("short");
    ui.MouseMove(X(1), Y(1));
    ui.Wheel(-1.0f);
    ui.BeginFrame();
    map->Draw(box, clip);
    EXPECT_FLOAT_EQ(UILibIS->Scroll, -1.0f) << "left for others";
    ui.EndFrame();

    std::string text;
    for (int i = 0; i < 40; i++) text += std::string(100, 'x') + "\n";
    Make(text);
    ui.Wheel(-1.0f);
    ui.BeginFrame();
    map->Draw(box, clip);
    EXPECT_FLOAT_EQ(UILibIS->Scroll, 0.0f) << "consumed";
    ui.EndFrame();
    EXPECT_FLOAT_EQ(map->offsetY, -60.0f);

    UILibIS->Shift = true;
    ui.Wheel(-1.0f);
    Frame();
    EXPECT_FLOAT_EQ(map->offsetX, -60.0f);
    UILibIS->Shift = false;

    // Wrapped text has no horizontal bar: Shift+wheel is left alone.
    Make(text, TM::MultiLine, UITextWrap_Word);
    UILibIS->Shift = true;
    ui.Wheel(-1.0f);
    ui.BeginFrame();
    map->Draw(box, clip);
    EXPECT_FLOAT_EQ(UILibIS->Scroll, -1.0f);
    ui.EndFrame();
    UILibIS->Shift = false;
    EXPECT_FLOAT_EQ(map->offsetX, 0.0f);
}

TEST_F(TextMapMouse, DrawsOnlyVisibleLines)
{
    auto listing = [](int lines)
    {
        std::string s;
        for (int i = 0; i < lines; i++) s += "record " + std::to_string(i % 10) + " value\n";
        return s;
    };
    ui.MouseMove(-100, -100);  // no scroll bars: they show only under the mouse
    Make(listing(100));
    Frame();
    int small = ui.VtxCount();
    Make(listing(20000));
    Frame();
    EXPECT_EQ(ui.VtxCount(), small);
    EXPECT_EQ(map->firstVisibleLine, 0);
    EXPECT_EQ(map->lastVisibleLine, 11);

    map->SetScrollY(0.5f);
    Frame();
    EXPECT_EQ(ui.VtxCount(), small) << "same amount of text in the middle";
    EXPECT_GT(map->firstVisibleLine, 9000);

    // Selecting everything costs only the visible pieces.
    map->SetSelection({{0, map->maxI}});
    Frame();
    EXPECT_LE(ui.VtxCount(), small + 4 * 12);
}

TEST_F(TextMapMouse, ReadOnlyViewScrollsSelectsAndCopies)
{
    std::string text;
    for (int i = 0; i < 200; i++) text += "line " + std::to_string(i) + "\n";
    Make(text, TM::ReadOnly);
    ui.MouseMove(X(0), Y(1));
    for (int i = 0; i < 3; i++)
    {
        ui.Wheel(-1.0f);
        Frame();
    }
    EXPECT_FLOAT_EQ(map->offsetY, -180.0f);
    EXPECT_EQ(map->GetActiveLine(Y(0)), 14);

    ui.MouseMove(X(0), Y(0));
    ui.MouseDown();
    Frame();
    ui.MouseMove(X(4), Y(2));
    Frame();
    ui.MouseUp();
    Frame();
    UILibIS->Ctrl = true;
    ui.KeyPress('C');
    Frame();
    UILibIS->Ctrl = false;
    EXPECT_EQ(clipboard.Text, "line 14\nline 15\nline");
}

TEST_F(TextMapMouse, AutoSizeHandsItsBoxBack)
{
    map = std::make_unique<TM>(TM::AutoSize, "abcd", TextFormat(), ImRect(100, 100, 120, 120));
    ImRect b(200, 50, 220, 70);
    ui.BeginFrame();
    map->Draw(b, clip);
    ui.EndFrame();
    // The text's own size, centred on the box it was given.
    EXPECT_FLOAT_EQ(b.GetWidth(), 28.0f);
    EXPECT_FLOAT_EQ(b.GetHeight(), 13.0f);
    EXPECT_FLOAT_EQ(b.GetCenter().x, 210.0f);
    EXPECT_FLOAT_EQ(b.GetCenter().y, 60.0f);
    EXPECT_EQ(ui.VtxCount(), 4 * 4);
}

}  // namespace

namespace
{

// A box no taller than the scroll bar is thick leaves the thumb no room to travel: holding
// the button on it must not turn the scroll position into NaN (which crashed the drawing).
TEST_F(TextMapMouse, BoxNoTallerThanTheBarKeepsItsScrollPosition)
{
    struct Case
    {
        const char* line;
        float height;  // 10: the vertical bar alone; 20: above a horizontal bar
    };
    const Case cases[] = {{"line\n", 10},
                          {"a line far wider than the box is, so it needs a horizontal bar too\n", 20}};
    for (const Case& c : cases)
    {
        std::string text;
        for (int i = 0; i < 50; i++) text += c.line;
        box = ImRect(10, 10, 410, 10 + c.height);
        Make(text, TM::ReadOnly);
        ui.MouseMove(405, 15);
        ui.MouseDown();
        Frame();
        Frame();  // held on the bar without moving
        ui.MouseUp();
        Frame();
        EXPECT_FALSE(std::isnan(map->scrollFracY)) << c.height;
        EXPECT_FALSE(std::isnan(map->offsetY)) << c.height;
        EXPECT_EQ(map->firstVisibleLine, 0) << c.height;
    }
}

}  // namespace

namespace
{

// A long line scrolled sideways draws the glyphs that cover the box, from its left edge on,
// and a click on it finds the record under the mouse.
TEST_F(TextMapMouse, LongLineScrolledSidewaysDrawsWhatCoversTheBox)
{
    ui.MouseMove(-100, -100);  // no scroll bars
    std::string line;
    for (int i = 0; i < 5000; i++) line += (char)('a' + i % 26);
    Make("head\n" + line, TM::ReadOnly);
    map->SetScrollX(0.5f);
    const float left = map->LineLeft(1);
    Frame();
    float minX = FLT_MAX, maxX = -FLT_MAX;
    for (int i = 0; i < ui.VtxCount(); i++)
    {
        if (ui.Vtx(i).pos.y < Y(1) - 6) continue;  // glyphs of the first line
        minX = std::min(minX, ui.Vtx(i).pos.x);
        maxX = std::max(maxX, ui.Vtx(i).pos.x);
    }
    EXPECT_LE(minX, box.Min.x);
    EXPECT_GE(maxX, box.Max.x);
    EXPECT_LE(ui.VtxCount(), 4 * (4 + 400 / 7 + 6));

    // The record under the mouse, all along the box: the first whose midpoint with the next
    // lies past the mouse, as a walk along the line finds it.
    const TM::LineData& l = map->lines[1];
    for (float x = box.Min.x; x < box.Max.x; x += 1.3f)
    {
        int expected = l.first + l.count - 1;
        for (int k = l.first + 1; k < l.first + l.count; k++)
            if ((map->chars[k - 1].x + map->chars[k].x) * 0.5f > x - left)
            {
                expected = k - 1;
                break;
            }
        EXPECT_EQ(map->GetActiveChar(glm::vec2(x, Y(1))), expected) << x;
    }
}

}  // namespace

namespace
{

// A listing taller than a float counts exactly (2^24 px: about 1.3 million lines here) still
// puts every line where the scroll position and the hit tests expect it: its end shows.
TEST_F(TextMapMouse, ListingTallerThanFloatPrecisionShowsItsEnd)
{
    ui.MouseMove(-100, -100);
    const int lines = 1400000;
    std::string text;
    text.reserve((size_t)lines * 2 + 8);
    for (int i = 0; i < lines; i++) text += "a\n";
    text += "end";
    Make(text, TM::ReadOnly);
    ASSERT_EQ(map->lineCount, lines + 1);
    EXPECT_NEAR(map->lines.back().y, 13.0 * lines, 2.0);
    map->SetScrollY(1.0f);
    Frame();
    float minY = FLT_MAX, maxY = -FLT_MAX;
    for (int i = 0; i < ui.VtxCount(); i++)
    {
        minY = std::min(minY, ui.Vtx(i).pos.y);
        maxY = std::max(maxY, ui.Vtx(i).pos.y);
    }
    ASSERT_GT(ui.VtxCount(), 4 * 3) << "the last lines are drawn";
    EXPECT_GE(maxY, box.Max.y - 13 - 2);
    EXPECT_LE(maxY, box.Max.y + 2);
    EXPECT_EQ(map->GetActiveLine(box.Max.y - 6), lines);
}

}  // namespace
