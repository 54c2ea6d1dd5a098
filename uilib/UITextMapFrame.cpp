// UITextMap per frame: Draw, the drawing of selections, glyphs and carets, the scroll bars
// and the wheel, and the mouse (click, drag, word selection, added carets, column selection).
#include "uilib/UITextMap.h"

#include "uilib/UIClipboard.h"
#include "uilib/UILib.h"
#include "uilib/UILibPolygons.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

// Only space and tab count as blank. SelectWordAt selects a run of them as one word.
static bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

static glm::vec2 MousePos()
{
    ImVec2 m = GetGlobalMousePos();
    return glm::vec2(m.x, m.y);
}

// Converts a clock interval to seconds as a float, for the blink and auto-scroll timers.
static float Seconds(UIClock::duration d) { return std::chrono::duration<float>(d).count(); }

void UITextMap::Draw(ImRect& drawBox, const ImRect& clip)
{
    // A text set before the UI had fonts is laid out on its first frame.
    if (layoutPending && FontsReady()) RebuildTextMap();
    changed = 0;
    // maxI is the last character index, or -1 when the text is empty.
    maxI = (int)chars.size() - 1;
    UpdateRect(drawBox);
    clipRect = clip;
    textRect = GetTextBoundingBox();
    // With no lines nothing is drawn and no keys or mouse input are processed.
    if (lines.empty()) return;
    const float top = TextTop();

    KeyInput();
    MouseInput();

    // Visible line range from the layout position before this frame's keys and mouse.
    {
        // d and b are the box's top and bottom measured from the text top. With a uniform line
        // height of 20, d=45 and b=105 give first=floor(45/20)=2 and last=floor(105/20)+1=6, both
        // clamped to lineCount.
        double d = box.Min.y - top, b = box.Max.y - top;
        firstVisibleLine = (int)std::clamp(std::floor(d / maxLineHeight), 0.0, (double)lineCount);
        double lastD = std::floor(b / minLineHeight) + 1.0;
        lastVisibleLine = (int)std::clamp(lastD, 0.0, (double)lineCount);
        // With mixed line heights, dividing by the largest height for the first line and the
        // smallest for the last gives a range that can only be too wide. The loop narrows it using
        // each line's own y and height.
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
    // A focused AutoSize box widens the clip by the caret's width (0.2 of a character), so a caret
    // at the right edge is not cut off.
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
        glm::vec2 m = MousePos();
        // The bars are stepped while the mouse is over the clip or a bar drag is under way, so a
        // drag keeps going after the mouse leaves.
        if (VecInBB(m, clip) || dragScrollH || dragScrollV) ScrollStep(clip);
    }
    ImGui::PopClipRect();
    // In AutoSize mode the computed box is handed back to the caller.
    if (mode == AutoSize) drawBox = box;
}

void UITextMap::DrawSelection()
{
    if (lines.empty()) return;
    const int n = (int)chars.size();
    const int firstLine = std::clamp(firstVisibleLine, 0, lineCount);
    const int endLine = std::clamp(lastVisibleLine, firstLine, lineCount);
    for (const SelectionData& sel : selections)
    {
        // An empty range (start equal to end) is a caret. DrawCaret draws those, not this loop.
        if (sel.start >= sel.end) continue;
        int start = std::clamp(sel.start, 0, n - 1), end = std::clamp(sel.end, 0, n - 1);
        // Only the pieces on visible lines are drawn; a whole-text selection costs what is shown.
        int l0 = std::max(chars[start].line, firstLine);
        int l1 = std::min(chars[end].line, endLine - 1);
        float top = TextTop();
        for (int l = l0; l <= l1; l++)
        {
            const LineData& line = lines[l];
            int s = std::max(start, line.first);
            // This skips a visible line that begins at or after the selection's end.
            if (s >= end) continue;
            float left = LineLeft(l);
            float x0 = left + chars[s].x;
            // If the selection ends inside this line, the highlight stops at the end character's
            // x; otherwise it runs to the line's full width. For example, with first=10 and
            // count=5, end=12 stops at character 12, while end=20 fills the line.
            float x1 = end < line.first + line.count ? left + chars[end].x : left + line.width;
            float y = top + line.y;
            UIDrawAlphaBB(ImRect(x0, y, x1, y + line.height), format.selectionColor, 1.0f);
        }
    }
}

