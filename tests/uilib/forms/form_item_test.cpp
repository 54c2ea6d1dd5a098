/*
 * Checks the base form item on its own: decoding of size strings in pixels or percentages, totals
 * with paddings, merging of box formats where unset fields inherit, visibility against a clip
 * rectangle, placement with positions, margins and paddings, and the default answers of an item
 * that takes no focus. Most checks call static helpers with literal inputs, so each expected value
 * can be traced by hand.
 */
#include "uilib/UIInputState.h"
#include "uilib/UILibFormItem.h"
#include "support/form_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace UILib;

TEST(UIFormItem, DecodeValueReadsPixelsAndPercentages)
{
    struct Case
    {
        const char* value;
        float reference;
        float expected;
    } cases[] = {
        {"50%", 300, 150},  {"12", 300, 12},    {"-10%", 200, -20}, {"12px", 300, 12},
        {"  4.5", 0, 4.5f}, {"4.000000", 0, 4}, {"1e1%", 50, 5},    {"0%", 80, 0},
    };
    // A trailing percent sign scales the number by the reference: 50% of 300 is 150, 1e1% of 50 is
    // 5; plain numbers and px read as pixels, and leading spaces are skipped.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UIFormItem::DecodeValue(c.value, c.reference), c.expected) << c.value;
    // Text that is not a number, a lone percent sign included, throws invalid_argument.
    EXPECT_THROW(UIFormItem::DecodeValue("wide", 100), std::invalid_argument);
    EXPECT_THROW(UIFormItem::DecodeValue("%", 100), std::invalid_argument);
}

TEST(UIFormItem, DecodeValueAddKeepsPixelsAndFractionsApart)
{
    float pixels = 1, fraction = 0.5f;
    // Empty text adds nothing; 10 goes to pixels (1 + 10 = 11) and 20% to the fraction (0.5 + 0.2
    // = 0.7).
    UIFormItem::DecodeValueAdd("", pixels, fraction);
    UIFormItem::DecodeValueAdd("10", pixels, fraction);
    UIFormItem::DecodeValueAdd("20%", pixels, fraction);
    EXPECT_FLOAT_EQ(pixels, 11);
    EXPECT_FLOAT_EQ(fraction, 0.7f);
}

TEST(UIFormItem, TotalWithPadding)
{
    struct Case
    {
        const char* a;
        const char* b;
        float content;
        float expected;
    } cases[] = {
        {"", "", 80, 80},      {"10", "", 80, 90},   {"10%", "10%", 80, 100}, {"5", "50%", 45, 100},
        {"60%", "50%", 80, 0}, {"4", "100%", 80, 4}, {"", "3", 0, 3},
    };
    // The result is content plus pixel paddings divided by what the fractions leave: 80 / (1 -
    // 0.2) = 100 and (45 + 5) / 0.5 = 100. Once the fractions reach 1 only the pixel paddings
    // remain: 60% with 50% gives 0, 4 with 100% gives 4.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UIFormItem::GetTotalWithPadding(c.a, c.b, c.content), c.expected)
            << "'" << c.a << "' '" << c.b << "' " << c.content;
}

TEST(UIFormItem, BoxFormatMergeInheritsNegativeFields)
{
    UIFormItem::BoxFormat fallback;
    fallback.outlineWidth = 2;
    fallback.outlineColor = 0x111111;
    fallback.fillColor = 0x222222;
    fallback.fillAlpha = 0.5f;
    fallback.fontSlot = 3;
    fallback.textScale = 1.5f;
    fallback.textColor = 0x333333;
    fallback.underlineWidth = 1;
    fallback.shadowSize = 4;
    fallback.shadowAlpha = 0.25f;
    fallback.shadowSegments = 7;
    fallback.shadowColor = 0x444444;
    fallback.shadowOffsetX = 2;
    fallback.shadowOffsetY = 3;

    // Nothing set: the fallback whole.
    UIFormItem::BoxFormat unset;
    unset.textScale = 2.0f;  // travels with the unset font slot
    unset.shadowSize = 6;    // travels with the unset shadow alpha
    unset.fillAlpha = NAN;   // not a setting
    // Negative fields are unset and take the fallback; the text scale follows whether the font
    // slot is set, and the shadow size whether the shadow alpha is, so both come from the fallback
    // here.
    UIFormItem::BoxFormat m = UIFormItem::GetBoxFormat(unset, fallback);
    EXPECT_EQ(m.outlineWidth, 2);
    EXPECT_EQ(m.outlineColor, 0x111111);
    EXPECT_EQ(m.fillColor, 0x222222);
    EXPECT_EQ(m.fillAlpha, 0.5f);
    EXPECT_EQ(m.fontSlot, 3);
    EXPECT_EQ(m.textScale, 1.5f);
    EXPECT_EQ(m.textColor, 0x333333);
    EXPECT_EQ(m.underlineWidth, 1);
    EXPECT_EQ(m.shadowSize, 4);
    EXPECT_EQ(m.shadowSegments, 7);
    EXPECT_EQ(m.shadowColor, 0x444444u);

    // Set fields win; zero counts as set.
    UIFormItem::BoxFormat set;
    set.outlineWidth = 0;
    set.fillColor = 0;
    set.fontSlot = 0;
    set.textScale = 2.0f;
    set.shadowAlpha = 0;
    m = UIFormItem::GetBoxFormat(set, fallback);
    EXPECT_EQ(m.outlineWidth, 0);
    EXPECT_EQ(m.outlineColor, 0x111111);
    EXPECT_EQ(m.fillColor, 0);
    EXPECT_EQ(m.fontSlot, 0);
    EXPECT_EQ(m.textScale, 2.0f);
    EXPECT_EQ(m.shadowAlpha, 0);
    // A set shadow alpha takes the whole shadow block from this format, so size, segments and
    // offset keep the values a new BoxFormat starts with.
    EXPECT_EQ(m.shadowSize, -1);  // the whole block from the format
    EXPECT_EQ(m.shadowSegments, 15);
    EXPECT_EQ(m.shadowOffsetX, 1);
}

