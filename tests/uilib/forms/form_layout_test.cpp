/*
 * Checks how a form lays out its children along its flow axis: fixed sizes, stretch weights
 * sharing the space left over, cross-axis fill, margins and paddings, positioned children
 * splitting the run, size limits and overflow. It also covers when layout reruns, the natural size
 * a form reports, removal and insertion with the renumbering of every stored child index,
 * ownership of custom items, resetting a form, keeping the scroll offset steady when content
 * length changes, and defaults taken from the context. Local helpers add fixed-height leaves and
 * stretching spacers.
 */
#include "support/UITestSupport.h"
#include "support/form_support.h"

#include "uilib/UILibForm.h"
#include "uilib/UILibFormStatic.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::AddLeaf;
using UITest::Leaf;

namespace
{

// A leaf with a fixed flow-axis height string, such as 30.
UIFormItem* Fixed(UIForm& form, const char* height)
{
    Leaf* leaf = AddLeaf(form);
    leaf->height = height;
    return leaf;
}

// An empty spacer given a stretch weight, so it takes a share of the flow-axis space the fixed
// children leave.
UIFormItem* Stretch(UIForm& form, float weight)
{
    UIFormItem* s = form.AddSpacer("");
    s->stretch = weight;
    return s;
}

}  // namespace

TEST(UIFormLayout, SpacerTakesWhatTheOthersLeave)
{
    UIForm form("page", UIFormFlow_TopDown, 0);
    Leaf* text = AddLeaf(form, {40, 20});
    UIFormItem* spacer = Stretch(form, 1);
    UIFormItem* button = Fixed(form, "30");
    form.UpdateDim(200, 100);
    // Out of 100, the text takes 20 and the fixed item 30, leaving 50 for the spacer; every child
    // fills the 200 cross axis.
    EXPECT_EQ(text->dim, glm::vec2(200, 20));  // fills the cross axis, natural on the flow axis
    EXPECT_EQ(spacer->dim, glm::vec2(200, 50));
    EXPECT_EQ(button->dim, glm::vec2(200, 30));
    EXPECT_EQ(form.contentDim, glm::vec2(200, 100));
    // A completed layout clears dirty.
    EXPECT_FALSE(form.dirty);
}

TEST(UIFormLayout, StretchWeights)
{
    struct Case
    {
        std::vector<float> weights;
        std::vector<float> expected;
    } cases[] = {
        {{0.25f, 0.25f}, {12.5f, 12.5f}},  // below 1 in total: each its own fraction
        {{0.5f}, {25}},
        {{3}, {50}},  // above 1 counts as 1
        {{1, 3}, {25, 25}},
        {{0.5f, 1}, {50.0f / 3, 100.0f / 3}},
    };
    for (const Case& c : cases)
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        AddLeaf(form, {40, 20});
        std::vector<UIFormItem*> spacers;
        for (float w : c.weights) spacers.push_back(Stretch(form, w));
        Fixed(form, "30");
        form.UpdateDim(200, 100);
        for (size_t i = 0; i < spacers.size(); i++)
            EXPECT_NEAR(spacers[i]->dim.y, c.expected[i], 1e-4) << c.weights.size() << " weights, #" << i;
    }
}

TEST(UIFormLayout, HorizontalFormMirrorsTheAxes)
{
    UIForm form("", UIFormFlow_LeftRight, 0);
    form.paddingLeft = "10";
    Leaf* a = AddLeaf(form, {30, 8});
    a->marginRight = "5";
    UIFormItem* s = Stretch(form, 1);
    Leaf* b = AddLeaf(form, {20, 8});
    b->height = "50%";
    // The 10 padding leaves 190 across; a takes 30 plus its 5 margin and b 20, so the spacer gets
    // 190 - 35 - 20 = 135. b's 50% height is of the 40 cross size.
    form.UpdateDim(200, 40);
    EXPECT_EQ(a->dim, glm::vec2(30, 40));
    EXPECT_EQ(s->dim, glm::vec2(135, 40));
    EXPECT_EQ(b->dim, glm::vec2(20, 20));
    EXPECT_EQ(form.contentDim, glm::vec2(190, 40));
}

TEST(UIFormLayout, OverfullContentScrollsAndStretchGetsNothing)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    Fixed(form, "80");
    UIFormItem* s = Stretch(form, 1);
    Fixed(form, "60")->marginTop = "10";
    form.UpdateDim(200, 100);
    // 80 + 10 + 60 = 150 exceeds 100, so the spacer gets 0, the content is 150 long and the form
    // reports overflow.
    EXPECT_EQ(s->dim.y, 0);
    EXPECT_EQ(form.contentDim.y, 150);
    EXPECT_TRUE(form.Overflows(true));
}

