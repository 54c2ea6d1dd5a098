#pragma once
// The spreadsheet interaction model: grid geometry, scroll state and visible range, the active
// cell and the selection (cell rectangles, whole columns, whole rows), and the SD_ operations
// that select, navigate, copy and draw it. The pane deriving from it supplies the data.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/TUI_PaneBase.h"
#include "uilib/UILibContext.h"

namespace Blocks
{
class FocusManager;
}

namespace AppCore
{

// All sheet indices are signed 64-bit; -1 means none.
struct SheetCord
{
    int64_t col = -1;
    int64_t row = -1;
    bool operator==(const SheetCord&) const = default;
};

// (c0, r0) is the anchor corner, (c1, r1) the moving one.
struct SheetRect
{
    int64_t c0 = -1, r0 = -1, c1 = -1, r1 = -1;
    bool operator==(const SheetRect&) const = default;
};

// Whole columns or rows, both ends included.
struct SheetRange
{
    int64_t first = 0, second = 0;
    bool operator==(const SheetRange&) const = default;
};

// Kind of the newest selection (`selectionKind`) and of a selection drag (`dragKind`).
enum SheetSelKind : int32_t
{
    SelNone = -1,
    SelCells = 0,
    SelColumns = 1,
    SelRows = 2
};

// One axis of the grid, for the routines that treat whole columns and whole rows alike.
struct SheetAxis
{
    int32_t kind;              // SelColumns or SelRows
    const char* dragName;      // focus name of its selection drag
    int64_t SheetCord::*cord;  // a cell's index along the axis
    int64_t SheetRect::*lo;    // a rectangle's ends along the axis
    int64_t SheetRect::*hi;
    std::vector<SheetRange>& ranges;
    std::set<int64_t>& pending;
};

struct SheetMerge
{
    int64_t col = 0, row = 0, colCount = 1, rowCount = 1;
};

// Text of one cell for copying: (row, column).
using SheetCellText = std::function<std::string(uint64_t, uint64_t)>;

bool SD_HasOverlap(const SheetRect& a, const SheetRect& b);
bool SD_RangeInRanges(SheetRange range, const std::vector<SheetRange>& ranges);
// Every index the ranges hold, ascending, each once.
std::vector<int64_t> SD_RangeIndices(const std::vector<SheetRange>& ranges);

class SheetStateBase : public virtual TUI_PaneBase
{
public:
    int32_t sheetKind = 0;
    int32_t sheetId = 0;
    bool isDrawn = true;
    std::string kindName;
    int64_t rowCount = 0;
    int64_t columnCount = 0;
    std::vector<std::string> columnNames;
    std::string path;
    ImRect paneRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect sheetRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect cellsRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect columnsRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool dirty = true;
    // The mouse position of the frame is the pane base's `mousePos`.
    int32_t fontIndex = 9;
    float fontScale = 1.0f;
    float zoom = 1.0f;
    float lineScale = 1.0f;
    double rowLabelWidth = 35.0;
    double columnHeaderHeight = 26.0;
    int64_t resizeRow = -1;
    double resizeStartY = 0;
    double resizeStartSize = 0;
    double resizeAnchorY = 0;
    double rowHeight = 20.0;
    std::vector<double> rowHeights;
    std::vector<double> rowStarts;
    double defaultColumnWidth = 150.0;
    std::vector<double> columnWidths;
    std::vector<double> columnStarts;
    int64_t resizeColumn = -1;
    double resizeStartX = 0;
    double resizeStartWidth = 0;
    double resizeSpanLeft = 0;
    int64_t resizeFirstColumn = -1;
    bool resizeSpanSelected = false;
    double contentHeight = 1000.0;
    double contentWidth = 100.0;
    double overflowY = 0;
    double overflowX = 0;
    double scrollX = 0;
    double scrollY = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    int64_t firstVisibleRow = 0, endVisibleRow = 0;
    int64_t firstVisibleColumn = 0, endVisibleColumn = 0;
    bool columnRangeDirty = true;
    bool rowRangeDirty = true;
    bool verticalOverflow = true;
    bool horizontalOverflow = true;
    double scrollFractionY = 0, scrollFractionX = 0;
    double prevScrollFractionY = 0, prevScrollFractionX = 0;
    bool hScrollDrag = false, vScrollDrag = false;
    int32_t hScrollEvent = 0, vScrollEvent = 0;
    float scrollBarSize = 13.0f;
    UILib::UIFormatScroller scrollerFormat;
    SheetCord activeCell;
    SheetRect activeArea;
    SheetCord activeOrigin;
    int32_t dragOp = 0;
    int32_t dragKind = -1;
    SheetCord dragTarget{0, 0};
    SheetRange dragRange;
    std::vector<SheetRect> cellRects;
    std::vector<SheetRange> columnRanges;
    std::vector<SheetRange> rowRanges;
    std::set<int64_t> pendingRows;
    std::set<int64_t> pendingColumns;
    bool selectAll = false;
    int32_t selectionKind = -1;
    SheetCord anchor{-1, 0};
    std::vector<SheetMerge> merges;

