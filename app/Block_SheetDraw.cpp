// Drawing the selection over the cells: outlines, shades that leave the active cell clear,
// and the highlighted headers and row labels of selected columns and rows.
#include "app/Block_SheetState.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"

namespace AppCore
{

static void PushClip(float x0, float y0, float x1, float y1)
{
    // The last argument makes ImGui intersect the new clip with the current one. Each PushClip
    // here is paired with a PopClip before the next one.
    ImGui::GetWindowDrawList()->PushClipRect(ImVec2(x0, y0), ImVec2(x1, y1), true);
}
static void PopClip() { ImGui::GetWindowDrawList()->PopClipRect(); }

void SheetStateBase::SD_DrawSelection()
{
    // Nothing is drawn without an active cell, with an empty table, or with no selection. Column
    // and row bands are drawn next, even when there are no cell rectangles.
    if (!SD_HasActiveCell() || rowCount == 0 || SD_GetSelCount() == 0) return;
    SD_DrawColRowSel();
    if (cellRects.empty()) return;

    const int n = SD_GetSelCount();
    // isDrawn picks the stronger style, and one selection against several picks the outline colour
    // and width. Example: with lineScale 2, one selection gets a 4-wide outline, while several get
    // 3 when drawn.
    unsigned int outline = !isDrawn ? 0xA9A9A9 : (n == 1 ? 0x228BC5 : 0xA5A4A4);
    float outlineWidth = (isDrawn && n > 1 ? 1.5f : 2.0f) * lineScale;
    float shade = isDrawn ? 0.16f : 0.05f;
    float inset = 3.0f * lineScale;
    bool dragging = dragKind != -1 && UILib::UILibIS && UILib::MouseDown();

    // The clip covers the cells and reaches one unit above their top edge.
    PushClip(cellsRect.Min.x, cellsRect.Min.y - 1, cellsRect.Max.x, cellsRect.Max.y);
    ImRect active = SD_GetActiveCellImRect();
    for (size_t i = 0; i < cellRects.size(); i++)
    {
        SheetRect rect = cellRects[i];
        SD_OrderRect(rect);
        ImRect R = SD_ImRectFromRect(rect, true);
        // S is R shrunk by inset on every side, so the shading stays inside the outline.
        ImRect S(R.Min.x + inset, R.Min.y + inset, R.Max.x - inset, R.Max.y - inset);
        bool multiCol = rect.c0 != rect.c1, multiRow = rect.r0 != rect.r1;
        // A rectangle without the active cell is fully shaded. One that spans both axes is shaded
        // with the active cell cut out. A one-row or one-column strip is shaded on the far side of
        // the active cell. A lone active cell gets only its outline.
        if (!SD_RectContainsCell(rect, activeCell))
        {
            UILib::UIDrawAlphaBB(S, 0, shade);
        }
        else if (multiCol && multiRow)
        {
            // Only for the select-all rectangle is the shade clipped to the visible cell area.
            if (i == 0 && selectAll) S.ClipWith(cellsRect);
            UILib::UIDrawAlphaBBWithCutout(S, 0, shade, active);
        }
        else if (multiCol)
        {
            // While dragging, the active cell is at the left end when the drag target lies to its
            // right. Example: R.Min.x 100, inset 3 and active width 80 give S.Min.x 103, so the
            // shade starts at 103 + 80 - 3 = 180, just past the active cell.
            bool atLeft = dragging ? activeCell.col < dragTarget.col : activeCell.col == rect.c0;
            float aw = active.GetWidth();
            if (atLeft)
                UILib::UIDrawAlphaBB(ImRect(S.Min.x + aw - inset, S.Min.y, S.Max.x, S.Max.y), 0, shade);
            else
                UILib::UIDrawAlphaBB(ImRect(S.Min.x, S.Min.y, S.Max.x - aw + inset, S.Max.y), 0, shade);
        }
        else if (multiRow)
        {
            // This is the same choice as for a strip of columns, made vertically: the shade starts
            // or ends one active-cell height from the edge of the strip.
            bool atTop = dragging ? activeCell.row < dragTarget.row : activeCell.row == rect.r0;
            float ah = active.GetHeight();
            if (atTop)
                UILib::UIDrawAlphaBB(ImRect(S.Min.x, S.Min.y + ah - inset, S.Max.x, S.Max.y), 0, shade);
            else
                UILib::UIDrawAlphaBB(ImRect(S.Min.x, S.Min.y, S.Max.x, S.Max.y - ah + inset), 0, shade);
        }
        UILib::UIDrawBBOutline(R, outline, outlineWidth);
    }
    PopClip();

    // These are the headers and row labels of columns and rows touched by cell rectangles; they
    // get a lighter fill and a line on the edge that faces the cells.
    float headerAlpha = isDrawn ? 0.085f : 0.045f;
    unsigned int headerLine = isDrawn ? 0x228BC5 : 0xC4C4C4;
    // The clip starts at the left edge of the cells, so header highlights scrolled left do not
    // spill over the row-label column.
    PushClip(cellsRect.Min.x, sheetRect.Min.y, sheetRect.Max.x, sheetRect.Max.y);
    // HeaderCellBox reads columnStarts[i], so headers are drawn only once it holds columnCount + 1
    // entries.
    if (columnHeaderHeight > 0 && columnStarts.size() >= size_t(columnCount) + 1)
        for (int64_t i = firstVisibleColumn; i <= endVisibleColumn && i < columnCount; i++)
        {
            if (!SD_ColInCellSelection(i)) continue;
            ImRect box = HeaderCellBox(i);
            UILib::UIDrawAlphaBB(box, 0, headerAlpha);
            UILib::UIDrawBB(ImRect(box.Min.x, box.Max.y - lineScale, box.Max.x, box.Max.y + lineScale),
                            headerLine);
        }
    PopClip();

    // The clip starts at the top of the cells, so row labels scrolled up do not cover the header
    // row.
    PushClip(sheetRect.Min.x, cellsRect.Min.y, sheetRect.Max.x, sheetRect.Max.y);
    if (rowLabelWidth > 0)
        for (int64_t i = firstVisibleRow; i <= endVisibleRow && i < rowCount; i++)
        {
            if (!SD_RowInCellSelection(i)) continue;
            ImRect box = RowLabelBox(i);
            UILib::UIDrawAlphaBB(box, 0, headerAlpha);
            UILib::UIDrawBB(ImRect(box.Max.x - lineScale, box.Min.y, box.Max.x + lineScale, box.Max.y),
                            headerLine);
        }
    PopClip();
}

ImRect SheetStateBase::HeaderCellBox(int64_t i)
{
    // The left edge is the column's content offset minus the horizontal scroll, placed from the
    // left edge of the cells. The box hangs from the top of the sheet and is as tall as the
    // header.
    return UILib::GetBB(float(columnStarts[size_t(i)] - scrollX) + cellsRect.Min.x, sheetRect.Min.y,
                        float(columnWidths[size_t(i)]), float(columnHeaderHeight));
}

ImRect SheetStateBase::RowLabelBox(int64_t i)
{
    // GetRowLengths(i) is used as the content offset of row i's top, shifted by the vertical
    // scroll and placed from the top edge of the cells.
    return UILib::GetBB(sheetRect.Min.x, float(GetRowLengths(i) - scrollY) + cellsRect.Min.y,
                        float(rowLabelWidth), float(GetRowHeights(i)));
}

void SheetStateBase::SD_DrawColRowSel()
{
    // This draws only when whole columns or rows are selected.
    if (columnRanges.empty() && rowRanges.empty()) return;
    const int n = SD_GetSelCount();
    unsigned int outline = !isDrawn ? 0xA9A9A9 : (n == 1 ? 0x228BC5 : 0xA5A4A4);
    float outlineWidth = (isDrawn && n > 1 ? 1.5f : 2.0f) * lineScale;
    float shade = isDrawn ? 0.16f : 0.05f;
    float inset = 3.0f * lineScale;
    ImRect active = SD_GetActiveCellImRect();
    // One selected band across the cells; the active cell inside it stays unshaded.
    auto drawBand = [&](const ImRect& box, bool holdsActive)
    {
        UILib::UIDrawBBOutline(box, outline, outlineWidth);
        ImRect inner(box.Min.x + inset, box.Min.y + inset, box.Max.x - inset, box.Max.y - inset);
        if (holdsActive)
            UILib::UIDrawAlphaBBWithCutout(inner, 0, shade, active);
        else
            UILib::UIDrawAlphaBB(inner, 0, shade);
    };

    // BandSpan reads columnStarts[second + 1], so column bands and their headers wait until all
    // columnCount + 1 starts exist; rows are drawn regardless.
    const bool columnsReady = columnStarts.size() >= size_t(columnCount) + 1;
    for (const SheetAxis& a : {ColumnAxis(), RowAxis()})
    {
        const bool columns = a.kind == SelColumns;
        if (a.ranges.empty() || (columns && !columnsReady)) continue;
        PushClip(cellsRect.Min.x, cellsRect.Min.y - 1, cellsRect.Max.x, cellsRect.Max.y);
        for (SheetRange r : a.ranges)
        {
            // Each range is ordered on a copy. Its band runs across the whole view: full height
            // for columns, full width for rows.
            SD_OrderRange(r);
            float s0 = 0, s1 = 0;
            if (!BandSpan(columns, r, s0, s1)) continue;
            ImRect box = columns ? UILib::GetBB(s0, cellsRect.Min.y, s1 - s0, float(viewHeight))
                                 : UILib::GetBB(cellsRect.Min.x, s0, float(viewWidth), s1 - s0);
            // The active cell is cut out of the shade only when its coordinate on this axis falls
            // inside the range.
            drawBand(box, SD_RangeContainsIndex(r.first, r.second, activeCell.*a.cord));
        }
        PopClip();
        int64_t first = columns ? firstVisibleColumn : firstVisibleRow;
        int64_t end = columns ? endVisibleColumn : endVisibleRow;
        int64_t count = columns ? columnCount : rowCount;
        for (int64_t i = first; i <= end && i < count; i++)
        {
            // Every visible index that lies in any range gets a label highlight.
            if (!IndexInRanges(a.ranges, i)) continue;
            // Labels are kept off the corner box: header cells right of the row labels, row
            // labels below the column headers.
            ImRect box = columns ? HeaderCellBox(i) : RowLabelBox(i);
            if (columns)
                box = ImRect(std::max(box.Min.x, cellsRect.Min.x), box.Min.y,
                             std::min(box.Max.x, sheetRect.Max.x), box.Max.y);
            else
                box = ImRect(box.Min.x, std::max(box.Min.y, cellsRect.Min.y), box.Max.x,
                             std::min(box.Max.y, sheetRect.Max.y));
            ImRect edge = columns ? ImRect(box.Min.x, box.Max.y - 1, box.Max.x, box.Max.y + 1)
                                  : ImRect(box.Max.x - 1, box.Min.y, box.Max.x + 1, box.Max.y);
            UILib::UIDrawAlphaBB(box, 0x30C5F9, 0.16f);
            // Indices under a Ctrl drag that will cut them on release get an extra lighter
            // overlay. UpdateRangeDrag fills that pending set.
            if (a.pending.count(i)) UILib::UIDrawAlphaBB(box, 0xFFFFFF, 0.3f);
            UILib::UIDrawBB(edge, 0x228BC5);
        }
    }
}

bool SheetStateBase::BandSpan(bool columns, SheetRange r, float& s0, float& s1)
{
    if (columns)
    {
        // It returns false for a range outside the table, or one lying wholly outside the sheet.
        // The end edge is the start of the index after the range's last one.
        if (r.first < 0 || r.second >= columnCount) return false;
        s0 = float(columnStarts[size_t(r.first)] - scrollX) + cellsRect.Min.x;
        s1 = float(columnStarts[size_t(r.second) + 1] - scrollX) + cellsRect.Min.x;
        return !(s1 < sheetRect.Min.x || s0 > sheetRect.Max.x);
    }
    if (r.first < 0 || r.second >= rowCount) return false;
    // Far-off rows are clamped before they become floats.
    double y0 = std::clamp(GetRowLengths(r.first) - scrollY, -10.0, viewHeight + 10.0);
    double y1 = std::clamp(GetRowLengths(r.second + 1) - scrollY, -10.0, viewHeight + 10.0);
    s0 = float(y0) + cellsRect.Min.y;
    s1 = float(y1) + cellsRect.Min.y;
    return !(s1 < sheetRect.Min.y || s0 > sheetRect.Max.y);
}

}  // namespace AppCore
