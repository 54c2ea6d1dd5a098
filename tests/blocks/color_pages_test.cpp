// The select-colour, colour-theme and theme-presets pages under the page frame driver.
#include "blocks/ColorPresets.h"
#include "blocks/ColorThemeBlend.h"
#include "blocks/PPGColorTheme.h"
#include "blocks/PPGSelectColor.h"
#include "blocks/PPGThemePresets.h"
#include "support/ColorPageFixture.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormSliders.h"

using namespace Blocks;

TEST(ColorPageText, FormatStringToHex)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"#abc", "ABC000"}, Case{"0x1a2b3c4d", "1A2B3C"}, Case{"", "000000"},
                          Case{"0X", "000000"}, Case{"12zz56", "INVALID"}, Case{"a1b2c3", "A1B2C3"},
                          Case{"123456zz", "123456"}, Case{"#", "000000"}, Case{"-12345", "INVALID"}})
        EXPECT_EQ(FormatStringToHex(c.in), c.out) << c.in;
}

TEST(ColorPageText, PresetGroups)
{
    struct Case
    {
        const char* group;
        size_t count;
        std::vector<int> first;
    };
    size_t total = 0;
    for (const Case& c : {Case{"Basic", 30, {0x41719C, 0x5694CB, 0x8DB5DB, 0xC4D5EB, -1, -1}},
                          Case{"Biz", 36, {0x0370C2, 0x013661, 0xA8C3DF, 0xA6A6A6, -1, -1}},
                          Case{"Pop", 28, {0x4372B0, 0x9CC4DA, 0xF8DC8D, 0xD02E26, -1, -1}},
                          Case{"Data", 16, {0x9BDCD7, 0x3AA07D, 0x62DF93, 0x0076BE, -1, -1}},
                          Case{"Other", 30, {0x41719C, 0x5694CB, 0x8DB5DB, 0xC4D5EB, -1, -1}}})
    {
        const auto& presets = GetThemePresets(c.group);
        EXPECT_EQ(presets.size(), c.count) << c.group;
        EXPECT_EQ(presets[0], c.first) << c.group;
        total += presets.size();
    }
    EXPECT_EQ(total, 110u + 30u);
    EXPECT_EQ(GetThemePresets("Biz")[14],
              (std::vector<int>{0x23303C, 0x565658, 0x969698, 0xE0E1E3, 0x2242E5, 0x37A5F4}));
    EXPECT_EQ(GetThemePresets("Data")[1].size(), 5u);  // filled up by the swatch item
    EXPECT_EQ(ThemeSelectionUI(GetThemePresets("Data")[1]).colors[5], -1);
    EXPECT_EQ(GetThemePresets("Pop").back(),
              (std::vector<int>{0xEF233C, 0xF55D33, 0xFB8625, 0xFFA901, -1, -1}));
}

namespace
{

struct SelectColor : ColorPageFixture
{
    int colour = 0x123456;
    SelectColorPPGData* d = nullptr;
    std::vector<int> changes;
    int quiet = 0;

    SelectColor()
    {
        Add("Parent", true, {100, 100}, {200, 150});
        Frame([&] { OpenSelectColorPPG(pages[0], &colour, 0, W, H, 400); });
        Frame();
        d = (SelectColorPPGData*)pages[Index("Select Color")].data.back();
        d->ChangeFunction = [this](int kind) { changes.push_back(kind); };
        d->NoChangeFunction = [this] { quiet++; };
    }
    ImRect Code() { return Rect("Select Color", d->codeInput); }
};

}  // namespace

TEST_F(SelectColor, TypedCode)
{
    EXPECT_EQ(d->code, "123456");
    Retype(Code(), "a1b2c3");
    EXPECT_EQ(focus.GetFocusType(), FocusInput);
    EXPECT_EQ(focus.GetFocusName(), "SelectColorPPG");
    EXPECT_TRUE(changes.empty());
    Key(UILib::KeyEnter);
    EXPECT_EQ(colour, 0xA1B2C3);
    EXPECT_EQ(d->code, "A1B2C3");
    EXPECT_EQ(changes, std::vector<int>{ColorChangeTyped});
    EXPECT_NE(focus.GetFocusName(), "SelectColorPPG");

    // Not hexadecimal: the last accepted code and colour come back, and no change is reported.
    Retype(Code(), "zz");
    changes.clear();
    quiet = 0;
    Key(UILib::KeyEnter);
    EXPECT_EQ(colour, 0xA1B2C3);
    EXPECT_EQ(d->code, "A1B2C3");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(quiet, 2);
    Frame();
    EXPECT_EQ(d->codeInput->textMap.GetText(), "A1B2C3");
}