TEST(UIFormItem, VisibleOnlyWithAreaInsideTheClip)
{
    UIFormItem item(UIFormItemType_Spacer);
    const ImRect clip(0, 100, 200, 300);
    item.pos = {10, 0};
    item.dim = {0, 20};
    // The item is tested at the given offset plus its position: at y 80 it covers 80 to 100 and
    // only touches the clip's top at 100, which does not count; at x 190 its left edge is 200, the
    // clip's right edge.
    EXPECT_FALSE(item.IsVisible(clip, 0, 120));  // no width
    item.dim = {50, 20};
    EXPECT_TRUE(item.IsVisible(clip, 0, 120));
    EXPECT_FALSE(item.IsVisible(clip, 0, 80));  // ends exactly at the clip's top edge
    EXPECT_TRUE(item.IsVisible(clip, 0, 81));
    EXPECT_FALSE(item.IsVisible(clip, 190, 120));  // starts at the right edge
    item.visible = false;
    EXPECT_FALSE(item.IsVisible(clip, 0, 120));
}

TEST(UIFormItem, PositionMarginsAndPaddings)
{
    UIFormItem item(UIFormItemType_Spacer);
    item.posX = "25%";
    // A set posX is decoded against the width and added to the origin, 25% of 400 + 8 = 108; an
    // unset coordinate keeps the flow position.
    EXPECT_FLOAT_EQ(item.SetPos(3, 7, 400, 100, 8, 9).x, 108);
    EXPECT_FLOAT_EQ(item.pos.y, 7);  // unset: the flow position
    item.posX.clear();
    item.posY = "10";
    item.SetPos(3, 7, 400, 100, 8, 9);
    // posY 10 plus origin 9 gives 19, while x falls back to the flow value 3.
    EXPECT_EQ(item.pos, glm::vec2(3, 19));

    item.marginLeft = "10%";
    item.marginBottom = "4";
    // Margins decode against the reference size, 10% of 200 being 20; unset sides are 0.
    UIFormSides m = item.SetMargin(200, 50);
    EXPECT_FLOAT_EQ(m.left, 20);
    EXPECT_FLOAT_EQ(m.right, 0);
    EXPECT_FLOAT_EQ(m.bottom, 4);

    item.paddingLeft = "10%";
    item.paddingTop = "2";
    item.paddingBottom = "50%";
    // Paddings decode against the item's own size: 10% of 100 and 50% of 40.
    item.UpdateDim(100, 40);
    EXPECT_FLOAT_EQ(item.padding.left, 10);
    EXPECT_FLOAT_EQ(item.padding.top, 2);
    EXPECT_FLOAT_EQ(item.padding.bottom, 20);
    const ImRect content = item.GetContentRect(1000, 2000);
    // Content starts at offset plus position plus padding, 1000 + 3 + 10 and 2000 + 19 + 2, and
    // ends at 1000 + 3 + 100 and 2000 + 19 + 40 - 20.
    EXPECT_EQ(content.Min, ImVec2(1013, 2021));
    EXPECT_EQ(content.Max, ImVec2(1103, 2039));
    EXPECT_EQ(item.GetFocusedRect(1000, 2000).Min, content.Min);
}

TEST(UIFormItem, BaseItemTakesNoFocusAndDropsItOnKeys)
{
    UIFormItem item(UIFormItemType_Spacer);
    item.minDim = {3, 4};
    // The base item's natural size is its minimum size.
    EXPECT_EQ(item.GetAutoDim(), glm::vec2(3, 4));
    EXPECT_FALSE(item.SetFocus(true, UIFocusForward, false));
    EXPECT_FALSE(item.SetNextFocus(UIFocusForward, true));
    EXPECT_FALSE(item.EscKeyFocus());
    EXPECT_FALSE(item.EnterKeyFocus());
    EXPECT_FALSE(item.ArrowKeyFocus(UILib::KeyRight));
    EXPECT_FALSE(item.ProcessKeyDown(65));
    EXPECT_EQ(item.GetFocusType(), -1);
    EXPECT_FALSE(item.GetOverlayState());
    EXPECT_TRUE(item.GetOverlayRects().empty());
    EXPECT_FALSE(item.ScrollChange(0, 0, 1));
    item.SetCollapse(true);
    EXPECT_TRUE(item.collapsed);
}
