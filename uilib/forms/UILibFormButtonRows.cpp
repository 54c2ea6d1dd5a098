/*
 * Lays out and draws containers that own their buttons: a button set that gives each button its
 * own heap-held click bool, a radio set that maps one entry order onto separate image and text
 * lists, a horizontal row and a fixed grid. UpdateDim measures and sizes the buttons and caches
 * the row's gap and content width or the grid's cell size. Draw then places each button relative
 * to the item box and draws it. In radio containers ShowSelection runs before each button's draw
 * and TakeClick after it, so the caller's index decides what is shown and a click written during
 * the draw moves that index.
 */
#include "uilib/UILibFormButtonRows.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibFormFlow.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibScrollbar.h"

#include <algorithm>

namespace UILib
{

void UIFormButtonSet::ResetEntries()
{
    // Clears each button's click bool and state; entries reaches every button, whichever list owns
    // it.
    for (UIFormButton* b : entries) b->ResetDraw();
}

ImRect UIFormButtonSet::FocusedEntryRect(const UIFormItem& owner, float ox, float oy)
{
    // With no valid focused entry (focusIndex starts at -1) the container reports its own content
    // rectangle.
    if (focusIndex < 0 || focusIndex >= (int32_t)entries.size()) return owner.GetContentRect(ox, oy);
    // Entry positions are relative to the container, so the container's pos is added to the
    // offsets.
    return entries[focusIndex]->GetFocusedRect(ox + owner.pos.x, oy + owner.pos.y);
}

UIFormSelTextButton* UIFormRadioSet::AddSelTextButton(std::string label)
{
    // The size before AddEntry pushes is the new button's place in textButtons; entryIndex and
    // entryKind grow in step with entries, so one entry number indexes all three.
    entryIndex.push_back((int32_t)textButtons.size());
    entryKind.push_back(UIFormEntry_Text);
    return AddEntry<UIFormSelTextButton>(textButtons, std::move(label));
}

UIFormSelImageButton* UIFormRadioSet::AddSelImageButton(std::string imageName, glm::vec2 imageSize,
                                                        glm::vec4 pixels)
{
    // Same bookkeeping as for text buttons, against imageButtons.
    entryIndex.push_back((int32_t)imageButtons.size());
    entryKind.push_back(UIFormEntry_Image);
    return AddEntry<UIFormSelImageButton>(imageButtons, std::move(imageName), imageSize, pixels);
}

UIFormSelImageButton* UIFormRadioSet::AddSelImageButton(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels)
{
    entryIndex.push_back((int32_t)imageButtons.size());
    entryKind.push_back(UIFormEntry_Image);
    return AddEntry<UIFormSelImageButton>(imageButtons, imageIndex, imageSize, pixels);
}

// The caller's index is the only selection: a button's own flip lasts until its next draw.
void UIFormRadioSet::ShowSelection(int entry)
{
    // entryKind picks the list that holds the button, and entryIndex its place in that list.
    bool& selected = entryKind[entry] == UIFormEntry_Image ? imageButtons[entryIndex[entry]]->selected
                                                           : textButtons[entryIndex[entry]]->selected;
    // With *selectedIndex at 2, entry 2 is drawn selected and every other entry unselected.
    selected = entry == *selectedIndex;
}

void UIFormRadioSet::TakeClick(int entry)
{
    // A press on entry 3 makes 3 the caller's selection; entries drawn earlier in this frame keep
    // their old look until the next frame.
    if (*clickFlags[entry]) *selectedIndex = entry;
}

void UIFormRow::UpdateDim(float w, float h)
{
    // An unchanged size skips the measuring and keeps the button sizes, gap and contentWidth from
    // the last call.
    if (w == dim.x && h == dim.y) return;
    UIFormItem::UpdateDim(w, h);
    const glm::vec2 inner = {w - padding.left - padding.right, h - padding.top - padding.bottom};
    std::vector<UIFormButton*>& list = Entries();
    contentWidth = 0;
    float leftover = inner.x;
    // The row does not decode its buttons' margins: they stay as their owner wrote them.
    for (UIFormButton* b : list)
    {
        const glm::vec2 size = b->SizeInCell(inner, inner, false);
        // The width the button takes on the row, margins included.
        const float along = b->margin.left + size.x + b->margin.right;
        contentWidth += along;
        leftover -= along;
        b->UpdateDim(size.x, size.y);
    }
    // Buttons that fit spread from the left padding to the right one.
    gap = leftover > 0 && list.size() >= 2 ? leftover / (float)(list.size() - 1) : 0.0f;
    // When the buttons fit, contentWidth ends equal to inner.x: inner 300 with three buttons of 80
    // gives leftover 60, gap 30 and contentWidth 300. Buttons totalling 400 in 300 keep gap 0 and
    // contentWidth 400, which Draw then scrolls.
    if (leftover > 0) contentWidth += leftover;
}

glm::vec2 UIFormRow::GetAutoDim()
{
    const std::vector<UIFormButton*>& list = Entries();
    // The flow helper takes UIFormItem pointers, so the button list is copied into a vector of the
    // base type.
    return PaddedDim(UIFormFlowAutoDim(std::vector<UIFormItem*>(list.begin(), list.end()), false,
                                       [](UIFormItem& c) { return c.GetAutoDim(); }));
}

void UIFormRow::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect box = GetItemRect(ox, oy);
    const float contentHeight = dim.y - padding.top - padding.bottom;
    const float total = padding.left + contentWidth + padding.right;
    // The 0.001 tolerance keeps rounding from turning on scrolling when the buttons just fit.
    const bool scrolls = scrollable && total > dim.x + 0.001f;
    float shift = 0;
    if (scrolls)
    {
        // The clip is pushed only when scrolling, matching the pop that the early return otherwise
        // skips.
        ImGui::PushClipRect(box.Min, box.Max, true);
        // Maps scroll 0..1 onto the overflow: total 400 in a 300-wide box at scroll 0.5 moves the
        // buttons 50 pixels left.
        shift = -scroll * (total - dim.x);
    }
    float cursor = padding.left;
    std::vector<UIFormButton*>& list = Entries();
    for (int e = 0; e < (int)list.size(); e++)
    {
        UIFormButton& b = *list[e];
        // The radio row applies the selection here and reads the click in AfterEntry, once the
        // draw has written it.
        BeforeEntry(e);
        const UIFormSides& m = b.margin;
        // Each button is centred vertically in the content height: height 40 and a button of 20
        // with no margins gives padding.top + 10.
        b.pos = {cursor + m.left, padding.top + m.top + (contentHeight - b.dim.y - m.top - m.bottom) * 0.5f};
        b.Draw(box.Min.x + shift, box.Min.y, hoverBlocked);
        AfterEntry(e);
        // Advances past margins, width and gap in the same order UpdateDim measured them.
        cursor += m.left + b.dim.x + m.right + gap;
    }
    if (!scrolls) return;
    // Over the lowest barHeight pixels of the box; the buttons stay where they are.
    UIAddScrollerH(box.Min.x, box.Max.y - barHeight, dim.x, barHeight, total, &scroll, &dragging,
                   UILibCTX->DefaultScroller, nullptr, false);
    // Popped after the scroller, so the bar is clipped to the box as well.
    ImGui::PopClipRect();
}

