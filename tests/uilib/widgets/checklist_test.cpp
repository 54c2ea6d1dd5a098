/*
 * Draws UICheckList and UICheckListByCallback headlessly and checks them through the vertices and
 * text they add to the window's draw list. List owns the labels, states, scroll fraction and drag
 * flag that the widget reads and writes. It records where its frame's vertices start and finds the
 * extent of any one colour among them, so the geometry is measured from colours.
 */
#include "support/DrawnText.h"
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

// A 100 x 100 list at window-local (10, 10) in a pane at (0, 0); rows 21 apart from y 10.
struct List
{
    UITest::UIHeadless ui;
    std::vector<std::string> labels;
    std::vector<int> states;
    float scroll = 0;
    bool dragging = false;
    int first = 0;

    explicit List(int n)
    {
        // With anti-aliasing off, each shape is drawn without fringe vertices, so the bounds of a
        // colour match the intended rectangle.
        ImGui::GetStyle().AntiAliasedLines = false;
        ImGui::GetStyle().AntiAliasedFill = false;
        for (int i = 0; i < n; i++) labels.push_back(std::to_string(i));
        states.assign(n, 0);
    }
    void Frame()
    {
        ui.BeginFrame();
        first = ui.VtxCount();
        UICheckList(ImRect(10, 10, 110, 110), labels, states, scroll, dragging);
        ui.EndFrame();
    }
    ImRect Bounds(unsigned drawColour)
    {
        // The rect starts inverted, so when no vertex has the colour, Min stays above Max; the
        // tests read that as nothing drawn.
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = first; i < ui.VtxCount(); i++)
            if (ui.Vtx(i).col == drawColour) r.Add(ui.Vtx(i).pos);
        return r;
    }
};

}  // namespace

TEST(UICheckList, ScrollsOnlyWhenTheRowsOverflow)
{
    const unsigned thumb = Cl(0xBAB7B8);
    List few(3);
    few.Frame();
    EXPECT_EQ(UITest::DrawnText(few.ui, few.first), "012");
    EXPECT_GT(few.Bounds(thumb).Min.y, few.Bounds(thumb).Max.y);  // no scroll bar

    List many(10);
    many.Frame();
    const ImRect t = many.Bounds(thumb);
    // Ten rows of 21 give 210 units of content in a box 100 high, so the thumb is 100 x 100 / 210,
    // about 47.6, rounded to 48.
    EXPECT_FLOAT_EQ(t.GetHeight(), 48);  // max(10, round(100 x 100 / 210))
    EXPECT_FLOAT_EQ(t.Min.y, 10);
    const ImRect track = many.Bounds(Cl(0xF1F0F0));  // the bar: the box's last 10 units
    EXPECT_FLOAT_EQ(track.Min.x, 100);
    EXPECT_FLOAT_EQ(track.Max.x, 110);
    EXPECT_FLOAT_EQ(track.GetHeight(), 100);
    EXPECT_EQ(UITest::DrawnText(many.ui, many.first), "01234");  // the sixth row lies below the clip

    // The offset is scroll times the overflow of 210 - 100 = 110, so row 5 starts at 10 + 105 -
    // 110 = 5.
    many.scroll = 1;  // offset -110: rows 5 (partly above the box) to 9
    many.Frame();
    EXPECT_EQ(UITest::DrawnText(many.ui, many.first), "56789");
}

TEST(UICheckList, APressTogglesItsRow)
{
    List l(3);
    l.ui.MouseMove(50, 10 + 21 + 5);
    l.Frame();
    // Row 1 starts at 10 + 21 = 31. Its strip stops at x 100, short of the box's right edge at
    // 110.
    EXPECT_FLOAT_EQ(l.Bounds(0x1AC58B22).Min.y, 31);  // the hovered strip, 20 high
    EXPECT_FLOAT_EQ(l.Bounds(0x1AC58B22).Max.y, 51);
    EXPECT_FLOAT_EQ(l.Bounds(0x1AC58B22).Max.x, 100);
    l.ui.MouseDown();
    l.Frame();
    EXPECT_EQ(l.states, std::vector<int>({0, 1, 0}));
    l.ui.MouseUp();
    l.Frame();
    l.ui.MouseMove(50, 10 + 21 + 20.5f);  // the last unit of the row pitch belongs to no strip
    l.ui.MouseDown();
    l.Frame();
    EXPECT_EQ(l.states, std::vector<int>({0, 1, 0}));
    l.ui.MouseUp();
    l.Frame();
    l.states[2] = 7;  // any non-zero state is on and toggles off
    l.ui.MouseMove(20, 10 + 42 + 1);
    l.ui.MouseDown();
    l.Frame();
    EXPECT_EQ(l.states, std::vector<int>({0, 1, 0}));
}

TEST(UICheckList, EmptyAndMismatchedInputs)
{
    List empty(0);
    empty.Frame();
    // The empty list adds as many vertices as one outline drawn alone in a fresh frame, so it
    // draws no rows.
    const int outlineOnly = empty.ui.VtxCount() - empty.first;
    empty.ui.BeginFrame();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(10, 10), ImVec2(110, 110), Cl(0xABABAB), 0, 0, 1);
    EXPECT_EQ(empty.ui.VtxCount(), outlineOnly);
    empty.ui.EndFrame();

    List shortLabels(3);
    shortLabels.labels.resize(1);  // rows without a label show none
    shortLabels.Frame();
    EXPECT_EQ(UITest::DrawnText(shortLabels.ui, shortLabels.first), "0");

    List byCallback(2);
    byCallback.ui.BeginFrame();
    int mark = byCallback.ui.VtxCount();
    UICheckListByCallback(
        ImRect(10, 10, 110, 110), [](long i) { return "r" + std::to_string(i); }, byCallback.states,
        byCallback.scroll, byCallback.dragging);
    EXPECT_EQ(UITest::DrawnText(byCallback.ui, mark), "r0r1");
    const int clips = ImGui::GetWindowDrawList()->_ClipRectStack.Size;
    // A null callback throws std::bad_function_call out of the widget. The clip stack depth is
    // then compared with its depth before the call.
    EXPECT_THROW(UICheckListByCallback(ImRect(10, 10, 110, 110), nullptr, byCallback.states,
                                       byCallback.scroll, byCallback.dragging),
                 std::bad_function_call);
    EXPECT_EQ(ImGui::GetWindowDrawList()->_ClipRectStack.Size, clips);
    byCallback.ui.EndFrame();
}
