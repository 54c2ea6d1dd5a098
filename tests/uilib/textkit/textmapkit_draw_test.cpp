// Text-map toolkit drawing: scheme colours of the painters, selection, caret blink, and the
// search highlights.
#include "support/UITestSupport.h"
#include "support/text_support.h"
#include "support/textmapkit_support.h"

#include "uilib/UILibColors.h"

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include <cmath>

using namespace UILib;
using UITest::KitGlyph;
using UITest::KitLayout;
using UITest::KitLine;

struct TextMapKitDraw : ::testing::Test
{
    UITest::UIHeadless ui{1};
    UITest::FakeClock clock;
    ImRect box{10, 20, 410, 320};

    TextMap Make(std::string text)
    {
        TextFormat f;
        f.alignY = 0.0f;
        return KitLayout(text, box, false, f);
    }
    // Vertices one draw call adds.
    template <class F>
    std::vector<ImDrawVert> Draw(F&& draw)
    {
        ui.BeginFrame();
        const int mark = ui.VtxCount();
        draw();
        std::vector<ImDrawVert> out(ui.DrawList()->VtxBuffer.begin() + mark, ui.DrawList()->VtxBuffer.end());
        ui.EndFrame();
        return out;
    }
    uint32_t Editor(int entry) { return Cl(ui.ctx->EditorInfo[entry].color); }
    // Whether a vertex of the colour lies within `reach` of a point given relative to the box.
    bool DrawnNear(const std::vector<ImDrawVert>& v, uint32_t colour, ImVec2 p, float reach)
    {
        for (const ImDrawVert& d : v)
            if (d.col == colour && std::fabs(d.pos.x - box.Min.x - p.x) <= reach &&
                std::fabs(d.pos.y - box.Min.y - p.y) <= reach)
                return true;
        return false;
    }
};

TEST_F(TextMapKitDraw, SyntaxPainterDrawsTokenClassesInTheSchemeColours)
{
    std::string text = "if x";
    TextMap m = Make(text);
    ParsePythonSyntax(m.cells, text, 0);
    m.cells[3].color = 0x123456;  // not a class: drawn as it is
    for (const char* scheme : {"Default", "Sublime"})
    {
        UISetScheme(scheme);
        std::vector<ImDrawVert> v = Draw([&] { UIDrawSyntaxColorTM(m); });
        ASSERT_EQ(v.size(), 12u);  // i, f, x: the blank draws no glyph
        EXPECT_EQ(v[0].col, Cl(ui.ctx->SyntaxInfo[TokenKeyword].color)) << scheme;
        EXPECT_EQ(v[4].col, Cl(ui.ctx->SyntaxInfo[TokenKeyword].color)) << scheme;
        EXPECT_EQ(v[8].col, Cl(0x123456)) << scheme;
        EXPECT_EQ(v[0].pos.x, box.Min.x + ImGui::GetIO().Fonts->Fonts[0]->FindGlyph('i')->X0);
    }
    // A class without a colour of its own ("BRACKET" in Sublime) takes plain text's.
    m.cells[0].color = 11;
    std::vector<ImDrawVert> v = Draw([&] { UIDrawSyntaxColorTM(m); });
    EXPECT_EQ(v[0].col, Cl(ui.ctx->SyntaxInfo[TokenUncast].color));
    UISetScheme("Default");

    m.textColor = 0xABCDEF;
    v = Draw([&] { UIDrawFormatTM(m); });
    ASSERT_EQ(v.size(), 12u);
    for (const ImDrawVert& vert : v) EXPECT_EQ(vert.col, Cl(0xABCDEF));
}

TEST_F(TextMapKitDraw, UnderlineCoversBlanksButNotTheEndCell)
{
    TextMap one = Make("a"), three = Make("a \t");
    one.underline = three.underline = true;
    const size_t glyphs = 4;
    const size_t line = Draw([&] { UIDrawFormatTM(one); }).size() - glyphs;
    EXPECT_GT(line, 0u);
    EXPECT_EQ(Draw([&] { UIDrawFormatTM(three); }).size(), glyphs + 3 * line);
}