bool UIFormRow::ScrollChange(float ox, float oy, float delta)
{
    // Only Shift + wheel over the row scrolls it; false reports the delta as unused.
    if (!scrollable || !UILibIS->Shift) return false;
    const ImVec2 mouse = GetGlobalMousePos();
    if (!VecInBBClip(glm::vec2(mouse.x, mouse.y), GetItemRect(ox, oy))) return false;
    const float overflow = padding.left + contentWidth + padding.right - dim.x;
    // Buttons that fit take the step and only pin the end it points to.
    if (overflow <= 0.001f)
        scroll = delta > 0 ? 0.0f : 1.0f;
    else
        scroll = std::clamp(scroll - delta * UILibCTX->WheelStep * UILibCTX->WheelMultiplier / overflow, 0.0f,
                            1.0f);
    return true;
}

UIFormTextButton* UIFormButtonRow::AddTextButton(std::string label)
{
    // All kinds share one buttons list; entries keeps the order across them.
    return AddEntry<UIFormTextButton>(buttons, std::move(label));
}

UIFormSelTextButton* UIFormButtonRow::AddSelTextButton(std::string label)
{
    return AddEntry<UIFormSelTextButton>(buttons, std::move(label));
}

UIFormImageButton* UIFormButtonRow::AddImageButton(std::string imageName, glm::vec2 imageSize,
                                                   glm::vec4 pixels)
{
    return AddEntry<UIFormImageButton>(buttons, std::move(imageName), imageSize, pixels);
}

