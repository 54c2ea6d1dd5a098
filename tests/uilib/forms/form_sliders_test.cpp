#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormTimeline.h"
#include "uilib/UILibStrings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;
using UITest::GlyphAdvance;

namespace
{

// A pane window away from the screen origin: items are drawn at screen positions.
struct MovedStage : UITest::ItemStage
{
    MovedStage() { ui.WindowPos = ImVec2(10, 20); }
};

}  // namespace

// With rounding every dragged value is whole; a value the caller stores stays as it is until
// the next drag. The track runs from 14.5 to 114.5 on screen.
TEST(UIFormSliders, RoundingAndBlocking)
{
    MovedStage s;
    float value = 0;
    bool blocked = false, dragging = true;
    UIFormSlider slider(value, blocked, dragging, {0, 10});
    slider.roundMode = UIFormSlider_Whole;
    const ImRect box(10, 20, 119, 30);
    auto frame = [&](float x, bool down)
    {
        s.Mouse(x, 25, down);
        s.Draw(slider, box);
    };
    frame(14.5f + 37, false);  // hover only
    EXPECT_FALSE(dragging);
    frame(14.5f + 37, true);
    EXPECT_TRUE(dragging);
    EXPECT_EQ(value, 4);  // 3.7
    for (float x : {52.f, 85.f, 4.f, 95.5f})
    {
        frame(14.5f + x, true);
        EXPECT_EQ(value, std::round(x / 10)) << x;
    }
    frame(60, false);
    EXPECT_FALSE(dragging);
    value = 3.7f;
    frame(60, false);
    EXPECT_FLOAT_EQ(value, 3.7f);

    blocked = true;  // no new drag ...
    frame(60, true);
    EXPECT_FALSE(dragging);
    EXPECT_FLOAT_EQ(value, 3.7f);
    frame(60, false);
    s.hoverBlocked = true;  // ... nor under an overlay
    blocked = false;
    frame(60, true);
    EXPECT_FALSE(dragging);
    frame(60, false);
    s.hoverBlocked = false;
    frame(14.5f + 20, true);  // a drag that began before the block goes on
    blocked = true;
    frame(14.5f + 70, true);
    EXPECT_TRUE(dragging);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(blocked);  // the caller's bool is never written

    EXPECT_EQ(slider.GetAutoDim(), glm::vec2(0, 12));
    slider.orientation = UIFormSlider_Vertical;
    slider.paddingLeft = "3";
    EXPECT_EQ(slider.GetAutoDim(), glm::vec2(15, 0));
}

TEST(UIFormSliders, LabeledSliderLayout)
{
    MovedStage s;
    UIForm form("page", UIFormFlow_TopDown, 0);
    float value = 0.25f;
    bool blocked = false, dragging = false;
    UIFormLabeledSlider* labeled = form.AddLabeledSlider(value, blocked, dragging, {0, 1});
    EXPECT_EQ(labeled->slider.stretch, 1);
    EXPECT_EQ(labeled->valueLabel.label, "0.25");
    // "1.00" and "0.00": 4 glyphs; the gap is not part of the natural size.
    EXPECT_EQ(labeled->GetValueLabelWidth(), 4 * GlyphAdvance);
    EXPECT_EQ(labeled->GetAutoDim(), glm::vec2(4 * GlyphAdvance, UITest::FontSize));

    s.Mouse(500, 500, false);
    s.Draw(*labeled, ImRect(10, 20, 310, 40));
    EXPECT_EQ(labeled->slider.dim, glm::vec2(300 - 5 - 28, 20));
    EXPECT_EQ(labeled->valueLabel.pos.x, 300 - 28);
    EXPECT_EQ(labeled->valueLabel.dim, glm::vec2(28, 20));

    labeled->slider.roundMode = UIFormSlider_Whole;
    value = 3.7f;
    s.Draw(*labeled, ImRect(10, 20, 310, 40));
    EXPECT_EQ(labeled->valueLabel.label, "3");
    value = -2.5f;
    s.Draw(*labeled, ImRect(10, 20, 310, 40));
    EXPECT_EQ(labeled->valueLabel.label, "-2");

    s.Mouse(10 + 280, 30, true);  // on the value
    s.Draw(*labeled, ImRect(10, 20, 310, 40));
    EXPECT_TRUE(labeled->labelClicked);
    EXPECT_FALSE(dragging);
    s.Draw(*labeled, ImRect(10, 20, 310, 40));
    EXPECT_FALSE(labeled->labelClicked);

    // Above each other: the slider over the value, both across the whole width.
    UIFormLabeledSlider upright(value, blocked, dragging, {0, 1});
    upright.slider.orientation = UIFormSlider_Vertical;
    upright.UpdateDim(50, 100);
    EXPECT_EQ(upright.valueLabel.dim, glm::vec2(50, UITest::FontSize));
    EXPECT_EQ(upright.slider.dim, glm::vec2(50, 0));  // natural height 0, no stretch
}

