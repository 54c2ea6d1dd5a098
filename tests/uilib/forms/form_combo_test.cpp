#include "support/DrawnText.h"
#include "support/form_page.h"

#include "uilib/UILibFormCombo.h"
#include "uilib/UILibFormLabeled.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::FormPage;

namespace
{

std::vector<std::string> Letters(int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) v.push_back(std::string(1, (char)('A' + i)));
    return v;
}

// Combos 20 high from the top of the page.
struct ComboPage : FormPage
{
    std::vector<std::string> options;
    explicit ComboPage(int n) : options(Letters(n)) {}
    UIFormComboBox* Add(std::string name = "")
    {
        UIFormComboBox* c = form.AddComboBox(std::move(name), options);
        c->height = "20";
        return c;
    }
    ImRect List() const { return UILibCTX->DropDownRect; }
};

// The centre of the last item of a chain of nested items, each placed in the one before it,
// the first at the page's origin.
ImVec2 Centre(std::vector<UIFormItem*> chain)
{
    glm::vec2 at = {0, 0};
    for (UIFormItem* i : chain) at += i->pos;
    return ImVec2(at.x + chain.back()->dim.x / 2, at.y + chain.back()->dim.y / 2);
}

}  // namespace

// Where the list hangs outside the combo's form, a press on its rows still picks them: a
// labeled combo in a row form 20 high, and a combo at the bottom of its form.
TEST(UIFormComboBox, PicksRowsOutsideTheFormsBox)
{
    for (bool inRow : {true, false})
    {
        for (int pick : {1, 2})
        {
            ComboPage p(3);
            std::vector<UIFormItem*> chain;
            if (inRow)
            {
                UIForm* row = p.form.AddForm(UIFormFlow_LeftRight);
                row->height = "20";
                UIFormLabeledComboBox* labeled = row->AddLabeledComboBox("", p.options, "Font");
                chain = {row, labeled, &labeled->control};
            }
            else
            {
                p.form.AddSpacer(170);
                chain = {p.Add()};
            }
            UIFormComboBox* combo = static_cast<UIFormComboBox*>(chain.back());
            p.Frame();
            const ImVec2 box = Centre(chain);
            p.Click(box.x, box.y);
            ASSERT_TRUE(combo->OwnsDropDown()) << inRow;
            ASSERT_GE(p.List().Min.y + pick * combo->rowHeight, inRow ? 20 : 200);  // outside the box
            p.Click(p.List().Min.x + 10, p.List().Min.y + pick * combo->rowHeight + 10);
            EXPECT_EQ(combo->comboState.Selected, pick) << (inRow ? "row form" : "bottom");
            EXPECT_FALSE(combo->comboState.IsOpen) << (inRow ? "row form" : "bottom");
            EXPECT_EQ(UILibCTX->DropDownKind, UIDropDown_None);
        }
    }
}

// Arrow keys keep the highlighted row of a scrolling list in view.
TEST(UIFormComboBox, HighlightScrollsIntoView)
{
    ComboPage p(10);  // 200 of rows in a list of 150: overflow 50
    UIFormComboBox* combo = p.Add();
    p.Frame();
    p.Click(50, 10);
    struct Step
    {
        int key, presses;
        int hovered;
        float scroll;
    } steps[] = {
        {KeyDown, 7, 6, 0},     // 120..140 is in view
        {KeyDown, 1, 7, 0.2f},  // 140..160: its bottom on the list's
        {KeyDown, 5, 9, 1},     // the last row
        {KeyUp, 2, 7, 1},       // 140..160 shows at 90..110
        {KeyUp, 5, 2, 0.8f},    // 40..60: its top on the list's
        {KeyUp, 3, 0, 0},       // the first row
    };
    for (const Step& s : steps)
    {
        for (int i = 0; i < s.presses; i++) p.Press(s.key);
        EXPECT_EQ(combo->hoveredIndex, s.hovered);
        EXPECT_FLOAT_EQ(UILibCTX->DropDownScroll, s.scroll) << "row " << s.hovered;
    }
}

// No options: a list 0 high that shows nothing, arrows that move only within -1..0.
TEST(UIFormComboBox, NoOptions)
{
    ComboPage p(0);
    UIFormComboBox* combo = p.Add();
    p.Frame();
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "");
    combo->ArrowKeyFocus(KeyDown);
    EXPECT_EQ(combo->comboState.Selected, -1);
    combo->ArrowKeyFocus(KeyUp);
    EXPECT_EQ(combo->comboState.Selected, 0);

    p.Click(50, 10);
    ASSERT_TRUE(combo->OwnsDropDown());
    EXPECT_EQ(p.List().GetHeight(), 0);
    p.Press(KeyDown);  // the highlight: 0, though there is no row 0
    EXPECT_EQ(combo->hoveredIndex, 0);
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "");
    p.Press(KeyEnter);
    EXPECT_EQ(combo->comboState.Selected, 0);
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "");
}

