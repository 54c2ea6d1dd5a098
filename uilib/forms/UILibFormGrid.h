// A container item that puts its items in rows x columns equal cells, row by row, each
// centred in its cell; it passes the keyboard focus among them and publishes the overlay of
// one of them. Rows or columns below 1 count as 1.
#pragma once

#include "uilib/UILibFormFocusChain.h"

#include <glm/common.hpp>

namespace UILib
{

// rows x columns cells as large as the largest item needs them, with gaps between.
template <class Item>
glm::vec2 UIFormCellsAutoDim(const std::vector<Item*>& items, uint32_t rows, uint32_t columns, float rowGap,
                             float columnGap)
{
    glm::vec2 cell = {0.0f, 0.0f};
    for (Item* item : items) cell = glm::max(cell, item->CellAutoDim());
    const float c = (float)columns, r = (float)rows;
    return {c * cell.x + (c - 1) * columnGap, r * cell.y + (r - 1) * rowGap};
}

class UIFormGrid : public UIFormItem
{
public:
    uint32_t rows;
    uint32_t columns;
    std::vector<UIFormItem*> items;  // row-major; owned, except items tagged UIFormItemType_Custom
    float columnGap = 0.0f;
    float rowGap = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float spanWidth = 0.0f;   // inner width less the column gaps
    float spanHeight = 0.0f;  // inner height less the row gaps
    int32_t focusIndex = -1;
    int32_t prevFocusIndex = -1;
    int32_t overlayIndex = -1;

    UIFormGrid(int rows, int columns);
    ~UIFormGrid() override;

    int32_t AddItem(UIFormItem* item);  // adopted; returns its index
    std::pair<int32_t, int32_t> GetRowCol(int i) const;
    UIFormItem* GetFocusedItem() { return Valid(focusIndex) ? items[focusIndex] : nullptr; }

    void ResetDraw() override;
    ImRect GetFocusedRect(float ox, float oy) override;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool SetNextFocus(int direction, bool wrap) override;
    bool GetFocus() override { return focusIndex >= 0; }
    int32_t GetFocusType() override;
    bool RevertFocus() override;
    bool EnterKeyFocus() override;
    bool GetOverlayState() override { return overlayIndex >= 0; }
    std::vector<ImRect> GetOverlayRects() override;
    void DrawOverlay(float ox, float oy) override;

private:
    UIFormFocusChain Chain() { return {items, focusIndex, prevFocusIndex}; }
    bool Valid(int i) const { return i >= 0 && i < (int)items.size(); }
    uint32_t Rows() const { return std::max(rows, 1u); }
    uint32_t Columns() const { return std::max(columns, 1u); }
};

}  // namespace UILib
