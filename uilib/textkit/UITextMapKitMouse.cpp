// Text-map toolkit mouse: carets, drags, added carets, column selections and double clicks,
// and the word lookups. Only selections and drag fields change; the text never does.
#include "uilib/UITextMapKit.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace UILib
{

namespace
{

using Delimiters = std::array<bool, 256>;

// sizeof - 1 drops only the closing terminator, so the click set's embedded zero byte, '[' and ']'
// are delimiters too.
Delimiters MakeDelimiters(const char* bytes, size_t count)
{
    Delimiters d{};
    for (size_t i = 0; i < count; i++) d[(unsigned char)bytes[i]] = true;
    return d;
}

const char PositionDelimiters[] = "({,+^-*/\\<=>&%)}'\" !:;.\n\r";
const char ClickDelimiters[] = "({,+^-*/\\<=>&%)}'\" !:;.\n\r\t#\0[]";

const Delimiters& WordDelimiters()
{
    static const Delimiters d = MakeDelimiters(PositionDelimiters, sizeof(PositionDelimiters) - 1);
    return d;
}

const Delimiters& ClickWordDelimiters()
{
    static const Delimiters d = MakeDelimiters(ClickDelimiters, sizeof(ClickDelimiters) - 1);
    return d;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The word around cell h: a run of blanks, or the non-delimiters around it (a delimiter at h
// gives the word before it). The end cell ends every word: its zero byte is no text.
void WordExtent(const TextMap& map, int h, const Delimiters& delims, int& start, int& end)
{
    // start is inclusive and end exclusive. In "ab." h = 2 gives [0, 2); in "ab cd" h = 3 gives
    // [3, 5), stopped by the space and by the end cell.
    const int n = (int)map.cells.size();
    auto ch = [&](int i) { return map.cells[i].ch; };
    auto isDelim = [&](int i) { return delims[(unsigned char)ch(i)] || map.cells[i].kind == CellEnd; };
    h = std::clamp(h, 0, n - 1);
    start = end = h;
    if (IsBlank(ch(h)))
    {
        while (end < n && IsBlank(ch(end))) end++;
        while (start > 0 && IsBlank(ch(start - 1))) start--;
        return;
    }
    while (end < n && !isDelim(end)) end++;
    while (start > 0 && !isDelim(start - 1)) start--;
}

float Boundary(const TextMap& map, int i)
{
    const int n = (int)map.cells.size();
    return map.cells[std::clamp(i, 0, n - 1)].x - 0.5f * map.cells[std::clamp(i - 1, 0, n - 1)].width;
}

// The row is ly / lineHeight truncated, then clamped to the rows. lineHeight 16 and ly 40 give row
// 2, and a point above the text gives row 0.
int PointerLine(const TextMap& map, float ly)
{
    return std::clamp((int)(ly / map.lineHeight), 0, std::max(map.lineCount - 1, 0));
}

std::pair<int32_t, int32_t> LineAt(const TextMap& map, int line)
{
    return map.lines[std::min(line, (int)map.lines.size() - 1)];
}

// First i in the line whose boundary lies right of x, minus one; -1 when none does.
int BoundaryBefore(const TextMap& map, std::pair<int32_t, int32_t> line, float x)
{
    for (int i = line.first; i <= line.second; i++)
        if (Boundary(map, i) > x) return i - 1;
    return -1;
}

// A caret for x that stays on its line, also left of an indented or centred line's start.
int ColumnCaret(const TextMap& map, std::pair<int32_t, int32_t> line, float x)
{
    auto [f, l] = line;
    if (x > Boundary(map, l)) return OutOfCrLf(map, l);
    const int i = BoundaryBefore(map, line, x);
    return OutOfCrLf(map, std::max(i < 0 ? f : std::max(i, f), 0));
}

// Selects on one row from the drag start column s to x. A start at or past the row's end moves to
// its last index only when x lies left of both the start and that cell. So a short row is selected
// when dragging left from beyond its end and skipped when dragging right; a row without cells gets
// nothing.
bool ColumnSelection(const TextMap& map, std::pair<int32_t, int32_t> line, float s, float x,
                     UITextSelection& out)
{
    auto [f, l] = line;
    int ds = l < f ? -1 : BoundaryBefore(map, line, s);
    int dc = l < f ? -1 : BoundaryBefore(map, line, x);
    if (x > Boundary(map, l)) dc = l;
    if (ds >= 0 && dc < 0)
    {
        if (x <= s || l - 1 < 0) return false;
        dc = l - 1;
    }
    else if (ds < 0 && dc >= 0)
    {
        if (!(s > x && map.cells[std::clamp(l, 0, (int)map.cells.size() - 1)].x > x) || l < 0) return false;
        ds = l;
    }
    else if (ds < 0)
        return false;
    ds = OutOfCrLf(map, std::max(ds, f));
    dc = OutOfCrLf(map, std::max({dc, f, 0}));
    // The anchor goes at the start's column and the caret at x's, start and end are put in order,
    // and the last flag is set when the caret lies right of the anchor.
    out = UITextSelection{ds, dc, std::min(ds, dc), std::max(ds, dc), 0, ds < dc};
    return true;
}

// Left of the text, x clamps to 0, or for centred and right-aligned text to the leftmost row
// start, so a drag there keeps to the first column.
float DragX(const TextMap& map, float lx)
{
    return map.alignX > 0.2f ? std::max(lx, map.minLineX) : std::max(lx, 0.0f);
}

// Rebuilds every selection from the start row to the pointer row on each call. It makes one caret
// per row at the start column when the pointer is within half a character of it (charWidth 8 gives
// 4 pixels). It does the same when the drag began past its row's end and x stays past every
// covered row's end. Otherwise it makes one selection per row that ColumnSelection accepts.
void ColumnDrag(TextMap& map, float x, int pointerLine)
{
    const int startLine = PointerLine(map, map.columnDragStart.y);
    const int lo = std::min(startLine, pointerLine), hi = std::max(startLine, pointerLine);
    const float s = map.columnDragStart.x;
    bool pastEveryEnd = map.columnDragPastEnd == 1;
    for (int l = lo; l <= hi && pastEveryEnd; l++) pastEveryEnd = x >= Boundary(map, LineAt(map, l).second);
    const bool carets = std::fabs(x - s) <= 0.5f * map.charWidth || pastEveryEnd;
    map.selections.clear();
    for (int l = lo; l <= hi; l++)
    {
        UITextSelection sel;
        if (carets)
            map.selections.push_back(BareCaret(ColumnCaret(map, LineAt(map, l), s)));
        else if (ColumnSelection(map, LineAt(map, l), s, x, sel))
            map.selections.push_back(sel);
    }
}

}  // namespace

// Runs in a fixed order. A double click handles everything, releasing the buttons ends every drag,
// a middle-drag start begins a column drag, and a drag in progress extends or rebuilds. Only after
// all of that does a new press inside hitRect place carets. State 2 is set when a drag starts and
// checked while it runs.
void UIMouseInputTM(TextMap& map)
{
    InputStateData* is = UILibIS;
    if (is->DoubleClick)
    {
        DoubleClickTM(map);
        return;
    }
    if (!AnyMouseDown())
    {
        map.dragState = map.columnDragState = map.columnDragPastEnd = 0;
        return;
    }
    const ImVec2 mouse = GetGlobalMousePos();
    // lx counts from the box's left and ly from the first row's top, so rows are found the same
    // way in any vertical alignment.
    const float lx = mouse.x - map.box.Min.x, ly = mouse.y - map.textTop - map.box.Min.y;
    const bool inside = VecInBB(glm::vec2(mouse.x, mouse.y), map.hitRect);
    const bool hasText = !map.cells.empty() && !map.lines.empty();
    const int line = PointerLine(map, ly);
    if (inside && MiddleDragStart())
    {
        if (!hasText) return;
        map.columnDragStart = glm::vec2(lx, ly);
        map.columnDragState = 2;
        map.columnDragPastEnd = std::max(lx, 0.0f) >= Boundary(map, LineAt(map, line).second) ? 1 : 0;
        return;
    }
    if (map.dragState == 2)
    {
        if (map.selections.empty() || !hasText) return;
        const int c = std::max(ColumnSearch(map, LineAt(map, line), DragX(map, lx)), 0);
        UITextSelection& s = map.selections.back();
        ExtendSel(s, c);
        return;
    }
    if (map.columnDragState == 2)
    {
        if (hasText) ColumnDrag(map, DragX(map, lx), line);
        return;
    }
    if (!inside || !DragStart()) return;
    if (is->Ctrl || is->Alt)
    {
        if (!hasText) return;
        // Ctrl or Alt adds a caret and leaves the others in place; while the drag lasts, only the
        // new caret is extended.
        map.selections.push_back(BareCaret(ColumnSearch(map, LineAt(map, line), lx)));
        map.dragState = 2;
        return;
    }
    if (!hasText)
    {
        map.selections = {BareCaret(0)};
        return;
    }
    map.selections = {BareCaret(ColumnSearch(map, LineAt(map, line), lx))};
    map.dragState = 2;
}

// Selects the word under the pointer with the click delimiters, testing against box rather than
// hitRect and taking rows from the first cell's y. Clearing the double-click flag makes it act
// once, and dragState lets the held button go on as a drag.
void DoubleClickTM(TextMap& map)
{
    const ImVec2 mouse = GetGlobalMousePos();
    if (map.cells.empty() || map.lines.empty() || !VecInBB(glm::vec2(mouse.x, mouse.y), map.box)) return;
    const int line = PointerLine(map, mouse.y - map.box.Min.y - map.cells[0].y);
    const int h = ColumnSearch(map, LineAt(map, line), mouse.x - map.box.Min.x);
    int start = 0, end = 0;
    WordExtent(map, h, ClickWordDelimiters(), start, end);
    map.selections = {UITextSelection{start, end, start, end, 0, true}};
    UILibIS->DoubleClick = false;
    map.dragState = 2;
}

// Returns the lowercased letters of the word under point, found with the position delimiters;
// other bytes inside the word are dropped, so "x2Y" gives "xy". Outside the rows, or left or right
// of the row's first and last cell x, it returns "" with both indices -1. line is set only on
// success.
std::string UIGetWordAtPosition(TextMap& map, glm::vec2 point, int& wordStart, int& wordEnd, int& line)
{
    wordStart = wordEnd = -1;
    const int n = (int)map.cells.size();
    // Rows start at the text's top, as for the mouse: the lookup works in any alignment.
    const float y = point.y - map.box.Min.y - map.textTop - map.textInset.y;
    if (n == 0 || y < 0.0f) return "";
    const int l = (int)(y / map.lineHeight);
    if (l >= map.lineCount || l >= (int)map.lines.size()) return "";
    const int first = map.lines[l].first;
    // A row runs to just before the next row's first cell; the last row runs to the end cell.
    const int last = l + 1 < (int)map.lines.size() ? map.lines[l + 1].first - 1 : n - 1;
    const float x = point.x - map.box.Min.x;
    if (last < first || first < 0 || last >= n || x < map.cells[first].x || x > map.cells[last].x) return "";
    line = l;
    // The cell under x; on the last cell's edge, or in a one-cell line, that last cell.
    int h = last;
    for (int i = first; i < last; i++)
        if (map.cells[i].x <= x && x < map.cells[i + 1].x) h = i;
    int start = 0, end = 0;
    WordExtent(map, h, WordDelimiters(), start, end);
    std::string word;
    for (int i = start; i < end; i++)
        if (std::isalpha((unsigned char)map.cells[i].ch))
            word.push_back((char)std::tolower((unsigned char)map.cells[i].ch));
    wordStart = start;
    wordEnd = std::min(end, n - 1);
    return word;
}

// Works on the first selection and clamps its start and end into the cells in place. A selection
// returns its bytes lowercased, punctuation and digits kept. A caret returns the word around it,
// ended by the caller's byte values (values outside 0..255 are ignored) and by the end cell. With
// no delimiters, a caret not on a blank takes in the whole text.
std::string UIGetWordAtCaret(TextMap& map, int& wordStart, int& wordEnd, const std::vector<int>& delimiters)
{
    const int n = (int)map.cells.size();
    if (n == 0 || map.selections.empty())
    {
        wordStart = -1;
        return "";
    }
    UITextSelection& s = map.selections[0];
    s.start = std::clamp(s.start, 0, n - 1);
    s.end = std::clamp(s.end, 0, n - 1);
    int start = s.start, end = s.end;
    if (start == end)
    {
        Delimiters d{};
        for (int v : delimiters)
            if (v >= 0 && v <= 255) d[v] = true;
        WordExtent(map, start, d, start, end);
    }
    std::string word;
    for (int i = start; i < end; i++) word.push_back((char)std::tolower((unsigned char)map.cells[i].ch));
    wordStart = start;
    wordEnd = end;
    return word;
}

}  // namespace UILib
