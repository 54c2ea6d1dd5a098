/*
 * Checks labeled items, which pair a text label with one control inside a single form child. The
 * pair splits its run between label and control in any of four flows, and sends focus and keys to
 * the control while the label takes none. Each builder tags the pair and its child with matching
 * types, registers wheel receivers where needed and binds the caller's variables. A custom child
 * is left to its creator while an owned child goes with its pair; collapsers inside pairs follow
 * outer collapsers, and collapse-all reaches nested forms.
 */
#include "support/form_page.h"
#include "support/form_support.h"

#include "uilib/UILibFormLabeled.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::FormPage;

namespace
{

// A labeled text input 20 high across a 200-wide page; the label "Name" is 28 wide.
struct LabeledPage : FormPage
{
    std::string value;
    UIFormLabeledTextInput* pair = nullptr;

    // The control is stretched so that it, not the label, takes whatever the run leaves.
    LabeledPage()
    {
        pair = form.AddLabeledTextInput(value, "Name");
        pair->height = "20";
        pair->control.stretch = 1;
    }
};

}  // namespace

TEST(UIFormLabeled, ControlAndLabelShareTheRunInEitherOrder)
{
    struct Case
    {
        int flow;
        glm::vec2 labelPos, labelDim, inputPos, inputDim;
    } cases[] = {
        {UILabelFlow_LeftOf, {0, 0}, {28, 20}, {28, 0}, {172, 20}},
        {UILabelFlow_RightOf, {172, 0}, {28, 20}, {0, 0}, {172, 20}},
        {UILabelFlow_Above, {0, 0}, {200, 13}, {0, 13}, {200, 7}},
        {UILabelFlow_Below, {0, 7}, {200, 13}, {0, 0}, {200, 7}},
    };
    for (const Case& c : cases)
    {
        LabeledPage p;
        p.pair->labelFlow = c.flow;
        p.Frame();
        SCOPED_TRACE(c.flow);
        EXPECT_EQ(p.pair->label.pos, c.labelPos);
        EXPECT_EQ(p.pair->label.dim, c.labelDim);
        EXPECT_EQ(p.pair->control.pos, c.inputPos);
        EXPECT_EQ(p.pair->control.dim, c.inputDim);
    }
    LabeledPage p;
    // An empty input adds no size, so the natural size is the label's 28 by 13.
    EXPECT_EQ(p.pair->GetAutoDim(), glm::vec2(28, 13));  // the label and an empty input
}

TEST(UIFormLabeled, FocusAndKeysGoToTheControl)
{
    LabeledPage p;
    p.value = "v";
    p.Frame();
    // A click on the control, right of the label, focuses it while the form records the pair's
    // index 0 and reports the control's type.
    p.Click(100, 10);
    ASSERT_TRUE(p.pair->control.focused);
    EXPECT_EQ(p.form.focusIndex, 0);
    EXPECT_EQ(p.form.GetFocusType(), UIFormItemType_TextInput);
    p.Type("w");
    // Escape reverts the typed w, so the bound string stays v and focus leaves both the control
    // and the form.
    p.Press(KeyEscape);
    EXPECT_FALSE(p.pair->control.focused);
    EXPECT_EQ(p.form.focusIndex, -1);
    EXPECT_EQ(p.value, "v");

    p.Click(10, 10);  // the label takes no focus
    EXPECT_FALSE(p.form.GetFocus());
}