TEST(UIFormLayout, PositionedChildSplitsTheRuns)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    form.paddingTop = "10";
    form.paddingBottom = "10";
    UIFormItem* before = Stretch(form, 1);
    Leaf* marker = AddLeaf(form);
    marker->posY = "50%";
    marker->height = "20";
    marker->marginTop = "7";  // positioned: its leading margin takes no room
    UIFormItem* after = Stretch(form, 1);
    // The paddings leave 300. The marker's 50% places it at 150, so the run before it is 150 long
    // and the run after it 300 - 150 - 20 = 130.
    form.UpdateDim(100, 320);
    EXPECT_EQ(before->dim.y, 150);
    EXPECT_EQ(after->dim.y, 130);
    EXPECT_EQ(form.contentDim.y, 300);
}

TEST(UIFormLayout, SizeLimitsMinimumWins)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    Leaf* a = AddLeaf(form, {10, 20});
    a->minDim = {0, 50};
    a->maxDim = {60, 30};
    UIFormItem* s = Stretch(form, 1);
    s->maxDim.y = 5;
    form.UpdateDim(200, 100);
    // The width fills to 200 and is cut to the maximum 60; for the height the maximum 30 and
    // minimum 50 conflict, and the minimum wins.
    EXPECT_EQ(a->dim, glm::vec2(60, 50));
    EXPECT_EQ(s->dim.y, 5);
}

TEST(UIFormLayout, LaysOutOnlyWhenSizeChangesOrAsked)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    UIFormItem* a = Fixed(form, "30");
    // A zero width is no usable size: nothing is laid out and dirty stays set.
    form.UpdateDim(0, 100);  // no usable size: stays dirty, no content
    EXPECT_TRUE(form.dirty);
    EXPECT_EQ(a->dim, glm::vec2(0, 0));
    form.UpdateDim(200, 100);
    a->height = "40";
    // Same size and not dirty, so the pass is skipped and the new height waits until
    // RequestUpdate.
    form.UpdateDim(200, 100);
    EXPECT_EQ(a->dim.y, 30);
    form.RequestUpdate();
    form.UpdateDim(200, 100);
    EXPECT_EQ(a->dim.y, 40);
    // A new size alone starts a pass, which clears dirty.
    form.UpdateDim(200, 50);
    EXPECT_FALSE(form.dirty);
}

TEST(UIFormLayout, ItemAddedAfterLayoutIsSizedNextPass)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    Fixed(form, "30");
    form.UpdateDim(200, 100);
    UIFormItem* late = form.AddSpacer(12.0f);
    // Adding a child marks the form dirty so the next pass sizes it even at an unchanged size.
    EXPECT_TRUE(form.dirty);
    form.UpdateDim(200, 100);
    EXPECT_EQ(late->dim, glm::vec2(200, 12));
}

TEST(UIFormLayout, NaturalSize)
{
    UIForm v("", UIFormFlow_TopDown, 0);
    for (float h : {20.0f, 30.0f})
    {
        Leaf* leaf = AddLeaf(v, {h * 2, h});
        leaf->marginTop = "5";
        leaf->marginBottom = "5";
    }
    // The height sums children and margins, 5 + 20 + 5 + 5 + 30 + 5 = 70; the width is the widest
    // child, 60.
    EXPECT_EQ(v.GetAutoDim(), glm::vec2(60, 70));
    v.items[0]->marginLeft = "8";  // widest margins and widest child apart
    v.items[1]->width = "10%";     // no pixels: the other child's 40 stays the widest
    v.items[1]->marginRight = "10%";
    v.paddingTop = "10";
    // The widest pixel margin 8 and widest pixel child 40 add to 48; the percentage width gives no
    // pixels, and its 10% with the 10% margin leave 0.8, so 48 / 0.8 = 60. The padding adds 10 to
    // the height, 80.
    EXPECT_EQ(v.GetAutoDim(), glm::vec2(48 / 0.8f, 80));
    v.items[1]->collapsed = true;
    // A collapsed child drops out with its fractions and margins: 5 + 20 + 5 + 10 = 40 high and 48
    // wide.
    EXPECT_EQ(v.GetAutoDim(), glm::vec2(48, 40));

    UIForm h("", UIFormFlow_LeftRight, 0);
    AddLeaf(h, {20, 5})->width = "50%";
    AddLeaf(h, {30, 9});
    // Across, the 50% child gives no pixels but halves what is left: 30 / 0.5 = 60.
    EXPECT_EQ(h.GetAutoDim(), glm::vec2(60, 9));
    EXPECT_EQ(UIForm("", UIFormFlow_TopDown, 0).GetAutoDim(), glm::vec2(0, 0));
}

