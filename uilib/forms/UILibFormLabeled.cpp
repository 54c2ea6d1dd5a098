/*
 * Lays out and draws a labeled item's two parts, the label and its control, in one flow along a
 * vertical or horizontal axis. Parts gives the order from labelFlow, UpdateDim resolves the parts'
 * margins and sizes for the item's inner area, and Draw places each part every frame with a cursor
 * running along the flow axis. The item owns its child only when the child carries the owned-child
 * tag. The two collapser pairs also pass a collapse on to their control's dependent items.
 */
#include "uilib/UILibFormLabeled.h"

#include "uilib/UILibFormFlow.h"

#include <algorithm>

namespace UILib
{

UIFormLabeledItem::UIFormLabeledItem(std::string labelText, UIFormItem* child)
    : UIFormItem(UIFormItemType_LabeledItem), label(std::move(labelText)), child(child)
{
}

UIFormLabeledItem::~UIFormLabeledItem()
{
    // Any other child, custom items included, stays with whoever made it.
    if (child && child->itemType == UIFormItemType_OwnedChild) delete child;
}

std::array<UIFormItem*, 2> UIFormLabeledItem::Parts()
{
    // labelFlow 3 gives {child, label}, so the label is drawn after the control, to its right.
    if (labelFlow >= UILabelFlow_Below) return {child, &label};
    return {&label, child};
}

static glm::vec2 NaturalSize(UIFormItem& part) { return part.GetAutoDim(); }

// The pair is laid out again only when its size changes.
void UIFormLabeledItem::UpdateDim(float w, float h)
{
    if (w == dim.x && h == dim.y) return;
    dim = {w, h};
    UpdatePadding();
    const glm::vec2 inner = {dim.x - padding.left - padding.right, dim.y - padding.top - padding.bottom};
    const std::array<UIFormItem*, 2> parts = Parts();
    // Margins are resolved against the inner size before the parts are laid out in it.
    for (UIFormItem* part : parts) part->SetMargin(inner.x, inner.y);
    const UIFormFlowView f{Vertical()};
    UIFormRunLayout({parts.begin(), parts.end()}, inner, f.vertical, f.along(inner), NaturalSize);
}

// A part with a position on the flow axis counts like any other: its size and margins.
glm::vec2 UIFormLabeledItem::GetAutoDim()
{
    const std::array<UIFormItem*, 2> parts = Parts();
    return PaddedDim(UIFormFlowAutoDim({parts.begin(), parts.end()}, Vertical(), NaturalSize));
}

void UIFormLabeledItem::Draw(float ox, float oy, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    const glm::vec2 at = {ox + pos.x, oy + pos.y};
    const ImRect content = GetContentRect(ox, oy);
    const float innerW = content.GetWidth(), innerH = content.GetHeight();
    const UIFormFlowView f{Vertical()};
    float cursor = f.lead(padding);
    for (UIFormItem* part : Parts())
    {
        const float flowPos = cursor + f.lead(part->margin);
        const float crossPos = f.crossLead(padding) + f.crossLead(part->margin);
        // Origin is the padding corner, so a part's set position is measured from the content
        // area.
        const glm::vec2 placed =
            f.vertical ? part->SetPos(crossPos, flowPos, innerW, innerH, padding.left, padding.top)
                       : part->SetPos(flowPos, crossPos, innerW, innerH, padding.left, padding.top);
        part->Draw(at.x, at.y, hoverBlocked);
        const float along = f.along(placed), length = f.along(part->dim);
        // A part left at its flow position advances the cursor by its lead margin, length and
        // trail margin: lead padding 4, margins 0 and a length of 20 start the next part at 24. A
        // part placed elsewhere only pushes the cursor past its own far edge.
        if (along == flowPos)
            cursor += f.lead(part->margin) + length + f.trail(part->margin);
        else
            cursor = std::max(cursor, along + length + f.trail(part->margin));
    }
}

// A hidden pair hides its collapser's items; shown again, it brings them back only when open.
template <class Pair>
static void CollapsePair(Pair& pair, bool collapse)
{
    pair.collapsed = pair.control.collapsed = collapse;
    // The control's own collapsed flag is set directly, because the pair does not call its
    // SetCollapse.
    pair.control.SetItemsCollapse(collapse || !pair.control.open);
}

void UIFormLabeledCollapserButton::SetCollapse(bool collapse) { CollapsePair(*this, collapse); }

void UIFormLabeledCollapserCheckBox::SetCollapse(bool collapse) { CollapsePair(*this, collapse); }

}  // namespace UILib
