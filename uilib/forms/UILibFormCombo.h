// A drop-down selector over a caller's list of strings. Its open list is the UI library's one
// drop-down (kind UIDropDown_FormList), drawn by the form above everything else.
#pragma once

#include "uilib/UILibCombo.h"
#include "uilib/UILibFormItem.h"

namespace UILib
{

// Kinds of the UI context's drop-down.
enum : int32_t
{
    UIDropDown_None = 0,
    UIDropDown_OverlayList = 1,
    UIDropDown_FormList = 2,
};

class UIFormComboBox : public UIFormItem
{
public:
    BoxFormat normalFormat;  // the box and the open list's background
    BoxFormat focusFormat;
    std::vector<std::string>* options;  // the caller's; may change between frames
    UIComboBox comboState;              // Selected is the selection; never registered
    float rowHeight = 20.0f;
    float maxListHeight = 150.0f;
    BoxFormat hoverFormat;  // the highlighted entry
    int32_t fontSlot = 0;
    int32_t textColor = 0x000000;
    int32_t hoverTextColor = 0xFFFFFF;
    glm::vec2 textAlign = {0.0f, 0.5f};
    bool focused = false;
    int32_t hoveredIndex = -1;
    bool focusLocked = false;
    bool clicked = false;  // a press on the closed box in this frame's draw

    UIFormComboBox(std::string name, std::vector<std::string>& options);
    ~UIFormComboBox() override;

    void ScrollToOverIndex();
    // The drop-down is this combo's: compared by identity, so that combos sharing a name never
    // close or report each other.
    bool OwnsDropDown() const;

    void ResetDraw() override;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override;
    bool EnterKeyFocus() override;
    bool ArrowKeyFocus(int key) override;
    bool GetOverlayState() override { return comboState.IsOpen; }
    std::vector<ImRect> GetOverlayRects() override;
    void DrawOverlay(float ox, float oy) override;

private:
    int Count() const { return (int)options->size(); }
    ImRect ListRect(const ImRect& content) const;
    void OpenList(const ImRect& content);
    void DrawRow(const ImRect& row, float width, int index, int colour) const;
};

}  // namespace UILib
