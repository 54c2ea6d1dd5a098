// Option sets on a form drawn in headless frames: the bold / italic / underline toggles, the
// image button sets and the text-label option combos, clicked as a user would.
#include "blocks/FontManager.h"
#include "blocks/OptionSets.h"
#include "blocks/PropertyPage.h"
#include "support/DrawnText.h"
#include "support/form_page.h"
#include "uilib/UILibFormButtonRows.h"
#include "uilib/UILibFormLabeled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace Blocks;
using UILib::UIFormComboBox;
using UILib::UIFormLabeledComboBox;

namespace
{

// Hover fill colours the tests expect: the first for a selected image button, the second for an
// unselected one.
constexpr int SelectedHover = 0xA3BECC;
constexpr int PlainHover = 0xC6C6C6;

// A headless form page. page is what the CheckEvents calls receive, and changed is the flag they
// set.
struct OptionsPage : UITest::FormPage
{
    PropertyPage page;
    bool changed = false;

    OptionsPage() { size = {400, 580}; }
    // Screen origin of the form's items. Item positions are added to it to get screen rects.
    glm::vec2 Origin() const { return form.ItemsOrigin(0, 0); }
    void ClickIn(ImRect r) { Click(r.GetCenter().x, r.GetCenter().y); }
    // The labeled row of a combo that sits directly in the page's form.
    UIFormLabeledComboBox& RowOf(const UIFormComboBox* combo)
    {
        // Only direct items of the form are searched; a combo inside a nested form is not found.
        for (UILib::UIFormItem* item : form.items)
        {
            auto* row = dynamic_cast<UIFormLabeledComboBox*>(item);
            if (row && &row->control == combo) return *row;
        }
        // Throwing makes a test fail at once when it passes a combo that is not in the form.
        throw std::runtime_error("no such combo");
    }
    // Opens the combo's list and picks a row of it.
    void Pick(const UIFormComboBox* combo, int row)
    {
        const UIFormLabeledComboBox& r = RowOf(combo);
        // Clicking the combo's content rect, placed at its row's position, opens its drop-down
        // list.
        ClickIn(combo->GetContentRect(Origin().x + r.pos.x, Origin().y + r.pos.y));
        // Rows of the open list are taken as 20 pixels high. The click lands 20 pixels in from the
        // left, at the middle of the chosen row.
        const ImRect list = UILib::UILibCTX->DropDownRect;
        Click(list.Min.x + 20, list.Min.y + row * 20 + 10);
    }
};

}  // namespace

TEST(TextLabelOptions, CaptionsNamesAndClampedIndices)
{
    struct Case
    {
        std::vector<int> primary;
        std::vector<std::string> captions, names;
        std::vector<int> written;
    };
    // Out-of-range primaries are clamped into the three field names: 7 becomes 2 and -1 becomes 0.
    // The captions are numbered only when there is more than one primary.
    for (const Case& c : {
             Case{{1}, {"Primary Text"}, {"L_Primary0"}, {1}},
             Case{{7, -1}, {"Primary Text 1", "Primary Text 2"}, {"L_Primary0", "L_Primary1"}, {2, 0}},
         })
    {
        OptionsPage p;
        TextLabelOptionsData d;
        d.separatorOptions = {" ", ", "};
        std::vector<int> primary = c.primary;
        std::vector<int*> bound;
        // The pointers go into the local copy, so MakeOptions' write-backs show up in primary.
        for (int& v : primary) bound.push_back(&v);
        int secondary = 5, sep1 = 0, sep2 = 1;
        bool reverse = false;
        // Secondary starts at 5 and is clamped to 2, the last field index.
        d.MakeOptions(&p.form, "L", {"Name", "Type", "Size"}, bound, &sep1, {&secondary}, &sep2, reverse);

        EXPECT_EQ(primary, c.written);  // before any frame
        EXPECT_EQ(d.primaryLast, c.written);
        EXPECT_EQ(secondary, 2);
        ASSERT_EQ(d.primaryCombos.size(), c.primary.size());
        for (size_t i = 0; i < c.primary.size(); i++)
        {
            EXPECT_EQ(p.RowOf(d.primaryCombos[i]).label.text, c.captions[i]);
            EXPECT_EQ(d.primaryCombos[i]->comboState.Name, c.names[i]);
            EXPECT_EQ(d.primaryCombos[i]->comboState.Selected, c.written[i]);
        }
        EXPECT_EQ(p.RowOf(d.secondaryCombos[0]).label.text, "Secondary Text");
        EXPECT_EQ(d.secondaryCombos[0]->comboState.Name, "L_Secondary0");
        EXPECT_EQ(d.primarySeparatorCombo->comboState.Name, "L_PrimarySep");
        EXPECT_EQ(d.secondarySeparatorCombo->comboState.Name, "L_SecondSep");
        EXPECT_EQ(p.RowOf(d.secondarySeparatorCombo).label.text, "Secondary Separator");

        p.Frame();
        // After building, the combos match the stored last values, so the first check finds no
        // change.
        EXPECT_FALSE(d.CheckEvents(p.page, p.changed));  // building reports nothing
        EXPECT_FALSE(p.changed);
    }
}

