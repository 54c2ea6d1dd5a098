#include "uilib/UILibFormCollapsers.h"

#include "uilib/UILibShapes.h"

#include <algorithm>
#include <functional>

namespace UILib
{

// Items already held collapsed keep the flags saved when they were first collapsed: saving
// again would record this collapser's own hiding as theirs and lose them for good.
void UIFormCollapser::ApplyCollapse(bool collapse)
{
    const bool wasCollapsed = itemsCollapsed;
    itemsCollapsed = collapse;
    for (size_t i = 0; i < controlledItems.size(); i++)
    {
        if (!collapse)
        {
            controlledItems[i]->SetCollapse(savedCollapsed[i]);
            continue;
        }
        if (!wasCollapsed) savedCollapsed[i] = controlledItems[i]->collapsed;
        // A hidden item takes no keys, however deep in a nested form it sits.
        if (controlledItems[i]->GetFocus()) controlledItems[i]->SetFocus(false, UIFocusForward, false);
        controlledItems[i]->SetCollapse(true);
    }
}

void UIFormCollapser::AddItem(UIFormItem* item)
{
    savedCollapsed.push_back(item->collapsed);
    item->SetCollapse(!open);
    controlledItems.push_back(item);
}

void UIFormCollapser::ToggleState() { SetState(!open, true); }

void UIFormCollapser::SetState(bool state, bool force)
{
    if (state == open && !force) return;
    *changeFlag = true;
    open = state;
    ApplyCollapse(!state);
    appliedOpen = open;
}

void UIFormCollapser::SetItemsCollapse(bool collapse)
{
    if (collapse == itemsCollapsed) return;
    *changeFlag = true;
    ApplyCollapse(collapse);
}

void UIFormCollapser::SyncState()
{
    if (open != appliedOpen) SetState(open, true);
}

void UIFormCollapser::RemoveItems(const std::vector<UIFormItem*>& removed)
{
    size_t kept = 0;
    for (size_t i = 0; i < controlledItems.size(); i++)
    {
        if (std::binary_search(removed.begin(), removed.end(), controlledItems[i], std::less<UIFormItem*>()))
            continue;
        controlledItems[kept] = controlledItems[i];
        savedCollapsed[kept] = savedCollapsed[i];
        kept++;
    }
    controlledItems.resize(kept);
    savedCollapsed.resize(kept);
}

UIFormCollapserButton::UIFormCollapserButton(float triangleWidth, float triangleHeight, bool& changeFlag)
    : UIFormButton(clickFlag), UIFormCollapser(changeFlag), triangleSize(triangleWidth, triangleHeight)
{
    itemType = UIFormItemType_CollapserButton;
    normalFormat.outlineWidth = -1.0f;
    normalFormat.fillColor = 0x000000;  // the triangle's colour
}

static char Direction(int32_t arrowStyle, bool open)
{
    if (open) return 'd';
    return arrowStyle == UIFormArrow_Right ? 'r' : 'u';
}

void UIFormCollapserButton::Draw(float ox, float oy, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    SyncState();
    const ImRect content = GetContentRect(ox, oy);
    clickFlag = false;
    // Hover and press show even when blocked; only the toggle is blocked.
    const Look look = Interact(content, normalFormat, hoverBlocked, true);
    state = look.state;
    if (look.pressed)
    {
        clickFlag = true;
        ToggleState();
    }
    const BoxFormat& s = look.style;
    if (s.fillColor < 0 || s.fillAlpha <= 0) return;
    if (arrowStyle != UIFormArrow_Right && arrowStyle != UIFormArrow_Up) return;
    const ImVec2 c = content.GetCenter();
    UIAddTriangleGlobal(glm::vec2(c.x, c.y), triangleSize.x, triangleSize.y, Direction(arrowStyle, open),
                        s.fillColor);
}

glm::vec2 UIFormCollapserButton::GetAutoDim()
{
    const float s = std::max(triangleSize.x, triangleSize.y);
    return PaddedDim({s, s});
}

void UIFormCollapserButton::SetCollapse(bool collapse)
{
    collapsed = collapse;
    FollowOwnCollapse(collapse);
}

UIFormCollapserCheckBox::UIFormCollapserCheckBox(bool& value, bool& changeFlag)
    : UIFormCheckBox(value), UIFormCollapser(changeFlag)
{
    // Closed from the start: its items are held collapsed from the moment they are added.
    open = appliedOpen = value;
    itemsCollapsed = !value;
    itemType = UIFormItemType_CollapserCheckBox;
}

// Applied drawn or not, so a value the program changed between frames takes effect.
void UIFormCollapserCheckBox::Draw(float ox, float oy, bool hoverBlocked)
{
    if (dim.x != 0 && dim.y != 0) UIFormCheckBox::Draw(ox, oy, hoverBlocked);
    SetState(*value != inverted, false);
}

void UIFormCollapserCheckBox::SetCollapse(bool collapse)
{
    collapsed = collapse;
    FollowOwnCollapse(collapse);
}

}  // namespace UILib
