// Text measurement and the box, glyph, multi-line, rotated and underline drawers.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UILibText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;

namespace
{

// Font 0 with known advances: letters 7, '\n' 3, '\r' 2, fallback 11 (entry 0xE9 is 5 so a
// signed/unsigned mix-up shows).
struct TextMeasure : ::testing::Test
{
    UITest::UIHeadless ui{2};
    void SetUp() override
    {
        ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
        f->IndexAdvanceX.resize(256, 7.0f);
        f->IndexAdvanceX['\n'] = 3.0f;
        f->IndexAdvanceX['\r'] = 2.0f;
        f->IndexAdvanceX[0xE9] = 5.0f;
        f->FallbackAdvanceX = 11.0f;
    }
    ImRect Bounds(int first)
    {
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = first; i < ui.VtxCount(); i++) r.Add(ui.Vtx(i).pos);
        return r;
    }
};

TEST_F(TextMeasure, LineCountsAndHeights)
{
    struct Case
    {
        const char* text;
        int lines;
    } cases[] = {{"a\r\nb", 2}, {"a\n", 2}, {"", 1}, {"a\rb\nc", 3}, {"\r\n\r\n", 3}, {"\n\r", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UIGetTextNbLines(c.text), c.lines);
        EXPECT_FLOAT_EQ(UIGetTextHeight(c.text, 0), 13.0f * c.lines);
        EXPECT_FLOAT_EQ(UIGetTextHeight(c.text, 0, 2.0f), 26.0f * c.lines);
        EXPECT_FLOAT_EQ(UIGetTextDim(c.text, 0).y, 13.0f * c.lines);
    }
    EXPECT_FLOAT_EQ(UIGetFontHeight(0), 13.0f);
    EXPECT_FLOAT_EQ(UIGetFontHeight(0, 1.5f), 19.5f);
}

TEST_F(TextMeasure, Widths)
{
    struct Case
    {
        std::string text;
        float width;  // UIGetTextWidth
        float dim;    // UIGetTextDim().x: breaks measured too
    } cases[] = {
        {"", 0, 0},
        {"ab", 14, 14},
        {"abc\nd", 21, 21},    // first line wider: the break adds nothing to it
        {"a\nbcd", 21, 24},    // second line starts with the advance of '\n'
        {"a\r\nbcd", 21, 24},  // CR ends line one (7 + 2), LF starts line two (3 + 21)
        {"ab\r\nc", 14, 16},   // 14 + 2 for the CR
        {"\xE9", 11, 11},      // byte 233 is read as signed: fallback advance
        {"a\xE9\xFF", 29, 29},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(UIGetTextWidth(c.text, 0), c.width);
        EXPECT_FLOAT_EQ(UIGetTextWidth(c.text, 0, 2.0f), 2 * c.width);
        EXPECT_FLOAT_EQ(UIGetTextDim(c.text, 0).x, c.dim);
        EXPECT_FLOAT_EQ(UIGetTextDim(c.text, 0, 0.5f).x, 0.5f * c.dim);
    }
    EXPECT_FLOAT_EQ(UIGetTextDim("", 0).y, 13.0f);
}

TEST_F(TextMeasure, IsWider)
{
    EXPECT_TRUE(UITextIsWider("abc", 0, 20.0f, 1.0f));
    EXPECT_FALSE(UITextIsWider("abc", 0, 21.0f, 1.0f));
    EXPECT_TRUE(UITextIsWider("abc", 0, 40.0f, 2.0f));
    EXPECT_TRUE(UITextIsWider("a\nb", 0, 16.0f, 1.0f));  // 7 + 3 + 7: breaks count here
    EXPECT_FALSE(UITextIsWider("", 0, -1.0f, 1.0f));
}