    SheetStateBase(PipelineManager* manager, int kind);
    ~SheetStateBase() override = default;

    virtual double GetRowHeights(int64_t row);
    virtual double GetRowLengths(int64_t row);

    // Conversions
    SheetCord SD_GPosToCord(ImVec2 p);
    ImRect SD_ImRectFromCell(SheetCord cell, bool clip);
    ImRect SD_ImRectFromRect(SheetRect rect, bool clip);
    ImRect SD_GetActiveCellImRect();
    void SD_GetStartEndColI();
    void SD_GetStartEndRowI();
    void SD_UpdateColumnLengths();

    // Active cell
    void SD_SetActiveCell(SheetCord cell);
    bool SD_HasActiveCell() const { return activeCell.col >= 0 && activeCell.row >= 0; }
    void SD_ClearActiveCell() { activeCell = {-1, 0}; }

    // Queries and normalisers
    void SD_ClipCoord(SheetCord& cell) const;
    void SD_ClipRect(SheetRect& rect) const;
    static void SD_OrderRect(SheetRect& rect);
    static void SD_OrderRange(SheetRange& range);
    static bool SD_RectContainsCell(const SheetRect& rect, SheetCord cell);
    static bool SD_RangeContainsIndex(int64_t a, int64_t b, int64_t i);
    std::pair<bool, bool> SD_GetActiveQuad(const SheetRect& rect);
    bool SD_CellInSelection(SheetCord cell) const;
    bool SD_ColInCellSelection(int64_t c) const
    {
        return IndexInRects(cellRects, &SheetRect::c0, &SheetRect::c1, c);
    }
    bool SD_RowInCellSelection(int64_t r) const
    {
        return IndexInRects(cellRects, &SheetRect::r0, &SheetRect::r1, r);
    }
    bool SD_ColInSelection(int64_t c) const { return IndexInRanges(columnRanges, c); }
    bool SD_RowInSelection(int64_t r) const { return IndexInRanges(rowRanges, r); }
    std::vector<int64_t> SD_GetSelCols() const;
    int SD_GetSelCount() const { return int(cellRects.size() + columnRanges.size() + rowRanges.size()); }
    bool SD_SelectionOK();
    static SheetCord SD_GetFirst() { return {0, 0}; }
    void SD_ResetSel();
    void SD_UpdateZoom() {}
    std::pair<int, const SheetMerge*> SD_CordInMerge(SheetCord cell) const;
    void SD_ExpandRectToMerges(SheetRect& rect) const;
    static void SD_RemoveOverlaps(std::vector<SheetRange>& ranges);

    // Mouse selection
    void SD_StartSelDrag();
    void SD_ShiftClickSel();
    void SD_UpdateSelDrag();
    void SD_DeselectDragRect();
    // `cut` holds the cells already taken, as rectangles.
    void SD_CutOutRects(const SheetRect& rect, std::vector<SheetRect>& cut, std::vector<SheetRect>& out);
    SheetCord SD_CordCornerCrawl(int64_t col, int64_t row, int64_t maxCol, int64_t maxRow,
                                 std::vector<SheetRect>& cut, int64_t force);
    void SD_CutOutCol() { CutOutRange(columnRanges); }
    void SD_CutOutRow() { CutOutRange(rowRanges); }
    void SD_StartColDrag() { StartRangeDrag(ColumnAxis()); }
    void SD_ShiftClickCol() { ShiftClickRange(ColumnAxis()); }
    void SD_UpdateColDrag() { UpdateRangeDrag(ColumnAxis()); }
    void SD_StartRowDrag() { StartRangeDrag(RowAxis()); }
    void SD_ShiftClickRow() { ShiftClickRange(RowAxis()); }
    void SD_UpdateRowDrag() { UpdateRangeDrag(RowAxis()); }

