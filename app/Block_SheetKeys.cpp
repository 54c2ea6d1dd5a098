// Keyboard navigation and hot keys, wheel scrolling, and scrolling a target cell into view.
#include <algorithm>
#include <cmath>

#include "app/Block_SheetState.h"
#include "blocks/FocusManager.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"

namespace AppCore
{

// Moves follow the key-direction codes.
enum
{
    DirRight = UILib::KeyDirRight,
    DirLeft = UILib::KeyDirLeft,
    DirDown = UILib::KeyDirDown,
    DirUp = UILib::KeyDirUp
};

void SheetStateBase::SelectOne(SheetCord cell)
{
    // The anchor is set for later Shift extensions; the active cell is left as the caller set it.
    SD_ResetSel();
    cellRects = {{cell.col, cell.row, cell.col, cell.row}};
    selectionKind = 0;
    anchor = cell;
}

void SheetStateBase::SD_SelectFirst()
{
    // This selects the top-left cell alone, makes it the active cell and anchor, and scrolls it
    // into view.
    SD_ResetSel();
    SD_SetActiveCell({0, 0});
    cellRects = {{0, 0, 0, 0}};
    selectionKind = 0;
    anchor = activeCell;
    SD_ScrollToTargetCell(activeCell);
}

bool SheetStateBase::SD_UpdateSelHotKeys()
{
    const UILib::InputStateData* in = UILib::UILibIS;
    // A hot key needs input state, a pane allowed to take clicks, no text field holding input
    // focus, and a key pressed on this frame. A false return means the key was not handled.
    if (!in || !Focus()->ClickOK(Blocks::WeightPane) || Focus()->HasInputFocus() ||
        in->KeyState != UILib::InputPressed)
        return false;
    // Every hot key here also needs Ctrl held and a table with at least one row and column.
    if (rowCount == 0 || columnCount == 0 || !in->Ctrl) return false;
    int key = in->Key;
    int64_t lastCol = columnCount - 1, lastRow = rowCount - 1;

    // Ctrl+Shift+Home stretches the newest selection of the current kind back to index 0 and keeps
    // its far end. Example: cell corners c0 5, c1 2, r0 7, r1 9 become {0, 0, 5, 9}.
    if (in->Shift && key == UILib::KeyHome)
    {
        if (selectionKind == 1 && !columnRanges.empty())
        {
            SheetRange& r = columnRanges.back();
            r = {0, std::max(r.first, r.second)};
        }
        else if (selectionKind == 2 && !rowRanges.empty())
        {
            SheetRange& r = rowRanges.back();
            r = {0, std::max(r.first, r.second)};
        }
        else if (selectionKind != 1 && selectionKind != 2 && !cellRects.empty())
        {
            SheetRect& r = cellRects.back();
            r = {0, 0, std::max(r.c0, r.c1), std::max(r.r0, r.r1)};
        }
        else
        {
            // With no selection of the current kind, the key is still consumed, but nothing
            // changes.
            return true;
        }
        SD_ScrollToTargetCell({0, 0});
        return true;
    }

    if (in->Shift)
    {
        // Only the arrow keys extend with Ctrl+Shift.
        if (key < UILib::KeyRight || key > UILib::KeyUp) return false;
        int d = key - UILib::KeyRight;
        if (!SD_HasActiveCell() || SD_GetSelCount() == 0)
        {
            SD_SelectFirst();
            return true;
        }
        int64_t ac = activeCell.col, ar = activeCell.row;
        if (selectionKind == 0)
        {
            if (cellRects.empty()) return true;
            SheetRect& L = cellRects.back();
            SheetCord f{ac, ar};
            // f is the corner of the newest rectangle opposite the active cell. Example: rectangle
            // {2, 3, 4, 6} with the active cell at (2, 3) gives f = (4, 6). Right then makes it
            // {2, 3, lastCol, 6}.
            if (SD_RectContainsCell(L, activeCell)) f = {L.c0 != ac ? L.c0 : L.c1, L.r0 != ar ? L.r0 : L.r1};
            if (d == DirRight) f.col = lastCol;
            if (d == DirLeft) f.col = 0;
            if (d == DirDown) f.row = lastRow;
            if (d == DirUp) f.row = 0;
            L = {ac, ar, f.col, f.row};
            SD_OrderRect(L);
            selectionKind = 0;
            SD_ScrollToTargetCell(f);
        }
        else if (selectionKind == 1)
        {
            // A column selection only extends sideways: the newest range runs from the active
            // column to the first or last column.
            if (d == DirDown || d == DirUp || columnRanges.empty()) return true;
            SheetRange& r = columnRanges.back();
            SheetCord t = activeCell;
            if (SD_RangeContainsIndex(r.first, r.second, ac)) t = {ac, ar == 1 ? lastRow : 0};
            t.col = d == DirRight ? lastCol : 0;
            r = {std::min(ac, t.col), std::max(ac, t.col)};
            SD_ScrollToTargetCell(t);
        }
        else if (selectionKind == 2)
        {
            // A row selection only extends vertically: the newest range runs from the active row
            // to the first or last row.
            if (d == DirRight || d == DirLeft || rowRanges.empty()) return true;
            SheetRange& r = rowRanges.back();
            SheetCord t = activeCell;
            if (SD_RangeContainsIndex(r.first, r.second, ar)) t = {ac == 0 ? lastCol : 0, ar};
            t.row = d == DirDown ? lastRow : 0;
            r = {std::min(ar, t.row), std::max(ar, t.row)};
            SD_ScrollToTargetCell(t);
        }
        else
        {
            SD_ScrollToTargetCell(activeCell);
        }
        return true;
    }

    if (key == UILib::KeyA)
    {
        // Ctrl+A selects one rectangle covering the table. selectAll makes a copy take every
        // column with its header, and makes drawing clip the shade. An existing active cell is
        // kept.
        SD_ResetSel();
        cellRects = {{0, 0, lastCol, lastRow}};
        selectAll = true;
        if (!SD_HasActiveCell()) SD_SetActiveCell({0, 0});
        return true;
    }
    if (key == UILib::KeyHome)
    {
        SD_SelectFirst();
        return true;
    }
    // Ctrl+arrow moves the active cell to the table edge in that direction and selects it alone.
    if (key >= UILib::KeyRight && key <= UILib::KeyUp)
    {
        if (!SD_HasActiveCell())
        {
            SD_SelectFirst();
            return true;
        }
        int d = key - UILib::KeyRight;
        if (d == DirRight) activeCell.col = lastCol;
        if (d == DirLeft) activeCell.col = 0;
        if (d == DirDown) activeCell.row = lastRow;
        if (d == DirUp) activeCell.row = 0;
        SelectOne(activeCell);
        SD_ScrollToTargetCell(activeCell);
        return true;
    }
    return false;
}

bool SheetStateBase::SD_UpdateKeyNavigation()
{
    // Navigation needs a non-empty table, input state, and a sheet that has been drawn.
    if (rowCount == 0 || columnCount == 0 || !UILib::UILibIS || !isDrawn) return false;
    int code = UILib::UIGetKeyDirection();
    if (code == UILib::KeyDirNone) return false;
    const UILib::InputStateData* in = UILib::UILibIS;
    int direction = 0;
    int64_t step = 1;
    bool extend = in->Shift;
    // page is the number of whole rows that fit in the view. Example: viewHeight 500 and rowHeight
    // 24 give floor(20.8) = 20. It is 1 when rowHeight is not positive.
    int64_t page = rowHeight > 0 ? std::max<int64_t>(int64_t(std::floor(viewHeight / rowHeight)), 0) : 1;
    if (code >= UILib::KeyDirRight && code <= UILib::KeyDirUp)
    {
        direction = code;
    }
    else if (code == UILib::KeyDirPageUp || code == UILib::KeyDirPageDown)
    {
        direction = code == UILib::KeyDirPageUp ? DirUp : DirDown;
        step = page;
    }
    else if (code == UILib::KeyDirEnter)
    {
        // Alt+Enter is left alone. Enter moves down and Tab moves right; with Shift they go up and
        // left, and the move also becomes an extension below.
        if (in->Alt) return false;
        direction = extend ? DirUp : DirDown;
    }
    else if (code == UILib::KeyDirTab)
    {
        direction = extend ? DirLeft : DirRight;
    }
    else
    {
        return false;
    }

    // Shift extends the newest selection of the current kind by step. The key counts as handled
    // even when no selection matched.
    if (extend)
    {
        if (selectionKind == 0 && !cellRects.empty()) SD_ExpandSelCorner(direction, step);
        if (selectionKind == 1) SD_ExpandSelCol(direction);
        if (selectionKind == 2) SD_ExpandSelRow(direction, step);
        return true;
    }

    SheetCord from = activeCell, dest = activeCell;
    SheetRect area{-1, -1, -1, -1};
    auto [index, m] = SD_CordInMerge(from);
    bool haveOrigin = activeOrigin.col >= 0 && activeOrigin.row >= 0;
    // When the active cell lies in a merged block, the step leaves from the block's far edge, and
    // the other coordinate comes from activeOrigin when it is set. Example: a merge at column 2
    // spanning 3 columns gives mc1 = 4, so Right lands on column 5.
    if (m)
    {
        int64_t mc1 = m->col + m->colCount - 1, mr1 = m->row + m->rowCount - 1;
        if (direction == DirRight) dest = {mc1 + 1, haveOrigin ? activeOrigin.row : from.row};
        if (direction == DirLeft) dest = {m->col - 1, haveOrigin ? activeOrigin.row : from.row};
        if (direction == DirDown) dest = {haveOrigin ? activeOrigin.col : from.col, mr1 + step};
        if (direction == DirUp) dest = {haveOrigin ? activeOrigin.col : from.col, m->row - step};
    }
    else
    {
        if (direction == DirRight) dest.col += 1;
        if (direction == DirLeft) dest.col -= 1;
        if (direction == DirDown) dest.row += step;
        if (direction == DirUp) dest.row -= step;
    }
    auto [destIndex, destMerge] = SD_CordInMerge(dest);
    // Landing inside a merged block snaps to its top-left cell and selects the whole block. area
    // stays at -1 otherwise, which the area.c0 >= 0 test relies on.
    if (destMerge)
    {
        dest = {destMerge->col, destMerge->row};
        area = {destMerge->col, destMerge->row, destMerge->col + destMerge->colCount - 1,
                destMerge->row + destMerge->rowCount - 1};
    }
    SD_ResetSel();
    // The destination is clipped to the table before it becomes active, so a step past an edge
    // stays on the edge cell.
    SD_ClipCoord(dest);
    SD_ScrollToTargetCell(dest);
    SD_SetActiveCell(dest);
    if (area.c0 >= 0)
    {
        SD_ClipRect(area);
        cellRects = {area};
    }
    else
    {
        cellRects = {{dest.col, dest.row, dest.col, dest.row}};
    }
    selectionKind = 0;
    anchor = dest;
    return true;
}

void SheetStateBase::SD_ExpandSelCorner(int direction, int64_t step)
{
    if (cellRects.empty()) return;
    SheetRect& L = cellRects.back();
    bool right, down;
    // While a mouse drag is held, the moving edges follow the drag target's side of the active
    // cell. Otherwise the edge opposite the active cell moves. Example: {2, 3, 5, 3} with the
    // active cell at (2, 3) and Left turns c1 into 4.
    if (dragKind != -1 && UILib::UILibIS && UILib::MouseDown())
    {
        right = dragTarget.col > activeCell.col;
        down = dragTarget.row > activeCell.row;
    }
    else
    {
        right = activeCell.col == L.c0;
        down = activeCell.row == L.r0;
    }
    int64_t& fc = right ? L.c1 : L.c0;
    int64_t& fr = down ? L.r1 : L.r0;
    if (direction == DirRight) fc += step;
    if (direction == DirLeft) fc -= step;
    if (direction == DirDown) fr += step;
    if (direction == DirUp) fr -= step;
    // The scroll happens before clipping; SD_ScrollToTargetCell clamps its own copy, so a corner
    // pushed one past the edge still shows the edge.
    SD_ScrollToTargetCell({fc, fr});
    SD_OrderRect(L);
    SD_ClipRect(L);
}

void SheetStateBase::SD_ExpandSelCol(int direction)
{
    if ((direction != DirRight && direction != DirLeft) || columnRanges.empty()) return;
    SheetRange& r = columnRanges.back();
    int64_t a = anchor.col;
    if (direction == DirRight)
        (r.second == a ? r.first : r.second) += 1;
    else
        (r.first == a ? r.second : r.first) -= 1;
    SD_OrderRange(r);
    // The upper bound is kept at no less than 0, so std::clamp gets a valid range when the table
    // has no columns.
    r.first = std::clamp<int64_t>(r.first, 0, std::max<int64_t>(columnCount - 1, 0));
    r.second = std::clamp<int64_t>(r.second, 0, std::max<int64_t>(columnCount - 1, 0));
    SD_ScrollToTargetCell({direction == DirRight ? r.second : r.first, 0});
}

void SheetStateBase::SD_ExpandSelRow(int direction, int64_t step)
{
    // Rows extend like columns but by step, so Page Up and Page Down move a whole page. The scroll
    // then goes to the range's first row.
    if ((direction != DirDown && direction != DirUp) || rowRanges.empty()) return;
    SheetRange& r = rowRanges.back();
    int64_t a = anchor.row;
    if (direction == DirDown)
        (r.second == a ? r.first : r.second) += step;
    else
        (r.first == a ? r.second : r.first) -= step;
    SD_OrderRange(r);
    r.first = std::clamp<int64_t>(r.first, 0, std::max<int64_t>(rowCount - 1, 0));
    r.second = std::clamp<int64_t>(r.second, 0, std::max<int64_t>(rowCount - 1, 0));
    SD_ScrollToTargetCell({0, r.first});
}

// Scrolls so that the content span [start, end) shows within [0, shown); true when it moved.
// While dragging, the span is first clamped to just around the view.
static bool ScrollSpanIntoView(double start, double end, bool dragging, double view, double shown,
                               double& scroll)
{
    // Example: span 1000..1024 with scroll 500 and shown 400 gives a = 500 and b = 524. b passes
    // 400, so scroll becomes 624, and the span ends exactly at the bottom.
    double a = start - scroll, b = end - scroll;
    // While dragging, the clamp bounds each call's move to a little past the view, so a drag
    // toward a far cell scrolls step by step instead of jumping.
    if (dragging) a = std::clamp(a, -10.0, view + 10.0), b = std::clamp(b, -10.0, view + 10.0);
    if (a < 0)
        scroll += a;
    else if (b > shown)
        scroll += b - shown;
    else
        return false;
    return true;
}

void SheetStateBase::SD_ScrollToTargetCell(SheetCord cell)
{
    // An extension may pass a cell one past the edge before it is clamped: show the edge.
    SheetCord c = cell;
    // The clamped copy picks the cell to show, while the caller's coordinates decide which axes
    // scroll. A negative coordinate skips that axis, which UpdateRangeDrag relies on by passing -1
    // on the other axis.
    c.col = std::clamp<int64_t>(c.col, 0, std::max<int64_t>(columnCount - 1, 0));
    c.row = std::clamp<int64_t>(c.row, 0, std::max<int64_t>(rowCount - 1, 0));
    ImRect r = SD_ImRectFromCell(c, dragKind != -1);
    if (r.Min.x > r.Max.x) return;  // no cells
    // Work from the content position, not the screen one: a float cannot hold a row's offset
    // exactly once the table is tall.
    const bool dragging = dragKind != SelNone;
    // The span of column c runs from columnStarts[c] to columnStarts[c + 1], so both entries must
    // exist.
    if (cell.col >= 0 && size_t(c.col) + 1 < columnStarts.size() &&
        ScrollSpanIntoView(columnStarts[size_t(c.col)], columnStarts[size_t(c.col) + 1], dragging, viewWidth,
                           cellsRect.GetWidth(), scrollX))
        ScrollMovedX();
    if (cell.row >= 0 && ScrollSpanIntoView(GetRowLengths(c.row), GetRowLengths(c.row + 1), dragging,
                                            viewHeight, cellsRect.GetHeight(), scrollY))
        ScrollMovedY();
}

void SheetStateBase::SD_UpdateMouseScroll(double wheel, double step, int horizontal)
{
    // A positive wheel lowers the fraction, and the step is scaled by the overflow. Example: wheel
    // 1, step 20 and overflow 600 lower it by 3 * 20 / 600 = 0.1. The result stays in 0..1.
    if (wheel == 0) return;
    if (horizontal)
    {
        if (overflowX > 0)
            scrollFractionX = std::clamp(scrollFractionX - 3 * wheel * step / overflowX, 0.0, 1.0);
    }
    else
    {
        if (overflowY > 0)
            scrollFractionY = std::clamp(scrollFractionY - 3 * wheel * step / overflowY, 0.0, 1.0);
    }
}

void SheetStateBase::SD_ScrollSnapY(int direction)
{
    if (!verticalOverflow || rowCount <= 0) return;
    // Direction -1 brings the top of a partly hidden first row into view.
    if (direction == -1)
    {
        SheetCord c = SD_GPosToCord(cellsRect.Min);
        c.row = std::max<int64_t>(c.row, 0);
        double top = GetRowLengths(c.row) - scrollY;
        if (top < 0) scrollY += top;
    }
    else if (direction == 1)
    {
        // Direction 1 lines up the bottom of the row at the lower edge with the bottom of the
        // view.
        SheetCord c = SD_GPosToCord(cellsRect.Max);
        c.row = std::clamp<int64_t>(c.row, 0, rowCount - 1);
        scrollY += GetRowLengths(c.row + 1) - scrollY - cellsRect.GetHeight();
    }
    else
    {
        return;
    }
    // This is reached for both directions, even when direction -1 left scrollY unchanged.
    ScrollMovedY();
}

SheetCord SheetStateBase::SD_GetKeyDragCord(std::pair<int, int> sides, const SheetRect& r)
{
    // A nonzero first side picks the left column c0, otherwise c1. A second side of 1 picks the
    // bottom row r1, otherwise r0.
    return {sides.first != 0 ? r.c0 : r.c1, sides.second == 1 ? r.r1 : r.r0};
}

}  // namespace AppCore
