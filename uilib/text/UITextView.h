/*
 * Implements, as templates over a view V, the caret motion, selection, copying, mouse selection,
 * scrolling, and selection and caret drawing that two text views share; each function takes the
 * view and changes its fields directly. A selection is built as {anchor, start, end, caretAtEnd}:
 * the anchor stays where the selection began, while start and end hold its lower and upper bound.
 * Scroll position is kept twice, as a pixel offset and as a fraction in [0, 1], linked by r = box
 * size - content size, which is negative when the text overflows, so that offset = r * fraction.
 * Scroll bars write the fraction and SyncOffsetX/Y turn it into the offset, while keys, the wheel
 * and caret following move the offset and ClampOffset brings the fraction back in line. Key and
 * mouse handling move selections and restart blinkTime; the drawing functions then read the
 * visible line range and the selections.
 */
#pragma once
// Caret, selection, mouse, keyboard and scrolling behaviour shared by the text map and the
// read-only text listing, written once over either's records. A view V offers: the index type
// `Index`; `RecordCount`, `Byte`, `IsReal`, `LineOf`, `LineFirst`, `LineEnd`, `LineWidth`; the
// positions `CharPosX`, `LinePosY`, `LineHeight`, `LineLeft`, `TextTop`, `GetActiveLine`,
// `GetActiveChar`; and the text map's field names for selections, focus, timers and scrolling.
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UITextMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace UILib::TextView
{

// A key the view does not act on.
constexpr int KeyIgnored = -1;

inline bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// Bytes up to 35, 37 to 47, 58 to 63, 91 to 94, 123, 125 and every byte from 128 up end a word;
// the rest, such as 36, 48 to 57 and 95, do not.
inline bool DefaultIsDelimiter(char c)
{
    unsigned char b = (unsigned char)c;
    if (b <= 35 || (b >= 37 && b <= 47) || (b >= 58 && b <= 63) || (b >= 91 && b <= 94)) return true;
    return b == 123 || b == 125 || b >= 128;
}

inline float Seconds(UIClock::duration d) { return std::chrono::duration<float>(d).count(); }

inline glm::vec2 MousePos()
{
    ImVec2 m = GetGlobalMousePos();
    return glm::vec2(m.x, m.y);
}

// The keys a text view acts on: Enter's other codes become Enter, Tab becomes 9; everything
// else gives KeyIgnored. Escape passes as itself.
inline int FilterKey(int key, bool ctrl)
{
    // With Ctrl held, only the listed keys pass, so Ctrl+Escape is ignored too. Without Ctrl, key
    // 10 and keypad Enter both become KeyEnter before the checks below.
    if (ctrl)
    {
        static const int allowed[] = {47, KeyA, KeyC, KeyV, KeyX, 91, 93, 96, KeyRight, KeyLeft};
        return std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed) ? KeyIgnored : key;
    }
    if (key == 10 || key == KeyKeypadEnter)
        key = KeyEnter;
    else if (key == KeyTab)
        key = 9;
    if (key == KeyEscape) return key;
    // Control codes 0 to 31 are dropped, except 9, which is Tab after the mapping above.
    if (key >= 0 && key <= 31 && key != 9) return KeyIgnored;
    bool pass =
        (key == 9) || (key >= 32 && key <= 254) ||
        (key >= KeyEnter && key <= KeyEnd && key != KeyInsert && key != KeyPageUp && key != KeyPageDown);
    return pass ? key : KeyIgnored;
}

// The view's own repeat timer: the press, again after 0.2 s, then every 0.03 s.
template <class V>
bool RepeatPasses(V& v, int key)
{
    // A fresh press always passes and ends repeating. The same key, still held, passes only after
    // 0.2 s, then every 0.03 s; another key passes at once. For a key held from time 0: it passes
    // at 0, is blocked at 0.1, passes at 0.21 and passes again at 0.25.
    UIClock::time_point now = UINow();
    if (UILibIS->KeyState == InputPressed)
    {
        v.keyRepeating = false;
    }
    else if (key == v.heldKey)
    {
        float elapsed = (float)std::chrono::duration<double>(now - v.keyTime).count();
        if (elapsed < (v.keyRepeating ? 0.03f : 0.2f)) return false;
        v.keyRepeating = true;
    }
    v.heldKey = key;
    v.keyTime = now;
    return true;
}