TEST(UIFormTimeline, TicksAndNaturalSize)
{
    MovedStage s;
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    UIForm form("page", UIFormFlow_TopDown, 0);
    UIFormAnimationTimeline* t = form.AddAnimationTimeline(0, 1, 0.5);
    EXPECT_EQ(t->GetAutoDim(), glm::vec2(8, 10));
    s.Mouse(500, 500, false);
    s.Draw(*t, ImRect(10, 20, 213, 50));

    // Lines are quads of four vertices in the line colour: the base line, 21 minor, 6 major.
    std::vector<ImRect> lines;
    for (size_t i = 0; i + 3 < s.drawn.size(); i += 4)
    {
        if (s.drawn[i].col != Cl(0x000000)) continue;
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (size_t k = i; k < i + 4; k++) r.Add(s.drawn[k].pos);
        lines.push_back(r);
    }
    ASSERT_EQ(lines.size(), 28u);
    int major = 0, minor = 0;
    for (const ImRect& r : lines)
    {
        major += r.GetHeight() == 10;
        minor += r.GetHeight() == 5;
    }
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 21);
    // The ruler spans the content width less the 3-pixel label gap.
    EXPECT_NEAR(lines[0].Min.x, 10, 0.6f);
    EXPECT_NEAR(lines[0].Max.x, 10 + 200, 0.6f);
    EXPECT_EQ(s.CountColour(Cl(0xFF0000)), 4);  // the marker, no label

    // With an end label the ruler leaves room for it.
    t->timeline.LabelFunc = [](double v) { return FloatToString((float)v, 1); };
    t->timeline.HideEndLabel = false;
    EXPECT_EQ(t->GetAutoDim(), glm::vec2(5 + 3 + 3 * GlyphAdvance, UITest::FontSize));
    s.Draw(*t, ImRect(10, 20, 213, 50));
    // Lines take the atlas's white pixel, glyphs the rest of it.
    const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    float lineEnd = 0, textEnd = 0;
    for (const ImDrawVert& v : s.drawn)
    {
        if (v.col != Cl(0x000000)) continue;
        float& end = v.uv.x == white.x && v.uv.y == white.y ? lineEnd : textEnd;
        end = std::max(end, v.pos.x);
    }
    EXPECT_NEAR(lineEnd, 10 + 203 - 3 - 21, 1.01f);  // the end tick, a pixel wide
    EXPECT_GT(textEnd, lineEnd + 3);                 // "1.0" right of the end tick

    // No lines: no ticks or tick labels, the marker still.
    t->timeline.LineThickness = 0;
    s.Draw(*t, ImRect(10, 20, 213, 50));
    EXPECT_EQ(s.CountColour(Cl(0x000000)), 0);
    EXPECT_GT(s.CountColour(Cl(0xFF0000)), 4);  // the marker and its label
}

TEST(UIFormTimeline, PressAndDragClampToTheRange)
{
    MovedStage s;
    UIFormAnimationTimeline t(2, 4, 3);
    const ImRect box(10, 20, 213, 50);  // the ruler: 10 .. 210
    s.Mouse(8, 30, true);               // left of the start, inside the widened hit area
    s.Draw(t, box);
    EXPECT_EQ(t.timeline.State, UIDragPressed);
    EXPECT_EQ(t.timeline.Current, 2);
    s.Mouse(110, 30, true);
    s.Draw(t, box);
    EXPECT_EQ(t.timeline.State, UIDragging);
    EXPECT_DOUBLE_EQ(t.timeline.Current, 3);
    s.Mouse(900, 30, true);
    s.Draw(t, box);
    EXPECT_EQ(t.timeline.Current, 4);
    t.ResetDraw();  // not drawn in a frame: idle again
    EXPECT_EQ(t.timeline.State, UIDragIdle);

    // A ruler with no width left draws nothing and maps the mouse to no time.
    s.Mouse(11, 30, true);
    s.Draw(t, ImRect(10, 20, 13, 50));
    EXPECT_TRUE(s.drawn.empty());
    EXPECT_EQ(t.timeline.Current, 4);
}
