/*
 * Draws immediate-mode buttons and a check box into the current ImGui window's draw list, keeping
 * no state between frames. Each text button pads its colour list to five entries, picks a face
 * colour from hover and mouse-button state, fills the rectangle, draws the label over it and
 * strokes the outline last so it sits on top. A press is reported only when the pointer is over
 * the rectangle, the button is down and DragStart() is true; noClick suppresses that report but
 * not the held colour. Shade buttons draw nothing at rest and a translucent fill when hovered or
 * held. The check box draws a fixed square and, for a nonzero value, a two-segment tick.
 */
#include "uilib/UILibWidgets.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>

namespace UILib
{

namespace
{

// Indices into the padded colour list, in the order the header documents for callers.
enum
{
    Text,
    Outline,
    Rest,
    Hover,
    Held
};

bool MouseIn(const ImRect& r)
{
    ImVec2 m = GetMousePos();
    return VecInBB(glm::vec2(m.x, m.y), r);
}

bool MouseInClipped(const ImRect& r)
{
    ImVec2 m = GetMousePos();
    return VecInBBClip(glm::vec2(m.x, m.y), r);
}

// Face colour and press result of a text button.
int Face(bool hovered, bool noClick, const std::vector<int>& c, int& result)
{
    // Cleared first so every early return reports no press.
    result = 0;
    if (!hovered) return c[Rest];
    if (!MouseDown()) return c[Hover];
    // Mouse down over the button always gives the held colour; the press itself needs DragStart()
    // and no noClick.
    result = (DragStart() && !noClick) ? 1 : 0;
    return c[Held];
}

// Callers pass five colours; a shorter list is padded with black rather than read past.
std::vector<int> Five(std::vector<int> c)
{
    c.resize(std::max<size_t>(c.size(), 5), 0);
    return c;
}

int TextButton(const ImRect& rect, const std::vector<int>& c, float rounding, float outline, bool noClick)
{
    int result = 0;
    // The text buttons use the clipped hit test, while corner and shade buttons use the plain one.
    int face = Face(MouseInClipped(rect), noClick, c, result);
    ImGui::GetWindowDrawList()->AddRectFilled(rect.Min, rect.Max, Cl((unsigned)face), rounding,
                                              ImDrawFlags_RoundCornersAll);
    return result;
}

void TextOutline(const ImRect& rect, const std::vector<int>& c, float rounding, float outline)
{
    // With rounding 0 the outline uses square-corner flags; a zero or negative width draws
    // nothing.
    if (outline > 0)
        ImGui::GetWindowDrawList()->AddRect(
            rect.Min, rect.Max, Cl((unsigned)c[Outline]), rounding,
            rounding > 0 ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersNone, outline);
}

}  // namespace

int UIAddButtonRect(const ImRect& rect, const std::string& label, std::vector<int> colours, float outline,
                    bool noClick, glm::vec2 align)
{
    std::vector<int> c = Five(std::move(colours));
    // Fill, label, outline in this order because the draw list paints later commands over earlier
    // ones.
    int result = TextButton(rect, c, 0, outline, noClick);
    UIAddTextBB(rect, label, c[Text], align);
    TextOutline(rect, c, 0, outline);
    return result;
}

int UIAddButtonRoundRect(const ImRect& rect, const std::string& label, std::vector<int> colours,
                         float rounding, float outline, bool noClick)
{
    std::vector<int> c = Five(std::move(colours));
    int result = TextButton(rect, c, rounding, outline, noClick);
    UIAddTextBB(rect, label, c[Text], glm::vec2(0.5f, 0.5f));
    TextOutline(rect, c, rounding, outline);
    return result;
}

int UIAddButtonRoundRectF(const ImRect& rect, const std::string& label, std::vector<int> colours,
                          float rounding, float outline, bool noClick, int font, float fontScale)
{
    std::vector<int> c = Five(std::move(colours));
    int result = TextButton(rect, c, rounding, outline, noClick);
    UIAddTextWithFontBB(rect, label, c[Text], font, glm::vec2(0.5f, 0.5f), fontScale);
    TextOutline(rect, c, rounding, outline);
    return result;
}

int UIAddCornerButton(const ImRect& rect, const std::string& label, const std::vector<int>& colours,
                      float rounding, float outline, bool noClick, int font, const std::string& corners)
{
    std::vector<int> c = Five(colours);
    // Unlike Face, this keeps held-without-press apart: mouse down with DragStart() and noClick
    // false gives 2, with noClick true gives 3.
    int state = 0, face = c[Rest];
    if (MouseIn(rect))
    {
        if (!MouseDown())
        {
            state = 1;
            face = c[Hover];
        }
        else
        {
            state = (DragStart() && !noClick) ? 2 : 3;
            face = c[Held];
        }
    }
    UIDrawAlphaRoundCornerBB(rect, (unsigned)face, 1.0f, rounding, corners);
    UIAddTextWithFontBB(rect, label, c[Text], font, glm::vec2(0.5f, 0.5f));
    UIDrawRoundBBOutlineCorner(rect, (unsigned)c[Outline], rounding, outline, corners);
    return state;
}

// Shade and press result of a shade button; alpha <= 0 means no shade.
static bool Shade(const ImRect& rect, const std::vector<float>& alphas, float& alpha)
{
    // Zero means no shade, so a pointer outside the rectangle leaves the fill undrawn.
    alpha = 0;
    if (!MouseIn(rect)) return false;
    if (!MouseDown())
    {
        alpha = alphas[0];
        return false;
    }
    alpha = alphas[1];
    // noClick has no counterpart here, so any DragStart() while over the button counts as a press.
    return DragStart();
}

bool UIAddShadeButton(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas, float outline,
                      float rounding)
{
    // Resizing to exactly two makes both indices readable; missing colours read 0 and missing
    // alphas mean no shade.
    colours.resize(2, 0);
    alphas.resize(2, 0);
    float alpha = 0;
    bool pressed = Shade(rect, alphas, alpha);
    if (alpha > 0)
        ImGui::GetWindowDrawList()->AddRectFilled(rect.Min, rect.Max,
                                                  ClWithAlpha((unsigned)colours[0], alpha), rounding,
                                                  ImDrawFlags_RoundCornersAll);
    if (outline > 0)
        ImGui::GetWindowDrawList()->AddRect(rect.Min, rect.Max, Cl((unsigned)colours[1]), rounding,
                                            ImDrawFlags_RoundCornersAll, outline);
    return pressed;
}

bool UIAddCornerShadeButton(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas,
                            float outline, float rounding, std::string corners)
{
    // Two entries each are required; missing ones read as black and no shade.
    colours.resize(std::max<size_t>(colours.size(), 2), 0);
    alphas.resize(std::max<size_t>(alphas.size(), 2), 0);
    float alpha = 0;
    bool pressed = Shade(rect, alphas, alpha);
    if (alpha > 0) UIDrawAlphaRoundCornerBB(rect, (unsigned)colours[0], alpha, rounding, corners);
    UIDrawRoundBBOutlineCorner(rect, (unsigned)colours[1], rounding, outline, corners);
    return pressed;
}

void UICheckBox(float x, float y, float size, int& value, int colour)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    // Window position is added because x and y are window-local while the draw list takes screen
    // coordinates.
    const float gx = x + p.x, gy = y + p.y;
    dl->AddRect(ImVec2(gx, gy), ImVec2(gx + size, gy + size), Cl(0xABABAB), 0, ImDrawFlags_RoundCornersNone,
                1);
    if (value == 0) return;
    // Stroke width is a fifth of the box, but at least one pixel.
    const float t = std::max(size / 5, 1.0f);
    const float k = size - t / 2 - 2;
    const float third = k / 3;
    // For size 20: t = 4, k = 16, third ≈ 5.33, so b ≈ (gx+7.33, gy+14.33), the bottom of the
    // tick.
    const ImVec2 b(gx + 1 + t / 4 + third, gy + t / 4 + k - third / 2);
    dl->PathLineTo(ImVec2(b.x - third, b.y - third));
    dl->PathLineTo(b);
    // The right arm rises twice as far as the left, ending near (gx+18, gy+3.67) for size 20.
    dl->PathLineTo(ImVec2(b.x + 2 * third, b.y - 2 * third));
    dl->PathStroke(Cl((unsigned)colour), ImDrawFlags_None, t);
}

}  // namespace UILib