TEST_F(TextMapKitDraw, SelectionFillFollowsFocus)
{
    TextMap m = Make("abcd");
    m.selections = {UITextSelection{1, 9, 1, 9, 0, true}};
    std::vector<ImDrawVert> v = Draw([&] { UIDrawSelection(m); });
    ASSERT_EQ(v.size(), 12u);  // cells 1 to 3: the end is clamped before the end cell
    EXPECT_EQ(m.selections[0].end, 4);
    EXPECT_EQ(v[0].col, Editor(3));
    m.focused = 1;
    v = Draw([&] { UIDrawSelection(m); });
    EXPECT_EQ(v[0].col, Editor(2));
    EXPECT_EQ(v[0].pos.x, box.Min.x + KitGlyph);
}

TEST_F(TextMapKitDraw, CaretPlacementAndBlink)
{
    // A focused map without cells shows one caret placed by its alignment and inset.
    TextMap empty = Make("");
    empty.focused = 1;
    empty.textInset = glm::vec2(3, 4);
    empty.selections = {BareCaret(0)};
    std::vector<ImDrawVert> v = Draw([&] { UIDrawFormatTM(empty); });
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].pos.x, box.Min.x + 3);
    EXPECT_EQ(v[0].pos.y, box.Min.y + 4);
    EXPECT_EQ(v[0].col, Editor(0));
    empty.focused = 0;
    EXPECT_TRUE(Draw([&] { UIDrawFormatTM(empty); }).empty());

    TextMap m = Make("abc");
    m.selections = {UITextSelection{0, 2, 0, 2, 0, true}};
    v = Draw([&] { UIDrawCaret(m); });
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].pos.x, box.Min.x + 2 * KitGlyph - 1.5f);
    m.selections = {UITextSelection{0, 2, 0, 2, 0, false}};
    v = Draw([&] { UIDrawCaret(m); });
    EXPECT_EQ(v[0].pos.x, box.Min.x + 3 * KitGlyph - 1.5f);

    // With changeState 0 the caret is on for 0.6 s and off for 0.6 s from the last restart.
    m.changeState = 1;
    Draw([&] { UIDrawCaret(m); });
    m.changeState = 0;
    const double steps[] = {0.3, 0.4, 0.4, 0.4};
    const size_t expected[] = {4, 0, 0, 4};
    for (int i = 0; i < 4; i++)
    {
        clock.Advance(steps[i]);
        EXPECT_EQ(Draw([&] { UIDrawCaret(m); }).size(), expected[i]) << i;
    }
    // A negative selection is reset and draws nothing this frame.
    m.changeState = 2;
    m.selections = {UITextSelection{-1, -1, -1, -1, 0, false}};
    EXPECT_TRUE(Draw([&] { UIDrawCaret(m); }).empty());
    EXPECT_EQ(m.selections[0].start, 0);
    EXPECT_TRUE(m.selections[0].caretAtEnd);
}

TEST_F(TextMapKitDraw, TermOccurrences)
{
    TextMap m = Make("abab Ab");
    std::vector<ImDrawVert> v = Draw([&] { UITermOccurrences(m, "aB"); });
    ASSERT_EQ(v.size(), 12u);
    const float xs[] = {0, 2 * KitGlyph, 5 * KitGlyph};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(v[4 * i].pos.x, box.Min.x + xs[i]);
        EXPECT_EQ(v[4 * i + 2].pos.x - v[4 * i].pos.x, 2 * KitGlyph);
        EXPECT_EQ(v[4 * i].col, ClWithAlpha(0x228BC5, 0.25f));
    }
    EXPECT_TRUE(Draw([&] { UITermOccurrences(m, ""); }).empty());
    EXPECT_TRUE(Draw([&] { UITermOccurrences(m, "zz"); }).empty());
}

