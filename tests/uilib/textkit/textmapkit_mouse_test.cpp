// Text-map toolkit mouse: clicks, drags, added carets, column drags, double clicks and the
// word lookups.
#include "support/UITestSupport.h"
#include "support/textmapkit_support.h"

#include "uilib/UIInputState.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::KitEditor;
using UITest::KitGlyph;

struct TextMapKitMouse : ::testing::Test
{
    UITest::UIHeadless ui{1};

    // A screen point inside cell i, at a fraction of its width, on its row.
    ImVec2 At(const TextMap& map, int i, float fraction)
    {
        const CharCell& c = map.cells[i];
        return ImVec2(map.box.Min.x + c.x + fraction * c.width, map.box.Min.y + c.y + map.lineHeight / 2);
    }
    void Frame(TextMap& map, ImVec2 p, int button = -1, bool down = true)
    {
        ui.MouseMove(p.x, p.y);
        if (button >= 0) down ? ui.MouseDown(button) : ui.MouseUp(button);
        ui.BeginFrame();
        UIMouseInputTM(map);
        ui.EndFrame();
    }
    void Release(TextMap& map, ImVec2 p, int button) { Frame(map, p, button, false); }
    std::vector<std::pair<int, int>> Spans(const TextMap& map)
    {
        std::vector<std::pair<int, int>> out;
        for (const UITextSelection& s : map.selections) out.push_back({s.start, s.end});
        return out;
    }
};

TEST_F(TextMapKitMouse, ClickPlacesTheCaretByCharacterHalves)
{
    KitEditor ed("ab\n    cd");
    struct Case
    {
        int cell;
        float fraction;
        int caret;
    };
    const Case cases[] = {{0, 0.7f, 1}, {1, 0.3f, 1}, {7, 0.2f, 7}, {8, 0.9f, 9}};
    for (const Case& c : cases)
    {
        Frame(ed.map, At(ed.map, c.cell, c.fraction), MouseLeft);
        Release(ed.map, At(ed.map, c.cell, c.fraction), MouseLeft);
        EXPECT_EQ(ed.CaretAt(), c.caret) << c.cell;
    }
    // Left of an indented line's text: its first cell; right of a line's end: its last cell.
    ed.map.hitRect.Min.x -= 20;
    ImVec2 p = At(ed.map, 3, 0.0f);
    Frame(ed.map, ImVec2(ed.map.box.Min.x - 5, p.y), MouseLeft);
    Release(ed.map, p, MouseLeft);
    EXPECT_EQ(ed.CaretAt(), 3);
    p = At(ed.map, 0, 0.5f);
    Frame(ed.map, ImVec2(p.x + 200, p.y), MouseLeft);
    Release(ed.map, p, MouseLeft);
    EXPECT_EQ(ed.CaretAt(), 2);
    p = At(ed.map, 9, 0.5f);
    Frame(ed.map, ImVec2(p.x + 200, p.y), MouseLeft);
    Release(ed.map, p, MouseLeft);
    EXPECT_EQ(ed.CaretAt(), 9);
}

TEST_F(TextMapKitMouse, DragSelectsAndCtrlClickAddsACaret)
{
    KitEditor ed("hello world");
    Frame(ed.map, At(ed.map, 1, 0.1f), MouseLeft);
    EXPECT_EQ(ed.map.dragState, 2);
    Frame(ed.map, At(ed.map, 4, 0.9f));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{1, 5}}));
    Release(ed.map, At(ed.map, 4, 0.9f), MouseLeft);
    EXPECT_EQ(ed.map.dragState, 0);

    UILibIS->Ctrl = true;
    Frame(ed.map, At(ed.map, 7, 0.1f), MouseLeft);
    UILibIS->Ctrl = false;
    Frame(ed.map, At(ed.map, 9, 0.1f));
    Release(ed.map, At(ed.map, 9, 0.1f), MouseLeft);
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{1, 5}, {7, 9}}));
    // Clicking outside the hit area does nothing.
    ed.map.hitRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    Frame(ed.map, At(ed.map, 3, 0.1f), MouseLeft);
    Release(ed.map, At(ed.map, 3, 0.1f), MouseLeft);
    EXPECT_EQ(ed.map.selections.size(), 2u);
}

TEST_F(TextMapKitMouse, ColumnDrag)
{
    KitEditor ed("abcdef\nab\nabcdef");
    // Less than half a character: one bare caret per line at the start column.
    Frame(ed.map, At(ed.map, 1, 0.3f), MouseMiddle);
    EXPECT_EQ(ed.map.columnDragState, 2);
    Frame(ed.map, At(ed.map, 11, 0.4f));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{1, 1}, {8, 8}, {11, 11}}));
    // Wider: a selection per line between the two columns.
    Frame(ed.map, At(ed.map, 14, 0.6f));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{1, 5}, {8, 9}, {11, 15}}));
    Release(ed.map, At(ed.map, 14, 0.6f), MouseMiddle);
    EXPECT_EQ(ed.map.columnDragState, 0);
    // Lines that end before both columns are skipped.
    Frame(ed.map, At(ed.map, 4, 0.3f), MouseMiddle);
    Frame(ed.map, At(ed.map, 12, 0.3f));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{2, 4}, {12, 14}}));
    EXPECT_EQ(ed.map.selections[0].caret, 2);
    Release(ed.map, At(ed.map, 12, 0.3f), MouseMiddle);

    // Begun right of a short line's end and kept right of every end: carets at the ends.
    ImVec2 p = At(ed.map, 9, 0.5f);
    Frame(ed.map, ImVec2(p.x + 70, p.y), MouseMiddle);
    EXPECT_EQ(ed.map.columnDragPastEnd, 1);
    ImVec2 q = At(ed.map, 16, 0.5f);
    Frame(ed.map, ImVec2(q.x + 100, q.y));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{9, 9}, {16, 16}}));
    Release(ed.map, q, MouseMiddle);
}