TEST(UIFormLayout, RemoveItemsPrintsAndRenumbers)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    std::vector<Leaf*> leaves;
    for (int i = 0; i < 5; i++) leaves.push_back(AddLeaf(form));
    form.wheelReceivers = {1, 3, 4};
    form.UpdateDim(100, 100);
    testing::internal::CaptureStdout();
    // The range is half-open, so children 1 and 2 go, each printed as it is deleted.
    form.RemoveItems(1, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "    Form deleting item: 1\n    Form deleting item: 2\n");
    ASSERT_EQ(form.items.size(), 3u);
    EXPECT_EQ(form.items[1], leaves[3]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(form.items[i]->index, i);
    // Wheel receivers in the range are dropped and those after it move down by 2: 3 and 4 become 1
    // and 2.
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(form.dirty);

    form.RemoveItem(0);
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(form.items[0], leaves[3]);
    // Ranges that start below 0, end before they start or run past the end are ignored, as is an
    // index past the last child.
    for (auto range : {std::pair{-1, 1}, std::pair{1, 0}, std::pair{0, 3}})
        form.RemoveItems(range.first, range.second);
    form.RemoveItem(2);
    EXPECT_EQ(form.items.size(), 2u);
}

TEST(UIFormLayout, RemovalFixesEveryChildIndex)
{
    // Children 0..5; focus on 4, previous focus 1, overlays open on 2 and 5, owner 5.
    struct Case
    {
        int start, end;
        int focus, prevFocus, owner;
        std::vector<int32_t> overlays;
    } cases[] = {
        {0, 1, 3, 0, 4, {1, 4}},   // all before the range move down
        {4, 5, -1, 1, 4, {2, 4}},  // the focused child goes
        {1, 3, 2, -1, 3, {3}},     // the previous focus and one overlay go
        {5, 6, 4, 1, -1, {2}},     // the overlay owner goes
        {0, 6, -1, -1, -1, {}},
    };
    for (const Case& c : cases)
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        form.active = false;
        int deleted = 0;
        std::vector<Leaf*> leaves;
        for (int i = 0; i < 6; i++)
        {
            leaves.push_back(UITest::AddFocusable(form));
            leaves.back()->deletions = &deleted;
        }
        leaves[4]->focused = true;
        form.focusIndex = 4;
        form.prevFocusIndex = 1;
        form.overlayOwner = 5;
        form.overlayItems = {2, 5};
        form.overlayRects = {ImRect(0, 0, 1, 1), ImRect(2, 2, 3, 3)};
        form.wheelReceivers = {0, 5};
        form.RemoveItems(c.start, c.end);
        // Each child in the range is deleted once.
        EXPECT_EQ(deleted, c.end - c.start);
        EXPECT_EQ(form.focusIndex, c.focus) << c.start << ".." << c.end;
        EXPECT_EQ(form.prevFocusIndex, c.prevFocus) << c.start << ".." << c.end;
        EXPECT_EQ(form.overlayOwner, c.owner) << c.start << ".." << c.end;
        EXPECT_EQ(form.overlayItems, c.overlays) << c.start << ".." << c.end;
        // Overlay rectangles are dropped together with their items.
        EXPECT_EQ(form.overlayRects.size(), c.overlays.size());
        if (c.focus >= 0)
        {
            // A kept focus index still points at the child that holds focus.
            EXPECT_TRUE(form.items[c.focus]->GetFocus());
        }
    }
}

TEST(UIFormLayout, CustomItemsOutliveTheirForm)
{
    int deleted = 0;
    Leaf custom({10, 10}, false, UIFormItemType_Custom);
    custom.deletions = &deleted;
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        AddLeaf(form)->deletions = &deleted;
        // AddCustomItem returns the new index; removing the custom item does not delete it, and it
        // can be added again.
        EXPECT_EQ(form.AddCustomItem(&custom), 1);
        AddLeaf(form)->deletions = &deleted;
        form.RemoveItem(1);
        EXPECT_EQ(deleted, 0);
        form.AddCustomItem(&custom);
    }
    // Only the two leaves are counted; the custom item was deleted neither when removed nor when
    // the form ended.
    EXPECT_EQ(deleted, 2);
}

