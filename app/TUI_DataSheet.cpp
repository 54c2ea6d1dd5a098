// The data sheet pane: loading the table of an open file and one frame of the grid.
#include "app/TUI_DataSheet.h"

#include <cstring>
#include <new>

#include "app/TUI_Viewer.h"
#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "blocks/FocusManager.h"
#include "blocks/FontManager.h"
#include "foundation/Conversion.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibSliders.h"
#include "uilib/UILibText.h"

namespace AppCore
{

// Both text maps start from this format: a selection colour and one font entry (index 0, scale
// 1.0, colour 0). DrawContent and DrawColumnHeaders replace the font list each frame with the
// sheet's own font index and scale.
static UILib::UITextFormat SheetTextFormat()
{
    UILib::UITextFormat f;
    f.selectionColor = 0xCCE1F1;
    f.fonts = {{0, 1.0f, 0}};
    return f;
}

// Cells of these three column types hold codes that DrawMediaCell renders instead of text. Load
// also raises rowHeight to at least 60 * zoom when any column has one of these types.
static bool IsMediaColumn(int32_t type) { return type == ck_Image || type == ck_3DObject || type == ck_File; }

// SheetStateBase is a virtual base, so this most-derived constructor initializes it directly. Each
// format is declared just before its text map, so the format is built before the map receives it.
// Both maps start read-only, with empty text and an empty rectangle.
DataSheet::DataSheet(PipelineManager* manager)
    : TUI_PaneBase(manager),
      SheetStateBase(manager, 1),
      headerFormat(SheetTextFormat()),
      headerTextMap(UILib::UITextMap::ReadOnly, "", headerFormat, ImRect(0, 0, 0, 0)),
      cellFormat(SheetTextFormat()),
      cellTextMap(UILib::UITextMap::ReadOnly, "", cellFormat, ImRect(0, 0, 0, 0))
{
    typeName = "DataSheet";
    // Each cell is drawn inside its own fixed rectangle, so the cell map never scrolls.
    cellTextMap.noScroll = true;
    defaultDateFormat.Set("");
}

// Only dirty is set here. The next SyncDimensions rebuilds the sheet, cell and column rectangles
// from the new size. paneRect is updated at once because UpdateFocus hit-tests it every frame.
void DataSheet::UpdateDimensions(float nx, float ny, float nw, float nh)
{
    TUI_PaneBase::UpdateDimensions(nx, ny, nw, nh);
    paneRect = UILib::GetBB(nx, ny, nw, nh);
    dirty = true;
}

// A file without a table, or one whose table no longer loads, shows an empty sheet; nothing
// may read the per-column lists of a table that is not there.
void DataSheet::ClearTable()
{
    rowCount = 0;
    columnCount = 0;
    columnNames.clear();
    SD_ResetSel();
    SD_ClearActiveCell();
    // The visible ranges are zeroed too. The content, header and label loops then cover nothing
    // until a table loads again.
    SD_UpdateColumnLengths();
    firstVisibleRow = endVisibleRow = firstVisibleColumn = endVisibleColumn = 0;
}

void DataSheet::Load(DPDetails* file)
{
    // Set on every path, including failure. SyncDimensions returns early while both counts are
    // zero, so the flag stays set until a table appears and its rectangles are then built.
    dirty = true;
    // Dropping details stops DrawSheet from checking this file for changes.
    if (!file || !file->hasTable)
    {
        details = nullptr;
        path.clear();
        table.Clear();
        ClearTable();
        return;
    }
    details = file;
    path = file->path.string();
    // The container changes only when the file is read again, so a failed load is retried then.
    loadedVersion = file->version;
    loadedFileTime = file->time;
    // On failure, details, loadedVersion and loadedFileTime are kept. The sheet stays empty until
    // the file's version or time moves on.
    if (!table.Load(&file->container, true))
    {
        ClearTable();
        return;
    }
    rowCount = table.NbRows;
    columnCount = table.NbCols;
    // The width depends on the number of digits in the row count. For example, 12345 rows are
    // measured as five digits.
    rowLabelWidth = RowLabelWidthFor(rowCount);
    columnNames = table.ColNames;
    // Names are padded with empty strings, or cut, to exactly columnCount. Header lookups by
    // column index then stay in range.
    columnNames.resize(size_t(columnCount));
    // Only columns beyond the earlier count get the default width. On a reload, columns that still
    // exist keep the widths they had by index.
    columnWidths.resize(size_t(columnCount), defaultColumnWidth * zoom);
    SD_UpdateColumnLengths();
    // The loop is bounded by ColTypes as well, since that list may be shorter. The row height only
    // grows: a text-only table loaded after a media table keeps the taller rows.
    for (int64_t c = 0; c < columnCount && size_t(c) < table.ColTypes.size(); c++)
        if (IsMediaColumn(table.ColTypes[size_t(c)]) && rowHeight < 60.0 * zoom) rowHeight = 60.0 * zoom;
    rowRangeDirty = columnRangeDirty = true;
}

void DataSheet::DrawPane()
{
    isDrawn = true;
    // The mouse position is read once per frame, so every step of the frame hit-tests the same
    // point.
    mousePos = UILib::GetGlobalMousePos();
    StartPane();
    DrawSheet();
    FinishPane();
}

void DataSheet::DrawSheet()
{
    // A reload happens when the version differs from the one last tried or the file time is newer.
    // loadedVersion is stored before the table loads, so a failed load is not repeated every
    // frame.
    if (details && (details->version != loadedVersion || loadedFileTime < details->time))
    {
        // A table too large for memory closes its file, not the program.
        try
        {
            Load(details);
        }
        catch (const std::bad_alloc&)
        {
            table.Clear();
            ClearTable();
            // Marks the file so it is not shown again.
            details->unshowable = true;
        }
    }
    // The order matters. SyncDimensions sets the view sizes that UpdateViewDim needs.
    // UpdateViewDim's GetColumnDim and GetRowDim hit-test the border boxes that the previous
    // frame's DrawColumnHeaders and DrawRowLabels built.
    DrawInfoHeader();
    SyncDimensions();
    UpdateViewDim();
    UpdateFocus();
    UpdateEvents();
    DrawColumnHeaders();
    DrawRowLabels();
    DrawCornerBox();
    DrawContent();
    DrawSelection();
    DrawScrollers();
    // A file cell sets tipShown while being drawn. If no cell claimed the tooltip this frame, the
    // tooltip this pane set earlier is cleared once and forgotten.
    if (!tipShown && !tipKey.empty())
    {
        if (appData) appData->tipManager.ClearTip(tipKey);
        tipKey.clear();
    }
    tipShown = false;
}

void DataSheet::SyncDimensions()
{
    // Zoom is updated even when nothing else changes.
    SD_UpdateZoom();
    if (!dirty || (rowCount == 0 && columnCount == 0)) return;
    // Example: a pane 800 by 600 with rowLabelWidth 40, columnHeaderHeight 24 and H 30 gives
    // viewWidth 760 and viewHeight 546.
    double H = infoHeaderHeight;
    // A pane smaller than its headers has an empty cell area, not a negative one.
    viewWidth = std::max(0.0, w - rowLabelWidth);
    viewHeight = std::max(0.0, h - columnHeaderHeight - H);
    sheetRect = UILib::GetGlobalBB(0, float(H), w, float(std::max(0.0, h - H)));
    cellsRect = UILib::GetGlobalBB(float(rowLabelWidth), float(H + columnHeaderHeight), float(viewWidth),
                                   float(viewHeight));
    columnsRect = UILib::GetGlobalBB(float(rowLabelWidth), float(H), float(viewWidth),
                                     float(columnHeaderHeight + viewHeight));
    rowRangeDirty = columnRangeDirty = true;
    dirty = false;
}

// One axis: the scroll position follows the scroll bar's fraction; a moved bar makes the
// visible range be found again.
static void ScrollFromFraction(bool overflows, double excess, double fraction, double& prevFraction,
                               bool& rangeDirty, double& overflow, double& scroll)
{
    // Content that fits on this axis pins the scroll at 0. prevFraction is left untouched.
    if (!overflows)
    {
        overflow = scroll = 0;
        return;
    }
    // Only a changed fraction marks the range dirty, so a still bar does not recompute the visible
    // rows or columns.
    if (fraction != prevFraction)
    {
        rangeDirty = true;
        prevFraction = fraction;
    }
    overflow = excess;
    // Example: contentHeight 10000 and viewHeight 500 give excess 9500; a fraction of 0.25 then
    // scrolls by 2375.
    scroll = fraction * overflow;
}

void DataSheet::UpdateViewDim()
{
    // Border hover and resizes are handled before the content size is measured, so a width changed
    // this frame counts at once.
    GetColumnDim();
    GetRowDim();
    // All rows share one height: 1000 rows at 20 give 20000.
    contentHeight = double(rowCount) * rowHeight;
    // The entry at index columnCount is taken as the content width. Without that entry the width
    // counts as 0.
    contentWidth = columnStarts.size() > size_t(columnCount) ? columnStarts[size_t(columnCount)] : 0.0;
    // Content exactly the size of the view does not overflow, since the comparison is strict.
    verticalOverflow = contentHeight > viewHeight;
    horizontalOverflow = contentWidth > viewWidth;
    ScrollFromFraction(verticalOverflow, contentHeight - viewHeight, scrollFractionY, prevScrollFractionY,
                       rowRangeDirty, overflowY, scrollY);
    ScrollFromFraction(horizontalOverflow, contentWidth - viewWidth, scrollFractionX, prevScrollFractionX,
                       columnRangeDirty, overflowX, scrollX);
    // An empty axis shows nothing: the ranges must not keep what an earlier table had.
    if (rowCount == 0)
        firstVisibleRow = endVisibleRow = 0;
    else
        SD_GetStartEndRowI();
    if (columnCount == 0)
        firstVisibleColumn = endVisibleColumn = 0;
    else
        SD_GetStartEndColI();
}

void DataSheet::UpdateFocus()
{
    Blocks::FocusManager* f = Focus();
    // Inside the pane, a press takes keyboard focus and hovering takes mouse focus. Anywhere else
    // the pane gives up mouse focus.
    if (UILib::VecInBB(glm::vec2(mousePos.x, mousePos.y), paneRect) && f->ClickOK(Blocks::WeightPane))
    {
        if (UILib::DragStart()) f->SetFocus(Blocks::FocusSheetPane, instanceName);
        if (f->MouseOK(Blocks::WeightPane)) f->SetMFocus(Blocks::FocusSheetPane, instanceName);
        return;
    }
    f->ClearMFocus(Blocks::FocusSheetPane, instanceName);
}

void DataSheet::UpdateEvents()
{
    Blocks::FocusManager* f = Focus();
    // Escape clears the selection and ends all event handling for this frame.
    if (isDrawn && f->HasFocus(Blocks::FocusEscape))
    {
        SD_ResetSel();
        return;
    }
    if (!f->AnyClickOK(Blocks::WeightHover)) return;
    if (!isDrawn)
    {
        SD_UpdateKeyNavigation();
    }
    else
    {
        // The clipboard is checked first, so Ctrl+C and Ctrl+X are not also read as selection
        // hotkeys.
        if (UpdateClipboard()) return;
        // Keys act only while no input field holds focus and this sheet instance has it.
        if (!f->HasFocus(Blocks::FocusInput) && f->HasFocus(Blocks::FocusSheetPane, instanceName))
        {
            if (SD_UpdateSelHotKeys()) return;
            if (SD_UpdateKeyNavigation()) return;
        }
    }
    // The wheel scrolls only while the mouse is over this pane or over its media hover target.
    if (!UILib::UILibIS || UILib::UILibIS->Scroll == 0) return;
    if (!f->HasMFocus(Blocks::FocusSheetPane, instanceName) &&
        !f->HasMFocus(Blocks::FocusHoverGrab, instanceName + "Media"))
        return;
    // With Shift, a step of 150 moves the horizontal axis; otherwise a step of 20 moves the
    // vertical axis. Each needs its axis to overflow.
    if (UILib::UILibIS->Shift)
    {
        if (horizontalOverflow) SD_UpdateMouseScroll(UILib::GetMouseScroll(), 150.0, 1);
    }
    else if (verticalOverflow)
    {
        SD_UpdateMouseScroll(UILib::GetMouseScroll(), 20.0, 0);
    }
}

bool DataSheet::UpdateClipboard()
{
    const UILib::InputStateData* in = UILib::UILibIS;
    // A copy needs a loaded table, sheet focus, Ctrl held and the key pressed this frame. X copies
    // exactly as C does; no cells are cleared here.
    if (!table.Loaded || !in || !Focus()->HasFocus(Blocks::FocusSheetPane) || !in->Ctrl ||
        in->KeyState != UILib::InputPressed)
        return false;
    if (in->Key != UILib::KeyC && in->Key != UILib::KeyX) return false;
    // The clipboard buffer is emptied first because CopyCellText appends raw bytes to it.
    if (appData) appData->clipboard.Clear();
    try
    {
        // The copy reads each cell through GetCellData, which makes the text printable.
        return SD_CopySelection([this](uint64_t row, uint64_t column) { return CopyCellText(row, column); });
    }
    catch (const std::bad_alloc&)
    {
        if (appData) appData->ShowCopyFailed();
        return true;  // the keys were ours
    }
}

std::string DataSheet::CopyCellText(uint64_t row, uint64_t column)
{
    std::string text;
    int colour = 0;
    bool read = GetCellData(int64_t(column), int64_t(row), text, colour);
    // Raw bytes are added only when exactly one cell is selected: one rectangle spanning one row
    // and one column.
    bool oneCell = SD_GetSelCount() == 1 && cellRects.size() == 1 && cellRects[0].c0 == cellRects[0].c1 &&
                   cellRects[0].r0 == cellRects[0].r1;
    if (read && oneCell && appData && cellBuffer.size)
    {
        CharBuffer& out = appData->clipboard;
        uint64_t at = out.size;
        // cellBuffer still holds the bytes that ToBuffer just read for this cell. They are
        // appended after any earlier clipboard content, so binary content survives the copy.
        out.Resize(at + cellBuffer.size);
        memcpy(out.data + at, cellBuffer.data, cellBuffer.size);
    }
    return text;
}

void DataSheet::MakePrintable(std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    // A first pass counts the bytes that need escaping. Text that is already printable returns
    // without allocating.
    size_t odd = 0;
    for (unsigned char c : text) odd += c < 0x20 || c > 0x7F;
    if (!odd) return;
    std::string out;
    // Each escaped byte grows from one character to four, hence 3 * odd extra. For example, "A\nB"
    // becomes "A[0A]B".
    out.reserve(text.size() + 3 * odd);
    for (unsigned char c : text)
    {
        if (c >= 0x20 && c <= 0x7F)
        {
            out += char(c);
        }
        else
        {
            out += '[';
            out += hex[c >> 4];
            out += hex[c & 15];
            out += ']';
        }
    }
    text = std::move(out);
}

bool DataSheet::GetCellData(int64_t column, int64_t row, std::string& text, int& colour)
{
    return ReadCell(column, row, text, colour, true);
}

bool DataSheet::ReadCell(int64_t column, int64_t row, std::string& text, int& colour, bool printable)
{
    // The outputs are cleared first, so every false return leaves empty text and colour 0.
    text.clear();
    colour = 0;
    if (!table.Loaded) return false;
    if (!table.ToBuffer(column, row, cellBuffer)) return false;
    size_t c = size_t(column);
    // The per-column lists may be shorter than the table. Out of range, they fall back to type 0,
    // no code and an invalid date spec.
    int32_t type = c < table.ColTypes.size() ? table.ColTypes[c] : 0;
    bool hasCode = c < table.ColFormat.size() && !table.ColFormat[c].Code.empty();
    bool dateValid = c < table.DateSpecs.size() && table.DateSpecs[c].valid;
    int32_t kind = table.StorageOf(column);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(cellBuffer.data);
    uint64_t n = cellBuffer.size;

    if (kind == cs_Text)
    {
        // A single zero byte shows "NULL" and zero bytes show nothing; both keep colour 0. Any
        // other text gets the default colour -1.
        if (n == 1 && b[0] == 0)
        {
            text = "NULL";
        }
        else if (n == 0)
        {
            text.clear();
        }
        else
        {
            text.assign(reinterpret_cast<const char*>(b), n);
            colour = -1;
        }
        if (printable) MakePrintable(text);
        return true;
    }
    // Int and Float need 4 bytes and the other kinds need 8. A shorter buffer shows "ERROR" but
    // returns true, so the cell is still drawn.
    uint64_t need = kind == cs_Int || kind == cs_Float ? 4 : 8;
    if (n < need)
    {
        text = "ERROR";
        return true;
    }
    switch (kind)
    {
        case cs_Int:
        {
            int32_t v;
            // memcpy reads the value without assuming cellBuffer is aligned for the type.
            memcpy(&v, b, 4);
            if (v == MiniFrad::_null_value_int) return text = "NULL", true;
            text = SLib::STR_FromNum(v);
            break;
        }
        case cs_BigInt:
        {
            int64_t v;
            memcpy(&v, b, 8);
            if (v == MiniFrad::_null_value_bigint) return text = "NULL", true;
            // A BigInt column typed DateTime is read as nanoseconds. It uses the column's spec
            // only when the column has a format code and a valid spec; otherwise it uses
            // defaultDateFormat.
            if (type == ck_DateTime)
            {
                dateScratch.FromDatetime64_ns(v);
                const IO_Datetimes::DateTimeSpec& spec =
                    hasCode && dateValid ? table.DateSpecs[c] : defaultDateFormat;
                text = spec.DatetimeToString(dateScratch);
                return true;
            }
            text = SLib::STR_FromNum(v);
            break;
        }
        case cs_Float:
        {
            uint32_t bits;
            memcpy(&bits, b, 4);
            // Float sentinels are matched on the raw bits, so the match is exact whatever the
            // sentinel's float value.
            if (bits == MiniFrad::_null_value_float) return text = "NULL", true;
            float v;
            memcpy(&v, b, 4);
            text = SLib::STR_FromNum(v, 0, 6, 6);
            break;
        }
        case cs_BigFloat:
        {
            uint64_t bits;
            memcpy(&bits, b, 8);
            if (bits == MiniFrad::_null_value_bigfloat) return text = "NULL", true;
            double v;
            memcpy(&v, b, 8);
            text = SLib::STR_FromNum(v, 0, 12, 15);
            break;
        }
        default:
            // A storage kind not listed above makes the cell unreadable, and DrawContent skips it.
            return false;
    }
    colour = -1;
    return true;
}

void DataSheet::DrawInfoHeader()
{
    // The header is inset by infoMargin on both sides.
    infoRect = UILib::GetBB(x + infoMargin, y, w - 2 * infoMargin, infoHeaderHeight);
    DrawFileHeader(infoRect, w, path, details);
}

void DataSheet::DrawCornerBox()
{
    float H = infoHeaderHeight;
    // This fills the corner left of the column headers and above the row labels.
    UILib::UIAddGradientFade(0, H, float(rowLabelWidth), float(columnHeaderHeight), 0xF3F3F3, true);
    UILib::UIDrawAlphaBB(UILib::GetGlobalBB(0, H, float(rowLabelWidth), float(columnHeaderHeight)), 0x000000,
                         0.08f);
}

void DataSheet::DrawContent()
{
    if (rowCount == 0 || columnCount == 0) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(cellsRect.Min, cellsRect.Max, true);
    // The thumbnail cache starts its frame before any media cell asks it for images.
    thumbnails.BeginFrame();
    cellFormat.fonts = {{fontIndex, fontScale, 0}};
    cellFormat.wrap = UILib::UITextWrap_Char;
    // Example: firstVisibleRow 10, rowHeight 20, scrollY 205, H 30 and a 24-pixel header give top
    // 49. Part of the first row lies under the header and is clipped.
    double top = double(firstVisibleRow) * rowHeight - scrollY + infoHeaderHeight + columnHeaderHeight;
    std::string text;
    int colour = 0;
    for (int64_t row = firstVisibleRow; row < endVisibleRow; row++, top += rowHeight)
    {
        for (int64_t col = firstVisibleColumn; col < endVisibleColumn; col++)
        {
            int32_t type = size_t(col) < table.ColTypes.size() ? table.ColTypes[size_t(col)] : 0;
            bool media = IsMediaColumn(type);
            // Media cells are read with printable false, so their codes keep their bytes as
            // stored. Cells that cannot be read are skipped.
            if (!ReadCell(col, row, text, colour, !media)) continue;
            // The default colour -1 becomes 0, which draws black.
            if (colour < 0) colour = 0;
            ImRect cell = UILib::GetGlobalBB(float(columnStarts[size_t(col)] - scrollX + rowLabelWidth),
                                             float(top), float(columnWidths[size_t(col)]), float(rowHeight));
            if (media)
            {
                DrawMediaCell(type, cell, text, col, row);
                continue;
            }
            if (text == "NULL") colour = 0xCCCCCC;
            // Only text wider than its cell goes through the text map. There it wraps by
            // character, starts 2 pixels in from the left, and is centred vertically only when it
            // fits in the cell's height. Shorter text is centred directly.
            if (UILib::UITextIsWider(text, fontIndex, cell.GetWidth(), fontScale))
            {
                cellFormat.fonts[0].color = uint32_t(colour);
                cellFormat.alignX = 0;
                cellFormat.alignY = 0;
                cell.Min.x += 2.0f;
                cellTextMap.Set(text, cell, cellFormat);
                if (cell.GetHeight() > cellTextMap.contentHeight)
                {
                    cellFormat.alignY = 0.5f;
                    cellTextMap.UpdateFormat(cellFormat);
                }
                cellTextMap.Draw(cell, cell);
            }
            else
            {
                UILib::UIAddTextWithFontBB(cell, text, colour, fontIndex, glm::vec2(0.5f, 0.5f), fontScale);
            }
        }
    }
    dl->PopClipRect();
}

void DataSheet::DrawSelection()
{
    // The current drag kind, if any, is continued. Otherwise a press inside the cells, away from
    // the scroll-bar strips and not on a hovered scrollbar, starts a selection; with Shift it
    // extends the existing one.
    if (dragKind == 0)
        SD_UpdateSelDrag();
    else if (dragKind == 1)
        SD_UpdateColDrag();
    else if (dragKind == 2)
        SD_UpdateRowDrag();
    else
    {
        ImRect hit = cellsRect;
        if (verticalOverflow) hit.Max.x -= scrollBarSize;
        if (horizontalOverflow) hit.Max.y -= scrollBarSize;
        if (rowCount > 0 && columnCount > 0 && UILib::VecInBB(glm::vec2(mousePos.x, mousePos.y), hit) &&
            SD_SelectionOK() && UILib::DragStart() && Focus()->GetMFocusType() != Blocks::FocusHoverScrollbar)
        {
            if (UILib::UILibIS->Shift)
                SD_ShiftClickSel();
            else
                SD_StartSelDrag();
        }
    }
    SD_DrawSelection();
}

void DataSheet::DrawScrollers()
{
    Blocks::FocusManager* f = Focus();
    // A drag under way keeps its bars even when the press came without a hover frame before it,
    // or its release would never be seen.
    bool dragging = vScrollDrag || hScrollDrag;
    // The bars are drawn only while the mouse is on this pane or its scrollbar, or while a bar
    // drag is running.
    if (!dragging && !f->HasMFocus(Blocks::FocusSheetPane, instanceName) &&
        !f->HasMFocus(Blocks::FocusHoverScrollbar, instanceName))
        return;
    // Event codes are reset for an axis with no bar, so an old code cannot keep focus.
    if (!verticalOverflow) vScrollEvent = 0;
    if (!horizontalOverflow) hScrollEvent = 0;
    if (verticalOverflow)
    {
        // When both axes overflow, each bar is shortened by scrollBarSize so the two do not
        // overlap in the corner.
        float hgt = cellsRect.GetHeight() - (horizontalOverflow ? scrollBarSize : 0.0f);
        UILib::UIAddScrollerV(cellsRect.Max.x - scrollBarSize, cellsRect.Min.y, scrollBarSize, hgt,
                              float(contentHeight), &scrollFractionY, &vScrollDrag, scrollerFormat,
                              &vScrollEvent, false);
    }
    if (horizontalOverflow)
    {
        float wid = cellsRect.GetWidth() - (verticalOverflow ? scrollBarSize : 0.0f);
        UILib::UIAddScrollerH(cellsRect.Min.x, cellsRect.Max.y - scrollBarSize, wid, scrollBarSize,
                              float(contentWidth), &scrollFractionX, &hScrollDrag, scrollerFormat,
                              &hScrollEvent, false);
    }
    auto any = [&](int a, int b)
    { return vScrollEvent == a || hScrollEvent == a || vScrollEvent == b || hScrollEvent == b; };
    // Codes 1, 2 or 3 from either bar take drag focus and code 5 takes hover focus. Any other code
    // releases both the hover focus and the drag focus.
    if (any(1, 2) || any(3, 3))
    {
        f->SetFocus(Blocks::FocusDragScrollbar, instanceName);
    }
    else if (any(5, 5))
    {
        f->SetMFocus(Blocks::FocusHoverScrollbar, instanceName);
    }
    else
    {
        f->ClearMFocus(Blocks::FocusHoverScrollbar, instanceName);
        f->RevertToPane(Blocks::FocusDragScrollbar, instanceName);
    }
}

}  // namespace AppCore