// Without shift, the selection collapses to a caret at the clamped index and the anchor moves
// there. With shift, the anchor stays and the span runs between it and the index: anchor 5 and
// index 2 give start 2, end 5, with the caret at the start.
template <class V, class S>
void PlaceOrExtend(V& v, S& s, typename V::Index index, bool shift)
{
    auto c = v.Clamp(index);
    if (!shift)
    {
        s = {c, c, c, true};
        return;
    }
    if (s.anchor < c)
    {
        s.start = s.anchor;
        s.end = c;
        s.caretAtEnd = true;
    }
    else
    {
        s.start = c;
        s.end = s.anchor;
        s.caretAtEnd = false;
    }
}

template <class V>
typename V::Index Navigate(const V& v, typename V::Index index, bool forward)
{
    using Index = typename V::Index;
    // Without Ctrl the step is one record and unclamped; PlaceOrExtend clamps it later. With Ctrl
    // the step jumps by words, using the view's IsDelimiter.
    if (!UILibIS->Ctrl) return forward ? index + 1 : index - 1;
    const Index n = v.RecordCount();
    if (n == 0) return 0;
    auto blank = [&](Index i) { return i >= 0 && i < n && IsBlank(v.Byte(i)); };
    Index i = std::clamp(index, Index(0), n - 1);
    // Forward skips a run of blanks at the caret, then stops at the next delimiter after the
    // record that follows, never beyond n - 1.
    if (forward)
    {
        Index p = i;
        if (blank(i))
            while (p < n && blank(p)) p++;
        Index k = p + 1;
        while (k < n && !v.IsDelimiter((char)v.Byte(k))) k++;
        return std::min(k, n - 1);
    }
    // Backward starts before the caret, or before the blank run that ends at it, and walks back to
    // just after a delimiter. In "foo bar", with the space counted as a delimiter, caret 6 stops
    // at 4 and caret 4 walks back to 0.
    Index e;
    if (!blank(i))
    {
        e = i - 1;
    }
    else
    {
        Index m = 0;
        while (i - m - 1 >= 0 && blank(i - m - 1)) m++;
        e = m == 0 ? i - 2 : i - m - 1;
    }
    while (e > 0)
    {
        if (v.IsDelimiter((char)v.Byte(e - 1))) return e;
        e--;
    }
    return 0;
}

template <class V>
void MoveHorizontal(V& v, bool forward, bool shift, bool ctrl)
{
    using Index = typename V::Index;
    Index lastNew = -1;
    for (auto& s : v.selections)
    {
        Index target;
        // Without shift, an existing selection collapses to its edge in the direction of travel
        // instead of moving past it.
        if (!shift && s.start != s.end)
        {
            target = forward ? s.end : s.start;
        }
        else
        {
            Index caret = v.CaretOf(s);
            target = ctrl ? v.Navigate(caret, forward) : (forward ? caret + 1 : caret - 1);
        }
        PlaceOrExtend(v, s, target, shift);
        lastNew = target;
    }
    // Only the last selection's target is scrolled into view; ShiftOffsetToChar ignores an
    // out-of-range target such as -1. Restarting blinkTime shows the caret at once.
    if (lastNew != -1) v.ShiftOffsetToChar(lastNew);
    v.blinkTime = UINow();
}

