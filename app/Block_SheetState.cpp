// The sheet model's geometry: construction, cell/screen conversions, visible ranges, the
// active cell, and the small queries and normalisers of the selection.
#include "app/Block_SheetState.h"

#include <cmath>

#include "app/user_AppDataIO.h"
#include "blocks/FocusManager.h"

namespace AppCore
{

// Clamp that stays defined when the range is empty (hi < lo gives lo).
static int64_t ClampIndex(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

// A double turned into an index without overflowing on far-off or non-finite positions.
static int64_t TruncIndex(double v)
{
    // NaN fails v == v and maps to 0; the clamp keeps the cast inside int64's range, whose limit
    // is about 9.22e18.
    if (!(v == v)) return 0;
    return int64_t(std::clamp(v, -9.0e18, 9.0e18));
}

SheetStateBase::SheetStateBase(PipelineManager* manager, int kind) : TUI_PaneBase(manager), sheetKind(kind)
{
    if (kind == 1) kindName = "Dataframe";
    scrollerFormat.TrackColor = 0xF1F0F0;
    scrollerFormat.TrackAlpha = 0.5f;
    scrollerFormat.OutlineColor = 0xC4C4C4;
    scrollerFormat.OutlineThickness = 0.0f;
    scrollerFormat.ThumbColor = 0x65ABD6;
    scrollerFormat.ThumbAlpha = 0.6f;
    scrollerFormat.HoverColor = 0x499DCF;
    scrollerFormat.HoverAlpha = -1.0f;
    scrollerFormat.PressedColor = 0x258BC5;
    scrollerFormat.PressedAlpha = -1.0f;
    scrollerFormat.Rounding = 2.0f;
}

// The row's own height where rowHeights has one, else the shared rowHeight; a derived pane may
// override this.
double SheetStateBase::GetRowHeights(int64_t row)
{
    if (row >= 0 && size_t(row) < rowHeights.size()) return rowHeights[size_t(row)];
    return rowHeight;
}

// Top of a row in content space, from rowStarts when it has that entry, else row * rowHeight (row
// 5 at 20 gives 100); asking for r + 1 gives the bottom of row r.
double SheetStateBase::GetRowLengths(int64_t row)
{
    if (row >= 0 && size_t(row) < rowStarts.size()) return rowStarts[size_t(row)];
    return double(row) * rowHeight;
}

Blocks::FocusManager* SheetStateBase::Focus() const
{
    // Without an application state (tests of the model) nothing else holds a focus.
    static Blocks::FocusManager alone;
    return appData ? &appData->focusManager : &alone;
}

int64_t SheetStateBase::IndexAt(const std::vector<double>& starts, int64_t count, double v)
{
    // Short sums or no items answer count - 1, which is -1 for an empty axis.
    if (count <= 0 || starts.size() < size_t(count) + 1) return count - 1;
    // The first i >= 1 with v < starts[i] gives i - 1; none gives the last item.
    auto it = std::upper_bound(starts.begin() + 1, starts.begin() + 1 + count, v);
    // With starts {0, 100, 250, 300}: v = 120 gives 1, v = 100 gives 1 (a border belongs to the
    // item on its right), v below 0 gives 0, v past 300 gives 2.
    if (it == starts.begin() + 1 + count) return count - 1;
    return int64_t(it - starts.begin()) - 1;
}

// Positions are kept in double until they are on screen: at ten million rows a content
// offset no longer fits a float's precision.
SheetCord SheetStateBase::SD_GPosToCord(ImVec2 p)
{
    double x = double(p.x) - double(cellsRect.Min.x) + scrollX;
    double y = double(p.y) - double(cellsRect.Min.y) + scrollY;
    SheetCord c;
    // With a shared height, y = 45 at 20 gives row 2; truncation goes toward zero, so y = -10
    // gives row 0 but y = -30 gives -1, since only the top end is clamped below.
    if (rowStarts.empty())
        c.row = rowHeight > 0 ? TruncIndex(y / rowHeight) : 0;
    else
        c.row = IndexAt(rowStarts, rowCount, y);
    c.col = IndexAt(columnStarts, columnCount, x);
    if (c.row >= rowCount) c.row = rowCount - 1;
    return c;
}

ImRect SheetStateBase::SD_ImRectFromRect(SheetRect r, bool clip)
{
    // Without a grid the answer is an inverted rectangle, min at FLT_MAX and max at -FLT_MAX.
    if (columnCount <= 0 || rowCount <= 0 || columnStarts.size() < size_t(columnCount) + 1)
        return ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    // r is a copy, so clipping and ordering leave the caller's rectangle alone; edges run from
    // c0's left to c1's right and from r0's top to r1's bottom.
    SD_ClipRect(r);
    SD_OrderRect(r);
    double x0 = columnStarts[size_t(r.c0)] - scrollX, x1 = columnStarts[size_t(r.c1) + 1] - scrollX;
    double y0 = GetRowLengths(r.r0) - scrollY, y1 = GetRowLengths(r.r1 + 1) - scrollY;
    // Each edge is pulled to within 10 of the view, so a rectangle reaching far off screen shrinks
    // to one just larger than the view.
    if (clip)
    {
        x0 = std::clamp(x0, -10.0, viewWidth + 10.0);
        x1 = std::clamp(x1, -10.0, viewWidth + 10.0);
        y0 = std::clamp(y0, -10.0, viewHeight + 10.0);
        y1 = std::clamp(y1, -10.0, viewHeight + 10.0);
    }
    ImVec2 o = cellsRect.Min;
    return ImRect(float(x0 + o.x), float(y0 + o.y), float(x1 + o.x), float(y1 + o.y));
}

ImRect SheetStateBase::SD_ImRectFromCell(SheetCord cell, bool clip)
{
    return SD_ImRectFromRect({cell.col, cell.row, cell.col, cell.row}, clip);
}

ImRect SheetStateBase::SD_GetActiveCellImRect()
{
    if (!SD_HasActiveCell() || columnStarts.empty()) return ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    // lastCol is columnCount - 1 once the sums are built; the column is clamped to it, the row is
    // not.
    int64_t lastCol = columnStarts.size() >= 2 ? int64_t(columnStarts.size()) - 2 : 0;
    int64_t c = std::min(activeCell.col, lastCol);
    int64_t c1 = c, r1 = activeCell.row;
    // A set activeArea, as SD_SetActiveCell leaves over a merge, widens the box to the area's far
    // corner; the top-left still comes from activeCell.
    if (activeArea.c0 != -1)
    {
        c1 = std::min(activeArea.c1, lastCol);
        r1 = activeArea.r1;
    }
    ImVec2 o = cellsRect.Min;
    double x0 = columnStarts[size_t(c)] - scrollX, x1 = columnStarts[size_t(c1) + 1] - scrollX;
    double y0 = GetRowLengths(activeCell.row) - scrollY, y1 = GetRowLengths(r1 + 1) - scrollY;
    return ImRect(float(x0 + o.x), float(y0 + o.y), float(x1 + o.x), float(y1 + o.y));
}

// The items of the first n prefix sums that [scroll, scroll + view] touches; first and end
// keep their values where the view runs past the sums.
static void VisibleFromStarts(const std::vector<double>& starts, size_t n, double scroll, double view,
                              int64_t& first, int64_t& end)
{
    // The item before the first start at or past the scroll is the first in view: starts {0, 100,
    // 200, 300}, scroll 150 gives 1, scroll 0 gives -1 for callers to raise to 0. The index of the
    // first start past the view's end is the exclusive end: an end at 250 gives 3.
    auto begin = starts.begin(), stop = starts.begin() + int64_t(n);
    auto lo = std::lower_bound(begin, stop, scroll);
    if (lo != stop) first = int64_t(lo - begin) - 1;
    auto hi = std::upper_bound(begin, stop, scroll + view);
    if (hi != stop) end = int64_t(hi - begin);
}

void SheetStateBase::SD_GetStartEndColI()
{
    // Nothing happens until the range is marked dirty, or for an empty sheet, so the old range
    // stays.
    if (!columnRangeDirty || columnCount == 0) return;
    // All columns stay visible when the sums are short or the view runs past them; the result is
    // clamped to 0..columnCount.
    firstVisibleColumn = 0;
    endVisibleColumn = columnCount;
    if (columnStarts.size() >= size_t(columnCount) + 1)
    {
        VisibleFromStarts(columnStarts, size_t(columnCount) + 1, scrollX, viewWidth, firstVisibleColumn,
                          endVisibleColumn);
    }
    firstVisibleColumn = std::max<int64_t>(firstVisibleColumn, 0);
    endVisibleColumn = std::min(endVisibleColumn, columnCount);
    columnRangeDirty = false;
}

void SheetStateBase::SD_GetStartEndRowI()
{
    if (!rowRangeDirty || rowCount == 0) return;
    if (rowStarts.empty())
    {
        if (rowHeight > 0)
        {
            // Scroll 30, view 100 and height 20 give rows 1 up to 7, the ceiling of 6.5.
            firstVisibleRow = TruncIndex(std::floor(scrollY / rowHeight));
            endVisibleRow = TruncIndex(std::ceil((scrollY + viewHeight) / rowHeight));
            if (viewHeight > double(endVisibleRow) * rowHeight - scrollY) endVisibleRow++;
        }
        else
        {
            // A zero or negative height makes every row count as visible.
            firstVisibleRow = 0;
            endVisibleRow = rowCount;
        }
    }
    else
    {
        firstVisibleRow = 0;
        endVisibleRow = rowCount;
        // At most rowCount + 1 sums are used even if rowStarts holds more.
        VisibleFromStarts(rowStarts, std::min(rowStarts.size(), size_t(rowCount) + 1), scrollY, viewHeight,
                          firstVisibleRow, endVisibleRow);
    }
    firstVisibleRow = std::max<int64_t>(firstVisibleRow, 0);
    endVisibleRow = std::min(endVisibleRow, rowCount);
    rowRangeDirty = false;
}

void SheetStateBase::SD_UpdateColumnLengths()
{
    // Prefix sums rebuilt from the widths, one more entry than columns; a column without a width
    // counts as 0.
    columnStarts.assign(1, 0.0);
    columnStarts.reserve(size_t(std::max<int64_t>(columnCount, 0)) + 1);
    for (int64_t c = 0; c < columnCount; c++)
        columnStarts.push_back(columnStarts.back() +
                               (size_t(c) < columnWidths.size() ? columnWidths[size_t(c)] : 0.0));
    // The selection is pulled inside the new column count; with no columns last is -1 and every
    // end clamps to 0.
    int64_t last = columnCount - 1;
    for (SheetRect& r : cellRects)
    {
        r.c0 = ClampIndex(r.c0, 0, last);
        r.c1 = ClampIndex(r.c1, 0, last);
    }
    for (SheetRange& r : columnRanges)
    {
        r.first = ClampIndex(r.first, 0, last);
        r.second = ClampIndex(r.second, 0, last);
    }
    // The active cell gets only its upper ends clamped.
    if (SD_HasActiveCell())
    {
        activeCell.col = std::min(activeCell.col, last);
        activeCell.row = std::min(activeCell.row, rowCount - 1);
    }
}

void SheetStateBase::SD_SetActiveCell(SheetCord cell)
{
    activeCell = cell;
    // With no merges, or a negative cell, only activeCell changes; activeArea and activeOrigin
    // keep their old values.
    if (merges.empty() || cell.col < 0 || cell.row < 0) return;
    activeArea = {cell.col, cell.row, cell.col, cell.row};
    auto [index, m] = SD_CordInMerge(cell);
    // A cell in a merge makes the whole merge the area and moves the active cell to its top-left:
    // a 2 by 2 merge at (2, 3) turns (3, 4) into (2, 3); activeOrigin is then left alone.
    if (m)
    {
        activeArea = {m->col, m->row, m->col + m->colCount - 1, m->row + m->rowCount - 1};
        activeCell = {m->col, m->row};
        return;
    }
    activeOrigin = cell;
}

void SheetStateBase::SD_ClipCoord(SheetCord& cell) const
{
    // With no rows or columns the range is empty and each index becomes 0.
    cell.col = ClampIndex(cell.col, 0, columnCount - 1);
    cell.row = ClampIndex(cell.row, 0, rowCount - 1);
}

void SheetStateBase::SD_ClipRect(SheetRect& r) const
{
    r.c0 = ClampIndex(r.c0, 0, columnCount - 1);
    r.c1 = ClampIndex(r.c1, 0, columnCount - 1);
    r.r0 = ClampIndex(r.r0, 0, rowCount - 1);
    r.r1 = ClampIndex(r.r1, 0, rowCount - 1);
}

void SheetStateBase::SD_OrderRect(SheetRect& r)
{
    // After ordering, (c0, r0) no longer marks the anchor corner.
    if (r.c0 > r.c1) std::swap(r.c0, r.c1);
    if (r.r0 > r.r1) std::swap(r.r0, r.r1);
}

void SheetStateBase::SD_OrderRange(SheetRange& r)
{
    if (r.first > r.second) std::swap(r.first, r.second);
}

bool SheetStateBase::SD_RangeContainsIndex(int64_t a, int64_t b, int64_t i)
{
    return std::min(a, b) <= i && i <= std::max(a, b);
}

bool SheetStateBase::SD_RectContainsCell(const SheetRect& r, SheetCord cell)
{
    return SD_RangeContainsIndex(r.c0, r.c1, cell.col) && SD_RangeContainsIndex(r.r0, r.r1, cell.row);
}

std::pair<bool, bool> SheetStateBase::SD_GetActiveQuad(const SheetRect& r)
{
    // While a selection drag is under way with the mouse down, the pair compares the active cell
    // with the drag target; otherwise it compares the rectangle's anchor corner with the active
    // cell.
    if (dragKind != -1 && UILib::UILibIS && UILib::MouseDown())
        return {activeCell.col >= dragTarget.col, activeCell.row < dragTarget.row};
    return {r.c0 != activeCell.col, r.r0 == activeCell.row};
}

bool SheetStateBase::SD_CellInSelection(SheetCord cell) const
{
    // Only cell rectangles are checked, not whole selected columns or rows.
    for (const SheetRect& r : cellRects)
        if (SD_RectContainsCell(r, cell)) return true;
    return false;
}

bool SheetStateBase::IndexInRanges(const std::vector<SheetRange>& ranges, int64_t i)
{
    for (const SheetRange& r : ranges)
        if (SD_RangeContainsIndex(r.first, r.second, i)) return true;
    return false;
}

bool SheetStateBase::IndexInRects(const std::vector<SheetRect>& rects, int64_t SheetRect::*lo,
                                  int64_t SheetRect::*hi, int64_t i)
{
    for (const SheetRect& r : rects)
        if (SD_RangeContainsIndex(r.*lo, r.*hi, i)) return true;
    return false;
}

std::vector<int64_t> SD_RangeIndices(const std::vector<SheetRange>& ranges)
{
    std::vector<int64_t> indices;
    for (const SheetRange& r : ranges)
    {
        int64_t step = r.first <= r.second ? 1 : -1;
        // Walks first to second in either direction, ends included: {5, 3} and {4, 6} give 5, 4,
        // 3, 4, 5, 6, then 3, 4, 5, 6 after sorting.
        for (int64_t i = r.first;; i += step)
        {
            indices.push_back(i);
            if (i == r.second) break;
        }
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

std::vector<int64_t> SheetStateBase::SD_GetSelCols() const { return SD_RangeIndices(columnRanges); }

bool SheetStateBase::SD_SelectionOK() { return Focus()->ClickOK(Blocks::WeightHover); }

void SheetStateBase::SD_ResetSel()
{
    // The active cell and the pending sets are not touched.
    cellRects.clear();
    columnRanges.clear();
    rowRanges.clear();
    selectAll = false;
    selectionKind = -1;
    anchor = {-1, 0};
}

std::pair<int, const SheetMerge*> SheetStateBase::SD_CordInMerge(SheetCord cell) const
{
    // The first merge in list order holding the cell wins; the pointer points into merges, so
    // resizing that vector invalidates it.
    for (size_t i = 0; i < merges.size(); i++)
    {
        const SheetMerge& m = merges[i];
        if (cell.col >= m.col && cell.col < m.col + m.colCount && cell.row >= m.row &&
            cell.row < m.row + m.rowCount)
            return {int(i), &m};
    }
    return {-1, nullptr};
}

void SheetStateBase::SD_ExpandRectToMerges(SheetRect& r) const
{
    if (merges.empty()) return;
    // A merge meeting the rectangle without lying inside it grows the rectangle to cover both, and
    // the scan restarts since the larger rectangle may meet new merges; it ends when every merge
    // it meets lies inside. Columns 0..1 of row 0, against a 2 by 2 merge at column 1, row 0,
    // become columns 0..2, rows 0..1.
    for (bool grew = true; grew;)
    {
        grew = false;
        int64_t cMin = std::min(r.c0, r.c1), cMax = std::max(r.c0, r.c1);
        int64_t rMin = std::min(r.r0, r.r1), rMax = std::max(r.r0, r.r1);
        for (const SheetMerge& m : merges)
        {
            int64_t mc1 = m.col + m.colCount - 1, mr1 = m.row + m.rowCount - 1;
            bool meets = m.col <= cMax && mc1 >= cMin && m.row <= rMax && mr1 >= rMin;
            if (!meets || (m.col >= cMin && mc1 <= cMax && m.row >= rMin && mr1 <= rMax)) continue;
            int64_t nc0 = std::min(cMin, m.col), nc1 = std::max(cMax, mc1);
            int64_t nr0 = std::min(rMin, m.row), nr1 = std::max(rMax, mr1);
            // The anchor corner stays the anchor: the minimum goes where the minimum was.
            if (r.c0 <= r.c1)
                r.c0 = nc0, r.c1 = nc1;
            else
                r.c1 = nc0, r.c0 = nc1;
            if (r.r0 <= r.r1)
                r.r0 = nr0, r.r1 = nr1;
            else
                r.r1 = nr0, r.r0 = nr1;
            grew = true;
            break;
        }
    }
}

bool SD_HasOverlap(const SheetRect& a, const SheetRect& b)
{
    // Both rectangles must be ordered; sharing one edge cell counts as overlap.
    return a.c0 <= b.c1 && b.c0 <= a.c1 && a.r0 <= b.r1 && b.r0 <= a.r1;
}

bool SD_RangeInRanges(SheetRange range, const std::vector<SheetRange>& ranges)
{
    // Whether the ranges together cover every index of range, ends in any order; a negative end
    // answers false.
    if (range.first < 0 || range.second < 0) return false;
    SheetStateBase::SD_OrderRange(range);
    std::vector<SheetRange> sorted = ranges;
    for (SheetRange& r : sorted) SheetStateBase::SD_OrderRange(r);
    std::sort(sorted.begin(), sorted.end(),
              [](const SheetRange& a, const SheetRange& b) { return a.first < b.first; });
    int64_t next = range.first;  // first index not yet known to be covered
    for (const SheetRange& r : sorted)
    {
        // Ranges sorted by start are swept until a gap before next: {3, 7} against {2, 4} and {5,
        // 9} moves next 3, 5, 10, so true; ranges that only touch, like 4 and 5, count as joined.
        if (r.first > next) break;
        if (r.second >= next) next = r.second + 1;
        if (next > range.second) return true;
    }
    return false;
}

void SheetStateBase::SD_RemoveOverlaps(std::vector<SheetRange>& ranges)
{
    // Fewer than two ranges come back unchanged, even a reversed one.
    if (ranges.size() < 2) return;
    for (SheetRange& r : ranges) SD_OrderRange(r);
    std::sort(ranges.begin(), ranges.end(),
              [](const SheetRange& a, const SheetRange& b)
              { return a.first != b.first ? a.first < b.first : a.second < b.second; });
    std::vector<SheetRange> merged{ranges[0]};
    for (size_t i = 1; i < ranges.size(); i++)
    {
        // Only overlapping ranges join: {1, 2} and {3, 4} stay apart, while {1, 3} and {2, 5}
        // become {1, 5}.
        if (ranges[i].first > merged.back().second)
            merged.push_back(ranges[i]);
        else
            merged.back().second = std::max(merged.back().second, ranges[i].second);
    }
    ranges = std::move(merged);
}

}  // namespace AppCore