// Each combo, picked by the user, reports once and writes its own binding.
TEST(TextLabelOptions, ComboChangeReportedOnceWithItsBinding)
{
    OptionsPage p;
    TextLabelOptionsData d;
    d.separatorOptions = {" ", ", ", " - "};
    // Every binding is a separate variable, so a pick can be traced to exactly one of them.
    int primary[2] = {0, 0}, secondary = 0, sep1 = 0, sep2 = 0, orientation = 0;
    bool reverse = false;
    d.MakeOptions(&p.form, "L", {"Name", "Type", "Size"}, {&primary[0], &primary[1]}, &sep1, {&secondary},
                  &sep2, reverse);
    d.MakeOrientationCombo(&p.form, "L", {"Horizontal", "Vertical"}, &orientation);
    p.Frame();

    struct Case
    {
        UIFormComboBox* combo;
        int row;
        int* binding;
    };
    // Each case picks a row different from that combo's current selection, so every pick is a
    // change.
    for (const Case& c : {Case{d.primaryCombos[1], 2, &primary[1]}, Case{d.secondaryCombos[0], 1, &secondary},
                          Case{d.primarySeparatorCombo, 2, &sep1}, Case{d.secondarySeparatorCombo, 1, &sep2},
                          Case{d.orientationCombo, 1, &orientation}})
    {
        const int before[6] = {primary[0], primary[1], secondary, sep1, sep2, orientation};
        p.Pick(c.combo, c.row);
        // Cleared so that only this check can set it.
        p.changed = false;
        EXPECT_TRUE(d.CheckEvents(p.page, p.changed)) << c.combo->comboState.Name;
        EXPECT_TRUE(p.changed);
        EXPECT_EQ(*c.binding, c.row) << c.combo->comboState.Name;
        const int after[6] = {primary[0], primary[1], secondary, sep1, sep2, orientation};
        int others = 0;
        // The six bindings are compared before and after the pick. Exactly one may differ: the
        // picked combo's own.
        for (int i = 0; i < 6; i++) others += before[i] != after[i];
        EXPECT_EQ(others, 1) << c.combo->comboState.Name;
        p.changed = false;
        // In the next frame nothing has moved, and the stored last values already match.
        p.Frame();
        EXPECT_FALSE(d.CheckEvents(p.page, p.changed));  // reported once
        EXPECT_FALSE(p.changed);
    }

    // Two changes in one frame: the primary one first, the other on the next check.
    d.primaryCombos[0]->comboState.Selected = 1;
    d.orientationCombo->comboState.Selected = 0;
    // One check handles only the primary change. Orientation still reads its old value 1 until the
    // next check.
    EXPECT_TRUE(d.CheckEvents(p.page, p.changed));
    EXPECT_EQ(primary[0], 1);
    EXPECT_EQ(orientation, 1);
    EXPECT_TRUE(d.CheckEvents(p.page, p.changed));
    EXPECT_EQ(orientation, 0);
    EXPECT_FALSE(d.CheckEvents(p.page, p.changed));
}