template <class V>
void MoveVertical(V& v, bool down, bool shift)
{
    using Index = typename V::Index;
    const Index n = v.RecordCount();
    Index lastNew = -1;
    for (auto& s : v.selections)
    {
        Index caret = v.CaretOf(s);
        Index line = v.LineOf(std::clamp(caret, Index(0), n - 1));
        Index targetLine = down ? line + 1 : line - 1;
        Index target;
        // Up from the first line goes to record 0, and down from the last line goes to the last
        // record; otherwise the caret keeps its x and lands on the middle of the target line.
        if (targetLine < 0 || targetLine >= v.lineCount)
        {
            target = down ? n - 1 : 0;
        }
        else
        {
            float x = caret < 0 ? 0.0f : v.CharPosX(caret);
            float y = v.LinePosY(targetLine) + 0.5f * v.LineHeight(targetLine);
            target = std::max(Index(0), v.GetActiveChar(glm::vec2(x, y)));
        }
        PlaceOrExtend(v, s, target, shift);
        lastNew = target;
    }
    if (lastNew != -1) v.ShiftOffsetToChar(lastNew);
    v.blinkTime = UINow();
}

template <class V>
void MoveHomeEnd(V& v, bool home, bool shift)
{
    using Index = typename V::Index;
    const Index n = v.RecordCount();
    for (auto& s : v.selections)
    {
        Index caret = std::clamp(v.CaretOf(s), Index(0), n - 1);
        Index line = std::clamp(v.LineOf(caret), Index(0), Index(v.lineCount - 1));
        Index first = v.LineFirst(line), end = v.LineEnd(line) - 1;
        Index target;
        // Home goes to the line's first non-blank record, or to its last record if the line is all
        // blank; End goes to the line's last record.
        if (home)
        {
            target = first;
            while (target < end && IsBlank(v.Byte(target))) target++;
        }
        else
        {
            target = end;
        }
        // Visibility is checked on the old caret, so a caret that was already scrolled out of view
        // does not pull the view with it.
        if (v.CharVisible(caret)) v.ShiftOffsetToChar(target);
        PlaceOrExtend(v, s, target, shift);
    }
}

template <class V>
void SelectAll(V& v)
{
    auto end = v.Clamp(v.RecordCount() - 1);
    v.selections.clear();
    // The anchor sits at 0 and the caret at the end; caretAtEnd is false only when the clamped end
    // is 0.
    v.selections.push_back({0, 0, end, end > 0});
    v.blinkTime = UINow();
}

// Ranges that overlap merge; only non-empty ranges are copied, joined by line feeds, and the
// clipboard keeps what it had when nothing is selected.
template <class V>
void CopySelection(const V& v)
{
    using Index = typename V::Index;
    if (v.selections.empty()) return;
    auto sorted = v.selections;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b)
              { return a.start != b.start ? a.start < b.start : a.end < b.end; });
    std::vector<std::pair<Index, Index>> ranges;
    for (const auto& s : sorted)
    {
        // Overlap is strict: 2 to 5 and 4 to 8 merge into 2 to 8, while 2 to 5 and 5 to 7 stay two
        // pieces joined by a line feed.
        if (!ranges.empty() && s.start < ranges.back().second)
            ranges.back().second = std::max(ranges.back().second, s.end);
        else
            ranges.emplace_back(s.start, s.end);
    }
    const Index n = v.RecordCount();
    std::string text;
    bool any = false;
    for (const auto& [a, b] : ranges)
    {
        if (a >= b) continue;
        if (any) text.push_back('\n');
        any = true;
        v.AppendText(text, std::max(a, Index(0)), std::min(b, n));
    }
    if (any) UISetClipboard(text);
}

// The keys of a view that shows text without editing it: carets, selection and copying.
// Returns the key when it is one the view still has to act on itself.
template <class V>
int ReadOnlyKey(V& v, int key, bool shift, bool ctrl)
{
    switch (key)
    {
        case KeyRight:
        case KeyLeft:
            MoveHorizontal(v, key == KeyRight, shift, ctrl);
            return KeyIgnored;
        case KeyDown:
        case KeyUp:
            // Ctrl with Up, Down, Home or End is swallowed without moving the caret.
            if (!ctrl) MoveVertical(v, key == KeyDown, shift);
            return KeyIgnored;
        case KeyHome:
        case KeyEnd:
            if (!ctrl) MoveHomeEnd(v, key == KeyHome, shift);
            return KeyIgnored;
        case KeyA:
            if (ctrl) SelectAll(v);
            return KeyIgnored;
        case KeyC:
            if (ctrl) CopySelection(v);
            return KeyIgnored;
        default:
            return key;
    }
}

