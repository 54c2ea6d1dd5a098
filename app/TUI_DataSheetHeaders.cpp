// The frame of the grid: column headers with their type labels and the vertical grid lines,
// row labels and the horizontal grid lines, and the grab boxes on their borders.
#include "app/TUI_DataSheet.h"

#include <algorithm>
#include <string>

#include "blocks/FocusManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

namespace AppCore
{

namespace
{

// The smallest width of the row-label column, used as well when no font can be measured.
constexpr double kMinRowLabelWidth = 35.0;
constexpr double kRowLabelMargin = 4.0;  // on each side of the number

}  // namespace

// As many digits as the row count has, each as wide as the font's widest digit: no row number
// of the table is cut, whichever digits it holds.
double DataSheet::RowLabelWidthFor(int64_t rows) const
{
    // Without an ImGui context or a valid font index, the text cannot be measured, so the minimum
    // width is used.
    if (!ImGui::GetCurrentContext() || fontIndex < 0 || fontIndex >= ImGui::GetIO().Fonts->Fonts.Size)
        return kMinRowLabelWidth;
    // At least 1, so an empty table still measures one digit.
    size_t digits = std::to_string(std::max<int64_t>(rows, 1)).size();
    float widest = 0;
    // Example: 12345 rows measure "00000" through "99999". If the widest is 45 pixels, the width
    // is 45 + 8 = 53.
    for (char d = '0'; d <= '9'; d++)
        widest = std::max(widest, UILib::UIGetTextWidth(std::string(digits, d), fontIndex, fontScale));
    return std::max(kMinRowLabelWidth, double(widest) + 2 * kRowLabelMargin);
}

void DataSheet::AddColDragBox(int64_t index, float x)
{
    // Index 0 is the left edge of the first column, which is not a resize border. Other boxes are
    // 10 pixels wide, centred on the border, spanning the header height.
    if (index == 0) return;
    columnDragBoxes.push_back(UILib::GetCenteredBB(x, infoHeaderHeight + 0.5f * float(columnHeaderHeight), 10,
                                                   float(columnHeaderHeight)));
    columnDragIndices.push_back(index);
}

void DataSheet::AddRowDragBox(int64_t index, float y)
{
    // The top border of the first visible row gets no box. Other boxes are 6 pixels tall, centred
    // on the line, and as wide as the row-label column.
    if (index == 0) return;
    rowDragBoxes.push_back(UILib::GetGlobalBB(0, y - 3, float(rowLabelWidth), 6));
    rowDragIndices.push_back(index);
}

// "TEXT,1024" for text columns, the type's name for the others.
static std::string TypeLabel(const MiniFrad& t, size_t c)
{
    // A type outside the lookup gives an empty label. Text columns add their size, for example
    // "TEXT,1024".
    int32_t type = c < t.ColTypes.size() ? t.ColTypes[c] : 0;
    if (!IsValidColumnKind(type)) return "";
    std::string label = column_types_lookup[size_t(type)].name;
    if (label == "TEXT" && c < t.ColSizes.size()) label += "," + std::to_string(t.ColSizes[c]);
    return label;
}

void DataSheet::DrawColumnHeaders()
{
    // The boxes are rebuilt each frame. The next frame's GetColumnDim hit-tests them.
    columnDragBoxes.clear();
    columnDragIndices.clear();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(columnsRect.Min, columnsRect.Max, true);
    headerTextMap.noMouseSelect = true;
    headerTextMap.noScroll = true;
    headerTextMap.manageFocus = false;
    headerFormat.underline = false;
    headerFormat.alignX = headerFormat.alignY = 0.5f;
    headerFormat.fonts = {{fontIndex, fontScale, 0}, {fontIndex, 0.9f * fontScale, 0x888888}};

    const float H = infoHeaderHeight;
    const float hh = float(columnHeaderHeight);
    const float yV = H + hh + float(viewHeight);
    // Far below the view the content's end does not matter; keep it a sane float.
    const float yC = float(std::min(double(H) + contentHeight + columnHeaderHeight, double(yV) + 1.0));
    // The loop includes endVisibleColumn so its left line closes the last visible column. It is
    // bounded by columnStarts so the index stays in range.
    const int64_t lastIndex = std::min(endVisibleColumn, int64_t(columnStarts.size()) - 1);
    std::vector<UILib::UITextMap::CharData> chars;
    for (int64_t i = firstVisibleColumn; i <= lastIndex && columnCount > 0; i++)
    {
        float x = float(columnStarts[size_t(i)] - scrollX + rowLabelWidth);
        // Without vertical overflow, the line is darker down to the end of the content and lighter
        // below it.
        if (verticalOverflow)
        {
            UILib::UIAddLine(x, H, x, yV, 0xC0C0C0, 1.0f);
        }
        else
        {
            UILib::UIAddLine(x, H, x, yC, 0xC0C0C0, 1.0f);
            UILib::UIAddLine(x, yC, x, yV, 0xEBEBEB, 1.0f);
        }
        // The boundary index gets only its line and grab box, not a header cell.
        if (i != endVisibleColumn && i < columnCount)
        {
            size_t c = size_t(i);
            float width = float(columnWidths[c]);
            ImRect cell = UILib::GetGlobalBB(x, H, width, hh);
            // The text starts 23 * zoom pixels in from the left edge of the header.
            float textLeft = UILib::GetGlobalBB(x, H, 23 * zoom, hh).Max.x;
            UILib::UIAddGradientFade(x, H, width, hh, 0xF3F3F3, true);
            UILib::UIDrawAlphaBB(cell, 0x5F9B98, 0.08f);
            dl->PushClipRect(cell.Min, cell.Max, true);
            ImRect box(textLeft + 2, cell.Min.y + 1, cell.Max.x - 1, cell.Max.y - 1);
            // The display name is used when set, then the column name, then an empty title.
            std::string title = c < table.ColFormat.size() && !table.ColFormat[c].DisplayName.empty()
                                    ? table.ColFormat[c].DisplayName
                                    : (c < table.ColNames.size() ? table.ColNames[c] : std::string());
            std::string type = TypeLabel(table, c);
            headerFormat.fonts[0].color = 0;
            headerFormat.fonts[1].color = 0x888888;
            headerFormat.wrap = columnHeaderHeight > 26 ? UILib::UITextWrap_Char : UILib::UITextWrap_None;
            chars.clear();
            // The title uses font 0 in black, then a space, then the type label in font 1, which
            // is smaller and grey.
            for (unsigned char ch : title) chars.push_back({ch, 0});
            chars.push_back({' ', 0});
            for (unsigned char ch : type) chars.push_back({ch, 1});
            if (box.GetWidth() > 0)
            {
                headerFormat.alignX = headerFormat.alignY = 0.5f;
                headerTextMap.Set(chars, box, headerFormat);
                // A single-line header whose line is too wide is left-aligned, so its start stays
                // visible. A taller header whose text overflows is top-aligned.
                if (columnHeaderHeight <= 26 && !headerTextMap.lines.empty() &&
                    headerTextMap.lines[0].width > box.GetWidth())
                {
                    headerFormat.alignX = 0;
                    headerTextMap.UpdateFormat(headerFormat);
                }
                else if (headerTextMap.contentHeight > box.GetHeight())
                {
                    headerFormat.alignY = 0;
                    headerTextMap.UpdateFormat(headerFormat);
                }
                headerTextMap.Draw(box, box);
            }
            dl->PopClipRect();
        }
        AddColDragBox(i, x);
    }
    // Hover-move focus for this sheet is released every frame.
    Focus()->ClearMFocus(Blocks::FocusHoverMove, std::to_string(sheetId));
    dl->PopClipRect();
}

void DataSheet::DrawRowLabels()
{
    const float H = infoHeaderHeight;
    const float top = H + float(columnHeaderHeight);
    double y = double(firstVisibleRow) * rowHeight - scrollY + top;
    UILib::UIAddLine(float(rowLabelWidth), H, float(rowLabelWidth), top + float(viewHeight), 0xC0C0C0, 1.0f);
    ImRect area = UILib::GetGlobalBB(0, top, w, float(viewHeight));
    rowDragBoxes.clear();
    rowDragIndices.clear();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(area.Min, area.Max, true);
    float right = float(contentWidth + rowLabelWidth);
    // The loop includes endVisibleRow so its top line closes the last row. Labels are drawn only
    // for rows before it.
    for (int64_t r = firstVisibleRow; r <= endVisibleRow && rowCount > 0; r++, y += rowHeight)
    {
        float fy = float(y);
        if (horizontalOverflow)
        {
            // With horizontal overflow the line spans the pane. Otherwise it is darker up to the
            // right edge of the content and lighter beyond.
            UILib::UIAddLine(0, fy, w, fy, 0xC0C0C0, 1.0f);
        }
        else
        {
            UILib::UIAddLine(0, fy, right, fy, 0xC0C0C0, 1.0f);
            UILib::UIAddLine(right, fy, w, fy, 0xEBEBEB, 1.0f);
        }
        if (r != endVisibleRow)
        {
            UILib::UIAddGradientFade(0, fy, float(rowLabelWidth), float(rowHeight), 0xF3F3F3, false);
            // Labels count from 1, so row index 0 shows "1".
            UILib::UIAddTextWithFont(0, fy, float(rowLabelWidth), float(rowHeight), std::to_string(r + 1),
                                     0x000000, fontIndex, glm::vec2(0.5f, 0.5f), fontScale);
        }
        AddRowDragBox(r, fy);
    }
    dl->PopClipRect();
}

}  // namespace AppCore