TEST(TextLabelOptions, ReverseCheckBox)
{
    OptionsPage p;
    TextLabelOptionsData d;
    int primary = 0, secondary = 0, sep = 0;
    bool reverse = false;
    // The same int is bound to both separators.
    d.MakeOptions(&p.form, "L", {"A", "B"}, {&primary}, &sep, {&secondary}, &sep, reverse);
    UILib::UIFormLabeledCheckBox* box = nullptr;
    for (UILib::UIFormItem* item : p.form.items)
        if (auto* b = dynamic_cast<UILib::UIFormLabeledCheckBox*>(item)) box = b;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->label.text, "Reverse Primary and Secondary");
    p.Frame();
    const glm::vec2 o = p.Origin();
    for (bool expected : {true, false})
    {
        // Clicking toggles the box, which writes reverse before any check runs.
        p.ClickIn(box->control.GetContentRect(o.x + box->pos.x, o.y + box->pos.y));
        EXPECT_EQ(reverse, expected);
        p.changed = false;
        // The check reports the toggle once; the second call finds nothing new.
        EXPECT_TRUE(d.CheckEvents(p.page, p.changed));
        EXPECT_TRUE(p.changed);
        EXPECT_FALSE(d.CheckEvents(p.page, p.changed));
        EXPECT_EQ(reverse, expected);  // the box wrote it; the check leaves it
    }
}

TEST(TextLabelOptions, Orientation)
{
    struct Case
    {
        int bound, written;
    };
    // With two options, 5 clamps to 1, -2 clamps to 0, and 1 is kept.
    for (const Case& c : {Case{5, 1}, Case{-2, 0}, Case{1, 1}})
    {
        OptionsPage p;
        TextLabelOptionsData d;
        int orientation = c.bound;
        d.MakeOrientationCombo(&p.form, "T", {"Horizontal", "Vertical"}, &orientation);
        EXPECT_EQ(orientation, c.written);
        EXPECT_EQ(d.orientationLast, c.written);
        EXPECT_EQ(d.orientationCombo->comboState.Selected, c.written);
        EXPECT_EQ(d.orientationCombo->comboState.Name, "T_Orientation");
        EXPECT_EQ(p.RowOf(d.orientationCombo).label.text, "Orientation");
    }

    // Without a binding nothing is built and the check has nothing to look at.
    OptionsPage p;
    TextLabelOptionsData d;
    d.MakeOrientationCombo(&p.form, "T", {"Horizontal"}, nullptr);
    EXPECT_TRUE(p.form.items.empty());
    EXPECT_EQ(d.orientationCombo, nullptr);
    EXPECT_FALSE(d.CheckEvents(p.page, p.changed));
}

