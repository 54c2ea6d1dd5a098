// Labeled items: a text label and one control laid out side by side (or one above the
// other) that a form sees as a single item. Focus, keys, overlays and the wheel all go to the
// control; the label never takes part in them.
#pragma once

#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormCollapsers.h"
#include "uilib/UILibFormCombo.h"
#include "uilib/UILibFormDateInput.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormStatic.h"
#include "uilib/UILibFormToggles.h"

#include <array>

namespace UILib
{

// labelFlow: bit 0 set puts the two side by side; values of 2 and more put the control first.
enum : int32_t
{
    UILabelFlow_Above = 0,
    UILabelFlow_LeftOf = 1,
    UILabelFlow_Below = 2,
    UILabelFlow_RightOf = 3,
};

class UIFormLabeledItem : public UIFormItem
{
public:
    UIFormText label;
    UIFormItem* child;  // deleted here only when tagged UIFormItemType_OwnedChild
    int32_t labelFlow = UILabelFlow_LeftOf;

    UIFormLabeledItem(std::string labelText, UIFormItem* child);
    ~UIFormLabeledItem() override;

    void ResetDraw() override { child->ResetDraw(); }
    ImRect GetFocusedRect(float ox, float oy) override
    {
        return child->GetFocusedRect(ox + pos.x, oy + pos.y);
    }
    void Draw(float ox, float oy, bool hoverBlocked) override;
    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override
    {
        return child->SetFocus(focus, direction, revert);
    }
    bool SetNextFocus(int direction, bool wrap) override { return child->SetNextFocus(direction, wrap); }
    bool GetFocus() override { return child->GetFocus(); }
    int32_t GetFocusType() override { return child->GetFocusType(); }
    bool RevertFocus() override { return child->RevertFocus(); }
    bool EscKeyFocus() override { return child->EscKeyFocus(); }
    bool EnterKeyFocus() override { return child->EnterKeyFocus(); }
    bool ArrowKeyFocus(int key) override { return child->ArrowKeyFocus(key); }
    bool ProcessKeyDown(int key) override { return child->ProcessKeyDown(key); }
    bool GetOverlayState() override { return child->GetOverlayState(); }
    std::vector<ImRect> GetOverlayRects() override { return child->GetOverlayRects(); }
    void DrawOverlay(float ox, float oy) override { child->DrawOverlay(ox, oy); }
    bool ScrollChange(float ox, float oy, float delta) override
    {
        return child->ScrollChange(ox + pos.x, oy + pos.y, delta);
    }
    void DetachItems(const std::vector<UIFormItem*>& removed) override { child->DetachItems(removed); }

private:
    bool Vertical() const { return (labelFlow & 1) == 0; }
    std::array<UIFormItem*, 2> Parts();  // in drawing order
};

// A labeled item whose control lives in the same object, built from the control's own
// constructor arguments.
template <class Control, int32_t Tag>
class UIFormLabeledPair : public UIFormLabeledItem
{
public:
    Control control;

    template <class... Args>
    explicit UIFormLabeledPair(std::string labelText, Args&&... args)
        : UIFormLabeledItem(std::move(labelText), &control), control(std::forward<Args>(args)...)
    {
        itemType = Tag;
    }
    // The control is gone before the base destructor runs: it must not look at it.
    ~UIFormLabeledPair() override { child = nullptr; }
};

#define UI_FORM_LABELED(Name, Control, Tag)                       \
    class Name : public UIFormLabeledPair<Control, Tag>           \
    {                                                             \
    public:                                                       \
        using UIFormLabeledPair<Control, Tag>::UIFormLabeledPair; \
    }

UI_FORM_LABELED(UIFormLabeledText, UIFormText, UIFormItemType_LabeledText);
UI_FORM_LABELED(UIFormLabeledTextInput, UIFormTextInput, UIFormItemType_LabeledTextInput);
UI_FORM_LABELED(UIFormLabeledDateInput, UIFormDateInput, UIFormItemType_LabeledDateInput);
UI_FORM_LABELED(UIFormLabeledTextMapInput, UIFormTextMapInput, UIFormItemType_LabeledTextMapInput);
UI_FORM_LABELED(UIFormLabeledButton, UIFormButton, UIFormItemType_LabeledButton);
UI_FORM_LABELED(UIFormLabeledImage, UIFormImage, UIFormItemType_LabeledImage);
UI_FORM_LABELED(UIFormLabeledImageButton, UIFormImageButton, UIFormItemType_LabeledImageButton);
UI_FORM_LABELED(UIFormLabeledSelImageButton, UIFormSelImageButton, UIFormItemType_LabeledSelImageButton);
UI_FORM_LABELED(UIFormLabeledTextButton, UIFormTextButton, UIFormItemType_LabeledTextButton);
UI_FORM_LABELED(UIFormLabeledComboBox, UIFormComboBox, UIFormItemType_LabeledComboBox);
UI_FORM_LABELED(UIFormLabeledCheckBox, UIFormCheckBox, UIFormItemType_LabeledCheckBox);

#undef UI_FORM_LABELED

class UIFormLabeledCollapserButton
    : public UIFormLabeledPair<UIFormCollapserButton, UIFormItemType_LabeledCollapserButton>
{
public:
    using UIFormLabeledPair::UIFormLabeledPair;
    void SetCollapse(bool collapse) override;
};

class UIFormLabeledCollapserCheckBox
    : public UIFormLabeledPair<UIFormCollapserCheckBox, UIFormItemType_LabeledCollapserCheckBox>
{
public:
    using UIFormLabeledPair::UIFormLabeledPair;
    void SetCollapse(bool collapse) override;
};

}  // namespace UILib
