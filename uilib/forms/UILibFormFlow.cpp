/*
 * Measures and lays out a run of items that flow along one axis. UIFormFlowAutoDim works out the
 * size a run needs. Along the axis it sums each item's size and margins; across it, it takes the
 * largest size and the largest margins. Pixels and fractions are kept in separate totals until
 * FractionTotal joins them. UIFormRunLayout makes two passes over the same items: the first fixes
 * explicit and natural lengths, sums the stretch weights and takes all of this from `length`. The
 * second shares what is left among the stretched items, clamps every size and hands it to
 * UpdateDim.
 */
#include "uilib/UILibFormFlow.h"

#include <algorithm>

namespace UILib
{

glm::vec2 UIFormFlowAutoDim(const std::vector<UIFormItem*>& items, bool vertical,
                            const UIFormNaturalSize& natural)
{
    float alongPixels = 0, alongFraction = 0;
    float crossPixels = 0, crossFraction = 0, crossMarginPixels = 0, crossMarginFraction = 0;
    for (UIFormItem* c : items)
    {
        const LayoutValue& along = vertical ? c->height : c->width;
        const LayoutValue& across = vertical ? c->width : c->height;
        // natural is asked only when the item lacks a layout value on at least one axis; otherwise
        // zeros are passed to SizeAdd.
        const glm::vec2 own = along.empty() || across.empty() ? natural(*c) : glm::vec2(0.0f);
        UIFormItem::SizeAdd(along, vertical ? own.y : own.x, alongPixels, alongFraction);
        UIFormItem::DecodeValueAdd(vertical ? c->marginTop : c->marginLeft, alongPixels, alongFraction);
        UIFormItem::DecodeValueAdd(vertical ? c->marginBottom : c->marginRight, alongPixels, alongFraction);

        // Cross size and cross margins are maxed separately, so they may come from different
        // items. For example, item A is 100 px across with no margins and item B is 50 px with
        // margins of 10+10; the cross total is 100+20=120 px.
        float px = 0, fr = 0;
        UIFormItem::SizeAdd(across, vertical ? own.x : own.y, px, fr);
        crossPixels = std::max(crossPixels, px);
        crossFraction = std::max(crossFraction, fr);
        px = 0, fr = 0;
        UIFormItem::DecodeValueAdd(vertical ? c->marginLeft : c->marginTop, px, fr);
        UIFormItem::DecodeValueAdd(vertical ? c->marginRight : c->marginBottom, px, fr);
        crossMarginPixels = std::max(crossMarginPixels, px);
        crossMarginFraction = std::max(crossMarginFraction, fr);
    }
    // Pixel and fraction sums are joined only here, after every item has been added.
    const float along = UIFormItem::FractionTotal(alongPixels, alongFraction);
    const float across =
        UIFormItem::FractionTotal(crossPixels + crossMarginPixels, crossFraction + crossMarginFraction);
    return vertical ? glm::vec2(across, along) : glm::vec2(along, across);
}

glm::vec2 UIFormRunLayout(const std::vector<UIFormItem*>& items, glm::vec2 inner, bool vertical, float length,
                          const UIFormNaturalSize& natural)
{
    const UIFormFlowView f{vertical};
    std::vector<glm::vec2> sizes(items.size(), glm::vec2(0.0f));
    float remaining = length, weights = 0;

    // First pass: a fixed size is decoded against the inner length, a stretched item adds its
    // weight (capped at 1) and keeps 0, and any other item takes its natural length. Remaining
    // loses each length plus the trailing margin, and the leading margin too only when the item
    // has no explicit position.
    for (size_t i = 0; i < items.size(); i++)
    {
        UIFormItem& c = *items[i];
        if (c.collapsed) continue;
        glm::vec2& s = sizes[i];
        if (!f.size(c).empty())
            f.along(s) = UIFormItem::DecodeValue(f.size(c), f.along(inner));
        else if (c.stretch > 0)
            weights += std::min(c.stretch, 1.0f);
        else
            f.along(s) = f.along(natural(c));
        // Without its own cross size an item fills the inner cross length less its two cross
        // margins.
        f.across(s) = f.crossSize(c).empty()
                          ? f.across(inner) - f.crossLead(c.margin) - f.crossTrail(c.margin)
                          : UIFormItem::DecodeValue(f.crossSize(c), f.across(inner));
        remaining -= f.along(s) + f.trail(c.margin) + (f.position(c).empty() ? f.lead(c.margin) : 0.0f);
    }

    float along = 0, across = 0;
    for (size_t i = 0; i < items.size(); i++)
    {
        UIFormItem& c = *items[i];
        if (c.collapsed) continue;
        glm::vec2& s = sizes[i];
        if (f.size(c).empty() && c.stretch > 0)
        {
            float v = std::min(c.stretch, 1.0f);
            // Each share is v·remaining once the weights total at least 1. For example, two items
            // of 0.5 give weights 1, and each gets half. A lone item of 0.5 gives weights 0.5 and
            // min(0.5, 1)=0.5, so it gets half and the rest stays empty. When nothing remains,
            // stretched items get 0.
            f.along(s) = remaining > 0 ? std::min(v, v / weights) * remaining : 0.0f;
        }
        // Clamping happens after stretching, so a clamped item can push the run past `length`.
        s = c.ClampDim(s);
        // An explicit cross position replaces the leading cross margin as the item's start.
        float crossStart = f.crossPosition(c).empty()
                               ? f.crossLead(c.margin)
                               : UIFormItem::DecodeValue(f.crossPosition(c), f.across(inner));
        across = std::max(across, f.across(s) + f.crossTrail(c.margin) + crossStart);
        along += f.along(s) + f.trail(c.margin) + (f.position(c).empty() ? f.lead(c.margin) : 0.0f);
        c.UpdateDim(s.x, s.y);
    }
    glm::vec2 extent;
    // The extent is never shorter than `length`, even when the items end before it.
    f.along(extent) = std::max(length, along);
    f.across(extent) = across;
    return extent;
}

}  // namespace UILib