TEST(UIFormBuilders, LabeledItemsTagsSizesAndWheelReceivers)
{
    UITest::UIHeadless ui;
    UIForm form("", UIFormFlow_LeftRight, 0);
    std::string s;
    bool b = false, changed = false;
    std::vector<std::string> options = {"a"};
    struct Case
    {
        UIFormLabeledItem* pair;
        int32_t tag, childTag;
    } cases[] = {
        {form.AddLabeledText("t", "l"), UIFormItemType_LabeledText, UIFormItemType_Text},
        {form.AddLabeledTextInput(s, "l"), UIFormItemType_LabeledTextInput, UIFormItemType_TextInput},
        {form.AddLabeledDateInput(s, "l", false), UIFormItemType_LabeledDateInput, UIFormItemType_DateInput},
        {form.AddLabeledTextMapInput(s, UITextMap::MultiLine, "l"), UIFormItemType_LabeledTextMapInput,
         UIFormItemType_TextMapInput},
        {form.AddLabeledButton(b, "l"), UIFormItemType_LabeledButton, UIFormItemType_Button},
        {form.AddLabeledTextButton(b, "t", "l"), UIFormItemType_LabeledTextButton, UIFormItemType_TextButton},
        {form.AddLabeledImage("img", {8, 8}, {0, 0, 0, 0}, "l"), UIFormItemType_LabeledImage,
         UIFormItemType_Image},
        {form.AddLabeledImageButton(b, 0, {8, 8}, {0, 0, 0, 0}, "l"), UIFormItemType_LabeledImageButton,
         UIFormItemType_ImageButton},
        {form.AddLabeledSelImageButton(b, "img", {8, 8}, {0, 0, 0, 0}, "l"),
         UIFormItemType_LabeledSelImageButton, UIFormItemType_SelImageButton},
        {form.AddLabeledCollapserButton(10, 6, "l"), UIFormItemType_LabeledCollapserButton,
         UIFormItemType_CollapserButton},
        {form.AddLabeledComboBox("", options, "l"), UIFormItemType_LabeledComboBox, UIFormItemType_ComboBox},
        {form.AddLabeledCheckBox(b, -0.5f, "l"), UIFormItemType_LabeledCheckBox, UIFormItemType_CheckBox},
        {form.AddLabeledCollapserCheckBox(b, changed, 20, "l"), UIFormItemType_LabeledCollapserCheckBox,
         UIFormItemType_CollapserCheckBox},
    };
    for (size_t i = 0; i < std::size(cases); i++)
    {
        EXPECT_EQ(cases[i].pair->itemType, cases[i].tag) << i;
        EXPECT_EQ(cases[i].pair->child->itemType, cases[i].childTag) << i;
        EXPECT_EQ(cases[i].pair->index, (int)i);
        EXPECT_EQ(cases[i].pair->label.text, "l");
    }
    // Of all these builders only the text-map one registers its pair as a wheel receiver.
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{3}));  // only the text-map input
    // A negative check-box size leaves the child's size strings empty; a positive one is written
    // with std::to_string, hence 20.000000.
    EXPECT_EQ(cases[11].pair->child->width, "");
    EXPECT_EQ(cases[11].pair->child->height, "");
    EXPECT_EQ(cases[12].pair->child->width, "20.000000");
    EXPECT_EQ(cases[12].pair->child->height, "20.000000");
    EXPECT_EQ(static_cast<UIFormComboBox*>(cases[10].pair->child)->comboState.Name, "");

    // Toggling the labeled collapser made without a flag of the caller's marks the form dirty.
    form.dirty = false;
    static_cast<UIFormCollapserButton*>(cases[9].pair->child)->ToggleState();
    EXPECT_TRUE(form.dirty);
}

// The other overloads of the labeled image, image-button and collapser builders: each child
// is built from the builder's own arguments and bound to the caller's variables.
TEST(UIFormBuilders, LabeledImageAndCollapserOverloads)
{
    UITest::UIHeadless ui;
    UIForm form("", UIFormFlow_LeftRight, 0);
    bool clicked = false, changed = false;
    // The source rectangle 16, 0, 16, 16 in a 64 by 32 image gives a 16 by 16 source and a left UV
    // edge of 16 / 64 = 0.25.
    UIFormLabeledImage* image = form.AddLabeledImage(3, {64, 32}, {16, 0, 16, 16}, "image");
    UIFormLabeledImageButton* button =
        form.AddLabeledImageButton(clicked, "icon", {8, 8}, {0, 0, 0, 0}, "button");
    UIFormLabeledSelImageButton* sel = form.AddLabeledSelImageButton(clicked, 5, {8, 8}, {0, 0, 0, 0}, "sel");
    UIFormLabeledCollapserButton* collapser = form.AddLabeledCollapserButton(10, 6, changed, "collapser");
    struct Case
    {
        UIFormLabeledItem* pair;
        UIFormItem* control;
        int32_t tag, childTag;
        const char* label;
        const UIFormImage* image;
        int32_t imageIndex;
        const char* imageName;
    } cases[] = {
        {image, &image->control, UIFormItemType_LabeledImage, UIFormItemType_Image, "image", &image->control,
         3, ""},
        {button, &button->control, UIFormItemType_LabeledImageButton, UIFormItemType_ImageButton, "button",
         &button->control.image, -1, "icon"},
        {sel, &sel->control, UIFormItemType_LabeledSelImageButton, UIFormItemType_SelImageButton, "sel",
         &sel->control.image, 5, ""},
        {collapser, &collapser->control, UIFormItemType_LabeledCollapserButton,
         UIFormItemType_CollapserButton, "collapser", nullptr, 0, ""},
    };
    for (int i = 0; i < (int)std::size(cases); i++)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.pair->itemType, c.tag);
        EXPECT_EQ(c.pair->child, c.control);
        EXPECT_EQ(c.control->itemType, c.childTag);
        EXPECT_EQ(c.pair->index, i);
        EXPECT_EQ(c.pair->label.text, c.label);
        // The collapser has no image, so its case stops after the shared checks.
        if (!c.image) continue;
        EXPECT_EQ(c.image->imageIndex, c.imageIndex);
        EXPECT_EQ(c.image->imageName, c.imageName);
    }
    EXPECT_EQ(image->control.sourceSize, glm::vec2(16, 16));
    EXPECT_EQ(image->control.uvMin, glm::vec2(0.25f, 0));
    EXPECT_EQ(button->control.clicked, &clicked);
    EXPECT_EQ(sel->control.clicked, &clicked);
    // None of these overloads registers a wheel receiver.
    EXPECT_TRUE(form.wheelReceivers.empty());

    // The collapser reports its changes to the caller's bool, not to the form's dirty flag.
    form.dirty = false;
    collapser->control.ToggleState();
    EXPECT_TRUE(changed);
    EXPECT_FALSE(form.dirty);
}