TEST_F(TextMeasure, BoxDrawersAlignAndClip)
{
    ui.BeginFrame();
    int mark = ui.VtxCount();
    UIAddTextWithFontBB(ImRect(100, 100, 200, 120), "", 0x000000, 0, glm::vec2(0, 0));
    EXPECT_EQ(ui.VtxCount(), mark) << "empty text draws nothing";

    // Fits: right aligned, the block ends at the right edge.
    UIAddTextWithFontBB(ImRect(100, 100, 200, 120), "abc", 0x000000, 0, glm::vec2(1, 0));
    ImRect r = Bounds(mark);
    EXPECT_GT(r.Min.x, 100.0f + 100.0f - 21.0f - 1.0f);
    EXPECT_LE(r.Max.x, 200.0f);

    // Too wide: starts at the left edge and is cut on the right.
    mark = ui.VtxCount();
    UIAddTextWithFontBB(ImRect(100, 130, 130, 150), "abcdefghij", 0x000000, 0, glm::vec2(1, 0));
    r = Bounds(mark);
    EXPECT_GE(r.Min.x, 100.0f);
    EXPECT_LE(r.Max.x, 130.0f);

    // Scale 0 draws at 0.00001 and leaves the font at scale 1.
    mark = ui.VtxCount();
    UIAddTextWithFontBB(ImRect(100, 160, 200, 180), "abc", 0x000000, 0, glm::vec2(0, 0), 0.0f);
    EXPECT_GT(ui.VtxCount(), mark);
    EXPECT_LT(Bounds(mark).GetWidth(), 2.0f) << "Dear ImGui draws no smaller than a 1 px font";
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->Scale, 1.0f);

    // Window-relative drawers add the window position.
    ui.EndFrame();
    ui.WindowPos = ImVec2(50, 40);
    ui.BeginFrame();
    mark = ui.VtxCount();
    UIAddTextWithFont(10, 10, 100, 20, "a", 0x000000, 0, glm::vec2(0, 0));
    r = Bounds(mark);
    EXPECT_GE(r.Min.x, 60.0f);
    EXPECT_GE(r.Min.y, 50.0f);
    ui.EndFrame();
}

TEST_F(TextMeasure, MultiLineIsAlignedPerLineAndNotCut)
{
    ui.BeginFrame();
    int mark = ui.VtxCount();
    // Right aligned in a box narrower than the text: starts left of the box, nothing cut.
    UIMultiLineTextBB(ImRect(100, 100, 120, 200), "abcdefgh\nab", 0x000000, 1.0f, 0, glm::vec2(1, 0), false,
                      1.0f);
    EXPECT_EQ(ui.VtxCount() - mark, 10 * 4);
    ImRect r = Bounds(mark);
    EXPECT_LT(r.Min.x, 100.0f);
    // The second line (14 px) ends at the right edge.
    float secondLineMin = FLT_MAX;
    for (int i = mark + 8 * 4; i < ui.VtxCount(); i++)
        secondLineMin = std::min(secondLineMin, ui.Vtx(i).pos.x);
    EXPECT_GE(secondLineMin, 120.0f - 14.0f - 0.5f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->Scale, 1.0f);

    // A text of breaks only measures no line and draws nothing.
    mark = ui.VtxCount();
    UIMultiLineTextBB(ImRect(0, 0, 100, 100), "\n\n", 0x000000, 1.0f, 0, glm::vec2(0, 0), false, 2.0f);
    EXPECT_EQ(ui.VtxCount(), mark);
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->Scale, 1.0f);
    ui.EndFrame();
}

TEST_F(TextMeasure, RenderCharSkipsBlanksAndTagsFontAtlas)
{
    ui.BeginFrame();
    ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
    int mark = ui.VtxCount();
    for (unsigned short c : {0, 9, 10, 13, 32}) UIRenderChar(c, ImVec2(10, 10), 0xFF000000, f);
    EXPECT_EQ(ui.VtxCount(), mark);
    UIRenderChar('A', ImVec2(10, 10), 0xFF0000FF, f);
    ASSERT_EQ(ui.VtxCount(), mark + 4);
    for (int i = mark; i < mark + 4; i++)
    {
        EXPECT_EQ(ui.Vtx(i).imageIndex, -1);
        EXPECT_EQ(ui.Vtx(i).col, 0xFF0000FFu);
    }
    ui.EndFrame();
}

