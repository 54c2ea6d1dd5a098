/*
 * Turns a form item's text layout values into pixels and answers the geometry questions a
 * container asks. A value is read by std::stof, which stops at a trailing '%', so "25%" scales a
 * reference length and "25" stays pixels. Sizes, positions, margins and paddings all pass through
 * DecodeValue or DecodeValueAdd. Paddings are resolved against the item's own size, so they depend
 * on UpdateDim having set dim, while margins and positions use lengths the container passes in.
 */
#include "uilib/UILibFormItem.h"

#include "uilib/UILibGeometry.h"

#include <algorithm>

namespace UILib
{

static bool IsPercent(const LayoutValue& value) { return !value.empty() && value.back() == '%'; }

// For example, "50%" against a reference of 200 gives 100, and "50" gives 50 whatever the
// reference.
float UIFormItem::DecodeValue(const LayoutValue& value, float reference)
{
    float number = std::stof(value);
    return IsPercent(value) ? number / 100.0f * reference : number;
}

void UIFormItem::DecodeValueAdd(const LayoutValue& value, float& pixels, float& fraction)
{
    // An unset value adds nothing, so an unset side counts as zero padding or margin.
    if (value.empty()) return;
    if (IsPercent(value))
        fraction += std::stof(value) / 100.0f;
    else
        pixels += std::stof(value);
}

void UIFormItem::SizeAdd(const LayoutValue& value, float natural, float& pixels, float& fraction)
{
    if (value.empty())
        pixels += natural;
    else
        DecodeValueAdd(value, pixels, fraction);
}

float UIFormItem::GetTotalWithPadding(const LayoutValue& paddingA, const LayoutValue& paddingB, float content)
{
    if (paddingA.empty() && paddingB.empty()) return content;
    float pixels = 0, fraction = 0;
    DecodeValueAdd(paddingA, pixels, fraction);
    DecodeValueAdd(paddingB, pixels, fraction);
    if (fraction >= 1.0f) return pixels;
    // The fractions are shares of the total itself, so the total is solved for: "10" and "20%"
    // around content 80 give (10 + 80) / 0.8 = 112.5, and 20 % of that (22.5) plus 10 plus 80 is
    // 112.5 again.
    return (pixels + content) / (1.0f - fraction);
}

// "Set" is >= 0; a NaN is not set.
static bool IsSet(float v) { return v >= 0.0f; }

UIFormItem::BoxFormat UIFormItem::GetBoxFormat(const BoxFormat& format, const BoxFormat& fallback)
{
    BoxFormat r = fallback;
    // Each field replaces the fallback only when format sets it; integer colours and the font slot
    // count as set from 0 upward.
    if (IsSet(format.outlineWidth)) r.outlineWidth = format.outlineWidth;
    if (format.outlineColor >= 0) r.outlineColor = format.outlineColor;
    if (format.fillColor >= 0) r.fillColor = format.fillColor;
    if (IsSet(format.fillAlpha)) r.fillAlpha = format.fillAlpha;
    if (format.textColor >= 0) r.textColor = format.textColor;
    if (IsSet(format.underlineWidth)) r.underlineWidth = format.underlineWidth;
    if (format.fontSlot >= 0)
    {
        r.fontSlot = format.fontSlot;
        r.textScale = format.textScale;
    }
    if (IsSet(format.shadowAlpha))
    {
        r.shadowSize = format.shadowSize;
        r.shadowAlpha = format.shadowAlpha;
        r.shadowSegments = format.shadowSegments;
        r.shadowColor = format.shadowColor;
        r.shadowOffsetX = format.shadowOffsetX;
        r.shadowOffsetY = format.shadowOffsetY;
    }
    return r;
}

bool UIFormItem::IsVisible(ImRect clip, float ox, float oy)
{
    if (!visible || dim.x == 0 || dim.y == 0) return false;
    ImRect box = GetItemRect(ox, oy);
    // Strict comparisons, so a box that only touches an edge of the clip counts as outside;
    // zero-size items are never visible.
    return clip.Max.y > box.Min.y && box.Max.y > clip.Min.y && clip.Max.x > box.Min.x &&
           box.Max.x > clip.Min.x;
}

void UIFormItem::UpdateDim(float w, float h)
{
    dim = {w, h};
    UpdatePadding();
}

static float DecodeOrZero(const LayoutValue& value, float reference)
{
    return value.empty() ? 0.0f : UIFormItem::DecodeValue(value, reference);
}

void UIFormItem::UpdatePadding()
{
    // Horizontal paddings take their percentages from the item's width and vertical ones from its
    // height.
    padding.left = DecodeOrZero(paddingLeft, dim.x);
    padding.right = DecodeOrZero(paddingRight, dim.x);
    padding.top = DecodeOrZero(paddingTop, dim.y);
    padding.bottom = DecodeOrZero(paddingBottom, dim.y);
}

glm::vec2& UIFormItem::SetPos(float flowX, float flowY, float refWidth, float refHeight, float originX,
                              float originY)
{
    // An unset coordinate keeps the container's flow position; a set one is measured from the
    // origin: posX "50%" with refWidth 200 and originX 10 gives 110.
    pos.x = posX.empty() ? flowX : DecodeValue(posX, refWidth) + originX;
    pos.y = posY.empty() ? flowY : DecodeValue(posY, refHeight) + originY;
    return pos;
}

UIFormSides& UIFormItem::SetMargin(float refWidth, float refHeight)
{
    margin.left = DecodeOrZero(marginLeft, refWidth);
    margin.right = DecodeOrZero(marginRight, refWidth);
    margin.top = DecodeOrZero(marginTop, refHeight);
    margin.bottom = DecodeOrZero(marginBottom, refHeight);
    return margin;
}

glm::vec2 UIFormItem::ClampDim(glm::vec2 size) const
{
    // With minDim.x 50 and maxDim.x 30, any width becomes 50.
    return {std::max(std::min(size.x, maxDim.x), minDim.x), std::max(std::min(size.y, maxDim.y), minDim.y)};
}

glm::vec2 UIFormItem::SizeInCell(glm::vec2 reference, glm::vec2 cell, bool stretches)
{
    const bool needsNatural = (width.empty() || height.empty()) && !(stretches && stretch > 0);
    // GetAutoDim is asked only when some axis may fall back to the natural size.
    const glm::vec2 natural = needsNatural ? GetAutoDim() : glm::vec2(0.0f);
    auto axis = [&](const LayoutValue& value, float ref, float cellLength, float own)
    {
        if (!value.empty()) return DecodeValue(value, ref);
        // When width is unset, stretch 0.5 in a stretching cell of 300 gives 150.
        return stretches && stretch > 0 ? stretch * cellLength : own;
    };
    return ClampDim(
        {axis(width, reference.x, cell.x, natural.x), axis(height, reference.y, cell.y, natural.y)});
}

static float PixelPart(const LayoutValue& value)
{
    float pixels = 0, fraction = 0;
    UIFormItem::DecodeValueAdd(value, pixels, fraction);
    return pixels;
}

glm::vec2 UIFormItem::CellAutoDim()
{
    // A width of "40%" counts 0 here, so such an item asks for no width beyond its pixel margins.
    const glm::vec2 natural = width.empty() || height.empty() ? ClampDim(GetAutoDim()) : glm::vec2(0.0f);
    return {
        (width.empty() ? natural.x : PixelPart(width)) + PixelPart(marginLeft) + PixelPart(marginRight),
        (height.empty() ? natural.y : PixelPart(height)) + PixelPart(marginTop) + PixelPart(marginBottom)};
}

ImRect UIFormItem::GetItemRect(float ox, float oy) const
{
    return GetBB(ox + pos.x, oy + pos.y, dim.x, dim.y);
}

ImRect UIFormItem::GetContentRect(float ox, float oy) const
{
    return GetBB(ox + pos.x + padding.left, oy + pos.y + padding.top, dim.x - padding.left - padding.right,
                 dim.y - padding.top - padding.bottom);
}

glm::vec2 UIFormItem::PaddedDim(glm::vec2 content) const
{
    return {GetTotalWithPadding(paddingLeft, paddingRight, content.x),
            GetTotalWithPadding(paddingTop, paddingBottom, content.y)};
}

}  // namespace UILib