void UITextMap::DrawChars()
{
    if (lines.empty()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const float top = TextTop();
    // A margin of two character widths on each side lets glyphs that are partly inside the box
    // still be drawn.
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
            // Font state changes only when the slot changes. The previous font's Scale is reset
            // first because Scale is stored on the shared ImFont.
            if (c.slot != currentSlot)
            {
                if (font) font->Scale = 1.0f;
                currentSlot = std::clamp((int)c.slot, 0, (int)format.fonts.size() - 1);
                const UIFontData& fd = format.fonts[currentSlot];
                font = atlas->Fonts[fd.font];
                // The floor keeps a zero or negative scale from reaching the font.
                scale = std::max(0.00001f, fd.scale);
                font->Scale = scale;
                colour = ClWithAlpha(fd.color, 1.0f);
            }
            float g = font->FontSize * scale;
            // A glyph smaller than the line is pushed down by (h-g)·g/h. For example, g=16 and
            // h=20 put it 3.2 below the line top.
            float y = g != h ? lineTop + (h - g) * (g / h) : lineTop;
            UIRenderChar(DispChar(c.ch), ImVec2(x, y), colour, font);
            if (format.underline)
            {
                // The underline sits at 94% of the line height and is 5.9% of it thick; for h=20
                // that is 18.8 down and 1.18 thick.
                float uy = lineTop + 0.94f * h;
                UIAddGlobalLineAlpha(x, uy, x + c.advance, uy, format.fonts[currentSlot].color, 0.059f * h,
                                     1.0f);
            }
        }
    }
    // Resetting Scale keeps later ImGui text from being drawn at this map's scale.
    if (font) font->Scale = 1.0f;
}

void UITextMap::DrawCaret(bool force)
{
    if ((!focused && !force) || selections.empty()) return;
    if (!dragSelecting && !boxSelecting)
    {
        // The caret is shown for 0.6 s and hidden for 0.6 s, counting from blinkTime. For example,
        // 0.9 s gives t=1.5, whose floor of 1 is odd, so the caret is hidden. During a drag it is
        // always shown, and force draws it regardless.
        float t = Seconds(UINow() - blinkTime) / 0.6f;
        if (((long long)std::floor(t)) % 2 != 0 && !force) return;
    }
    const int n = (int)chars.size();
    for (SelectionData& s : selections)
    {
        // A negative selection is reset to a caret at min(maxI, 0), which is 0, or -1 when the
        // text is empty.
        if (s.start < 0 || s.end < 0)
        {
            int m = std::min(maxI, 0);
            s = {m, m, m, true};
        }
        int i = CaretOf(s);
        if (i >= n) continue;
        int l = chars[i].line;
        if (l < 0 || l >= lineCount) continue;
        float x = CharPosX(i);
        float y = LinePosY(l);
        UIDrawBB(ImRect(x, y, x + 0.2f * charWidth, y + lines[l].height), format.caretColor);
    }
}

void UITextMap::DrawScroll()
{
    if (mode < MultiLine || noScroll) return;
    ScrollStep(box);
}

