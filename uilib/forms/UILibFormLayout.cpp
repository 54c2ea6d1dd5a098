/*
 * Keeps a list of child items, lays them out along one flow axis, and tracks the content size and
 * a scroll fraction. UpdateDim calls LayoutChildren, which splits the children into runs at each
 * child with a position and sizes each run through UpdateSubsetDim. It repeats the layout once if
 * a child's natural length moved, then keeps the view steady with ResizeScrollAdjust. Focus,
 * overlay and wheel-receiver fields name children by index, so every removal renumbers or clears
 * them.
 */
#include "uilib/UILibForm.h"

#include "uilib/UILibFormFlow.h"

#include <algorithm>
#include <functional>
#include <iostream>

namespace UILib
{

// The scroller colours are set over a copy of the context's default scroller; with no context the
// scroller format keeps its own defaults.
UIForm::UIForm(std::string name, int flowMode, int index)
    : UIFormItem(UIFormItemType_Form), formName(std::move(name)), flowMode(flowMode)
{
    this->index = index;
    if (!UILibCTX) return;
    scrollerFormat = UILibCTX->DefaultScroller;
    scrollerFormat.ThumbColor = 0xAAC1CE;
    scrollerFormat.HoverColor = 0x9CB4C3;
    scrollerFormat.PressedColor = 0x7C9AAD;
}

UIForm::~UIForm() { DeleteItems(); }

void UIForm::DeleteItems()
{
    // Custom items are only dropped from the list, never deleted here.
    for (UIFormItem* item : items)
        if (item->itemType != UIFormItemType_Custom) delete item;
    items.clear();
}

void UIForm::ResetForm(std::string name, int flowMode, int index)
{
    // Children are deleted before the fields are reset, and ClearReferences below drops every
    // index into the old list.
    DeleteItems();
    formName = std::move(name);
    this->flowMode = flowMode;
    this->index = index;
    backgroundColor = -1;
    backgroundAlpha = 1.0f;
    contentDim = {0.0f, 0.0f};
    scrollBarWidth = 10.0f;
    dragging = false;
    scroll = 0.0f;
    outlineWidth = 0.0f;
    outlineColor = 0x000000;
    ClearReferences();
    // Forces the next UpdateDim to lay out even when the size has not changed.
    dirty = true;
}

// Nothing may keep naming a child that is gone.
void UIForm::ClearReferences()
{
    overlayRects.clear();
    overlayItems.clear();
    wheelReceivers.clear();
    focusIndex = -1;
    prevFocusIndex = -1;
    overlayOwner = -1;
}

// A child index after the range [start, end) is erased: -1 inside it, moved down past it.
static int32_t ShiftIndex(int32_t i, int start, int end)
{
    // Example with start 2 and end 5: 1 stays 1, 3 becomes -1, 7 becomes 4; a -1 stays -1 for any
    // start of 0 or more.
    if (i < start) return i;
    return i < end ? -1 : i - (end - start);
}

void UIForm::RemoveItem(int index)
{
    if (!ValidChild(index)) return;
    EraseItems(index, index + 1, false);
}

void UIForm::RemoveItems(int start, int end)
{
    // start == end passes and erases nothing, but still marks the form dirty.
    if (start < 0 || start > end || end > (int)items.size()) return;
    EraseItems(start, end, true);
}

void UIForm::EraseItems(int start, int end, bool log)
{
    // Focus leaves the child while it still exists.
    if (focusIndex >= start && focusIndex < end) items[focusIndex]->SetFocus(false, UIFocusForward, false);
    // One pass over the form for the whole range: removing half of a long form stays linear.
    std::vector<UIFormItem*> removed(items.begin() + start, items.begin() + end);
    // The removed pointers are sorted by address, then every child, the removed ones included,
    // gets the whole list in one DetachItems call.
    std::sort(removed.begin(), removed.end(), std::less<UIFormItem*>());
    for (UIFormItem* other : items) other->DetachItems(removed);
    // Later children take the index they will have after the erase.
    for (int i = end; i < (int)items.size(); i++) items[i]->index -= end - start;
    for (int i = start; i < end; i++)
    {
        if (log) std::cout << "    Form deleting item: " << i << "\n";
        // Pointers are deleted while still in the list, and erased from it only after the loop.
        if (items[i]->itemType != UIFormItemType_Custom) delete items[i];
    }
    items.erase(items.begin() + start, items.begin() + end);

    focusIndex = ShiftIndex(focusIndex, start, end);
    prevFocusIndex = ShiftIndex(prevFocusIndex, start, end);
    overlayOwner = ShiftIndex(overlayOwner, start, end);
    // Walks backwards so erasing entry k never skips the next one; overlayRects is erased at the
    // same k to stay parallel to overlayItems.
    for (size_t k = overlayItems.size(); k-- > 0;)
    {
        overlayItems[k] = ShiftIndex(overlayItems[k], start, end);
        if (overlayItems[k] >= 0) continue;
        overlayItems.erase(overlayItems.begin() + k);
        overlayRects.erase(overlayRects.begin() + k);
    }
    std::vector<int32_t> receivers;
    for (int32_t r : wheelReceivers)
        if ((r = ShiftIndex(r, start, end)) >= 0) receivers.push_back(r);
    wheelReceivers = std::move(receivers);
    dirty = true;
}

void UIForm::RequestUpdate()
{
    dirty = true;
    for (UIFormItem* item : items) item->RequestUpdate();
}

void UIForm::ResetDraw()
{
    for (UIFormItem* item : items) item->ResetDraw();
}

float UIForm::Overflow(bool vertical) const
{
    // Negative when the padded content fits. Example: padding 5 and 5, content 300, height 200
    // gives 110.
    return vertical ? padding.top + contentDim.y + padding.bottom - dim.y
                    : padding.left + contentDim.x + padding.right - dim.x;
}

void UIForm::UpdateDim(float w, float h)
{
    if (w == dim.x && h == dim.y && !dirty) return;
    dirty = true;
    UIFormItem::UpdateDim(w, h);
    // A zero-sized form returns with dirty still true, so the first call with a real size lays
    // out.
    if (dim.x == 0 || dim.y == 0) return;

    glm::vec2 oldContent = contentDim;
    const UIFormFlowView f{Vertical()};
    // Cross sizes before layout, compared by NaturalLengthMoved after it.
    std::vector<float> acrossBefore(items.size());
    for (size_t i = 0; i < items.size(); i++) acrossBefore[i] = f.across(items[i]->dim);
    LayoutChildren();
    // A child whose natural length follows the width it is given (a wrapped text) was measured
    // against its old width, on the first pass against none at all: measure it once more.
    if (NaturalLengthMoved(acrossBefore)) LayoutChildren();
    dirty = false;
    ResizeScrollAdjust(oldContent);
}

void UIForm::LayoutChildren()
{
    contentDim = {0.0f, 0.0f};
    const UIFormFlowView f{Vertical()};
    glm::vec2 inner = {dim.x - padding.left - padding.right, dim.y - padding.top - padding.bottom};
    const int n = (int)items.size();
    int start = 0;
    float offset = 0;
    // A positioned child ends the run before it and opens the next one.
    auto closeRun = [&](int end, float length, float minAlong)
    {
        glm::vec2 e = UpdateSubsetDim(start, end, length);
        f.across(contentDim) = std::max(f.across(contentDim), f.across(e));
        f.along(contentDim) = std::max({f.along(contentDim), minAlong, f.along(e) + offset});
    };
    for (int i = 0; i < n; i++)
    {
        UIFormItem& child = *items[i];
        // Collapsed children take no margin and open no run, but stay inside the range passed to
        // UpdateSubsetDim.
        if (child.collapsed) continue;
        child.SetMargin(inner.x, inner.y);
        if (f.position(child).empty()) continue;
        // Example: inner height 400, position decoded to 150, lead margin 10: p is 140, the run
        // before gets 140 minus offset, and this child opens the next run.
        float p = DecodeValue(f.position(child), f.along(inner)) - f.lead(margin);
        closeRun(i, p - offset, p);
        offset = p;
        start = i;
    }
    // With no children nothing is laid out and contentDim stays zero.
    if (start < n) closeRun(n, f.along(inner) - offset, f.along(inner));
}

// Only children sized by their natural length whose cross size just changed are asked again.
bool UIForm::NaturalLengthMoved(const std::vector<float>& acrossBefore)
{
    const UIFormFlowView f{Vertical()};
    for (size_t i = 0; i < items.size(); i++)
    {
        UIFormItem& c = *items[i];
        // Skips children that are collapsed, given a size, stretched, or unchanged across; only
        // the rest can have a natural length that follows their width.
        if (c.collapsed || !f.size(c).empty() || c.stretch > 0 || f.across(c.dim) == acrossBefore[i])
            continue;
        if (f.along(c.ClampDim(c.GetAutoDim())) != f.along(c.dim)) return true;
    }
    return false;
}

glm::vec2 UIForm::UpdateSubsetDim(int start, int end, float length)
{
    const glm::vec2 inner = {dim.x - padding.left - padding.right, dim.y - padding.top - padding.bottom};
    return UIFormRunLayout(std::vector<UIFormItem*>(items.begin() + start, items.begin() + end), inner,
                           Vertical(), length, [](UIFormItem& c) { return c.GetAutoDim(); });
}

glm::vec2 UIForm::GetAutoDim()
{
    std::vector<UIFormItem*> shown;
    for (UIFormItem* c : items)
        if (!c->collapsed) shown.push_back(c);
    return PaddedDim(UIFormFlowAutoDim(shown, Vertical(), [](UIFormItem& c) { return c.GetAutoDim(); }));
}

void UIForm::ResizeScrollAdjust(glm::vec2& oldContent)
{
    if (scroll == 0 || oldContent == contentDim) return;
    if (oldContent.x == 0 || oldContent.y == 0 || contentDim.x == 0 || contentDim.y == 0) return;
    const UIFormFlowView f{Vertical()};
    float newOverflow = Overflow(f.vertical);
    float& content = f.along(contentDim);
    // Both overflows use the current box and padding, so only the change in content length counts.
    float oldOverflow = newOverflow + (f.along(oldContent) - content);
    if (oldOverflow == 0 && newOverflow == 0) return;
    // The same pixel offset in the new range; no range left reads as past its end.
    float next = newOverflow != 0 ? scroll * oldOverflow / newOverflow : (oldOverflow > 0 ? FLT_MAX : 0.0f);
    bool shrank = oldOverflow > newOverflow;
    // Example past the end: scroll 0.8, old overflow 200, new 100 gives 1.6; shrinking keeps the
    // old content length, growing pins the view to the end.
    if (next > 1)
    {
        if (shrank)
            content = f.along(oldContent);  // no jump while the content shrinks under the view
        else
            scroll = 1;
        return;
    }
    next = std::max(next, 0.0f);
    // Landing exactly at the end while shrinking also keeps the old content length, as when scroll
    // 0.5, old 200 and new 100 give 1.
    if (shrank && 1 - next < 0.00001f)
        content = f.along(oldContent);
    else
        scroll = next;
}

}  // namespace UILib
