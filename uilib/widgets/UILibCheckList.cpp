/*
 * Draws a scrollable list of check boxes with labels, and flips a row's state when that row is
 * pressed. CheckList does all the work; the two public functions differ only in where a row's
 * label comes from. Rows are placed from the scroll fraction shared with the scroll bar.
 */
#include "uilib/UILibCheckList.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibText.h"
#include "uilib/UILibWidgets.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

constexpr float RowHeight = 21.0f;
constexpr float BarWidth = 10.0f;  // always left to the scroll bar, also when there is none
constexpr unsigned Accent = 0x228BC5, Outline = 0xABABAB;
constexpr float HoverAlpha = 26.0f / 255.0f;

void CheckList(ImRect rect, const std::function<std::string(long)>& label, std::vector<int>& states,
               float& scroll, bool& dragging)
{
    // rect is window-local; adding the window position gives the screen coordinates used for
    // drawing and for the hover test.
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    const float x0 = rect.Min.x, y0 = rect.Min.y, w = rect.GetWidth(), h = rect.GetHeight();
    const int n = (int)states.size();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRect(ImVec2(x0 + p.x, y0 + p.y), ImVec2(rect.Max.x + p.x, rect.Max.y + p.y), Cl(Outline), 0,
                ImDrawFlags_RoundCornersNone, 1);

    const float content = RowHeight * n;
    // This is the number of rows drawn: those that fit, plus one partly shown row at each end,
    // capped at n. For h 100 and n 20 it gives min(5, 19) + 1 = 6, and for n 0 it gives 0.
    const int rows = std::min((int)(h / RowHeight) + 1, n - 1) + 1;
    float tw = w - 27, offset = 0;
    int first = 0;
    if (content > h + 0.001f)
    {
        // With scroll 0.5, 20 rows and h 100, the 320 hidden pixels give offset -160 and first row
        // 7, drawn at y0 + 147 - 160, so that row is partly clipped.
        offset = -scroll * (content - h);
        first = (int)std::floor(-offset / RowHeight);
        UIAddScrollerV(rect.Max.x + p.x - BarWidth, y0 + p.y, BarWidth, h, content, &scroll, &dragging,
                       UILibCTX->DefaultScroller, nullptr, false);
        tw = w - 37;
    }

    if (n > 0 && !label) throw std::bad_function_call();  // before the clip rect is pushed
    ImGui::PushClipRect(ImVec2(x0 + p.x, y0 + p.y), ImVec2(x0 + p.x + w - BarWidth, y0 + p.y + h), true);
    for (int i = first; i < n && i - first < rows; i++)
    {
        const float t = first * RowHeight + offset + y0 + RowHeight * (i - first);
        UIAddTextString(x0 + 27, t, tw, RowHeight, label(i), 0x000000, glm::vec2(0, 0.5f));
        UICheckBox(x0 + 6, t + 3, 15, states[i], (int)Accent);
        // The hover strip stops one pixel short of the next row and leaves the scroll bar column
        // free.
        const ImRect strip(x0 + p.x, t + p.y, x0 + p.x + w - BarWidth, t + p.y + RowHeight - 1);
        if (!GetOverState(strip)) continue;
        dl->AddRectFilled(strip.Min, strip.Max, ClWithAlpha(Accent, HoverAlpha), 0,
                          ImDrawFlags_RoundCornersNone);
        // Any nonzero state counts as on and is cleared to 0.
        if (DragStart()) states[i] = states[i] == 0 ? 1 : 0;
    }
    ImGui::PopClipRect();
}

}  // namespace

void UICheckList(ImRect rect, std::vector<std::string>& labels, std::vector<int>& states, float& scroll,
                 bool& dragging)
{
    // When the label vector is shorter than states, the extra rows get empty labels.
    CheckList(
        rect, [&](long i) { return i < (long)labels.size() ? labels[i] : std::string(); }, states, scroll,
        dragging);
}

void UICheckListByCallback(ImRect rect, std::function<std::string(long)> label, std::vector<int>& states,
                           float& scroll, bool& dragging)
{
    CheckList(rect, label, states, scroll, dragging);
}

}  // namespace UILib