TEST_F(TextMeasure, RotationTurnsAddedVerticesAboutPivot)
{
    ui.BeginFrame();
    int mark = ui.VtxCount();
    UIAddTextBB(ImRect(100, 100, 200, 120), "ab", 0x000000, glm::vec2(0, 0));
    std::vector<ImVec2> plain;
    for (int i = mark; i < ui.VtxCount(); i++) plain.push_back(ui.Vtx(i).pos);
    mark = ui.VtxCount();
    UIAddTextBBAngle(ImRect(100, 100, 200, 120), "ab", 0x000000, glm::vec2(0, 0), glm::vec2(100, 100),
                     (float)M_PI / 2);
    ASSERT_EQ(ui.VtxCount() - mark, (int)plain.size());
    for (size_t i = 0; i < plain.size(); i++)
    {
        // A quarter turn: (dx, dy) -> (-dy, dx).
        EXPECT_NEAR(ui.Vtx(mark + (int)i).pos.x, 100.0f - (plain[i].y - 100.0f), 1e-3);
        EXPECT_NEAR(ui.Vtx(mark + (int)i).pos.y, 100.0f + (plain[i].x - 100.0f), 1e-3);
    }
    ui.EndFrame();
}

TEST_F(TextMeasure, UnderlineRunsUnderTheLastLine)
{
    ui.BeginFrame();
    int mark = ui.VtxCount();
    UIAddTextUnderline(ImRect(100, 100, 200, 150), "", 0x000000, 0, glm::vec2(0, 0), 2.0f);
    EXPECT_EQ(ui.VtxCount(), mark);
    UIAddTextUnderline(ImRect(100, 100, 200, 150), "abc\nd", 0x000000, 0, glm::vec2(1, 0), 2.0f);
    ImRect r = Bounds(mark);
    // Width 21, right aligned: x = 100 + 79 = 179, line from 178 to 199 at y = 100 + 26.
    EXPECT_NEAR(r.Min.x, 178.0f, 1.01f);
    EXPECT_NEAR(r.Max.x, 199.0f, 1.01f);
    EXPECT_NEAR(r.GetCenter().y, 126.0f, 0.5f);
    ui.EndFrame();
}

TEST_F(TextMeasure, WrappedTextHeight)
{
    EXPECT_FLOAT_EQ(UIGetWrappedTextHeight("a\nb\nc", 0, 1.0f, 100.0f, UITextWrap_None), 13.0f);
    EXPECT_FLOAT_EQ(UIGetWrappedTextHeight("", 0, 1.0f, 100.0f, UITextWrap_Word), 0.0f);
    EXPECT_FLOAT_EQ(UIGetWrappedTextHeight("abc", 0, 1.0f, 0.0f, UITextWrap_Word), 0.0f);
    // "aaaa " is 35 px; "bbbb" no longer fits in 40.
    EXPECT_FLOAT_EQ(UIGetWrappedTextHeight("aaaa bbbb", 0, 1.0f, 40.0f, UITextWrap_Word), 26.0f);
    EXPECT_FLOAT_EQ(UIGetWrappedTextHeight("aaaa bbbb", 0, 2.0f, 400.0f, UITextWrap_Word), 26.0f);
}

TEST_F(TextMeasure, AlignedTextDrawsEachGlyph)
{
    ui.BeginFrame();
    int mark = ui.VtxCount();
    UITextAlignedG(100, 100, 40, 100, "aaaa bbbb", 0x000000, 0, glm::vec2(0, 0), UITextWrap_Word, false,
                   1.0f);
    EXPECT_EQ(ui.VtxCount() - mark, 8 * 4);
    ImRect r = Bounds(mark);
    EXPECT_GE(r.Min.y, 100.0f);
    EXPECT_GT(r.Max.y, 113.0f) << "second word wrapped to the second line";
    ui.EndFrame();
}

}  // namespace
