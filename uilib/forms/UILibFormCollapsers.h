// Collapsers show and hide other items of their form (their controlled items) through the
// items' collapsed flags: a button that is only a triangle and toggles on a press, and a check
// box whose bound value opens and closes the section. Every change sets a flag through a
// pointer: the form's dirty flag, so that it lays itself out again, or a bool of the caller's.
#pragma once

#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormToggles.h"

namespace UILib
{

class UIFormCollapser
{
public:
    bool open = true;  // a program may write it; the button applies it at its next draw
    std::vector<UIFormItem*> controlledItems;  // items of the same form, not owned
    bool* changeFlag;
    std::vector<bool> savedCollapsed;  // each item's own flag, restored when shown again
    bool itemsCollapsed = false;
    bool appliedOpen = true;  // the value of open last applied to the items

    explicit UIFormCollapser(bool& changeFlag) : changeFlag(&changeFlag) {}
    void AddItem(UIFormItem* item);
    void ToggleState();
    void SetState(bool open, bool force);
    // Hides or brings back the items without changing open (the collapser itself hidden or shown).
    void SetItemsCollapse(bool collapse);
    void SyncState();
    // Items that leave the form leave the collapser too (removed sorted by std::less).
    void RemoveItems(const std::vector<UIFormItem*>& removed);

protected:
    // A hidden collapser hides its items; shown again, it brings them back only when open.
    void FollowOwnCollapse(bool collapse) { SetItemsCollapse(collapse || !open); }

private:
    void ApplyCollapse(bool collapse);
};

enum : int32_t
{
    UIFormArrow_Right = 0,  // down while open, right while closed
    UIFormArrow_Up = 1,     // down while open, up while closed; any other value: no triangle
};

class UIFormCollapserButton : public UIFormButton, public UIFormCollapser
{
public:
    int32_t arrowStyle = UIFormArrow_Right;
    glm::vec2 triangleSize;
    bool clickFlag = false;  // true only in the frame the triangle was pressed

    UIFormCollapserButton(float triangleWidth, float triangleHeight, bool& changeFlag);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
    void SetCollapse(bool collapse) override;
    void DetachItems(const std::vector<UIFormItem*>& removed) override { RemoveItems(removed); }
};

class UIFormCollapserCheckBox : public UIFormCheckBox, public UIFormCollapser
{
public:
    bool inverted = false;  // items shown while the box is unticked

    UIFormCollapserCheckBox(bool& value, bool& changeFlag);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    void SetCollapse(bool collapse) override;
    void DetachItems(const std::vector<UIFormItem*>& removed) override { RemoveItems(removed); }
};

}  // namespace UILib