TEST(UIFormLayout, ResetFormEmptiesAndForgetsChildren)
{
    int deleted = 0;
    UIForm form("a", UIFormFlow_TopDown, 0);
    form.active = false;
    form.scrollable = false;
    for (int i = 0; i < 3; i++) UITest::AddFocusable(form)->deletions = &deleted;
    form.AddForm(UIFormFlow_LeftRight);
    form.UpdateDim(100, 10);
    form.focusIndex = 2;
    form.prevFocusIndex = 1;
    form.overlayOwner = 0;
    form.overlayItems = {0};
    form.overlayRects = {ImRect()};
    form.scroll = 0.5f;
    form.backgroundColor = 0x123456;
    form.outlineWidth = 2;
    // ResetForm deletes every child, the nested form included, clears all stored indices and the
    // scroll state, resets the look and takes the new name, flow and index, while scrollable and
    // active are kept.
    form.ResetForm("b", UIFormFlow_LeftRight, 7);
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(form.items.empty());
    EXPECT_TRUE(form.wheelReceivers.empty());
    EXPECT_TRUE(form.overlayItems.empty() && form.overlayRects.empty());
    EXPECT_EQ(form.focusIndex, -1);
    EXPECT_EQ(form.prevFocusIndex, -1);
    EXPECT_EQ(form.overlayOwner, -1);
    EXPECT_EQ(form.formName, "b");
    EXPECT_EQ(form.flowMode, UIFormFlow_LeftRight);
    EXPECT_EQ(form.index, 7);
    EXPECT_EQ(form.scroll, 0);
    EXPECT_EQ(form.contentDim, glm::vec2(0, 0));
    EXPECT_EQ(form.backgroundColor, -1);
    EXPECT_EQ(form.outlineWidth, 0);
    EXPECT_TRUE(form.dirty);
    EXPECT_FALSE(form.scrollable);  // kept
    EXPECT_FALSE(form.active);
}

TEST(UIFormLayout, ScrollAdjustKeepsTheViewSteady)
{
    // Box 100 high, content 300 -> overflow 200.
    auto make = [](UIForm& form, float contentHeight, float scroll)
    {
        Leaf* leaf = AddLeaf(form);
        leaf->height = std::to_string(contentHeight);
        form.UpdateDim(100, 100);
        form.scroll = scroll;
        return leaf;
    };
    struct Case
    {
        float from, to, scroll;
        float expectedScroll, expectedContent;
    } cases[] = {
        {300, 500, 0.5f, 0.25f, 500},  // the same pixel offset (100) in a longer range
        {300, 200, 0.25f, 0.5f, 200},
        {300, 200, 0.75f, 0.75f, 300},  // shrank under the view: old length kept, scroll stays
        {300, 200, 0.5f, 0.5f, 300},    // at the end while shrinking: the same
        {300, 100, 0.5f, 0.5f, 300},    // no range left reads as past the end
        {100, 300, 0.5f, 0.0f, 300},    // there was no range
        {100, 100, 0.5f, 0.5f, 100},
    };
    for (const Case& c : cases)
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        Leaf* leaf = make(form, c.from, c.scroll);
        leaf->height = std::to_string(c.to);
        // The box stays 100 by 100, so the new height is applied only through RequestUpdate.
        form.RequestUpdate();
        form.UpdateDim(100, 100);
        EXPECT_FLOAT_EQ(form.scroll, c.expectedScroll) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(form.contentDim.y, c.expectedContent) << c.from << " -> " << c.to;
    }
}

TEST(UIFormBuilders, SpacersOnTheFlowAxis)
{
    UIForm v("", UIFormFlow_TopDown, 0);
    UIFormSpacer* s = v.AddSpacer("");
    // An empty size makes a stretching spacer of weight 1; a given size goes on the flow axis with
    // no stretch.
    EXPECT_EQ(s->stretch, 1.0f);
    EXPECT_TRUE(s->width.empty() && s->height.empty());
    s = v.AddSpacer("12");
    EXPECT_EQ(s->height, "12");
    EXPECT_TRUE(s->width.empty());
    EXPECT_EQ(s->stretch, 0);
    // A float size is written with std::to_string, hence 8.000000.
    EXPECT_EQ(v.AddSpacer(8.0f)->height, "8.000000");
    EXPECT_EQ(s->itemType, UIFormItemType_Spacer);
    EXPECT_EQ(s->index, 1);

    UIForm h("", UIFormFlow_LeftRight, 0);
    s = h.AddSpacer(8.0f);
    EXPECT_EQ(s->width, "8.000000");
    EXPECT_TRUE(s->height.empty());
    h.flowMode = UIFormFlow_TopDown;  // decided when built
    EXPECT_EQ(s->width, "8.000000");
}