// Separator indices outside the owner's options are clamped and written back like the others;
// an empty list has nothing to clamp into and keeps the caller's index.
TEST(TextLabelOptions, SeparatorGuards)
{
    struct Case
    {
        std::vector<std::string> options;
        int bound, written;
    };
    // With two options, 9 clamps to 1 and -4 to 0. With no options, 3 is kept.
    for (const Case& c :
         {Case{{" ", ","}, 9, 1}, Case{{" ", ","}, -4, 0}, Case{{" ", ","}, 1, 1}, Case{{}, 3, 3}})
    {
        OptionsPage p;
        TextLabelOptionsData d;
        d.separatorOptions = c.options;
        int primary = 0, sep1 = c.bound, sep2 = c.bound;
        bool reverse = false;
        d.MakeOptions(&p.form, "L", {"A"}, {&primary}, &sep1, {}, &sep2, reverse);
        EXPECT_EQ(sep1, c.written) << c.bound;
        EXPECT_EQ(sep2, c.written) << c.bound;
        EXPECT_EQ(d.primarySeparatorCombo->comboState.Selected, c.written);
        EXPECT_EQ(d.primarySeparatorLast, c.written);
        p.Frame();
        // The clamped values were stored as the last ones, so no change is reported.
        EXPECT_FALSE(d.CheckEvents(p.page, p.changed)) << c.bound;
    }

    int primary = 0;
    bool reverse = false;
    {
        // Arrow keys on a combo over an empty list move it to -1: neither reported nor written.
        OptionsPage p;  // one page at a time: each runs the UI context
        TextLabelOptionsData d;
        int sep = 4;
        d.MakeOptions(&p.form, "L", {"A"}, {&primary}, &sep, {}, &sep, reverse);
        // Arrow keys on a combo over an empty list move its selection to -1.
        d.primarySeparatorCombo->ArrowKeyFocus(UILib::KeyDown);
        EXPECT_EQ(d.primarySeparatorCombo->comboState.Selected, -1);
        p.Frame();
        // The check reports nothing for -1, and the bound 4 stays.
        EXPECT_FALSE(d.CheckEvents(p.page, p.changed));
        EXPECT_EQ(sep, 4);
    }

    // Null separator bindings: built on the first option, the user's pick reported, nothing
    // written.
    OptionsPage p;
    TextLabelOptionsData d;
    d.separatorOptions = {" ", ",", ";"};
    // Both separator bindings are null, and the combos start on option 0.
    d.MakeOptions(&p.form, "L", {"A"}, {&primary}, nullptr, {}, nullptr, reverse);
    EXPECT_EQ(d.primarySeparatorCombo->comboState.Selected, 0);
    p.Frame();
    // The secondary separator combo is picked to row 2.
    p.Pick(d.secondarySeparatorCombo, 2);
    p.changed = false;
    EXPECT_TRUE(d.CheckEvents(p.page, p.changed));
    EXPECT_TRUE(p.changed);
    // The pick is still recorded in the last value even though nothing is bound.
    EXPECT_EQ(d.secondarySeparatorLast, 2);
    EXPECT_EQ(primary, 0);
}

// A combo whose index falls outside the owner's list (shortened after building) shows no
// option and reports nothing; an index inside it shows that option.
TEST(TextLabelOptions, ComboShowsNothingForAnIndexOutsideItsList)
{
    // After shortening, -1, 3 and 7 lie outside the three options and 1 lies inside.
    for (int selected : {-1, 3, 7, 1})
    {
        OptionsPage p;
        TextLabelOptionsData d;
        d.separatorOptions = {"7", "8", "9", "5", "6", "4", "3", "2"};
        int primary = 0, sep1 = 0, sep2 = 0;
        bool reverse = false;
        d.MakeOptions(&p.form, "L", {"A"}, {&primary}, &sep1, {}, &sep2, reverse);
        d.separatorOptions = {"7", "8", "9"};  // read by the combos each frame
        d.primarySeparatorCombo->comboState.Selected = selected;
        p.Frame();
        const std::string shown = UITest::DrawnText(p.ui, 0);
        // "8" is the text of option 1 in the shortened list, so it is drawn only when index 1 is
        // selected.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '8'), selected == 1) << selected << " " << shown;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '7'), 1) << selected << " " << shown;  // the second
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '9'), 0) << selected << " " << shown;
        // Only the in-range change is reported and written to sep1. Out-of-range indices leave
        // sep1 at 0.
        EXPECT_EQ(d.CheckEvents(p.page, p.changed), selected == 1) << selected;
        EXPECT_EQ(sep1, selected == 1 ? 1 : 0) << selected;
    }
}