// Every drag frame reports 1 with the code following the colour; the release reports 3.
TEST_F(SelectColor, DragChangeCodes)
{
    ImRect sq = Rect("Select Color", &d->selector);
    Press(sq.Min.x + 10, sq.Min.y + 10);
    for (float x : {40.f, 80.f, 120.f})
    {
        ui.MouseMove(sq.Min.x + x, sq.Min.y + 20);
        Frame();
        EXPECT_EQ(d->code, UILib::IntToHexColor((uint32_t)colour)) << x;
    }
    Release();
    EXPECT_EQ(changes, (std::vector<int>{ColorChangeDrag, ColorChangeDrag, ColorChangeDrag, ColorChangeDrag,
                                         ColorChangeDragEnd}));
    EXPECT_NE(colour, 0x123456);
    EXPECT_EQ(focus.GetFocusType(), FocusNone);
}

// The picker button hands the dropper to the page and says so on the console.
TEST_F(SelectColor, PickerButtonTakesTheDropper)
{
    const Blocks::PropertyPage& page = pages[Index("Select Color")];
    const std::string line = "Clicked Picker Button" + page.name + page.nameSuffix + "\n";
    auto* row = static_cast<UILib::UIForm*>(page.form->items[1]);
    ImRect button = Rect("Select Color", row->items.back());
    // The page list is reordered at the end of the frame: look at the pointer in it.
    bool lastPage = false;
    d->NoChangeFunction = [&] { lastPage = lastPage || (pickPage && pickPage == &pages.back()); };
    testing::internal::CaptureStdout();
    Click(button.GetCenter());
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(focus.GetFocusType(), FocusDropper);
    EXPECT_EQ(focus.GetFocusName(), "ColorPicker");
    EXPECT_EQ(pickOwner, "PPG");
    EXPECT_TRUE(lastPage);
    EXPECT_EQ(colour, 0x123456);
}

namespace
{

struct ColorTheme : ColorPageFixture
{
    ColorThemePPGData* d = nullptr;

    ColorTheme()
    {
        Frame([] { OpenColorThemePPG(); });
        pages[0].pos = {100, 100};
        Frame();
        d = (ColorThemePPGData*)pages[0].data.back();
        sent.clear();
    }
    // Centre of command button j of the template.
    ImVec2 Button(int j)
    {
        ImRect r = Rect("Color Theme", &d->templateUI);
        float ha = r.GetHeight() - 30, w = r.GetWidth();
        return ImVec2(r.Min.x + (j + 0.5f) * w / 3, r.Min.y + 0.9f * ha + 15 + 12.5f);
    }
    ImVec2 Chip(int i)
    {
        ImRect r = Rect("Color Theme", &d->templateUI);
        float c = (r.GetWidth() - 15) / 4;
        return ImVec2(r.Min.x + i * (c + 5) + c / 2, r.Min.y + 10);
    }
    ThemePresetsPPGData* Presets() { return (ThemePresetsPPGData*)pages[Index("Color Presets")].data.back(); }
};

}  // namespace

TEST_F(ColorTheme, FlipPushesTheThemeInTheSameFrame)
{
    EXPECT_EQ(d->templateUI.theme, themeColors);
    Press(Button(1).x, Button(1).y);
    EXPECT_EQ(themeColors, (std::vector<int>{0xFFFFD9, 0x7FCDBB, 0x225EA8, 0x061B42}));
    EXPECT_EQ(sent,
              (std::vector<std::vector<std::string>>{{"TUI", "UpdateColorTheme", "ColorThemePPG", "0"}}));
    Release();
    EXPECT_EQ(sent.size(), 1u);

    // The application's theme pulled back in by the page message.
    themeColors = {1, 2, 3, 4};
    themeBlend = 0.7f;
    EXPECT_EQ(pages[0].UpdateFunction(pages[0], "UpdateColorTheme", {"TUI"}), 1);
    EXPECT_EQ(pages[0].UpdateFunction(pages[0], "UpdateColorTheme", {"ColorThemePPG"}), 0);
    EXPECT_EQ(d->templateUI.theme, themeColors);
    EXPECT_EQ(d->templateUI.blend, 0.7f);
}

