// Mouse selection: presses and drags in the cells, on column headers and on row labels select
// blocks, Shift extends from the anchor, Ctrl adds a block or cuts one out of the selection.
#include "app/Block_SheetState.h"

#include "blocks/FocusManager.h"
#include "uilib/UIInputState.h"

namespace AppCore
{

// Both helpers read false when there is no input state.
static bool CtrlHeld() { return UILib::UILibIS && UILib::UILibIS->Ctrl; }
static bool LeftHeld() { return UILib::UILibIS && UILib::MouseDown(); }

void SheetStateBase::ClaimDragFocus(const char* dragName)
{
    // Focus goes to the sheet first, then to the named drag. The drag updates revert focus under
    // the same name on release.
    Focus()->SetFocus(sheetKind, instanceName);
    Focus()->SetFocus(Blocks::FocusDragSelection, dragName);
}

void SheetStateBase::SD_StartSelDrag()
{
    SheetCord cell = SD_GPosToCord(mousePos);
    // A press on the active cell starts no drag.
    if (cell == activeCell) return;
    if (!Focus()->ClickOK(Blocks::WeightHover)) return;
    // dragOp 1 adds the dragged rectangle and 2 cuts it out on release. dragKind 0 marks a cell
    // drag, which SD_UpdateSelDrag checks.
    dragOp = 1;
    dragKind = 0;
    ClaimDragFocus("CellSelectionDrag");
    if (CtrlHeld())
    {
        // With Ctrl held, a press on an already selected cell makes the new rectangle a cut-out.
        if (SD_CellInSelection(cell)) dragOp = 2;
        cellRects.push_back({cell.col, cell.row, cell.col, cell.row});
    }
    else
    {
        SD_ResetSel();
        cellRects = {{cell.col, cell.row, cell.col, cell.row}};
    }
    SD_ExpandRectToMerges(cellRects.back());
    SD_SetActiveCell(cell);
    selectionKind = 0;
    anchor = cell;
}

// Removes the newest selection of the recorded kind; false when there is none.
static bool PopNewest(int kind, std::vector<SheetRect>& rects, std::vector<SheetRange>& cols,
                      std::vector<SheetRange>& rows)
{
    // The comma operator pops and then returns true.
    if (kind == SelCells && !rects.empty()) return rects.pop_back(), true;
    if (kind == SelColumns && !cols.empty()) return cols.pop_back(), true;
    if (kind == SelRows && !rows.empty()) return rows.pop_back(), true;
    return false;
}

void SheetStateBase::SD_ShiftClickSel()
{
    // Without an active cell, or with nothing of the current kind to replace, a Shift press acts
    // as a plain press.
    if (!SD_HasActiveCell()) return SD_StartSelDrag();
    if (!Focus()->ClickOK(Blocks::WeightHover)) return;
    if (!PopNewest(selectionKind, cellRects, columnRanges, rowRanges)) return SD_StartSelDrag();
    dragOp = 1;
    dragKind = 0;
    SheetCord cell = SD_GPosToCord(mousePos);
    ClaimDragFocus("CellSelectionDrag");
    // The newest selection is replaced by a rectangle from the anchor to the clicked cell; the
    // active cell and the anchor stay put.
    cellRects.push_back({anchor.col, anchor.row, cell.col, cell.row});
    SD_ExpandRectToMerges(cellRects.back());
    selectionKind = 0;
}

void SheetStateBase::SD_UpdateSelDrag()
{
    if (dragKind != 0) return;
    // A selection emptied under the drag (Escape, a reload) ends the drag with it.
    if (!cellRects.empty() && LeftHeld())
    {
        // While the button is held, the newest rectangle's far corner follows the mouse, clipped
        // to the table, and its c0 and r0 stay at the pressed cell.
        dragTarget = SD_GPosToCord(mousePos);
        SD_ClipCoord(dragTarget);
        cellRects.back().c1 = dragTarget.col;
        cellRects.back().r1 = dragTarget.row;
        SD_ExpandRectToMerges(cellRects.back());
        SD_ScrollToTargetCell(dragTarget);
        return;
    }
    // On release the rectangle is ordered, cut out when dragOp is 2, and the drag state and focus
    // are reset.
    if (!cellRects.empty()) SD_OrderRect(cellRects.back());
    if (dragOp == 2) SD_DeselectDragRect();
    dragOp = 0;
    dragKind = -1;
    Focus()->RevertToPane(Blocks::FocusDragSelection, "CellSelectionDrag");
}

void SheetStateBase::SD_DeselectDragRect()
{
    // A cut needs the cut rectangle plus at least one rectangle to cut from.
    if (cellRects.size() < 2) return;
    SheetRect d = cellRects.back();
    cellRects.pop_back();
    std::vector<SheetRect> cut = {d};
    std::vector<SheetRect> out;
    // SD_CordCornerCrawl appends each emitted piece to cut, so cells shared by overlapping
    // rectangles come out only once.
    for (const SheetRect& r : cellRects) SD_CutOutRects(r, cut, out);
    // The pieces are stored in reverse, and the active cell moves to the top-left of the last one
    // stored. That is the first piece emitted.
    cellRects.assign(out.rbegin(), out.rend());
    // When nothing is left the active cell stays where the press put it.
    if (!cellRects.empty()) SD_SetActiveCell({cellRects.back().c0, cellRects.back().r0});
}

// The cut cells are kept as the rectangles they came in, not cell by cell: a selection of a
// whole large table would otherwise need a set entry per cell. Walks skip what is covered.
static const SheetRect* Covering(const std::vector<SheetRect>& cut, int64_t col, int64_t row)
{
    for (const SheetRect& r : cut)
        if (col >= r.c0 && col <= r.c1 && row >= r.r0 && row <= r.r1) return &r;
    return nullptr;
}

void SheetStateBase::SD_CutOutRects(const SheetRect& R, std::vector<SheetRect>& cut,
                                    std::vector<SheetRect>& out)
{
    // The first pass walks rows along the left column and takes only strips that reach the right
    // edge (force 0). Rows whose left cell is covered are skipped down to the covering rectangle's
    // bottom.
    for (int64_t i = R.r0; i <= R.r1; i++)
    {
        if (const SheetRect* c = Covering(cut, R.c0, i))
        {
            i = std::min(c->r1, R.r1);
            continue;
        }
        SheetCord piece = SD_CordCornerCrawl(R.c0, i, R.c1, R.r1, cut, 0);
        if (piece.col == -1 && piece.row == -1) continue;
        out.push_back({R.c0, i, piece.col, piece.row});
        i = piece.row;
    }
    // The second pass picks up what is left piece by piece. Rows fully spanned by a cut rectangle
    // are skipped, and so are covered runs within a row.
    for (int64_t j = R.r0; j <= R.r1; j++)
    {
        const SheetRect* whole = nullptr;
        for (const SheetRect& c : cut)
            if (c.c0 <= R.c0 && c.c1 >= R.c1 && c.r0 <= j && c.r1 >= j) whole = &c;
        if (whole)
        {
            j = std::min(whole->r1, R.r1);
            continue;
        }
        for (int64_t k = R.c0; k <= R.c1; k++)
        {
            if (const SheetRect* c = Covering(cut, k, j))
            {
                k = c->c1;
                continue;
            }
            SheetCord piece = SD_CordCornerCrawl(k, j, R.c1, R.r1, cut, 1);
            out.push_back({k, j, piece.col, piece.row});
            k = piece.col;
        }
    }
}

SheetCord SheetStateBase::SD_CordCornerCrawl(int64_t col, int64_t row, int64_t maxCol, int64_t maxRow,
                                             std::vector<SheetRect>& cut, int64_t force)
{
    // Right: up to the first cut cell of this row.
    int64_t c = maxCol;
    for (const SheetRect& r : cut)
        if (row >= r.r0 && row <= r.r1 && r.c0 > col && r.c0 - 1 < c) c = r.c0 - 1;
    if (c < col) c = col;
    if (force == 0 && c != maxCol) return {-1, -1};
    // Down: up to the first row where a cut cell meets the columns col..c.
    int64_t lastRow = maxRow;
    // Example: col 0, row 2, maxCol 5, maxRow 9 and a cut at c0 3, r0 4, c1 4, r1 6 give c = 5 and
    // lastRow = min(9, max(4, 3) - 1) = 3, so the piece is {0, 2, 5, 3}.
    for (const SheetRect& r : cut)
        if (r.c0 <= c && r.c1 >= col && r.r1 > row) lastRow = std::min(lastRow, std::max(r.r0, row + 1) - 1);
    if (lastRow < row) lastRow = row;
    cut.push_back({col, row, c, lastRow});
    return {c, lastRow};
}

int64_t SheetStateBase::IndexUnderMouse(const SheetAxis& a)
{
    // Rows are clamped at 0 and columns are not.
    int64_t i = SD_GPosToCord(mousePos).*a.cord;
    // A point above the first row would otherwise give a negative row.
    return a.kind == SelRows ? std::max<int64_t>(i, 0) : i;
}

void SheetStateBase::StartRangeDrag(const SheetAxis& a)
{
    if (!Focus()->ClickOK(Blocks::WeightHover)) return;
    dragOp = 1;
    dragKind = a.kind;
    ClaimDragFocus(a.dragName);
    int64_t i = IndexUnderMouse(a);
    if (CtrlHeld())
    {
        // With Ctrl held, a press on an index that is already selected makes this range a cut-out
        // on release. Without Ctrl, the selection starts fresh.
        if (IndexInRanges(a.ranges, i)) dragOp = 2;
    }
    else
    {
        SD_ResetSel();
    }
    // dragRange keeps the pressed index as the fixed end. The anchor takes it on this axis and 0
    // on the other, and the active cell moves there.
    dragRange = {i, i};
    a.ranges.push_back(dragRange);
    anchor = {0, 0};
    anchor.*a.cord = i;
    selectionKind = a.kind;
    SD_SetActiveCell(anchor);
}

void SheetStateBase::ShiftClickRange(const SheetAxis& a)
{
    if (!SD_HasActiveCell()) return StartRangeDrag(a);
    if (!Focus()->ClickOK(Blocks::WeightHover)) return;
    if (!PopNewest(selectionKind, cellRects, columnRanges, rowRanges)) return StartRangeDrag(a);
    dragOp = 1;
    dragKind = a.kind;
    ClaimDragFocus(a.dragName);
    // The replacing range runs from the anchor's index to the index under the mouse;
    // UpdateRangeDrag orders it.
    dragRange = {anchor.*a.cord, IndexUnderMouse(a)};
    a.ranges.push_back(dragRange);
    selectionKind = a.kind;
}

void SheetStateBase::UpdateRangeDrag(const SheetAxis& a)
{
    if (dragKind != a.kind) return;
    // pending is rebuilt on every call, and only a Ctrl cut drag fills it, for the label overlay.
    a.pending.clear();
    if (!a.ranges.empty() && LeftHeld())
    {
        int64_t i = IndexUnderMouse(a);
        dragRange.second = i;
        SheetRange& r = a.ranges.back();
        // The newest range is kept ordered while dragRange.first stays fixed. Target -1 on the
        // other axis makes only this axis scroll.
        r = {std::min(dragRange.first, i), std::max(dragRange.first, i)};
        SheetCord target{-1, -1};
        target.*a.cord = i;
        SD_ScrollToTargetCell(target);
        if (dragOp == 2)
            for (int64_t k = r.first; k <= r.second; k++) a.pending.insert(k);
        return;
    }
    if (dragOp == 2) CutOutRange(a.ranges);
    dragOp = 0;
    dragKind = SelNone;
    Focus()->RevertToPane(Blocks::FocusDragSelection, a.dragName);
}

void SheetStateBase::CutOutRange(std::vector<SheetRange>& ranges)
{
    // The newest range cuts every earlier one; the cut range itself is not kept. Example: {2, 9}
    // and {4, 5} cut by {4, 5} leave {2, 3} and {6, 9}. A range inside the cut is dropped.
    if (ranges.empty()) return;
    SheetRange cut = ranges.back();
    SD_OrderRange(cut);
    int64_t a = cut.first, b = cut.second;
    std::vector<SheetRange> out;
    for (size_t i = 0; i + 1 < ranges.size(); i++)
    {
        SheetRange r = ranges[i];
        SD_OrderRange(r);
        int64_t c = r.first, e = r.second;
        if (a <= c && e <= b) continue;
        if (c < a && b < e)
        {
            out.push_back({c, a - 1});
            out.push_back({b + 1, e});
        }
        else if (a <= c && c <= b && b < e)
        {
            out.push_back({b + 1, e});
        }
        else if (c < a && a <= e && e <= b)
        {
            out.push_back({c, a - 1});
        }
        else
        {
            out.push_back(r);
        }
    }
    ranges = std::move(out);
}

}  // namespace AppCore