TEST(BIUButtons, FontsAndUnderlineToggle)
{
    OptionsPage p;
    BIUButtons biu;
    bool bold = true, italic = false, underline = false;
    // The margin string is passed through to the row.
    UILib::UIFormButtonRow* row = biu.MakeButtons(&p.form, {&bold, &italic, &underline}, "8");
    EXPECT_EQ(row->marginLeft, "8");
    ASSERT_EQ(biu.buttons.size(), 3u);
    const std::string labels[3] = {"B", "I", "U"};
    const int fonts[3] = {BaseFontB(), GetFontInd(0, 2, 2), BaseFont()};  // bold, italic, regular body
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(biu.buttons[i]->label, labels[i]);
        EXPECT_EQ(biu.buttons[i]->normalFormat.fontSlot, fonts[i]);
        EXPECT_EQ(biu.buttons[i]->normalFormat.underlineWidth, i == 2 ? 1.0f : -1.0f);
    }
    // Each button's selected state starts from its bound flag.
    EXPECT_TRUE(biu.buttons[0]->selected);
    EXPECT_FALSE(biu.buttons[2]->selected);

    p.Frame();
    EXPECT_FALSE(biu.CheckEvents(p.page, p.changed));
    const glm::vec2 o = p.Origin();
    const ImRect rowBox = row->GetItemRect(o.x, o.y);
    for (bool expected : {true, false})
    {
        // The press lands 13 pixels inside the U button, at the row's rect plus the button's
        // offset.
        p.PressAt(rowBox.Min.x + biu.buttons[2]->pos.x + 13, rowBox.Min.y + biu.buttons[2]->pos.y + 13);
        p.changed = false;
        // The toggle is reported in the press frame. Bold and italic stay as they were.
        EXPECT_TRUE(biu.CheckEvents(p.page, p.changed));
        EXPECT_TRUE(p.changed);
        EXPECT_EQ(underline, expected);
        EXPECT_TRUE(bold);
        EXPECT_FALSE(italic);
        p.Release();
        // The release frame reports nothing.
        EXPECT_FALSE(biu.CheckEvents(p.page, p.changed));
    }
}

// A flag list shorter than three, or with a null entry, binds the rest to nothing.
TEST(BIUButtons, MissingFlagsAreLeftAlone)
{
    OptionsPage p;
    BIUButtons biu;
    bool bold = false;
    // The italic entry is null and the underline entry is absent.
    UILib::UIFormButtonRow* row = biu.MakeButtons(&p.form, {&bold, nullptr}, "");
    p.Frame();
    const glm::vec2 o = p.Origin();
    const ImRect rowBox = row->GetItemRect(o.x, o.y);
    // Buttons with no binding still toggle and report. Only button 0 writes bold.
    for (int i : {1, 2, 0})
    {
        p.PressAt(rowBox.Min.x + biu.buttons[i]->pos.x + 13, rowBox.Min.y + 13);
        EXPECT_TRUE(biu.CheckEvents(p.page, p.changed)) << i;
        EXPECT_TRUE(biu.buttons[i]->selected) << i;
        EXPECT_EQ(bold, i == 0) << i;
        p.Release();
    }
}

namespace
{

// Three image buttons in a horizontal form.
template <class Set>
struct ImageSetPage : OptionsPage
{
    Set set;
    // Built in the member initializer, so the nested left-to-right strip exists before the
    // constructor adds buttons to it.
    UILib::UIForm* strip = form.AddForm(UILib::UIFormFlow_LeftRight);

    ImageSetPage()
    {
        strip->height = "30";
        // Three 48x48 buttons are added, and one frame lays them out before any click.
        for (int i = 0; i < 3; i++) set.AddButton(strip, "x", {48, 48}, {0, 0, 48, 48});
        Frame();
    }
    // The page's checks in the frame of the press, and again after the release.
    bool Check()
    {
        changed = false;
        return set.CheckEvents(page, changed);
    }
    // Presses at the button's centre and checks in that frame, then releases and requires the
    // release frame to report nothing. changed is restored to the press-frame result.
    bool ClickAndCheck(int i)
    {
        const glm::vec2 o = strip->ItemsOrigin(Origin().x, Origin().y);
        const ImVec2 c = set.buttons[i]->GetContentRect(o.x, o.y).GetCenter();
        PressAt(c.x, c.y);
        const bool reported = Check();
        const bool wasChanged = changed;
        Release();
        EXPECT_FALSE(set.CheckEvents(page, changed)) << i;
        changed = wasChanged;
        return reported;
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> s;
        for (auto* b : set.buttons) s.push_back(b->selected);
        return s;
    }
};

}  // namespace