TEST_F(ColorTheme, BlendPushesTheBlendedThemeInTheSameFrame)
{
    std::vector<int> blended = themeColors;
    AutoBlendColorTheme(blended);
    ASSERT_NE(blended, themeColors);
    Press(Button(2).x, Button(2).y);
    EXPECT_EQ(d->templateUI.theme, blended);
    EXPECT_EQ(themeColors, blended);
    EXPECT_EQ(sent,
              (std::vector<std::vector<std::string>>{{"TUI", "UpdateColorTheme", "ColorThemePPG", "0"}}));
    Release();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ColorTheme, PresetGroupsAndChoice)
{
    Click(Button(0));
    ASSERT_GE(Index("Color Presets"), 0);
    Frame();
    ThemePresetsPPGData* p = Presets();
    struct Case
    {
        int group;
        size_t presets, rows;
    };
    for (const Case& c : {Case{3, 16, 8}, Case{2, 28, 14}, Case{0, 30, 15}, Case{1, 36, 18}})
    {
        p->selectedGroup = c.group;  // as a group button would
        Frame();
        EXPECT_EQ(p->shownGroup, c.group);
        EXPECT_EQ(p->presets.size(), c.presets) << c.group;
        EXPECT_EQ(p->grid->rows, c.rows) << c.group;
        EXPECT_EQ(p->grid->columns, 2u);
    }
    Frame();  // the rebuilt form is laid out
    // "Biz" 14 has two extra colours: they reach the colour-theme page's copies in the click
    // frame and the application in that page's next draw.
    sent.clear();
    ImRect r = Rect("Color Presets", &p->presets[14]);
    Press(r.GetCenter().x, r.GetCenter().y);
    EXPECT_EQ(d->templateUI.theme, (std::vector<int>{0x23303C, 0x565658, 0x969698, 0xE0E1E3}));
    EXPECT_EQ(d->extras, (std::vector<int>{0x2242E5, 0x37A5F4}));
    Release();
    EXPECT_EQ(themeColors, d->templateUI.theme);
    EXPECT_EQ(themeExtras, d->extras);
    EXPECT_EQ(sent,
              (std::vector<std::vector<std::string>>{{"TUI", "UpdateColorTheme", "ColorThemePPG", "1"}}));
}

TEST_F(ColorTheme, SecondOpenRaises)
{
    Add("Other", true, {500, 100});
    Frame();
    EXPECT_EQ(Names(), "Color ThemeOther");
    Frame([] { OpenColorThemePPG(); });
    Frame();
    EXPECT_EQ(Names(), "OtherColor Theme");
}

// The chip opens the select-colour page on the page's copy of that colour; the copy goes to
// the application in the frames that change it.
TEST_F(ColorTheme, ChipEditsTheTheme)
{
    Click(Chip(2));
    int sel = Index("Select Color");
    ASSERT_GE(sel, 0);
    EXPECT_EQ(pages[sel].nameSuffix, ": Color Theme Chip 2");
    EXPECT_EQ(pages[sel].data[0], &d->templateUI.theme[2]);
    Frame();
    auto* s = (SelectColorPPGData*)pages[sel].data.back();
    Retype(Rect("Select Color", s->codeInput), "ff0000");
    Key(UILib::KeyEnter);
    EXPECT_EQ(themeColors[2], 0xFF0000);
    EXPECT_EQ(Sent("UpdateColorTheme"), 1);
}

// Closing the theme page (its close icon) closes the select-colour and presets pages with it,
// and every page's data goes with its page.
TEST_F(ColorTheme, ClosingClosesSubPages)
{
    Click(Chip(0));
    pages[Index("Select Color")].pinned = true;  // else the next page opened closes it
    Click(Button(0));
    Frame();
    EXPECT_EQ(pages.size(), 3u);
    const PropertyPage& t = pages[Index("Color Theme")];
    Click(ImVec2(t.pos.x + t.size.x - 10, t.pos.y + 10));
    Frame();
    EXPECT_TRUE(pages.empty()) << Names();
}

// The value label opens the edit-slider page on the blend factor; a typed value reaches the
// application in the theme page's next frame (the slider itself clears the changed flag).
TEST_F(ColorTheme, TypedBlendReachesTheApplication)
{
    ImRect s = Rect("Color Theme", d->slider);
    Click(ImVec2(s.Max.x - 4, s.GetCenter().y));
    int e = Index("Edit Slider");
    ASSERT_GE(e, 0);
    EXPECT_EQ(pages[e].nameSuffix, ": Color Smooth");
    Frame();
    auto* field = static_cast<UILib::UIFormLabeledItem*>(pages[Index("Edit Slider")].form->items[0]);
    Retype(Rect("Edit Slider", field->child), "0.5");
    sent.clear();
    Key(UILib::KeyEnter);
    EXPECT_EQ(d->templateUI.blend, 0.5f);
    EXPECT_EQ(themeBlend, 0.5f);
    EXPECT_EQ(sent,
              (std::vector<std::vector<std::string>>{{"TUI", "UpdateColorTheme", "ColorThemePPG", "0"}}));
}
