// The base of every form item: the layout request as text, the pixel geometry the parent
// form computes from it, and the virtual operations through which a form lays out, draws,
// focuses, scrolls and stacks overlays over its children. Each default fits a simple item.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace UILib
{

// Type tag of every item class (6 and 22 are unused).
enum UIFormItemType : int32_t
{
    UIFormItemType_Form = 1,
    UIFormItemType_Spacer = 2,
    UIFormItemType_Divider = 3,
    UIFormItemType_Rectangle = 4,
    UIFormItemType_RectangleDynamicFill = 5,
    UIFormItemType_Grid = 7,
    UIFormItemType_Header = 8,
    UIFormItemType_Text = 9,
    UIFormItemType_TextAB = 10,
    UIFormItemType_TextInput = 11,
    UIFormItemType_LabeledText = 12,
    UIFormItemType_LabeledTextInput = 13,
    UIFormItemType_DateInput = 14,
    UIFormItemType_LabeledDateInput = 15,
    UIFormItemType_ParagraphInput = 16,
    UIFormItemType_TextMapInput = 17,
    UIFormItemType_LabeledTextMapInput = 18,
    UIFormItemType_Image = 19,
    UIFormItemType_Button = 20,  // also the centred shape
    UIFormItemType_LabeledButton = 21,
    UIFormItemType_LabeledImage = 23,
    UIFormItemType_ImageButton = 24,
    UIFormItemType_LabeledImageButton = 25,
    UIFormItemType_LabeledSelImageButton = 26,
    UIFormItemType_TextButton = 27,
    UIFormItemType_LabeledTextButton = 28,
    UIFormItemType_CollapserButton = 29,
    UIFormItemType_LabeledCollapserButton = 30,
    UIFormItemType_ButtonRow = 31,
    UIFormItemType_SelImageButton = 32,
    UIFormItemType_SelTextButton = 33,
    UIFormItemType_SelButtonRow = 34,
    UIFormItemType_ToggleButtons = 35,
    UIFormItemType_SelButtonGrid = 36,
    UIFormItemType_Slider = 37,
    UIFormItemType_LabeledSlider = 38,
    UIFormItemType_AnimationTimeline = 39,
    UIFormItemType_ComboBox = 40,
    UIFormItemType_LabeledComboBox = 41,
    UIFormItemType_CheckBox = 42,
    UIFormItemType_LabeledCheckBox = 43,
    UIFormItemType_CollapserCheckBox = 44,
    UIFormItemType_LabeledCollapserCheckBox = 45,
    UIFormItemType_LabeledItem = 46,
    UIFormItemType_OwnedChild = 47,  // deleted by the labeled item that holds it
    UIFormItemType_Custom = 48,      // never deleted by a form or grid: its creator keeps it
};

// Focus arrives moving forward with UIFocusForward; any other direction counts as backward.
enum : int32_t
{
    UIFocusForward = 1,
    UIFocusBackward = -1,
};

// A layout length as text: empty (unset), "N%" (of a reference length) or "N" (pixels).
using LayoutValue = std::string;

// Pixel paddings or margins.
struct UIFormSides
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

class UIFormItem
{
public:
    // Style of a box and its text in one interaction state; negative fields inherit.
    struct BoxFormat
    {
        float outlineWidth = -1.0f;
        int32_t outlineColor = -1;
        int32_t fillColor = -1;
        float fillAlpha = -1.0f;
        int32_t fontSlot = -1;
        int32_t textColor = -1;
        float underlineWidth = -1.0f;
        float textScale = 1.0f;  // travels with fontSlot
        float shadowSize = -1.0f;
        float shadowAlpha = -1.0f;  // the whole shadow block travels with it
        int32_t shadowSegments = 15;
        uint32_t shadowColor = 0x000000;
        float shadowOffsetX = 1.0f;
        float shadowOffsetY = 1.0f;
    };

    int32_t itemType;
    std::string name;
    LayoutValue posX, posY;
    LayoutValue width, height;
    LayoutValue marginLeft, marginRight, marginTop, marginBottom;
    LayoutValue paddingLeft, paddingRight, paddingTop, paddingBottom;
    float stretch = 0.0f;
    bool visible = true;
    bool collapsed = false;
    glm::vec2 pos = {0.0f, 0.0f};  // relative to the parent's origin
    glm::vec2 dim = {0.0f, 0.0f};
    UIFormSides padding;
    UIFormSides margin;
    int32_t index = -1;
    glm::vec2 minDim = {0.0f, 0.0f};
    glm::vec2 maxDim = {FLT_MAX, FLT_MAX};

    explicit UIFormItem(int32_t type) : itemType(type) {}
    virtual ~UIFormItem() = default;
    UIFormItem(const UIFormItem&) = delete;
    UIFormItem& operator=(const UIFormItem&) = delete;

    // ox, oy: the parent's origin in screen coordinates.
    virtual bool IsVisible(ImRect clip, float ox, float oy);
    virtual void ResetDraw() {}
    virtual void RequestUpdate() {}
    virtual ImRect GetFocusedRect(float ox, float oy) { return GetContentRect(ox, oy); }
    virtual void Draw(float ox, float oy, bool hoverBlocked) {}
    virtual void UpdateDim(float w, float h);
    virtual void UpdatePadding();
    virtual glm::vec2& SetPos(float flowX, float flowY, float refWidth, float refHeight, float originX,
                              float originY);
    virtual UIFormSides& SetMargin(float refWidth, float refHeight);
    virtual glm::vec2 GetAutoDim() { return minDim; }
    virtual bool SetFocus(bool focus, int direction, bool revert) { return false; }
    virtual bool SetNextFocus(int direction, bool wrap) { return SetFocus(false, UIFocusForward, false); }
    virtual bool GetFocus() { return false; }
    virtual int32_t GetFocusType() { return -1; }
    virtual bool RevertFocus() { return false; }
    // The answers of these three mean "keep the focus".
    virtual bool EscKeyFocus() { return SetFocus(false, UIFocusForward, false); }
    virtual bool EnterKeyFocus() { return SetFocus(false, UIFocusForward, false); }
    virtual bool ArrowKeyFocus(int key) { return GetFocus(); }
    virtual bool ProcessKeyDown(int key) { return false; }
    virtual bool GetOverlayState() { return false; }
    virtual std::vector<ImRect> GetOverlayRects() { return {}; }
    virtual void DrawOverlay(float ox, float oy) {}
    virtual void SetCollapse(bool collapse) { collapsed = collapse; }
    virtual bool ScrollChange(float ox, float oy, float delta) { return false; }
    // Items of the same form are being removed (removed is sorted by std::less): an item that
    // keeps pointers to its neighbours (a collapser) lets go of them.
    virtual void DetachItems(const std::vector<UIFormItem*>& removed) {}

    // value must not be empty: callers apply their own rule for an unset value.
    static float DecodeValue(const LayoutValue& value, float reference);
    static void DecodeValueAdd(const LayoutValue& value, float& pixels, float& fraction);
    // Length that fits content between two paddings; percentages of 100 or more leave
    // the pixel paddings alone.
    static float GetTotalWithPadding(const LayoutValue& paddingA, const LayoutValue& paddingB, float content);
    // A length as a layout value when set, else natural, added as pixels and a fraction.
    static void SizeAdd(const LayoutValue& value, float natural, float& pixels, float& fraction);
    // pixels / (1 - fraction), or the pixels alone when the fraction claims 100 % or more.
    static float FractionTotal(float pixels, float fraction)
    {
        return fraction < 1.0f ? pixels / (1.0f - fraction) : pixels;
    }
    static BoxFormat GetBoxFormat(const BoxFormat& format, const BoxFormat& fallback);

    // Size limits as every container applies them: the maximum first, so the minimum wins.
    glm::vec2 ClampDim(glm::vec2 size) const;
    // The size a container gives the item, per axis: the layout value against reference when
    // set, else stretch x cell when the container stretches and stretch > 0, else the natural
    // size; then clamped.
    glm::vec2 SizeInCell(glm::vec2 reference, glm::vec2 cell, bool stretches);
    // The pixel size and margins a cell needs: pixel layout values (percentages count 0) or the
    // clamped natural size, plus the pixel margins.
    glm::vec2 CellAutoDim();

    ImRect GetItemRect(float ox, float oy) const;
    ImRect GetContentRect(float ox, float oy) const;
    // A natural content size grown by the item's own paddings (GetTotalWithPadding per axis).
    glm::vec2 PaddedDim(glm::vec2 content) const;
};

}  // namespace UILib