TEST(UIFormBuilders, InsertingKeepsIndicesConsistent)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    for (int i = 0; i < 4; i++) AddLeaf(form);
    // Positions before the start or past the end append the spacer.
    EXPECT_EQ(form.InsertSpacer(-3, 5.0f)->index, 4);
    EXPECT_EQ(form.InsertSpacer(99, "")->index, 5);
    EXPECT_EQ(form.items.size(), 6u);

    UIForm f("", UIFormFlow_TopDown, 0);
    Leaf* a = AddLeaf(f);
    Leaf* b = UITest::AddFocusable(f);
    Leaf* c = AddLeaf(f);
    f.wheelReceivers = {2};
    b->focused = true;
    f.focusIndex = 1;
    // Inserting at 1 shifts later children up: wheel receiver 2 becomes 3, focus moves from 1 to
    // 2, and the new form is added as receiver 1 after the existing ones.
    UIForm* inserted = f.InsertForm(1, UIFormFlow_LeftRight);
    ASSERT_EQ(f.items.size(), 4u);
    EXPECT_EQ(f.items[0], a);
    EXPECT_EQ(f.items[1], inserted);
    EXPECT_EQ(f.items[2], b);
    EXPECT_EQ(f.items[3], c);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f.items[i]->index, i);
    EXPECT_EQ(f.wheelReceivers, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(f.focusIndex, 2);
    // The inserted form is inactive but scrollable, unlike the form added by AddForm below.
    EXPECT_FALSE(inserted->active);
    EXPECT_TRUE(inserted->scrollable);
    EXPECT_EQ(inserted->flowMode, UIFormFlow_LeftRight);
}

TEST(UIFormBuilders, NestedFormsAndCustomItems)
{
    UIForm form("page", UIFormFlow_TopDown, 3);
    EXPECT_EQ(form.itemType, UIFormItemType_Form);
    // A top-level form starts active, scrollable and dirty with the given index.
    EXPECT_TRUE(form.active && form.scrollable && form.dirty);
    EXPECT_EQ(form.index, 3);
    AddLeaf(form);
    UIForm* nested = form.AddForm(UIFormFlow_LeftRight);
    EXPECT_EQ(nested->index, 1);
    EXPECT_TRUE(nested->formName.empty());
    EXPECT_FALSE(nested->active);
    EXPECT_FALSE(nested->scrollable);
    // A nested form is registered as a wheel receiver, and so is a custom item.
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{1}));
    Leaf custom({1, 1}, false, UIFormItemType_Custom);
    EXPECT_EQ(form.AddCustomItem(&custom), 2);
    EXPECT_EQ(custom.itemType, UIFormItemType_Custom);
    EXPECT_EQ(form.wheelReceivers, (std::vector<int32_t>{1, 2}));
    form.RemoveItem(2);

    // Nested forms lay themselves out inside their parent's pass.
    nested->height = "40";
    UIFormItem* inner = Stretch(*nested, 1);
    // The nested form's 40 height is set in the parent's pass, and its spacer fills it.
    form.UpdateDim(300, 100);
    EXPECT_EQ(nested->dim, glm::vec2(300, 40));
    EXPECT_EQ(inner->dim, glm::vec2(300, 40));
}

TEST(UIFormBuilders, ScrollBarStyleFollowsTheContext)
{
    UIFormatScroller plain;
    UIForm before("", UIFormFlow_TopDown, 0);
    // Built before any context exists, the form keeps the default scroller format.
    EXPECT_EQ(before.scrollerFormat.ThumbColor, plain.ThumbColor);  // no context yet
    UITest::UIHeadless ui;
    UILibCTX->DefaultScroller.TrackColor = 0x010203;
    UIForm form("", UIFormFlow_TopDown, 0);
    // With a context the form copies its default track color, while the other colors stay at fixed
    // values.
    EXPECT_EQ(form.scrollerFormat.TrackColor, 0x010203);
    EXPECT_EQ(form.scrollerFormat.ThumbColor, 0xAAC1CE);
    EXPECT_EQ(form.scrollerFormat.HoverColor, 0x9CB4C3);
    EXPECT_EQ(form.scrollerFormat.PressedColor, 0x7C9AAD);
}