void UITextMap::ScrollStep(const ImRect& area)
{
    // When no scroller was set, the context's default scroller is used and kept.
    if (!scroller) scroller = &UILibCTX->DefaultScroller;
    const float bw = box.GetWidth(), bh = box.GetHeight();
    const bool needV = contentHeight > bh;
    const bool needH = format.wrap == UITextWrap_None && contentWidth > bw;
    // A bar whose track is no longer than the bar is thick has no travel for its thumb: it is
    // not drawn (a drag on it would divide by zero); the wheel still scrolls.
    if (needH)
    {
        // When both bars are shown, the vertical bar is shortened by the bar width to leave the
        // corner free.
        if (needV && bh - scrollBarWidth > scrollBarWidth)
            UIAddScrollerV(box.Max.x - scrollBarWidth, box.Min.y, scrollBarWidth, bh - scrollBarWidth,
                           contentHeight, &scrollFracY, &dragScrollV, *scroller, &scrollEventV, false);
        if ((needV ? bw - scrollBarWidth : bw) > scrollBarWidth)
            UIAddScrollerH(box.Min.x, box.Max.y - scrollBarWidth, needV ? bw - scrollBarWidth : bw,
                           scrollBarWidth, contentWidth, &scrollFracX, &dragScrollH, *scroller, &scrollEventH,
                           false);
    }
    else if (needV && bh > scrollBarWidth)
    {
        UIAddScrollerV(box.Max.x - scrollBarWidth, box.Min.y, scrollBarWidth, bh, contentHeight, &scrollFracY,
                       &dragScrollV, *scroller, &scrollEventV, false);
    }
    SyncOffsetX();
    SyncOffsetY();

    float& wheel = UILibIS->Scroll;
    // The wheel is zeroed only when it actually scrolled this map, so an unconsumed wheel stays in
    // UILibIS->Scroll for the rest of the frame.
    if (wheel == 0.0f || !VecInBB(MousePos(), area)) return;
    if (UILibIS->Shift)
    {
        if (needH)
        {
            ShiftOffsetX(-wheel * wheelStep);
            wheel = 0.0f;
        }
    }
    else if (needV)
    {
        // r=bh-contentHeight is negative when the content overflows, so offsetY ranges from 0 down
        // to r, and f is the offset as a fraction of that range. For example, bh=100 and content
        // 300 give r=-200; an offset of -250 gives f=1.25, which is clamped to -200.
        offsetY += wheel * wheelStep;
        float r = bh - contentHeight;
        double f = offsetY / r;
        if (f < 0.0)
        {
            scrollFracY = 0.0;
            offsetY = 0.0f;
        }
        else if (f > 1.0)
        {
            scrollFracY = 1.0;
            offsetY = r;
        }
        else
        {
            scrollFracY = f;
        }
        wheel = 0.0f;
    }
}

void UITextMap::SelectWordAt(int i)
{
    const LineData& line = lines[std::clamp(chars[i].line, 0, lineCount - 1)];
    const int f = line.first, e = line.first + line.count;
    int start = i, end = i;
    // On a blank the selection is the run of blanks around i. Otherwise it extends both ways to
    // the nearest delimiters, always staying within i's line, and end is exclusive. For example,
    // in "a   b" with i=2, start=1 and end=4.
    if (IsBlank(chars[i].ch))
    {
        while (start > f && IsBlank(chars[start - 1].ch)) start--;
        while (end < e && IsBlank(chars[end].ch)) end++;
    }
    else
    {
        while (end < e && !IsDelimiter((char)chars[end].ch)) end++;
        while (start > f && !IsDelimiter((char)chars[start - 1].ch)) start--;
    }
    start = Clamp(start);
    end = Clamp(end);
    selections.assign(1, SelectionData{start, start, end, start < end});
}

void UITextMap::ColumnUpdate(glm::vec2 mouse)
{
    selections.clear();
    int a = GetActiveLine(boxSelectStart.y), b = GetActiveLine(mouse.y);
    if (a > b) std::swap(a, b);
    if (a < 0) return;
    // If the mouse is within half a character of the start column, each line gets only a caret.
    bool narrow = std::fabs(mouse.x - boxSelectStart.x) <= 0.5f * charWidth;
    // If the drag started right of all the text and no line reaches past the mouse x, the result
    // is also carets only.
    if (!narrow && boxSelectStart.x > textRect.Max.x)
    {
        bool reaches = false;
        for (int l = a; l <= b && !reaches; l++)
            reaches = LineLeft(l) + lines[l].width - 0.5f * charWidth > mouse.x;
        narrow = !reaches;
    }
    for (int l = a; l <= b; l++)
    {
        // The middle of the line finds it whatever the rounding of its top.
        float y = LinePosY(l) + 0.5f * lines[l].height;
        int from = Clamp(GetActiveChar(glm::vec2(boxSelectStart.x, y)));
        if (narrow)
        {
            selections.push_back({from, from, from, true});
        }
        else
        {
            int to = Clamp(GetActiveChar(glm::vec2(mouse.x, y)));
            selections.push_back({from, std::min(from, to), std::max(from, to), from < to});
        }
    }
    UIClock::time_point now = UINow();
    // Auto-scroll to the last line's caret runs at most once every 0.1 s. Resetting blinkTime
    // keeps the caret visible while the drag goes on.
    if (Seconds(now - autoScrollTime) > 0.1f && !selections.empty())
    {
        autoScrollTime = now;
        ShiftOffsetToChar(CaretOf(selections.back()));
    }
    blinkTime = now;
}