TEST(UIFormBuilders, CustomLabeledItemsStayTheirCreators)
{
    int deletions = 0;
    // Lives on the stack; the form must not delete it, and its own type tag is kept rather than
    // replaced.
    UITest::Leaf custom({20, 20}, false, UIFormItemType_Custom);
    custom.deletions = &deletions;
    UITest::Leaf* owned = new UITest::Leaf({20, 20}, false, UIFormItemType_OwnedChild);
    owned->deletions = &deletions;
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        UIFormLabeledItem* a = form.AddCustomLabeledItem("a", &custom);
        form.AddCustomLabeledItem("b", owned);
        EXPECT_EQ(a->itemType, UIFormItemType_LabeledItem);
        EXPECT_EQ(custom.itemType, UIFormItemType_Custom);
        EXPECT_EQ(custom.index, 1);
        // Both pairs are wheel receivers whatever the type of their child.
        EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{0, 1}));
    }
    EXPECT_EQ(deletions, 1);  // only the child tagged to go with its labeled item
}

TEST(UIFormCollapsers, LabeledCollapserFollowsAnOuterCollapser)
{
    UITest::UIHeadless ui;
    UIForm form("", UIFormFlow_TopDown, 0);
    UIFormCollapserButton* outer = form.AddCollapserButton(10, 6);
    UIFormLabeledCollapserButton* inner = form.AddLabeledCollapserButton(10, 6, "section");
    UIFormText* item = form.AddText("x");
    inner->control.AddItem(item);
    outer->AddItem(inner);

    // Closing the outer collapser collapses the pair, its control and the control's content.
    outer->SetState(false, false);
    EXPECT_TRUE(inner->collapsed);
    EXPECT_TRUE(inner->control.collapsed);
    EXPECT_TRUE(item->collapsed);

    // The inner control is closed while hidden; reopening the outer shows the pair, but its
    // content stays collapsed until the inner control opens.
    inner->control.SetState(false, false);  // closed while hidden
    outer->SetState(true, false);
    EXPECT_FALSE(inner->collapsed);
    EXPECT_TRUE(item->collapsed);
    inner->control.SetState(true, false);
    EXPECT_FALSE(item->collapsed);
}

TEST(UIFormCollapsers, CollapseAllReachesNestedFormsButNotCheckBoxes)
{
    UITest::UIHeadless ui;
    UIForm form("", UIFormFlow_TopDown, 0);
    UIForm* deepest = form.AddForm(UIFormFlow_TopDown)->AddForm(UIFormFlow_LeftRight);
    bool checked = true, changed = false;
    UIFormCollapserButton* button = deepest->AddCollapserButton(10, 6);
    UIFormLabeledCollapserButton* labeled = deepest->AddLabeledCollapserButton(10, 6, "l");
    UIFormCollapserCheckBox* box = deepest->AddCollapserCheckBox(checked, changed, -1);
    UIFormText* a = deepest->AddText("a");
    UIFormText* b = deepest->AddText("b");
    UIFormText* c = deepest->AddText("c");
    button->AddItem(a);
    labeled->control.AddItem(b);
    box->AddItem(c);

    deepest->dirty = false;
    // CollapseAll walks two levels of nested forms and closes the plain and labeled collapser
    // buttons; the collapser check box keeps its state and its content stays shown.
    form.CollapseAll(true);
    EXPECT_FALSE(button->open);
    EXPECT_FALSE(labeled->control.open);
    EXPECT_TRUE(box->open);
    EXPECT_TRUE(a->collapsed && b->collapsed);
    EXPECT_FALSE(c->collapsed);
    // The nested form holding the changed buttons is marked dirty.
    EXPECT_TRUE(deepest->dirty);

    form.CollapseAll(false);
    // Opening again shows both buttons' content.
    EXPECT_TRUE(button->open && labeled->control.open);
    EXPECT_FALSE(a->collapsed || b->collapsed);
}