TEST(ImageButtonSets, Look)
{
    ImageSetPage<SingleSelImageButtonSet> p;
    const UILib::UIFormSelImageButton& b = *p.set.buttons[0];
    EXPECT_EQ(b.image.scale, 0.5f);
    EXPECT_EQ(b.imageLayer, UILib::UIFormImageLayer_Over);
    EXPECT_EQ(b.cornerRadius, 2.0f);
    EXPECT_EQ(b.normalFormat.fillColor, 0xE5E5E5);
    EXPECT_EQ(b.hoverFormat.fillColor, PlainHover);
    EXPECT_EQ(b.selectedFormat.fillColor, 0xB6D2E4);
    // A new set has nothing selected, with index -1 and one clicked entry per button.
    EXPECT_EQ(p.set.index, -1);
    EXPECT_EQ(p.set.clicked.size(), 3u);
}

TEST(ImageButtonSets, SingleSelection)
{
    ImageSetPage<SingleSelImageButtonSet> p;
    EXPECT_TRUE(p.ClickAndCheck(1));
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.set.index, 1);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{false, true, false}));
    // The selected button switches its hover fill; the deselected one goes back to the plain hover
    // fill.
    EXPECT_EQ(p.set.buttons[1]->hoverFormat.fillColor, SelectedHover);

    EXPECT_TRUE(p.ClickAndCheck(2));
    EXPECT_EQ(p.set.index, 2);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(p.set.buttons[1]->hoverFormat.fillColor, PlainHover);
    EXPECT_EQ(p.set.buttons[2]->hoverFormat.fillColor, SelectedHover);

    // The selected button clicked again: nothing reported, and it stays the selected one.
    EXPECT_FALSE(p.ClickAndCheck(2));
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.set.index, 2);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{false, false, true}));

    // From code: indices outside the set are ignored; none is reported.
    for (int i : {-1, 3, 0})
    {
        p.set.ChangeSelectedIndex(i);
        p.Frame();
        EXPECT_FALSE(p.Check()) << i;
    }
    EXPECT_EQ(p.set.index, 0);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(p.set.buttons[0]->hoverFormat.fillColor, SelectedHover);
    EXPECT_EQ(p.set.buttons[2]->hoverFormat.fillColor, PlainHover);
}

TEST(ImageButtonSets, MultiSelection)
{
    ImageSetPage<MultiSelImageButtonSet> p;
    EXPECT_TRUE(p.ClickAndCheck(0));
    EXPECT_TRUE(p.ClickAndCheck(2));
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{true, false, true}));

    // Two quiet frames: the selection and hover colours hold, and index goes back to -1 once no
    // button is pressed.
    for (int frame = 0; frame < 2; frame++)
    {
        p.Frame();
        EXPECT_FALSE(p.Check());
        EXPECT_FALSE(p.changed);
        EXPECT_EQ(p.set.index, -1);
        EXPECT_EQ(p.set.buttons[0]->hoverFormat.fillColor, SelectedHover);
        EXPECT_EQ(p.set.buttons[1]->hoverFormat.fillColor, PlainHover);
    }

    const glm::vec2 o = p.strip->ItemsOrigin(p.Origin().x, p.Origin().y);
    const ImVec2 c = p.set.buttons[0]->GetContentRect(o.x, o.y).GetCenter();
    // Pressing an already-selected button in the multi set clears it. index names that button in
    // the press frame.
    p.PressAt(c.x, c.y);
    EXPECT_TRUE(p.Check());
    EXPECT_EQ(p.set.index, 0);
    EXPECT_EQ(p.Selected(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(p.set.buttons[0]->hoverFormat.fillColor, PlainHover);
}