TEST(UIFormComboBox, ListHeightsAndVisibleRows)
{
    ComboPage p(3);
    UIFormComboBox* combo = p.Add();
    p.Frame();
    p.Click(50, 10);
    ASSERT_TRUE(combo->OwnsDropDown());
    EXPECT_EQ(p.List().Min.y, 19);
    EXPECT_EQ(p.List().GetHeight(), 60);
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "AABC");  // the box, then the rows

    p.options = Letters(10);
    p.Click(50, 10);  // opening again takes the new options
    EXPECT_EQ(p.List().GetHeight(), 150);
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "AABCDEFGH");  // eight rows at a time

    // Scrolled to the end with rows that fill the list exactly: the rows stop at the last option.
    combo->rowHeight = 25;
    p.Click(50, 10);
    UILibCTX->DropDownScroll = 1;
    p.Frame();
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "AEFGHIJ");
}

TEST(UIFormComboBox, OpensUpwardsNearTheBottom)
{
    ComboPage p(3);
    p.size = {200, 720};
    p.ui.WindowSize = {800, 720};
    p.form.AddSpacer(690);
    p.Add();
    p.Frame();
    p.Click(50, 700);
    EXPECT_EQ(p.List().Min.y, 629);
    EXPECT_EQ(p.List().Max.y, 689);  // one pixel above the box
}

TEST(UIFormComboBox, ClicksSelectAndReportThePressOnTheClosedBox)
{
    ComboPage p(3);
    UIFormComboBox* combo = p.Add();
    p.Frame();
    p.ui.MouseMove(50, 10);
    p.ui.MouseDown();
    p.Frame();
    EXPECT_TRUE(combo->clicked);
    p.ui.MouseUp();
    p.Frame();
    EXPECT_FALSE(combo->clicked);
    p.Click(50, 10);  // on the open box
    EXPECT_FALSE(combo->clicked);

    p.Click(50, 49);  // the second row
    EXPECT_EQ(combo->comboState.Selected, 1);
    EXPECT_FALSE(combo->comboState.IsOpen);
    EXPECT_EQ(UILibCTX->DropDownKind, UIDropDown_None);
}

TEST(UIFormComboBox, Keys)
{
    ComboPage p(2);
    UIFormComboBox* combo = p.Add();
    p.Frame();
    for (int i = 0; i < 3; i++) combo->ArrowKeyFocus(KeyDown);
    EXPECT_EQ(combo->comboState.Selected, 1);
    EXPECT_TRUE(combo->focused);
    combo->ArrowKeyFocus(KeyUp);
    EXPECT_EQ(combo->comboState.Selected, 0);
    combo->comboState.Selected = 1;

    p.Click(50, 10);
    p.Press(KeyDown);
    p.Press(KeyEnter);
    EXPECT_EQ(combo->comboState.Selected, 0);  // the highlight starts before the first entry
    EXPECT_FALSE(combo->comboState.IsOpen);
    EXPECT_TRUE(combo->focused);
    EXPECT_FALSE(combo->OwnsDropDown());  // a closed list leaves the drop-down free

    p.Press(KeyEnter);  // opens again
    EXPECT_TRUE(combo->OwnsDropDown());
    p.Press(KeyEscape);
    EXPECT_FALSE(combo->comboState.IsOpen);
    EXPECT_FALSE(combo->focused);
}

TEST(UIFormComboBox, CombosWithTheSameNameAreIndependent)
{
    ComboPage p(3);
    p.form.flowMode = UIFormFlow_LeftRight;  // side by side, so that a list covers no other box
    UIFormComboBox* first = p.Add("same");
    UIFormComboBox* second = p.Add("same");
    first->width = second->width = "100";
    p.Frame();
    p.Click(50, 10);
    ASSERT_TRUE(first->OwnsDropDown());
    EXPECT_FALSE(second->OwnsDropDown());
    EXPECT_TRUE(second->GetOverlayRects().empty());
    EXPECT_EQ(p.form.overlayItems, (std::vector<int32_t>{0}));

    p.form.RemoveItem(1);  // going away, the second combo leaves the first one's list open
    p.Frame();
    EXPECT_TRUE(first->OwnsDropDown());
    EXPECT_TRUE(first->comboState.IsOpen);

    UIFormComboBox* third = p.Add("same");
    third->width = "100";
    p.Frame();
    p.Click(150, 10);  // opening another closes the first list
    EXPECT_TRUE(third->OwnsDropDown());
    EXPECT_FALSE(first->comboState.IsOpen);
    EXPECT_FALSE(first->focused);
}

TEST(UIFormComboBox, UnnamedCombosAreNumbered)
{
    ComboPage p(1);
    const std::string a = p.Add()->comboState.Name;
    EXPECT_EQ(p.Add("fonts")->comboState.Name, "fonts");
    const std::string b = p.Add()->comboState.Name;
    ASSERT_EQ(a.rfind("UIFormCombo_", 0), 0u);
    EXPECT_EQ(std::stoul(b.substr(12)), std::stoul(a.substr(12)) + 1);
}

TEST(UIFormComboBox, HiddenComboLetsGoOfItsList)
{
    ComboPage p(3);
    UIFormComboBox* combo = p.Add();
    p.Frame();
    p.Click(50, 10);
    ASSERT_TRUE(combo->OwnsDropDown());
    combo->SetCollapse(true);
    p.Frame();
    EXPECT_FALSE(combo->comboState.IsOpen);
    EXPECT_EQ(UILibCTX->DropDownKind, UIDropDown_None);
}
