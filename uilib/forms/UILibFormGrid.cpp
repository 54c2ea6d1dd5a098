/*
 * Implements the grid container. UpdateDim splits the inner area into equal cells and sizes each
 * item for a cell. Draw places the items row by row, centred in their cells, and keeps focusIndex
 * and overlayIndex in step with what the items report. Focus calls go through the shared focus
 * chain. The destructor deletes every item except those tagged UIFormItemType_Custom.
 */
#include "uilib/UILibFormGrid.h"

#include <algorithm>

namespace UILib
{

UIFormGrid::UIFormGrid(int rows, int columns)
    : UIFormItem(UIFormItemType_Grid),
      rows((uint32_t)std::max(rows, 1)),
      columns((uint32_t)std::max(columns, 1))
{
}

UIFormGrid::~UIFormGrid()
{
    for (UIFormItem* item : items)
        if (item->itemType != UIFormItemType_Custom) delete item;
}

int32_t UIFormGrid::AddItem(UIFormItem* item)
{
    items.reserve(items.size() + 1);
    item->index = (int32_t)items.size();
    items.push_back(item);
    return item->index;
}

std::pair<int32_t, int32_t> UIFormGrid::GetRowCol(int i) const
{
    // Row-major index to cell. For example, with 3 columns index 7 is row 2, column 1.
    return {(int32_t)((uint32_t)i / Columns()), (int32_t)((uint32_t)i % Columns())};
}

void UIFormGrid::ResetDraw()
{
    for (UIFormItem* item : items) item->ResetDraw();
}

// The grid keeps no dirty flag: gaps, items and layout values take effect at a new size.
void UIFormGrid::UpdateDim(float w, float h)
{
    if (w == dim.x && h == dim.y) return;
    UIFormItem::UpdateDim(w, h);
    const float c = (float)Columns(), r = (float)Rows();
    // For example, w=320, padding 10+10, 3 columns and a 5 px gap give a span of 320-20-10=290 and
    // cells of about 96.7 px.
    spanWidth = w - padding.left - padding.right - (c - 1) * columnGap;
    spanHeight = h - padding.top - padding.bottom - (r - 1) * rowGap;
    cellWidth = spanWidth / c;
    cellHeight = spanHeight / r;
    const glm::vec2 cell = {cellWidth, cellHeight};
    for (UIFormItem* item : items)
    {
        // Each item takes whatever SizeInCell yields for the cell; Draw centres it when that is
        // smaller than the cell.
        const glm::vec2 size = item->SizeInCell(cell, cell, true);
        item->UpdateDim(size.x, size.y);
    }
}

glm::vec2 UIFormGrid::GetAutoDim()
{
    return PaddedDim(UIFormCellsAutoDim(items, Rows(), Columns(), rowGap, columnGap));
}

// Every item is drawn every frame: the grid neither clips nor tests visibility.
void UIFormGrid::Draw(float ox, float oy, bool hoverBlocked)
{
    // An overlay index whose item no longer reports an overlay is dropped before the frame.
    if (Valid(overlayIndex) && !items[overlayIndex]->GetOverlayState()) overlayIndex = -1;
    const glm::vec2 origin = {ox + pos.x, oy + pos.y};
    float cx = padding.left, cy = padding.top;
    for (int i = 0; i < (int)items.size(); i++)
    {
        UIFormItem& item = *items[i];
        // The focus is pushed from focusIndex into each item before it draws. It is read back
        // below, so an item that took or lost focus while drawing updates the index.
        item.SetFocus(i == focusIndex, UIFocusForward, false);
        const UIFormSides& m = item.margin;
        // For example, in a 100 px cell an item 60 px wide with margins 5+5 is offset by
        // (100-60-10)/2=15.
        item.pos = {cx + (cellWidth - item.dim.x - m.left - m.right) * 0.5f,
                    cy + (cellHeight - item.dim.y - m.top - m.bottom) * 0.5f};
        item.Draw(origin.x, origin.y, hoverBlocked);
        // After the last column, drawing moves down one row plus the row gap and returns to the
        // left padding.
        if ((uint32_t)i % Columns() == Columns() - 1)
        {
            cy += cellHeight + rowGap;
            cx = padding.left;
        }
        else
            cx += cellWidth + columnGap;
        if (item.GetFocus())
            focusIndex = i;
        else if (focusIndex == i)
            focusIndex = -1;
        // When several items report an overlay, the last one drawn wins.
        if (item.GetOverlayState()) overlayIndex = i;
    }
}

ImRect UIFormGrid::GetFocusedRect(float ox, float oy)
{
    // With no focused item, the grid's whole content rect stands for the focus.
    if (!Valid(focusIndex)) return GetContentRect(ox, oy);
    return items[focusIndex]->GetFocusedRect(ox + pos.x, oy + pos.y);
}

bool UIFormGrid::SetFocus(bool focus, int direction, bool revert)
{
    return Chain().SetFocus(focus, direction, revert);
}

bool UIFormGrid::SetNextFocus(int direction, bool wrap) { return Chain().SetNextFocus(direction, wrap); }

int32_t UIFormGrid::GetFocusType() { return Chain().GetFocusType(); }

bool UIFormGrid::RevertFocus() { return Chain().RevertFocus(); }

bool UIFormGrid::EnterKeyFocus() { return Chain().EnterKeyFocus(); }

std::vector<ImRect> UIFormGrid::GetOverlayRects()
{
    if (!Valid(overlayIndex)) return {};
    return items[overlayIndex]->GetOverlayRects();
}

void UIFormGrid::DrawOverlay(float ox, float oy)
{
    if (Valid(overlayIndex)) items[overlayIndex]->DrawOverlay(ox, oy);
}

}  // namespace UILib