// The selection runs from its anchor to c, whichever comes first.
template <class S, class I>
void SpanTo(S& s, I c)
{
    s.start = std::min(s.anchor, c);
    s.end = std::max(s.anchor, c);
    s.caretAtEnd = s.anchor < c;
}

template <class V>
void SelectWordAt(V& v, typename V::Index i)
{
    using Index = typename V::Index;
    const Index line = std::clamp(v.LineOf(i), Index(0), Index(v.lineCount - 1));
    const Index f = v.LineFirst(line), e = v.LineEnd(line);
    Index start = i, end = i;
    // On a blank, the run of blanks is selected; otherwise the run of non-delimiters around i is
    // selected. Both runs stop at the line's bounds, and the caret goes at the end. If the byte at
    // i is itself a delimiter, the end stays at i and only the word before it is taken.
    if (IsBlank(v.Byte(i)))
    {
        while (start > f && IsBlank(v.Byte(start - 1))) start--;
        while (end < e && IsBlank(v.Byte(end))) end++;
    }
    else
    {
        while (end < e && !v.IsDelimiter((char)v.Byte(end))) end++;
        while (start > f && !v.IsDelimiter((char)v.Byte(start - 1))) start--;
    }
    start = v.Clamp(start);
    end = v.Clamp(end);
    v.selections.assign(1, {start, start, end, start < end});
}

template <class V>
void ColumnUpdate(V& v, glm::vec2 mouse)
{
    using Index = typename V::Index;
    v.selections.clear();
    Index a = v.GetActiveLine(v.boxSelectStart.y), b = v.GetActiveLine(mouse.y);
    if (a > b) std::swap(a, b);
    // A negative line leaves no selections.
    if (a < 0) return;
    // A drag no wider than half a character, or one that starts right of the text where no line in
    // the range reaches the mouse, gives a caret on each line instead of a span.
    bool narrow = std::fabs(mouse.x - v.boxSelectStart.x) <= 0.5f * v.charWidth;
    if (!narrow && v.boxSelectStart.x > v.textRect.Max.x)
    {
        bool reaches = false;
        for (Index l = a; l <= b && !reaches; l++)
            reaches = v.LineLeft(l) + v.LineWidth(l) - 0.5f * v.charWidth > mouse.x;
        narrow = !reaches;
    }
    for (Index l = a; l <= b; l++)
    {
        // The middle of the line finds it whatever the rounding of its top.
        float y = v.LinePosY(l) + 0.5f * v.LineHeight(l);
        Index from = v.Clamp(v.GetActiveChar(glm::vec2(v.boxSelectStart.x, y)));
        if (narrow)
        {
            v.selections.push_back({from, from, from, true});
        }
        else
        {
            Index to = v.Clamp(v.GetActiveChar(glm::vec2(mouse.x, y)));
            v.selections.push_back({from, std::min(from, to), std::max(from, to), from < to});
        }
    }
    UIClock::time_point now = UINow();
    // The view follows the last caret at most once every 0.1 s.
    if (Seconds(now - v.autoScrollTime) > 0.1f && !v.selections.empty())
    {
        v.autoScrollTime = now;
        v.ShiftOffsetToChar(v.CaretOf(v.selections.back()));
    }
    v.blinkTime = now;
}

