/*
 * Draws the colour form items and records what the user pressed, for the owning page to read after
 * the form has drawn. Each Draw returns at once on a zero size and lays out its pieces inside
 * GetContentRect. Hover outlines come from Hovered and ChipHover, and presses come from DragStart,
 * dropped when hoverBlocked is set. ColorTemplateUI divides the height above its optional button
 * row among chips, gradient and steps by decoding its LayoutValues. HSVSelectorUI writes the
 * picked colour into a bound int and holds the focus manager's drag focus while a drag lasts.
 */
#include "blocks/ColorFormItems.h"

#include "blocks/ColorThemeBlend.h"
#include "blocks/FocusManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibColorPickers.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"
#include "uilib/UILibWidgets.h"

#include <algorithm>

namespace Blocks
{

constexpr int HoverOutline = 0xBCBCBC;
constexpr int WhiteOutline = 0xB5B6B7;
constexpr int White = 0xFFFFFF;
// Four ramp swatches plus the two extra colours; colors is padded to this length with -1.
constexpr int ThemeSwatches = 6;
constexpr int TemplateChips = 4;
constexpr float ButtonRowHeight = 30;  // a 25-px button row 5 px below the steps

// Tests the global mouse position against the rectangle with the clip-aware check.
static bool Hovered(const ImRect& r)
{
    ImVec2 m = UILib::GetGlobalMousePos();
    return UILib::VecInBBClip(glm::vec2(m.x, m.y), r);
}

static ImRect Grown(ImRect r, float by)
{
    r.Expand(by);
    return r;
}

// Hover outline around a chip grown by 4 px; true when it is pressed.
static bool ChipHover(const ImRect& chip, bool hoverBlocked)
{
    ImRect outer = Grown(chip, 4);
    if (!Hovered(outer)) return false;
    UILib::UIDrawBBOutline(outer, HoverOutline, 2);
    // hoverBlocked only suppresses the press; the outline is still drawn.
    return UILib::DragStart() && !hoverBlocked;
}

ThemeSelectionUI::ThemeSelectionUI(std::vector<int> presetColors)
    : UIFormItem(UILib::UIFormItemType_Custom), colors(std::move(presetColors))
{
    // A shorter list is padded with -1, which draws nothing; a longer one is cut to six.
    colors.resize(ThemeSwatches, -1);
    minDim = {150, 16};
    stretch = 1.0f;
}

void ThemeSelectionUI::Draw(float x, float y, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    // colors is public and may have been shrunk since construction, so it is padded again here.
    if (colors.size() < ThemeSwatches) colors.resize(ThemeSwatches, -1);
    clicked = false;
    ImRect r = GetContentRect(x, y);
    // The fixed gaps add up to 15 px: three 2-px gaps, the 7-px gap after the fourth swatch, and
    // one more 2-px gap. A 150-px row gives swatches of (150-15)/6 = 22.5 px.
    float n = (float)colors.size(), s = (r.GetWidth() - 7 - 8) / n, sx = r.Min.x;
    for (size_t i = 0; i < colors.size(); i++)
    {
        ImRect swatch = UILib::GetBB(sx, r.Min.y, s, r.GetHeight());
        // Pure white gets only a grey outline and no fill.
        if (colors[i] == White)
            UILib::UIDrawBBOutline(swatch, WhiteOutline, 1);
        else if (colors[i] >= 0)
            UILib::UIDrawBB(swatch, (unsigned)colors[i]);
        sx += s + (i == 3 ? 7 : 2);  // the extras stand apart from the ramp
    }
    // A press anywhere on the row marks the whole theme as clicked.
    if (!Hovered(r)) return;
    UILib::UIDrawBBOutline(Grown(r, 2), HoverOutline, 2);
    if (UILib::DragStart() && !hoverBlocked) clicked = true;
}

ColorTemplateUI::ColorTemplateUI() : UIFormItem(UILib::UIFormItemType_Custom) { minDim = {0, 100}; }

glm::vec2 ColorTemplateUI::GetAutoDim()
{
    // Height is reserved for the button row only when there are labels.
    return {minDim.x, minDim.y + (labels.empty() ? 0 : ButtonRowHeight)};
}

void ColorTemplateUI::Draw(float x, float y, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    clickedChips.assign(TemplateChips, false);
    ImRect r = GetContentRect(x, y);
    float x0 = r.Min.x, y0 = r.Min.y, w = r.GetWidth();
    // The percentages are taken of the height above the button row. With 130 px and labels, ha is
    // 100, which yields chips 45, gradient 25, steps 20 and gaps of 5, filling 45+5+25+5+20 = 100.
    float ha = r.GetHeight() - (labels.empty() ? 0 : ButtonRowHeight);
    float hc = DecodeValue(chipHeight, ha), hg = DecodeValue(gradientHeight, ha);
    float hs = DecodeValue(stepHeight, ha), g = DecodeValue(chipGap, ha);

    // Four chips share the width with three gaps. The gap is decoded against height, so with g = 5
    // and w = 215 each chip is 50 px.
    float c = (w - 3 * g) * 0.25f;
    bool allWhite = true;
    for (int i = 0; i < TemplateChips; i++)
    {
        ImRect chip = UILib::GetGlobalBB(x0 + i * (c + g), y0, c, hc);
        if (ChipHover(chip, hoverBlocked)) clickedChips[i] = true;
        UILib::UIDrawBB(chip, (unsigned)theme[i]);
        if (theme[i] == White)
            UILib::UIDrawBBOutline(chip, WhiteOutline, 1);
        else
            allWhite = false;
    }

    std::vector<int> colours = GetColorStepsFromTheme(theme, blend, steps).first;
    float y1 = y0 + hc + g;
    // There are steps-1 gradient segments, one between each pair of neighbouring step colours: 12
    // steps over 220 px gives 20-px segments. The guard stops a division by zero when steps is 1
    // or less.
    if (steps > 1)
    {
        float seg = w / (steps - 1);
        for (int i = 0; i + 1 < steps; i++)
            UILib::UIAddGradientRect(x0 + i * seg, y1, seg, hg, (unsigned)colours[i],
                                     (unsigned)colours[i + 1], false);
    }
    // If all four theme colours are white, the gradient and step bars get an outline so they stay
    // visible.
    if (allWhite) UILib::UIDrawBBOutline(UILib::GetBB(x0, y1, w, hg), WhiteOutline, 1);

    // The guard keeps sw at 0 rather than dividing by zero when steps is 0.
    float y2 = y1 + hg + g, sw = steps > 0 ? w / steps : 0;
    for (int i = 0; i < (int)colours.size(); i++)
        UILib::UIAddRect(x0 + i * sw, y2, sw, hs, (unsigned)colours[i], true, 0);
    if (allWhite) UILib::UIDrawBBOutline(UILib::GetBB(x0, y2, w, hs), WhiteOutline, 1);

    if (!labels.empty()) DrawButtons(x0, y2 + hs + 5, w, hoverBlocked);
}

void ColorTemplateUI::DrawButtons(float x0, float y, float w, bool hoverBlocked)
{
    // Cleared on every draw, so selectedLabel names only the button pressed in this frame.
    selectedLabel.clear();
    float n = (float)labels.size(), b = DecodeValue(labelWidth, w);
    // One caption has no neighbour to space from.
    float spacing = labels.size() > 1 ? (w - n * b) / (n - 1) : 0;
    // When the buttons do not fit, they are packed edge to edge with equal widths. Three labels of
    // 100 px in 200 px become 66.7 px each.
    if (spacing < 0 || w - n * b < 0) spacing = 0, b = w / n;
    // Only the first style is used; with no styles a white/grey default applies.
    const ButtonColors& st = labelStyles.empty() ? ButtonColors{White, 0xEDEDED, 0xD9D9D9} : labelStyles[0];
    for (size_t j = 0; j < labels.size(); j++)
    {
        ImRect box = UILib::GetGlobalBB(x0 + j * (b + spacing), y, b, 25);
        if (UILib::UIAddButtonRect(box, labels[j], {0x000000, st.fill, st.fill, st.hoverFill, st.pressedFill},
                                   0, hoverBlocked, glm::vec2(0.5f, 0.5f)))
            selectedLabel = labels[j];
    }
}

glm::vec2 ColorChipUI::GetAutoDim()
{
    // The caption row is the font height plus 4 px, added only when there are labels.
    return {minDim.x, minDim.y + (labels.empty() ? 0 : UILib::UIGetFontHeight(font) + 4)};
}

void ColorChipUI::Draw(float x, float y, bool hoverBlocked)
{
    // clickedChips is resized before the early return, so it always matches colors even when
    // nothing is drawn.
    clickedChips.assign(colors.size(), false);
    if (dim.x == 0 || dim.y == 0 || colors.empty()) return;
    ImRect r = GetContentRect(x, y);
    float x0 = r.Min.x, y0 = r.Min.y, w = r.GetWidth();
    float g = DecodeValue(chipGap, w), hl = labels.empty() ? 0 : UILib::UIGetFontHeight(font) + 4;
    // labelPosition 0 moves the chips down below the captions. Any other value keeps the chips at
    // the top and still reserves the caption height below them.
    float ch = r.GetHeight() - hl, top = labelPosition == 0 ? y0 + hl : y0;
    // With w = 100, four chips and a 4-px gap, each chip is (100-12)/4 = 22 px.
    float n = (float)colors.size(), c = (w - (n - 1) * g) / n;
    for (size_t i = 0; i < colors.size(); i++)
    {
        float xi = x0 + i * (c + g);
        // Only chips with a matching label get a caption.
        bool caption = i < labels.size() && hl > 0;
        if (caption && labelPosition == 0)
            UILib::UIAddTextWithFontBB(UILib::GetGlobalBB(xi, y0, c, hl), labels[i], textColor, font,
                                       textAlign);
        ImRect chip = UILib::GetGlobalBB(xi, top, c, ch);
        if (ChipHover(chip, hoverBlocked)) clickedChips[i] = true;
        UILib::UIDrawBB(chip, (unsigned)colors[i]);
        if (caption && labelPosition == 1)
            UILib::UIAddTextWithFontBB(UILib::GetGlobalBB(xi, y0 + ch, c, hl), labels[i], textColor, font,
                                       textAlign);
    }
}

void HSVSelectorUI::Draw(float x, float y, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    ImRect r = GetContentRect(x, y);
    float x0 = r.Min.x, y0 = r.Min.y, w = r.GetWidth(), h = r.GetHeight();
    // The hue bar takes the bottom hueBarHeight; the saturation/value square fills the rest above
    // it.
    float hb = DecodeValue(hueBarHeight, h), hq = h - hb;
    bool blocked = hoverBlocked;
    UILib::UIColorSVPicker(x0, y0, w, hq, hue, saturation, value, svDragging, blocked, svEvent);
    UILib::UIColorHuePickerV(x0, y0 + h - hb, w, hb, hue, hueDragging, blocked, hueEvent);
    // While either part is dragged, the bound colour is rewritten every frame and the drag focus
    // is held. Otherwise the focus is released.
    if (svDragging || hueDragging)
    {
        if (focus) focus->SetFocus(FocusDragColor, "PPG");
        if (color) *color = (int)UILib::HVStoInt(hue, saturation, value);
    }
    else if (focus)
        focus->ClearFocus(FocusDragColor, "PPG");
    // The marker sits at saturation across and value upward, so value 1 is the top edge. It is
    // white on the dark lower half and black above.
    UILib::UIAddCircle(x0 + w * saturation, y0 + (1 - value) * hq, 5, value < 0.5f ? White : 0x000000, false,
                       2, 20);
}

}  // namespace Blocks