TEST_F(TextMapKitDraw, HighlightOccurrencesOfTheOneSelection)
{
    TextMap m = Make("ab ab\nab  x");
    m.selections = {UITextSelection{0, 2, 0, 2, 0, true}};
    std::vector<ImDrawVert> v = Draw([&] { UIHighlightOccurrences(m); });
    const size_t one = v.size();
    EXPECT_GT(one, 0u);
    m.selections = {UITextSelection{3, 5, 3, 5, 0, true}};
    std::vector<ImDrawVert> w = Draw([&] { UIHighlightOccurrences(m); });
    EXPECT_EQ(w.size(), one);  // the other two places
    // Outlines as wide as the selection at the other places, never around the selection itself.
    const ImVec2 places[3] = {{0, 0}, {3 * KitGlyph, 0}, {0, KitLine}};
    const bool atFirst[3] = {false, true, true}, atSecond[3] = {true, false, true};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(DrawnNear(v, Editor(4), places[i], 1.6f), atFirst[i]) << i;
        EXPECT_EQ(DrawnNear(w, Editor(4), places[i], 1.6f), atSecond[i]) << i;
    }
    EXPECT_TRUE(DrawnNear(v, Editor(4), ImVec2(5 * KitGlyph, KitLine), 1.6f));  // the far corner

    const std::vector<std::vector<UITextSelection>> nothing = {
        {UITextSelection{0, 2, 0, 2, 0, true}, UITextSelection{3, 5, 3, 5, 0, true}},
        {BareCaret(1)},
        {UITextSelection{4, 7, 4, 7, 0, true}},  // over the line break
        {UITextSelection{2, 3, 2, 3, 0, true}},  // a single space
    };
    for (const auto& sel : nothing)
    {
        m.selections = sel;
        EXPECT_TRUE(Draw([&] { UIHighlightOccurrences(m); }).empty());
    }
}

TEST_F(TextMapKitDraw, DebugOverlayLabelsEveryCell)
{
    TextMap m = Make("a\n");
    const std::vector<ImDrawVert> v = Draw([&] { UIDebugTextMap(m); });
    EXPECT_GT(v.size(), 3u * 8u);
    // Byte, line break and end cell: each filled in its kind's colour over its own rectangle,
    // outlined in that colour, with its index in black inside.
    struct Case
    {
        ImRect cell;
        uint32_t fill, outline;
    } cases[] = {
        {ImRect(0, 0, KitGlyph, KitLine), ClWithAlpha(0x00AAFF, 0.03f), Cl(0x00AAFF)},
        {ImRect(KitGlyph, 0, 2 * KitGlyph, KitLine), ClWithAlpha(0x0000FF, 0.2f), Cl(0x0000FF)},
        {ImRect(0, KitLine, KitGlyph, 2 * KitLine), ClWithAlpha(0x0000FF, 0.5f), Cl(0x0000FF)},
    };
    for (int i = 0; i < 3; i++)
    {
        const ImRect cell(box.Min.x + cases[i].cell.Min.x, box.Min.y + cases[i].cell.Min.y,
                          box.Min.x + cases[i].cell.Max.x, box.Min.y + cases[i].cell.Max.y);
        ImRect fill(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        bool label = false;
        for (const ImDrawVert& d : v)
        {
            if (d.col == cases[i].fill) fill.Add(d.pos);
            label |= d.col == Cl(0x000000) && cell.Contains(d.pos);
        }
        EXPECT_EQ(glm::vec4(fill.Min.x, fill.Min.y, fill.Max.x, fill.Max.y),
                  glm::vec4(cell.Min.x, cell.Min.y, cell.Max.x, cell.Max.y))
            << i;
        EXPECT_TRUE(DrawnNear(v, cases[i].outline, cases[i].cell.Min, 2.1f)) << i;
        EXPECT_TRUE(DrawnNear(v, cases[i].outline, cases[i].cell.Max, 2.1f)) << i;
        EXPECT_TRUE(label) << i;
    }
}