template <class V>
void MouseInput(V& v)
{
    using Index = typename V::Index;
    using Selection = typename decltype(v.selections)::value_type;
    const glm::vec2 mouse = MousePos();
    // A press on a scroll bar this frame, seen in scrollEventH or scrollEventV, does not count as
    // inside the text.
    const bool inside = VecInBB(mouse, v.clipRect) && v.scrollEventH == 0 && v.scrollEventV == 0;
    // The caret moved: it shows at once, whether or not the focus changes.
    auto claim = [&](bool autoScroll)
    {
        if (v.manageFocus) v.SetFocus(true);
        v.blinkTime = UINow();
        if (autoScroll) v.autoScrollTime = v.blinkTime;
    };
    auto caretAt = [&](Index i)
    {
        Index c = v.Clamp(i);
        return Selection{c, c, c, true};
    };

    // A press outside the clip drops managed focus and does nothing else.
    if (v.manageFocus && DragStart() && !VecInBB(mouse, v.clipRect))
    {
        v.SetFocus(false);
        return;
    }
    if (v.lineCount == 0) return;
    // A double click selects the word under the mouse, starts drag-selecting from it and is
    // consumed, so it is handled once.
    if (UILibIS->DoubleClick)
    {
        if (!v.noMouseSelect && inside)
        {
            SelectWordAt(v, v.Clamp(v.GetActiveChar(mouse)));
            v.dragSelecting = true;
            claim(false);
            UILibIS->DoubleClick = false;
            v.ShiftOffsetToChar(v.selections.back().end);
        }
        return;
    }
    // Releasing every button ends both kinds of drag.
    if (!AnyMouseDown())
    {
        v.dragSelecting = v.boxSelecting = false;
        return;
    }
    if (v.noMouseSelect) return;

    bool drag = false, column = false;
    if (inside)
    {
        // A middle-button drag starts a column selection from the mouse position.
        if (MiddleDragStart())
        {
            v.selections.assign(1, caretAt(v.GetActiveChar(mouse)));
            v.boxSelecting = true;
            v.boxSelectStart = mouse;
            claim(true);
            return;
        }
        if (v.dragSelecting)
        {
            drag = true;
        }
        else if (v.boxSelecting)
        {
            column = true;
        }
        else if (DragStart())
        {
            // Ctrl or Alt adds a caret, Shift extends the last selection from its anchor, and a
            // plain press replaces every selection with one caret; each of these then starts
            // drag-selecting.
            if (UILibIS->Ctrl || UILibIS->Alt)
            {
                v.selections.push_back(caretAt(v.GetActiveChar(mouse)));
            }
            else if (UILibIS->Shift && !v.selections.empty())
            {
                SpanTo(v.selections.back(), v.Clamp(v.GetActiveChar(mouse)));
            }
            else
            {
                v.selections.assign(1, caretAt(v.GetActiveChar(mouse)));
            }
            v.dragSelecting = true;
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
        // Outside the clip a running drag goes on, so the selection keeps following the mouse and
        // the view scrolls toward it.
        drag = v.dragSelecting;
        column = !drag && v.boxSelecting;
    }

    if (drag)
    {
        if (v.selections.empty())
        {
            v.dragSelecting = false;
            return;
        }
        // The unclamped index goes to ShiftOffsetToChar, which ignores it when it lies outside the
        // records.
        Index raw = v.GetActiveChar(mouse);
        SpanTo(v.selections.back(), v.Clamp(raw));
        UIClock::time_point now = UINow();
        if (Seconds(now - v.autoScrollTime) > 0.1f)
        {
            v.autoScrollTime = now;
            v.ShiftOffsetToChar(raw);
        }
        v.blinkTime = now;
    }
    else if (column)
    {
        ColumnUpdate(v, mouse);
    }
}

template <class V>
void ScrollStep(V& v, const ImRect& area)
{
    // A view without its own scroller uses the context's default scroller.
    if (!v.scroller) v.scroller = &UILibCTX->DefaultScroller;
    const ImRect& box = v.box;
    const float bw = box.GetWidth(), bh = box.GetHeight();
    const float bar = v.scrollBarWidth;
    const bool needV = v.contentHeight > bh;
    // A horizontal bar is needed only when lines do not wrap. With both bars, each track is
    // shortened by the bar width so the two do not cross at the corner.
    const bool needH = v.format.wrap == UITextWrap_None && v.contentWidth > bw;
    // A bar whose track is no longer than the bar is thick has no travel for its thumb: it is
    // not drawn (a drag on it would divide by zero); the wheel still scrolls.
    if (needH)
    {
        if (needV && bh - bar > bar)
            UIAddScrollerV(box.Max.x - bar, box.Min.y, bar, bh - bar, v.contentHeight, &v.scrollFracY,
                           &v.dragScrollV, *v.scroller, &v.scrollEventV, false);
        if ((needV ? bw - bar : bw) > bar)
            UIAddScrollerH(box.Min.x, box.Max.y - bar, needV ? bw - bar : bw, bar, v.contentWidth,
                           &v.scrollFracX, &v.dragScrollH, *v.scroller, &v.scrollEventH, false);
    }
    else if (needV && bh > bar)
    {
        UIAddScrollerV(box.Max.x - bar, box.Min.y, bar, bh, v.contentHeight, &v.scrollFracY, &v.dragScrollV,
                       *v.scroller, &v.scrollEventV, false);
    }
    // The bars may have changed the fractions, so the offsets are recomputed from them before the
    // wheel moves them.
    v.SyncOffsetX();
    v.SyncOffsetY();

    float& wheel = UILibIS->Scroll;
    // The wheel is consumed only when it scrolled this view; otherwise its value stays set.
    if (wheel == 0.0f || !VecInBB(MousePos(), area)) return;
    if (UILibIS->Shift)
    {
        if (needH)
        {
            v.ShiftOffsetX(-wheel * v.wheelStep);
            wheel = 0.0f;
        }
    }
    else if (needV)
    {
        // needV makes r negative, so the division is defined. With bh 100 and content 300, r is
        // -200; an offset of -50 gives fraction 0.25, and a positive wheel moves the offset toward
        // 0.
        v.offsetY += wheel * v.wheelStep;
        float r = bh - v.contentHeight;
        double f = v.offsetY / r;
        if (f < 0.0)
        {
            v.scrollFracY = 0.0;
            v.offsetY = 0.0f;
        }
        else if (f > 1.0)
        {
            v.scrollFracY = 1.0;
            v.offsetY = r;
        }
        else
        {
            v.scrollFracY = f;
        }
        wheel = 0.0f;
    }
}

// Keeps offset and fraction consistent after the offset moved; r = box size - content size.
inline void ClampOffset(float& offset, double& fraction, float r)
{
    if (r >= 0.0f)
    {
        // Content fits: there is nothing to scroll.
        offset = 0.0f;
        fraction = 0.0;
        return;
    }
    // With r at -200, offset -250 gives 1.25 and clamps to -200; offset 20 gives -0.1 and clamps
    // to 0.
    double f = offset / r;
    if (f < 0.0)
    {
        fraction = 0.0;
        offset = 0.0f;
    }
    else if (f > 1.0)
    {
        fraction = 1.0;
        offset = r;
    }
    else
    {
        fraction = f;
    }
}

template <class V>
void DrawSelection(const V& v)
{
    using Index = typename V::Index;
    if (v.lineCount == 0) return;
    const Index n = v.RecordCount();
    const Index firstLine = std::clamp(Index(v.firstVisibleLine), Index(0), Index(v.lineCount));
    const Index endLine = std::clamp(Index(v.lastVisibleLine), firstLine, Index(v.lineCount));
    const float top = v.TextTop();
    for (const auto& sel : v.selections)
    {
        if (sel.start >= sel.end) continue;
        Index start = std::clamp(Index(sel.start), Index(0), n - 1),
              end = std::clamp(Index(sel.end), Index(0), n - 1);
        // Only the pieces on visible lines are drawn; a whole-text selection costs what is shown.
        Index l0 = std::max(v.LineOf(start), firstLine);
        // The lines run from the start's line to the end's line, cut to the visible range; each
        // piece reaches end on the end's line, or the line's full width on the others.
        Index l1 = std::min(v.LineOf(end), endLine - 1);
        for (Index l = l0; l <= l1; l++)
        {
            Index first = v.LineFirst(l);
            Index s = std::max(start, first);
            if (s >= end) continue;
            float left = v.LineLeft(l);
            float x0 = left + v.RecordX(s);
            float x1 = end < v.LineEnd(l) ? left + v.RecordX(end) : left + v.LineWidth(l);
            float y = top + v.LineY(l);
            UIDrawAlphaBB(ImRect(x0, y, x1, y + v.LineHeight(l)), v.format.selectionColor, 1.0f);
        }
    }
}

template <class V>
void DrawCaret(V& v, bool force)
{
    using Index = typename V::Index;
    // The caret is hidden when the view is unfocused, unless forced. Outside drags it blinks 0.6 s
    // on and then 0.6 s off, counted from blinkTime; force skips the blink.
    if ((!v.focused && !force) || v.selections.empty()) return;
    if (!v.dragSelecting && !v.boxSelecting)
    {
        float t = Seconds(UINow() - v.blinkTime) / 0.6f;
        if (((long long)std::floor(t)) % 2 != 0 && !force) return;
    }
    const Index n = v.RecordCount();
    for (auto& s : v.selections)
    {
        // A selection with a negative bound is reset to a caret at the smaller of maxI and 0.
        if (s.start < 0 || s.end < 0)
        {
            auto m = std::min(v.maxI, decltype(v.maxI)(0));
            s = {m, m, m, true};
        }
        Index i = v.CaretOf(s);
        if (i >= n) continue;
        Index l = v.LineOf(i);
        if (l < 0 || l >= v.lineCount) continue;
        float x = v.CharPosX(i);
        float y = v.LinePosY(l);
        UIDrawBB(ImRect(x, y, x + 0.2f * v.charWidth, y + v.LineHeight(l)), v.format.caretColor);
    }
}

// ---- positions and scrolling ----

template <class V>
float TextTop(const V& v)
{
    // alignY 0 puts the text at the top and 1 at the bottom: a box height of 100, content of 40
    // and alignY 0.5 put it 30 px down, before offsetY is added.
    return v.box.Min.y + (v.box.GetHeight() - v.contentHeight) * v.format.alignY + v.offsetY;
}

template <class V>
float LineLeft(const V& v, typename V::Index line)
{
    return v.box.Min.x + (v.box.GetWidth() - v.LineWidth(line)) * v.format.alignX + v.offsetX;
}

template <class V>
ImRect GetTextBoundingBox(const V& v)
{
    float left = v.box.Min.x + (v.box.GetWidth() - v.contentWidth) * v.format.alignX + v.offsetX;
    float top = v.TextTop();
    return ImRect(left, top, left + v.contentWidth, top + v.contentHeight);
}

template <class V>
typename V::Index GetActiveLine(const V& v, float y)
{
    using Index = typename V::Index;
    const float top = v.TextTop();
    if (y < top + v.minLineHeight) return 0;
    if (y >= top + v.contentHeight - v.minLineHeight) return v.lineCount - 1;
    if (v.minLineHeight == v.maxLineHeight)
    {
        Index l = (Index)((y - top) / v.minLineHeight);
        return std::clamp(l, Index(0), Index(v.lineCount - 1));
    }
    if (v.lineCount == 0) return -1;
    float d = y - top;
    // Otherwise the search runs only between the lines that d could reach with the tallest and the
    // shortest line heights.
    Index i = std::max(Index(0), (Index)(d / v.maxLineHeight));
    Index stop = std::min(Index(v.lineCount), (Index)(d / v.minLineHeight) + 1);
    for (; i < stop; i++)
        if (v.LineY(i) <= d && d < v.LineY(i) + v.LineHeight(i)) return i;
    return v.lineCount - 1;
}

template <class V>
bool CharVisible(const V& v, typename V::Index index)
{
    if (index < 0 || index >= v.RecordCount()) return false;
    const auto line = v.LineOf(index);
    float x = v.CharPosX(index);
    bool validLine = line >= 0 && line < v.lineCount;
    float y = validLine ? v.LinePosY(line) : 0.0f;
    float h = validLine ? v.LineHeight(line) : 0.0f;
    float vb = 0.0f, hb = 0.0f;
    if (v.mode >= UITextMap::MultiLine)
    {
        // In multi-line modes, overflowing text reserves the scroll bar's width at the right and
        // bottom edges.
        vb = v.contentHeight > v.box.GetHeight() ? v.scrollBarWidth : 0.0f;
        hb = v.contentWidth > v.box.GetWidth() ? v.scrollBarWidth : 0.0f;
    }
    if (v.box.Min.x > x + v.Advance(index) || x > v.box.Max.x - vb) return false;
    if (v.box.Min.y > y + h) return false;
    return y <= v.box.Max.y - hb;
}

template <class V>
void SyncOffsetX(V& v)
{
    if (v.mode < UITextMap::MultiLine || v.noScroll) return;
    float r = v.box.GetWidth() - v.contentWidth;
    // With box width 100 and content 300, r is -200 and fraction 0.25 gives offset -50; content
    // that fits gives offset 0.
    v.offsetX = r > 0.0f ? 0.0f : (float)(r * v.scrollFracX);
}

template <class V>
void SyncOffsetY(V& v)
{
    if (v.mode < UITextMap::MultiLine || v.noScroll) return;
    float r = v.box.GetHeight() - v.contentHeight;
    v.offsetY = r > 0.0f ? 0.0f : (float)(r * v.scrollFracY);
}

template <class V>
void ShiftOffsetX(V& v, float dx)
{
    // There is no sideways scroll while wrapping, with noScroll or in AutoSize mode; only
    // multi-line modes clamp the offset.
    if (v.format.wrap != UITextWrap_None || v.noScroll || v.mode == UITextMap::AutoSize) return;
    v.offsetX -= dx;
    if (v.mode >= UITextMap::MultiLine)
        ClampOffset(v.offsetX, v.scrollFracX, v.box.GetWidth() - v.contentWidth);
}

template <class V>
void ShiftOffsetY(V& v, float dy)
{
    v.offsetY -= dy;
    if (v.mode >= UITextMap::MultiLine && !v.noScroll)
        ClampOffset(v.offsetY, v.scrollFracY, v.box.GetHeight() - v.contentHeight);
}

template <class V>
void ShiftOffsetToChar(V& v, typename V::Index i)
{
    if (i < 0 || i >= v.RecordCount() || v.noScroll || v.lineCount == 0) return;
    const ImRect& box = v.box;
    float vb = 0.0f, hb = 0.0f;
    if (v.mode >= UITextMap::MultiLine)
    {
        vb = v.contentHeight > box.GetHeight() ? v.scrollBarWidth : 0.0f;
        hb = v.contentWidth > box.GetWidth() ? v.scrollBarWidth : 0.0f;
    }
    // One character width of margin is kept around the target, and none for record 0.
    float m = i == 0 ? 0.0f : v.charWidth;

    // Content narrower than the box resets the fraction; the offset is reset too, except in
    // AutoSize mode.
    if (v.contentWidth < box.GetWidth())
    {
        v.scrollFracX = 0.0;
        // A single-line input whose text fits again is shown unscrolled as well.
        if (v.mode != UITextMap::AutoSize) v.offsetX = 0.0f;
    }
    else
    {
        float x = v.CharPosX(i);
        if (x < box.Min.x)
            v.ShiftOffsetX(x - m - box.Min.x);
        else if (x + v.Advance(i) > box.Max.x - vb)
            v.ShiftOffsetX(x + m - (box.Max.x - vb));
    }

    if (v.contentHeight < box.GetHeight())
    {
        v.scrollFracY = 0.0;
        if (v.mode >= UITextMap::MultiLine) v.offsetY = 0.0f;
    }
    else if (v.lineCount > 1)
    {
        auto l = v.LineOf(i);
        if (l < 0 || l >= v.lineCount) return;
        float y = v.LinePosY(l);
        float h = v.LineHeight(l);
        float amount = 0.0f;
        // Above the box, the line's top is brought to one line height below the box top; below the
        // box, its bottom is brought to the box bottom less the horizontal bar. A line at box top
        // - 30 with height 20 gives amount -50, so offsetY rises by 50 and the line's top lands at
        // box top + 20.
        if (y < box.Min.y)
            amount = y - h - box.Min.y;
        else if (y + h > box.Max.y - hb)
            amount = y + h - (box.Max.y - hb);
        if (amount != 0.0f)
        {
            v.offsetY -= amount;
            if (v.mode >= UITextMap::MultiLine)
                ClampOffset(v.offsetY, v.scrollFracY, box.GetHeight() - v.contentHeight);
        }
    }
}

}  // namespace UILib::TextView
