/*
 * Checks the form's control builders with a headless UI and no frame drawn, reading the form's
 * public fields right after building. Each Add call is traced through the form's item list, the
 * index and type tag stored on the item, and the form's list of wheel receivers. A second test
 * checks how a check box's size argument lands on the width or height string, depending on the
 * flow mode.
 */
#include "support/UITestSupport.h"
#include "support/form_support.h"

#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtonRows.h"
#include "uilib/UILibFormCollapsers.h"
#include "uilib/UILibFormGrid.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormTimeline.h"

#include <gtest/gtest.h>

using namespace UILib;

// Each builder appends one item with its class's tag; only the two rows take wheel steps.
TEST(UIFormBuilders, ControlsAreAppendedWithTheirTags)
{
    UITest::UIHeadless ui;
    UIForm form("page", UIFormFlow_TopDown, 0);
    bool flag = false, value = false, changed = false;
    int selected = 5;
    float number = 0;
    std::vector<std::string> options = {"A", "B"};
    // Pairs each returned pointer with the tag it should carry, so the loop below can compare by
    // position.
    struct Built
    {
        UIFormItem* item;
        int32_t tag;
    } built[] = {
        {form.AddButton(flag), UIFormItemType_Button},
        {form.AddTextButton(flag, "T"), UIFormItemType_TextButton},
        {form.AddSelTextButton(flag, "T"), UIFormItemType_SelTextButton},
        {form.AddImageButton(flag, 1, {8, 8}, glm::vec4(0)), UIFormItemType_ImageButton},
        {form.AddImageButton(flag, "img", {8, 8}, glm::vec4(0)), UIFormItemType_ImageButton},
        {form.AddSelImageButton(flag, 1, {8, 8}, glm::vec4(0)), UIFormItemType_SelImageButton},
        {form.AddSelImageButton(flag, "img", {8, 8}, glm::vec4(0)), UIFormItemType_SelImageButton},
        {form.AddCollapserButton(4, 4), UIFormItemType_CollapserButton},
        {form.AddCheckBox(value, -1), UIFormItemType_CheckBox},
        {form.AddCollapserCheckBox(value, changed, -1), UIFormItemType_CollapserCheckBox},
        {form.AddToggleButtons(selected, changed, options), UIFormItemType_ToggleButtons},
        {form.AddGrid(2, 2), UIFormItemType_Grid},
        {form.AddButtonRow(), UIFormItemType_ButtonRow},
        {form.AddSelButtonRow(selected), UIFormItemType_SelButtonRow},
        {form.AddSelButtonGrid(selected, 2, 3), UIFormItemType_SelButtonGrid},
        {form.AddSlider(number, flag, value, {0, 1}), UIFormItemType_Slider},
        {form.AddLabeledSlider(number, flag, value, {0, 1}), UIFormItemType_LabeledSlider},
        {form.AddAnimationTimeline(0, 1, 0), UIFormItemType_AnimationTimeline},
    };
    // Asserted first so the indexed loop cannot read past form.items.
    ASSERT_EQ(form.items.size(), std::size(built));
    for (int i = 0; i < (int)std::size(built); i++)
    {
        EXPECT_EQ(form.items[i], built[i].item);
        // Each item's index is its position in append order, 0 to 17.
        EXPECT_EQ(built[i].item->index, i);
        EXPECT_EQ(built[i].item->itemType, built[i].tag) << i;
    }
    // Positions 12 and 13 in built are AddButtonRow and AddSelButtonRow; the selectable grid at 14
    // is not listed.
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{12, 13}));
    // selected started at 5, so this shows a builder wrote the caller's variable back.
    EXPECT_EQ(selected, 0);  // the toggle strip starts at its first option
    auto* strip = static_cast<UIFormToggleButtons*>(built[10].item);
    // Growing the caller's vector after building shows whether the strip kept its own list.
    options.push_back("C");
    EXPECT_EQ(strip->options.size(), 2u);  // a copy
    auto* grid = static_cast<UIFormSelButtonGrid*>(built[14].item);
    // AddSelButtonGrid(selected, 2, 3) takes rows before columns.
    EXPECT_EQ(grid->rows, 2u);
    EXPECT_EQ(grid->columns, 3u);
    auto* timeline = static_cast<UIFormAnimationTimeline*>(built[17].item);
    EXPECT_EQ(timeline->timeline.End, 1);
    EXPECT_EQ(timeline->timeline.MajorStep, 0.2);
}

TEST(UIFormBuilders, CheckBoxSizeOnTheFlowAxis)
{
    UITest::UIHeadless ui;
    struct Case
    {
        int flow;
        float size;
        const char* width;
        const char* height;
    } cases[] = {
        {UIFormFlow_TopDown, -1, "", ""},
        {UIFormFlow_TopDown, -2, "", ""},
        {UIFormFlow_TopDown, 20, "", "20.000000"},
        {UIFormFlow_LeftRight, 0, "0.000000", ""},
        {UIFormFlow_LeftRight, -0.5f, "-0.500000", ""},
    };
    for (const Case& c : cases)
    {
        UIForm form("page", c.flow, 0);
        bool value = false, changed = false;
        // Both check box kinds in one form must meet the same expected strings.
        for (UIFormItem* box : {(UIFormItem*)form.AddCheckBox(value, c.size),
                                (UIFormItem*)form.AddCollapserCheckBox(value, changed, c.size)})
        {
            // By the table, top-down ignores -1 and -2 but puts 20 into height, while left-right
            // puts even 0 and -0.5 into width; values are written with six decimals.
            EXPECT_EQ(box->width, c.width) << c.size;
            EXPECT_EQ(box->height, c.height) << c.size;
        }
    }
}
