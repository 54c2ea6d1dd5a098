// Colour form items drawn alone in headless frames: swatches, the theme editor's rows and
// buttons, the chips and the HSV selector's drag.
#include "blocks/ColorFormItems.h"
#include "blocks/ColorThemeBlend.h"
#include "blocks/FocusManager.h"
#include "support/form_stage.h"
#include "uilib/UILibColors.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using namespace Blocks;

namespace
{

int Vertices(const UITest::ItemStage& s, float yLo, float yHi)
{
    int n = 0;
    for (const ImDrawVert& v : s.drawn) n += v.pos.y >= yLo && v.pos.y <= yHi;
    return n;
}

// Vertices of this colour on the marker's ring around the selector's point.
int MarkerVertices(const UITest::ItemStage& s, const HSVSelectorUI& sel, ImU32 colour)
{
    glm::vec2 c(200 * sel.saturation, (1 - sel.value) * 100);
    int n = 0;
    for (const ImDrawVert& v : s.drawn)
    {
        float d = glm::length(glm::vec2(v.pos.x, v.pos.y) - c);
        n += v.col == colour && d > 3 && d < 7;
    }
    return n;
}

}  // namespace

TEST(ColorItems, ThemeSelectionSwatches)
{
    EXPECT_EQ(ThemeSelectionUI({1, 2, 3, 4, 5}).colors, (std::vector<int>{1, 2, 3, 4, 5, -1}));
    EXPECT_EQ(ThemeSelectionUI({1, 2, 3, 4, 5, 6, 7}).colors, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    UITest::ItemStage s;
    ThemeSelectionUI white({0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    s.Mouse(500, 500, false);
    s.Draw(white, ImRect(10, 10, 175, 30));
    EXPECT_EQ(s.CountColour(UILib::Cl(0xFFFFFF)), 0);  // outlined, never filled
    EXPECT_GT(s.CountColour(UILib::Cl(0xB5B6B7)), 0);

    // Six swatches of (165 - 15) / 6 = 25 px: the fifth starts after the 7-px gap.
    ThemeSelectionUI t({0x111111, 0x222222, 0x333333, 0x444444, 0x555555, -1});
    s.Draw(t, ImRect(10, 10, 175, 30));
    float fifth = 1e9f;
    for (const ImDrawVert& v : s.drawn)
        if (v.col == UILib::Cl(0x555555)) fifth = std::min(fifth, v.pos.x);
    EXPECT_EQ(fifth, 10 + 4 * 25 + 3 * 2 + 7);

    struct Case
    {
        bool blocked;
        ImRect box;
        bool clicked, outline;
    };
    for (const Case& c :
         {Case{false, ImRect(10, 10, 175, 30), true, true}, Case{true, ImRect(10, 10, 175, 30), false, true},
          Case{false, ImRect(10, 10, 10, 30), false, false}})
    {
        s.hoverBlocked = c.blocked;
        s.Mouse(50, 20, true);
        s.Draw(t, c.box);
        EXPECT_EQ(t.clicked, c.clicked) << c.blocked;
        EXPECT_EQ(s.CountColour(UILib::Cl(0xBCBCBC)) > 0, c.outline) << c.blocked;
        s.Mouse(50, 20, false);
        s.Draw(t, ImRect(10, 10, 175, 30));
        EXPECT_FALSE(t.clicked);
    }
}

// Template 250 x 130: chips 0..45, gradient 50..75, steps 80..100, buttons 105..130.
TEST(ColorItems, TemplateRows)
{
    UITest::ItemStage s;
    ColorTemplateUI t;
    t.labels = {"A"};
    s.Mouse(600, 600, false);
    s.Draw(t, ImRect(0, 0, 250, 130));
    EXPECT_GT(Vertices(s, 49.5f, 75.5f), 0);
    t.steps = 1;
    s.Draw(t, ImRect(0, 0, 250, 130));
    EXPECT_EQ(Vertices(s, 49.5f, 75.5f), 0);
    int one = GetColorStepsFromTheme(t.theme, t.blend, 1).first[0];
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : s.drawn)
        if (v.col == UILib::Cl(one)) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 250);

    // A press on chip 2 (chips 55 px wide, 12.5 px apart), then the same press blocked.
    s.Mouse(2 * 67.5f + 20, 20, true);
    s.Draw(t, ImRect(0, 0, 250, 130));
    EXPECT_EQ(t.clickedChips, (std::vector<bool>{false, false, true, false}));
    s.Mouse(2 * 67.5f + 20, 20, false);
    s.Draw(t, ImRect(0, 0, 250, 130));
    s.hoverBlocked = true;
    s.Mouse(2 * 67.5f + 20, 20, true);
    s.Draw(t, ImRect(0, 0, 250, 130));
    EXPECT_EQ(t.clickedChips, (std::vector<bool>(4, false)));
    EXPECT_GT(s.CountColour(UILib::Cl(0xBCBCBC)), 0);
}

// Which button a press at x in a template of width w with these captions selects.
TEST(ColorItems, TemplateButtonSpacing)
{
    struct Case
    {
        float w;
        std::vector<std::string> labels;
        float x;
        std::string selected;
    };
    const std::vector<std::string> three = {"Presets", "Flip", "Blend"}, two = {"Presets", "Flip"};
    for (const Case& c : {
             Case{250, three, 250.0f / 3 - 1, "Presets"},  // three of 250/3, no spacing
             Case{250, three, 250.0f / 3 + 1, "Flip"}, Case{250, three, 249, "Blend"},
             Case{300, two, 99, "Presets"},  // two of 100, 100 apart
             Case{300, two, 150, ""}, Case{300, two, 201, "Flip"},
             Case{250, {"Only"}, 50, "Only"},  // one caption: no spacing to divide
             Case{250, {"Only"}, 150, ""},
             Case{60, {"Only"}, 55, "Only"},  // wider than the template: cut to it
         })
    {
        UITest::ItemStage s;
        ColorTemplateUI t;
        t.labels = c.labels;
        s.Mouse(c.x, 115, true);
        s.Draw(t, ImRect(0, 0, c.w, 130));
        EXPECT_EQ(t.selectedLabel, c.selected) << c.w << " " << c.x;
    }
}

TEST(ColorItems, ChipRow)
{
    UITest::ItemStage s;
    ColorChipUI chips;
    chips.colors = {0xFF0000, 0x00FF00, 0x0000FF};
    chips.labels = {"R", "G", "B"};
    chips.labelPosition = 1;
    chips.chipGap = "10";
    // Chips of (320 - 20) / 3 = 100, from y 0 to 100 - caption height.
    s.Mouse(115, 20, true);
    s.Draw(chips, ImRect(0, 0, 320, 100));
    EXPECT_EQ(chips.clickedChips, (std::vector<bool>{false, true, false}));
    float top = 1e9f;
    for (const ImDrawVert& v : s.drawn)
        if (v.col == UILib::Cl(0x0000FF)) top = std::min(top, v.pos.y);
    EXPECT_EQ(top, 0);
    s.Mouse(115, 20, false);
    s.Draw(chips, ImRect(0, 0, 0, 100));
    EXPECT_EQ(chips.clickedChips, (std::vector<bool>(3, false)));
    EXPECT_TRUE(s.drawn.empty());
}

// A drag in the square writes the colour and holds the drag focus; the marker is white on
// dark colours (the lower half) and black on the upper half.
TEST(ColorItems, SelectorDrag)
{
    UITest::ItemStage s;
    FocusManager focus;
    focus.setPoll = [](const std::string&, bool) {};
    int colour = 0x000000;
    HSVSelectorUI sel;
    sel.color = &colour;
    sel.focus = &focus;
    const ImRect box(0, 0, 200, 120);  // square 100 high, hue bar 20
    s.Mouse(150, 20, true);
    s.Draw(sel, box);  // the press starts the drag; values follow from the next frame
    s.Draw(sel, box);
    EXPECT_TRUE(sel.svDragging);
    EXPECT_EQ(focus.GetFocusType(), FocusDragColor);
    EXPECT_EQ(colour, (int)UILib::HVStoInt(sel.hue, sel.saturation, sel.value));
    EXPECT_NEAR(sel.value, 0.8f, 0.02f);
    EXPECT_GT(MarkerVertices(s, sel, UILib::Cl(0x000000)), 0);
    EXPECT_EQ(MarkerVertices(s, sel, UILib::Cl(0xFFFFFF)), 0);
    s.Mouse(150, 90, true);
    s.Draw(sel, box);
    EXPECT_NEAR(sel.value, 0.1f, 0.02f);
    EXPECT_GT(MarkerVertices(s, sel, UILib::Cl(0xFFFFFF)), 0);
    EXPECT_EQ(MarkerVertices(s, sel, UILib::Cl(0x000000)), 0);
    s.Mouse(150, 90, false);
    s.Draw(sel, box);
    EXPECT_FALSE(sel.svDragging);
    EXPECT_EQ(sel.svEvent, UILib::UIPickerDragEnded);
    EXPECT_NE(focus.GetFocusType(), FocusDragColor);
}