    // Column and row resizing
    void SD_StartColResize(int64_t k);
    void SD_UpdateColResize();
    void SD_StartRowResize(int64_t k);
    void SD_UpdateRowResize();
    void SD_StartHeaderRowResize();
    void SD_UpdateHeaderRowResize();

    // Keyboard, hot keys and scrolling
    bool SD_UpdateSelHotKeys();
    bool SD_UpdateKeyNavigation();
    void SD_SelectFirst();
    void SD_ExpandSelCorner(int direction, int64_t step);
    void SD_ExpandSelCol(int direction);
    void SD_ExpandSelRow(int direction, int64_t step);
    void SD_ScrollToTargetCell(SheetCord cell);
    void SD_UpdateMouseScroll(double wheel, double step, int horizontal);
    void SD_ScrollSnapY(int direction);
    static SheetCord SD_GetKeyDragCord(std::pair<int, int> sides, const SheetRect& rect);

    // Copying
    bool SD_CopySelection(const SheetCellText& cellText);
    void SD_CopyColumns(std::vector<int64_t> columns, const SheetCellText& cellText);
    void SD_CopyRows(std::vector<int64_t> rows, const SheetCellText& cellText);
    void SD_CopyGrid(const std::vector<std::vector<SheetRect>>& bands, const SheetCellText& cellText);

    // Drawing
    void SD_DrawSelection();
    void SD_DrawColRowSel();

protected:
    // The application's focus manager; null while no application state exists.
    Blocks::FocusManager* Focus() const;
    // Both scan `starts` (prefix sums, one more entry than items) for the item holding v.
    static int64_t IndexAt(const std::vector<double>& starts, int64_t count, double v);
    void CutOutRange(std::vector<SheetRange>& ranges);
    // After the scroll position moved: the bar follows, and so does the visible range, since the
    // rest of the frame draws at the new position.
    void ScrollMovedX()
    {
        scrollFractionX = overflowX > 0 ? std::clamp(scrollX / overflowX, 0.0, 1.0) : 0.0;
        columnRangeDirty = true;
        SD_GetStartEndColI();
    }
    void ScrollMovedY()
    {
        scrollFractionY = overflowY > 0 ? std::clamp(scrollY / overflowY, 0.0, 1.0) : 0.0;
        rowRangeDirty = true;
        SD_GetStartEndRowI();
    }
    void ClaimDragFocus(const char* dragName);
    SheetAxis ColumnAxis()
    {
        return {SelColumns,     "ColumnSelectionDrag", &SheetCord::col, &SheetRect::c0,
                &SheetRect::c1, columnRanges,          pendingColumns};
    }
    SheetAxis RowAxis()
    {
        return {SelRows,        "RowSelectionDrag", &SheetCord::row, &SheetRect::r0,
                &SheetRect::r1, rowRanges,          pendingRows};
    }
    static bool IndexInRanges(const std::vector<SheetRange>& ranges, int64_t i);
    // Both ends of a rectangle along one axis are named by member pointers (c0 and c1, or r0 and r1).
    static bool IndexInRects(const std::vector<SheetRect>& rects, int64_t SheetRect::*lo,
                             int64_t SheetRect::*hi, int64_t i);
    int64_t IndexUnderMouse(const SheetAxis& a);
    void StartRangeDrag(const SheetAxis& a);
    void ShiftClickRange(const SheetAxis& a);
    void UpdateRangeDrag(const SheetAxis& a);
    bool CopyRanges(const SheetAxis& a, const SheetCellText& cellText);
    ImRect HeaderCellBox(int64_t column);
    // Where a selected column (or row) range lies across the cells, in screen units; false when
    // it is off the sheet.
    bool BandSpan(bool columns, SheetRange r, float& s0, float& s1);
    ImRect RowLabelBox(int64_t row);
    void SelectOne(SheetCord cell);
};

}  // namespace AppCore