UIFormImageButton* UIFormButtonRow::AddImageButton(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels)
{
    return AddEntry<UIFormImageButton>(buttons, imageIndex, imageSize, pixels);
}

// Rows and columns below 1 are raised to 1 before the unsigned cast.
UIFormSelButtonGrid::UIFormSelButtonGrid(int& selected, int rows, int columns)
    : UIFormItem(UIFormItemType_SelButtonGrid),
      UIFormRadioSet(selected),
      rows((uint32_t)std::max(rows, 1)),
      columns((uint32_t)std::max(columns, 1))
{
}

std::pair<int32_t, int32_t> UIFormSelButtonGrid::GetRowCol(int index) const
{
    // Row-major order: with 3 columns, index 7 gives row 2, column 1.
    return {(int32_t)((uint32_t)index / Columns()), (int32_t)((uint32_t)index % Columns())};
}

void UIFormSelButtonGrid::UpdateDim(float w, float h)
{
    if (w == dim.x && h == dim.y) return;
    UIFormItem::UpdateDim(w, h);
    const glm::vec2 inner = {w - padding.left - padding.right, h - padding.top - padding.bottom};
    // Cells split the inner area evenly: 300 by 100 in 3 columns and 2 rows gives 100 by 50 cells;
    // rowGap and columnGap play no part here.
    cellWidth = inner.x / (float)Columns();
    cellHeight = inner.y / (float)Rows();
    for (UIFormButton* b : entries)
    {
        const glm::vec2 size = b->SizeInCell(inner, {cellWidth, cellHeight}, true);
        b->UpdateDim(size.x, size.y);
    }
}

glm::vec2 UIFormSelButtonGrid::GetAutoDim()
{
    return PaddedDim(UIFormCellsAutoDim(entries, Rows(), Columns(), rowGap, columnGap));
}

void UIFormSelButtonGrid::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect box = GetItemRect(ox, oy);
    float left = padding.left, top = padding.top;
    for (int e = 0; e < (int)entries.size(); e++)
    {
        UIFormButton& b = *entries[e];
        ShowSelection(e);
        const UIFormSides& m = b.margin;
        // Centres the button in its cell, with its margins counted in the space subtracted.
        b.pos = {left + (cellWidth - b.dim.x - m.left - m.right) * 0.5f,
                 top + (cellHeight - b.dim.y - m.top - m.bottom) * 0.5f};
        b.Draw(box.Min.x, box.Min.y, hoverBlocked);
        TakeClick(e);
        // Entries past rows x columns go on below the box.
        if ((uint32_t)e % Columns() == Columns() - 1)
        {
            // After the last column the cursor returns to the left padding one cell lower: with 3
            // columns, entries 0 to 2 fill the first row and entry 3 starts the second.
            left = padding.left;
            top += cellHeight;
        }
        else
            left += cellWidth;
    }
}
}  // namespace UILib