// A CR LF pair is one line break: column carets and selections end before its CR.
TEST_F(TextMapKitMouse, ColumnDragStopsBeforeACrLfPair)
{
    KitEditor ed("abcd\r\nab\r\nabcd", EditPlain, NewlineCRLF);
    const ImVec2 shortEnd = At(ed.map, 9, 0.5f), lastEnd = At(ed.map, 14, 0.5f);
    Frame(ed.map, ImVec2(shortEnd.x + 70, shortEnd.y), MouseMiddle);
    Frame(ed.map, ImVec2(lastEnd.x + 100, lastEnd.y));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{8, 8}, {14, 14}}));
    Release(ed.map, lastEnd, MouseMiddle);

    Frame(ed.map, At(ed.map, 1, 0.3f), MouseMiddle);
    Frame(ed.map, ImVec2(shortEnd.x + 100, shortEnd.y));
    EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{1, 4}, {7, 8}}));
    Release(ed.map, shortEnd, MouseMiddle);
}

TEST_F(TextMapKitMouse, DoubleClickSelectsTheWord)
{
    struct Case
    {
        const char* text;
        int cell;
        int start, end;
    };
    const Case cases[] = {
        {"foo(bar)", 4, 4, 7},  // inside the brackets
        {"foo(bar)", 3, 0, 3},  // on the bracket: the word before it
        {"a   b", 2, 1, 4},     // a run of blanks
        {"x[ab]", 3, 2, 4},
    };
    for (const Case& c : cases)
    {
        KitEditor ed(c.text);
        Frame(ed.map, At(ed.map, c.cell, 0.3f));  // moving the mouse clears the flag
        UILibIS->DoubleClick = true;
        Frame(ed.map, At(ed.map, c.cell, 0.3f), MouseLeft);
        EXPECT_EQ(Spans(ed.map), (std::vector<std::pair<int, int>>{{c.start, c.end}})) << c.text;
        EXPECT_FALSE(UILibIS->DoubleClick);
        EXPECT_EQ(ed.map.dragState, 2);
        Release(ed.map, At(ed.map, c.cell, 0.3f), MouseLeft);
    }
}

TEST_F(TextMapKitMouse, WordAtPosition)
{
    KitEditor ed("say Hello_World2 now\nnext");
    int start = 0, end = 0, line = -1;
    EXPECT_EQ(UIGetWordAtPosition(ed.map, glm::vec2(At(ed.map, 6, 0.5f).x, At(ed.map, 6, 0.5f).y), start, end,
                                  line),
              "helloworld");
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 16);
    EXPECT_EQ(line, 0);
    // Exactly on the x of a line's last cell the word is that line's, not the text's first.
    ImVec2 last = At(ed.map, 24, 0.0f);
    EXPECT_EQ(UIGetWordAtPosition(ed.map, glm::vec2(last.x, last.y), start, end, line), "next");
    EXPECT_EQ(start, 21);
    EXPECT_EQ(line, 1);
    // Above the text, right of a line or below the last: nothing.
    EXPECT_EQ(UIGetWordAtPosition(ed.map, glm::vec2(last.x, ed.map.box.Min.y - 1), start, end, line), "");
    EXPECT_EQ(start, -1);
    EXPECT_EQ(UIGetWordAtPosition(ed.map, glm::vec2(last.x + 50, last.y), start, end, line), "");
    EXPECT_EQ(UIGetWordAtPosition(ed.map, glm::vec2(last.x, ed.map.box.Max.y - 1), start, end, line), "");
}

TEST_F(TextMapKitMouse, WordAtCaret)
{
    KitEditor ed("call(Ab_1, x)");
    int start = 0, end = 0;
    ed.Caret(6);
    EXPECT_EQ(UIGetWordAtCaret(ed.map, start, end, {'(', ',', ' ', ')', 1000}), "ab_1");
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 9);
    ed.Select(3, 8);
    EXPECT_EQ(UIGetWordAtCaret(ed.map, start, end, {}), "l(ab_");
    // A caret past the end is clamped onto the end cell, whose zero byte is no part of a word.
    ed.map.selections = {UITextSelection{0, 50, 40, 50, 0, true}};
    EXPECT_EQ(UIGetWordAtCaret(ed.map, start, end, {' '}), "x)");
    EXPECT_EQ(ed.map.selections[0].start, 13);
    EXPECT_EQ(end, 13);
    ed.map.selections.clear();
    EXPECT_EQ(UIGetWordAtCaret(ed.map, start, end, {}), "");
    EXPECT_EQ(start, -1);
}

TEST_F(TextMapKitMouse, ColumnCaretsStayOnTheirLinesInCentredText)
{
    TextFormat centred;
    centred.alignX = 0.5f;
    std::string text = "abcdef\nab";
    TextMap m =
        UIBuildLinTM(ImRect(0, 0, 400, 300), text, {0, 0, 0, 0}, EditPlain, glm::vec2(0, 0), centred, 1.0f);
    m.hitRect = m.box;
    // Left of the short line's first character: its caret is that line's first cell, not the
    // line break above it.
    Frame(m, At(m, 0, 0.2f), MouseMiddle);
    Frame(m, ImVec2(At(m, 0, 0.2f).x + 1, At(m, 7, 0.5f).y));
    EXPECT_EQ(Spans(m), (std::vector<std::pair<int, int>>{{0, 0}, {7, 7}}));
    Release(m, At(m, 7, 0.5f), MouseMiddle);
}
