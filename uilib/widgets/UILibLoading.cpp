/*
 * Draws two work-in-progress visuals into the current window's draw list: a ring of dots that
 * swell in a wave as the time phase grows, and a progress bar split at the progress point with a
 * label and a rounded percentage above it.
 */
#include "uilib/UILibLoading.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

void UILoadingIndicatorCircle(ImRect rect, int colour, int dots, float time, int segments)
{
    if (dots <= 0) return;
    // Ring radius is half the width, and each dot's base radius is a tenth of that: width 40 gives
    // R 20 and r 2.
    const float R = rect.GetWidth() / 2, r = R / 10;
    const ImVec2 c(rect.Min.x + R, rect.Min.y + R);
    const float step = 2 * IM_PI / dots;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (int i = 0; i < dots; i++)
    {
        const float a = i * step;
        // A dot grows only while sin(time - a) is positive, up to twice its base radius.
        const float swell = std::max(std::sin(time - a), 0.0f) * r;
        dl->AddCircleFilled(ImVec2(c.x + R * std::sin(a), c.y - R * std::cos(a)), r + swell,
                            Cl((unsigned)colour), segments);
    }
}

void UILoadBar(const ImRect& rect, float progress, const std::string& label, int font,
               std::vector<int> colours)
{
    colours.resize(std::max<size_t>(colours.size(), 3), 0);
    const float w = rect.GetWidth();
    const unsigned text = (unsigned)colours[0], done = (unsigned)colours[1], rest = (unsigned)colours[2];
    // At 0.999 and above, the whole bar is drawn once in the done colour.
    if ((double)progress < 0.999)
    {
        const float split = rect.Min.x + progress * w;
        UIDrawAlphaRoundCornerBB(ImRect(rect.Min.x, rect.Min.y, split, rect.Max.y), done, 1, 7, "0101");
        UIDrawAlphaRoundCornerBB(ImRect(split, rect.Min.y, rect.Max.x, rect.Max.y), rest, 1, 7, "1010");
    }
    else
        UIDrawAlphaRoundCornerBB(rect, done, 1, 7, "1111");

    const float fs = ImGui::GetIO().Fonts->Fonts[font]->FontSize;
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    // Text goes in window-local coordinates, 1.3 font heights above the bar: the label in the left
    // 70% and the percentage right-aligned in the last 30%.
    const float x = rect.Min.x - p.x, y = rect.Min.y - 1.3f * fs - p.y;
    UIAddTextWithFont(x + 2, y, 0.7f * w, fs, label, (int)text, font, glm::vec2(0, 0));
    const std::string percent = std::to_string(std::lround((double)progress * 100)) + "%";
    UIAddTextWithFont(x + 0.7f * w - 2, y, 0.3f * w, fs, percent, (int)text, font, glm::vec2(1, 0));
}

}  // namespace UILib
