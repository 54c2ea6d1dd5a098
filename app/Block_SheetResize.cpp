// Resizing columns (one, or every selected column together), all rows at once, and the
// column header row, by dragging their borders.
#include "app/Block_SheetState.h"

namespace AppCore
{

// k names the border right of column k - 1 (columnStarts[k]); a k outside 1..columnCount starts
// nothing and leaves resizeColumn as it was.
void SheetStateBase::SD_StartColResize(int64_t k)
{
    if (k < 1 || k > columnCount || columnStarts.size() <= size_t(k)) return;
    resizeColumn = k;
    resizeFirstColumn = k - 1;
    resizeStartX = mousePos.x;
    resizeStartWidth = columnStarts[size_t(k)] - columnStarts[size_t(k) - 1];
    resizeSpanSelected = false;
    resizeSpanLeft = columnStarts[size_t(k) - 1] - scrollX;
    // If the grabbed column lies in a selected range, the span reaches back to that range's first
    // column whose left edge is in view; reversed ranges are skipped. With widths of 100, scrollX
    // 0, range 2..4 and k = 4, the first column is 2, the start width 200 and the span left 200.
    for (const SheetRange& r : columnRanges)
    {
        if (r.first > r.second || !SD_RangeContainsIndex(r.first, r.second, k - 1)) continue;
        resizeSpanSelected = true;
        int64_t i = r.first;
        while (i < r.second && columnStarts[size_t(i)] < scrollX) i++;
        if (i < resizeFirstColumn)
        {
            resizeFirstColumn = i;
            resizeStartWidth = columnStarts[size_t(k)] - columnStarts[size_t(i)];
            resizeSpanLeft = columnStarts[size_t(i)] - scrollX;
        }
    }
}

void SheetStateBase::SD_UpdateColResize()
{
    if (resizeColumn < 1 || resizeColumn > columnCount || columnWidths.size() < size_t(columnCount)) return;
    // The span's width follows the drag and is split evenly: 200 over 2 columns, dragged 50 right,
    // gives 125 each.
    double n = double(resizeColumn - resizeFirstColumn);
    double w = (resizeStartWidth - (resizeStartX - mousePos.x)) / n;
    if (w < 5) w = 10;
    double total = columnStarts.back();
    double left = columnStarts[size_t(resizeFirstColumn)];
    auto setWidth = [&](int64_t c)
    {
        double d = w - columnWidths[size_t(c)];
        columnWidths[size_t(c)] = w;
        total += d;
        // A changed column left of the span's first one moves that column's left edge by the same
        // amount.
        if (c < resizeFirstColumn) left += d;
    };
    setWidth(resizeColumn - 1);
    // Every column of every selected range gets w, also those outside the grabbed span.
    if (resizeSpanSelected)
        for (const SheetRange& r : columnRanges)
            for (int64_t c = std::max<int64_t>(r.first, 0);
                 r.first <= r.second && c <= std::min(r.second, columnCount - 1); c++)
                setWidth(c);
    // Keeps the span's first column at its screen position: the scroll becomes left -
    // resizeSpanLeft, taken as a fraction of the overflow.
    if (total > viewWidth)
        scrollFractionX = std::clamp((left - resizeSpanLeft) / (total - viewWidth), 0.0, 1.0);
    contentWidth = total;
    SD_UpdateColumnLengths();
    // Widths changed: columns may have come into view or left it even when nothing scrolled.
    columnRangeDirty = true;
    SD_GetStartEndColI();
}

void SheetStateBase::SD_StartRowResize(int64_t k)
{
    resizeRow = k;
    resizeStartY = mousePos.y;
    resizeStartSize = rowHeight;
    // Screen offset of row k - 2's top, held in place while every row resizes.
    resizeAnchorY = double(k - 2) * rowHeight - scrollY;
}

void SheetStateBase::SD_UpdateRowResize()
{
    if (rowHeights.empty())
    {
        // Each pixel of drag changes the shared height by 0.6: 20 dragged 10 down gives 26.
        double h = resizeStartSize - (resizeStartY - mousePos.y) * double(0.6f);
        if (h < 5) h = 10;
        rowHeight = h;
        double content = double(rowCount) * h;
        if (content > viewHeight)
            scrollFractionY =
                std::clamp((double(resizeRow - 2) * h - resizeAnchorY) / (content - viewHeight), 0.0, 1.0);
        contentHeight = content;
        rowRangeDirty = true;
    }
    if (rowRangeDirty && rowCount != 0) SD_GetStartEndRowI();
}

void SheetStateBase::SD_StartHeaderRowResize()
{
    resizeRow = 0;
    resizeStartY = mousePos.y;
    resizeStartSize = columnHeaderHeight;
}

void SheetStateBase::SD_UpdateHeaderRowResize()
{
    double h = std::max(resizeStartSize - (resizeStartY - mousePos.y), 26.0);
    // Leaves at least 26 of the sheet under the header; on a sheet under 52 high this wins over
    // the minimum of 26.
    if (sheetRect.Min.y + h > sheetRect.Max.y - 26) h = sheetRect.Max.y - sheetRect.Min.y - 26;
    columnHeaderHeight = h;
    dirty = true;
}

}  // namespace AppCore