namespace AppCore
{

static bool In(ImVec2 p, const ImRect& r) { return UILib::VecInBB(glm::vec2(p.x, p.y), r); }

DataSheet::BorderHit DataSheet::HoverBorder(bool columns, const std::string& name, bool pressed)
{
    const std::vector<ImRect>& boxes = columns ? columnDragBoxes : rowDragBoxes;
    const std::vector<int64_t>& indices = columns ? columnDragIndices : rowDragIndices;
    Blocks::FocusManager* f = Focus();
    // The first box under the mouse wins. A press starts its resize and takes drag focus. While
    // the button is down it returns BorderHeld without claiming hover; otherwise it claims hover
    // focus.
    for (size_t i = 0; i < boxes.size(); i++)
    {
        if (!In(mousePos, boxes[i])) continue;
        if (pressed)
        {
            if (columns)
                SD_StartColResize(indices[i]);
            else
                SD_StartRowResize(indices[i]);
            f->SetFocus(columns ? Blocks::FocusDragVBorder : Blocks::FocusDragHBorder, name);
        }
        if (UILib::MouseDown()) return BorderHeld;
        f->SetMFocus(columns ? Blocks::FocusHoverVBorder : Blocks::FocusHoverHBorder, name);
        return BorderHovered;
    }
    return BorderNone;
}

void DataSheet::GetColumnDim()
{
    // A resize under way is still ended when its column went away with a reload.
    if (resizeColumn < 0 && (columnCount == 0 || columnDragBoxes.empty())) return;
    Blocks::FocusManager* f = Focus();
    const std::string name = "columnResize" + std::to_string(sheetId);
    // A running resize follows the mouse until release. Release ends the resize and gives the drag
    // focus back to the pane.
    if (resizeColumn >= 0)
    {
        if (UILib::MouseDown())
        {
            SD_UpdateColResize();
        }
        else
        {
            resizeColumn = -1;
            f->RevertToPane(Blocks::FocusDragVBorder, name);
        }
    }
    else if (f->ClickOK(Blocks::WeightHover) &&
             In(mousePos, UILib::GetBB(sheetRect.Min.x + float(rowLabelWidth), sheetRect.Min.y,
                                       float(viewWidth), float(columnHeaderHeight))))
    {
        bool pressed = UILib::DragStart();
        BorderHit hit = HoverBorder(true, name, pressed);
        // A hovered border returns early, skipping the release below, so its hover focus stays.
        if (hit == BorderHovered) return;
        // A press on a header away from any border starts a column selection; with Shift it
        // extends the selection.
        if (hit == BorderNone && pressed && f->MouseOK(Blocks::WeightPane))
        {
            if (UILib::UILibIS->Shift)
                SD_ShiftClickCol();
            else
                SD_StartColDrag();
        }
    }
    f->ClearMFocus(Blocks::FocusHoverVBorder, name);
}

void DataSheet::GetRowDim()
{
    // The check needs row boxes from the last frame unless a resize is running. Unlike columns, it
    // does not consider rowCount.
    if (resizeRow < 0 && rowDragBoxes.empty()) return;
    Blocks::FocusManager* f = Focus();
    const std::string name = "rowResize" + std::to_string(sheetId);
    const std::string headName = "headRowResize" + std::to_string(sheetId);
    // A positive resizeRow resizes a data row, while 0 resizes the column-header row under its own
    // focus name.
    if (resizeRow > 0)
    {
        if (UILib::MouseDown())
        {
            SD_UpdateRowResize();
        }
        else
        {
            resizeRow = -1;
            f->RevertToPane(Blocks::FocusDragHBorder, name);
        }
    }
    else if (resizeRow == 0)
    {
        if (UILib::MouseDown())
        {
            SD_UpdateHeaderRowResize();
        }
        else
        {
            resizeRow = -1;
            f->RevertToPane(Blocks::FocusDragHBorder, headName);
        }
    }
    else if (f->ClickOK(Blocks::WeightHover))
    {
        // edge is a 6-pixel band across the labels and the view, centred on the bottom of the
        // column headers. labels is the strip below it.
        ImRect edge = UILib::GetBB(sheetRect.Min.x, sheetRect.Min.y + float(columnHeaderHeight) - 3,
                                   float(viewWidth + rowLabelWidth), 6);
        ImRect labels = UILib::GetBB(sheetRect.Min.x, edge.Max.y, float(rowLabelWidth), float(viewHeight));
        bool pressed = UILib::DragStart();
        if (In(mousePos, labels))
        {
            BorderHit hit = HoverBorder(false, name, pressed);
            if (hit == BorderHovered) return;
            // A press on a label away from any border starts a row selection, or extends it with
            // Shift.
            if (hit == BorderNone && pressed && mousePos.x <= sheetRect.Min.x + float(rowLabelWidth))
            {
                if (UILib::UILibIS->Shift)
                    SD_ShiftClickRow();
                else
                    SD_StartRowDrag();
            }
        }
        else if (In(mousePos, edge))
        {
            // A press on the header edge starts the header-row resize. Hovering without the button
            // claims hover focus and returns.
            if (pressed)
            {
                SD_StartHeaderRowResize();
                f->SetFocus(Blocks::FocusDragHBorder, headName);
            }
            if (!UILib::MouseDown())
            {
                f->SetMFocus(Blocks::FocusHoverHBorder, name);
                return;
            }
        }
    }
    f->ClearMFocus(Blocks::FocusHoverHBorder, name);
}

}  // namespace AppCore
