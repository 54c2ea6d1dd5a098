// Layout of items that flow along one axis, shared by forms, button rows and the labeled
// slider: their natural size and the run layout that shares a length among them.
#pragma once

#include "uilib/UILibFormItem.h"

#include <functional>

namespace UILib
{

// Lengths of one item seen along the flow axis ("along") and across it.
struct UIFormFlowView
{
    bool vertical;
    float& along(glm::vec2& v) const { return vertical ? v.y : v.x; }
    float& across(glm::vec2& v) const { return vertical ? v.x : v.y; }
    float along(const glm::vec2& v) const { return vertical ? v.y : v.x; }
    float across(const glm::vec2& v) const { return vertical ? v.x : v.y; }
    const LayoutValue& size(const UIFormItem& c) const { return vertical ? c.height : c.width; }
    const LayoutValue& crossSize(const UIFormItem& c) const { return vertical ? c.width : c.height; }
    const LayoutValue& position(const UIFormItem& c) const { return vertical ? c.posY : c.posX; }
    const LayoutValue& crossPosition(const UIFormItem& c) const { return vertical ? c.posX : c.posY; }
    float lead(const UIFormSides& s) const { return vertical ? s.top : s.left; }
    float trail(const UIFormSides& s) const { return vertical ? s.bottom : s.right; }
    float crossLead(const UIFormSides& s) const { return vertical ? s.left : s.top; }
    float crossTrail(const UIFormSides& s) const { return vertical ? s.right : s.bottom; }
};

// natural gives an item's own size for the axes that have no layout value.
using UIFormNaturalSize = std::function<glm::vec2(UIFormItem&)>;

// Sizes and margins summed along the axis; across it the largest size plus the largest
// margins. Pixels and percentages are kept apart.
glm::vec2 UIFormFlowAutoDim(const std::vector<UIFormItem*>& items, bool vertical,
                            const UIFormNaturalSize& natural);

// Fixed, natural and stretched items sharing `length` along the axis, each filling the cross
// axis of `inner` unless it has a size there; sizes clamped and handed to UpdateDim. Collapsed
// items are skipped. Returns the run's extent.
glm::vec2 UIFormRunLayout(const std::vector<UIFormItem*>& items, glm::vec2 inner, bool vertical, float length,
                          const UIFormNaturalSize& natural);

}  // namespace UILib
