// UITextMap per frame: Draw, the drawing of selections, glyphs and carets, the scroll bars
// and the wheel, and the mouse (click, drag, word selection, added carets, column selection).
#include "uilib/UITextMap.h"

#include "uilib/UIClipboard.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPolygons.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"
#include "uilib/UITextView.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

void UITextMap::Draw(ImRect& drawBox, const ImRect& clip)
{
    // A text set before the UI had fonts is laid out on its first frame.
    if (layoutPending && FontsReady()) RebuildTextMap();
    changed = 0;
    maxI = (int)chars.size() - 1;
    UpdateRect(drawBox);
    clipRect = clip;
    textRect = GetTextBoundingBox();
    if (lines.empty()) return;

    KeyInput();
    MouseInput();

    // Visible line range at the position this frame draws with: its keys and mouse may have
    // scrolled the view.
    {
        const float top = TextTop();
        double d = box.Min.y - top, b = box.Max.y - top;
        firstVisibleLine = (int)std::clamp(std::floor(d / maxLineHeight), 0.0, (double)lineCount);
        double lastD = std::floor(b / minLineHeight) + 1.0;
        lastVisibleLine = (int)std::clamp(lastD, 0.0, (double)lineCount);
        if (minLineHeight != maxLineHeight)
        {
            for (int i = firstVisibleLine; i < lastVisibleLine; i++)
            {
                if (lines[i].y > b)
                {
                    lastVisibleLine = i;
                    break;
                }
                if (lines[i].y + lines[i].height < d) firstVisibleLine = i + 1;
            }
        }
    }

    ImVec2 clipMax = box.Max;
    if (mode == AutoSize && focused) clipMax.x += 0.2f * charWidth;
    ImGui::PushClipRect(box.Min, clipMax, true);
    if (customDrawEnabled) CustomDrawBelow(chars);
    DrawSelection();
    DrawChars();
    DrawCaret(false);
    if (mode >= MultiLine && !noScroll)
    {
        // Event words are this frame's: a bar that is no longer drawn does not keep blocking presses.
        scrollEventH = scrollEventV = 0;
        glm::vec2 m = TextView::MousePos();
        if (VecInBB(m, clip) || dragScrollH || dragScrollV) ScrollStep(clip);
    }
    ImGui::PopClipRect();
    if (mode == AutoSize) drawBox = box;
}

void UITextMap::DrawSelection() { TextView::DrawSelection(*this); }

void UITextMap::DrawChars()
{
    if (lines.empty()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const float top = TextTop();
    const float minX = box.Min.x - 2.0f * charWidth, maxX = box.Max.x + 2.0f * charWidth;
    int currentSlot = -1;
    ImFont* font = nullptr;
    float scale = 1.0f;
    uint32_t colour = 0;
    for (int l = std::max(0, firstVisibleLine); l < std::min(lastVisibleLine, lineCount); l++)
    {
        const LineData& line = lines[l];
        const float left = LineLeft(l);
        const float lineTop = top + line.y;
        const float h = line.height;
        // Records left of the box are skipped by search (x only grows along a line): a long line
        // scrolled sideways costs what is shown, not what lies before it.
        const int end = line.first + line.count;
        const int from = (int)(std::partition_point(chars.begin() + line.first, chars.begin() + end,
                                                    [&](const CharData& c) { return left + c.x < minX; }) -
                               chars.begin());
        for (int i = from; i < end; i++)
        {
            const CharData& c = chars[i];
            if (c.textIndex == -1 && c.ch < 32) continue;
            float x = left + c.x;
            if (x < minX) continue;
            if (x > maxX) break;
            if (c.slot != currentSlot)
            {
                if (font) font->Scale = 1.0f;
                currentSlot = std::clamp((int)c.slot, 0, (int)format.fonts.size() - 1);
                const UIFontData& fd = format.fonts[currentSlot];
                font = atlas->Fonts[fd.font];
                scale = std::max(0.00001f, fd.scale);
                font->Scale = scale;
                colour = ClWithAlpha(fd.color, 1.0f);
            }
            float g = font->FontSize * scale;
            float y = g != h ? lineTop + (h - g) * (g / h) : lineTop;
            UIRenderChar(DispChar(c.ch), ImVec2(x, y), colour, font);
            if (format.underline)
            {
                float uy = lineTop + 0.94f * h;
                UIAddGlobalLineAlpha(x, uy, x + c.advance, uy, format.fonts[currentSlot].color, 0.059f * h,
                                     1.0f);
            }
        }
    }
    if (font) font->Scale = 1.0f;
}

void UITextMap::DrawCaret(bool force) { TextView::DrawCaret(*this, force); }

void UITextMap::DrawScroll()
{
    if (mode < MultiLine || noScroll) return;
    ScrollStep(box);
}

void UITextMap::ScrollStep(const ImRect& area) { TextView::ScrollStep(*this, area); }

void UITextMap::SelectWordAt(int i) { TextView::SelectWordAt(*this, i); }

void UITextMap::ColumnUpdate(glm::vec2 mouse) { TextView::ColumnUpdate(*this, mouse); }

void UITextMap::MouseInput() { TextView::MouseInput(*this); }

}  // namespace UILib