void UITextMap::MouseInput()
{
    const glm::vec2 mouse = MousePos();
    // A press while a scroll bar reported an event this frame does not count as inside, so clicks
    // on the bars leave the caret where it is.
    const bool inside = VecInBB(mouse, clipRect) && scrollEventH == 0 && scrollEventV == 0;
    // The caret moved: it shows at once, whether or not the focus changes.
    auto claim = [&](bool autoScroll)
    {
        if (manageFocus) SetFocus(true);
        blinkTime = UINow();
        if (autoScroll) autoScrollTime = blinkTime;
    };
    auto caretAt = [&](int i)
    {
        int c = Clamp(i);
        return SelectionData{c, c, c, true};
    };

    // A press outside the clip rectangle drops focus, but only when this map manages its own
    // focus.
    if (manageFocus && DragStart() && !VecInBB(mouse, clipRect))
    {
        SetFocus(false);
        return;
    }
    if (lineCount == 0) return;
    // A double click selects the word under the mouse and starts a drag-select from it. The flag
    // is cleared so the double click acts only once.
    if (UILibIS->DoubleClick)
    {
        if (!noMouseSelect && inside)
        {
            int i = Clamp(GetActiveChar(mouse));
            SelectWordAt(i);
            dragSelecting = true;
            claim(false);
            UILibIS->DoubleClick = false;
            ShiftOffsetToChar(selections.back().end);
        }
        return;
    }
    // With no button down, any drag or column selection ends.
    if (!AnyMouseDown())
    {
        dragSelecting = boxSelecting = false;
        return;
    }
    if (noMouseSelect) return;

    bool drag = false, column = false;
    if (inside)
    {
        // A middle press inside starts a column selection anchored at the mouse.
        if (MiddleDragStart())
        {
            selections.assign(1, caretAt(GetActiveChar(mouse)));
            boxSelecting = true;
            boxSelectStart = mouse;
            claim(true);
            return;
        }
        if (dragSelecting)
        {
            drag = true;
        }
        else if (boxSelecting)
        {
            column = true;
        }
        else if (DragStart())
        {
            // Ctrl or Alt adds another caret, Shift extends the last selection from its anchor,
            // and a plain press replaces all selections with one caret.
            if (UILibIS->Ctrl || UILibIS->Alt)
            {
                selections.push_back(caretAt(GetActiveChar(mouse)));
            }
            else if (UILibIS->Shift && !selections.empty())
            {
                SelectionData& s = selections.back();
                int c = Clamp(GetActiveChar(mouse));
                s.start = std::min(s.anchor, c);
                s.end = std::max(s.anchor, c);
                s.caretAtEnd = s.anchor < c;
            }
            else
            {
                selections.assign(1, caretAt(GetActiveChar(mouse)));
            }
            dragSelecting = true;
            claim(true);
            return;
        }
        else
        {
            return;
        }
    }
    else
    {
        // Outside the clip, a drag that is already under way keeps following the mouse, which is
        // how selecting beyond the box scrolls it.
        drag = dragSelecting;
        column = !drag && boxSelecting;
    }

    if (drag)
    {
        if (selections.empty())
        {
            dragSelecting = false;
            return;
        }
        int raw = GetActiveChar(mouse);
        int c = Clamp(raw);
        SelectionData& s = selections.back();
        s.start = std::min(s.anchor, c);
        s.end = std::max(s.anchor, c);
        s.caretAtEnd = s.anchor < c;
        UIClock::time_point now = UINow();
        // Auto-scroll runs at most once every 0.1 s and is passed the unclamped index under the
        // mouse.
        if (Seconds(now - autoScrollTime) > 0.1f)
        {
            autoScrollTime = now;
            ShiftOffsetToChar(raw);
        }
        blinkTime = now;
    }
    else if (column)
    {
        ColumnUpdate(mouse);
    }
}

}  // namespace UILib
