// Text-map toolkit rebuild: carries out the edit the keyboard marked on the cells, writes the
// new text and moves the selections to their places in it.
#include "uilib/UITextMapKit.h"

#include <algorithm>
#include <map>

namespace UILib
{

namespace
{

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only marks the cell, and WriteCells skips marked cells. Indices outside the cells are ignored.
void DeleteCell(TextMap& map, int i)
{
    if (i >= 0 && i < (int)map.cells.size()) map.cells[i].deleteMark = 1;
}

// At line start s, a tab is removed alone. Spaces are removed up to limit blanks, stopping after a
// tab. With 20 cells and s = 0, at most 4 go; with 5 cells and s = 2, the limit is 1.
void Unindent(TextMap& map, int s)
{
    const int n = (int)map.cells.size();
    if (s < 0 || s >= n) return;
    const char c = map.cells[s].ch;
    if (c != ' ' && c != '\t') return;
    DeleteCell(map, s);
    if (c == '\t') return;
    const int limit = std::clamp(n - 2 - s, 1, 4);  // the look-ahead shrinks near the end
    for (int j = s + 1, taken = 1; taken < limit && j < n && IsBlank(map.cells[j].ch); j++, taken++)
    {
        DeleteCell(map, j);
        if (map.cells[j].ch == '\t') break;
    }
}

// Comments out when any selected line's first non-blank cell is not '#', putting "# " before every
// such cell, hashed ones included. When all of them are '#', it removes each '#' and the space
// after it. A line blank to the end of the text is skipped, while an empty line's first non-blank
// is its break cell, which gets "# " too.
void ToggleComments(TextMap& map, const std::vector<int>& starts, std::string& insertText)
{
    const int n = (int)map.cells.size();
    std::vector<int> firsts;
    bool allHashed = true;
    for (int s : starts)
    {
        int f = std::max(s, 0);
        while (f < n && IsBlank(map.cells[f].ch)) f++;
        if (f >= n) continue;
        firsts.push_back(f);
        if (map.cells[f].ch != '#') allHashed = false;
    }
    if (!allHashed)
    {
        for (int f : firsts) map.cells[f].insertMark = InsertBefore;
        insertText = "# ";
        return;
    }
    for (int f : firsts)
    {
        DeleteCell(map, f);
        // The following space is removed only while f lies more than three cells before the end.
        if (f < n - 3 && map.cells[f + 1].ch == ' ') DeleteCell(map, f + 1);
    }
}

using IndentTable = std::map<int, std::string>;

// Turns the pending action into marks and insert text before the cells are written. Indent puts a
// tab before each selected line start, and an indented break stores each caret's indentation under
// its cell index.
void PrepareAction(TextMap& map, std::string& insertText, IndentTable& indents)
{
    std::vector<int> starts = GetSelectedLineStarts(map);
    switch (map.pendingAction)
    {
        case ActionIndent:
            insertText = "\t";
            for (int s : starts)
                if (s >= 0 && s < (int)map.cells.size()) map.cells[s].insertMark = InsertBefore;
            break;
        case ActionUnindent:
            for (int s : starts) Unindent(map, s);
            break;
        case ActionToggleComment:
            ToggleComments(map, starts, insertText);
            break;
        case ActionIndentedBreak:
            for (const UITextSelection& sel : map.selections)
            {
                int key = -1;
                std::string indent = GetPythonIndent(sel.caret, map, key);
                // emplace keeps the first entry, so two carets on one cell share the first
                // selection's indentation.
                if (key >= 0) indents.emplace(key, indent);
            }
            break;
        default:
            break;
    }
}

const char* ClosingBracket(const std::string& text)
{
    if (text == "(") return ")";
    if (text == "[") return "]";
    if (text == "{") return "}";
    return "";
}

// Output positions are counted in bytes written; the automatic indentation and a closing
// bracket are written but not counted (the caret advance covers the indentation).
std::string WriteCells(TextMap& map, const std::string& insertText, int newlineType,
                       const IndentTable& indents, std::vector<int>& positions)
{
    // Any newline type other than LF writes CR LF. positions[i] is the count written before cell
    // i, mapping old cell indices to offsets in the new text.
    const std::string separator = newlineType == NewlineLF ? "\n" : "\r\n";
    const int n = (int)map.cells.size();
    const int L = (int)insertText.size();
    std::string out;
    int count = 0;
    size_t afterCR = std::string::npos;  // output length right after a CR cell was written
    for (int i = 0; i < n; i++)
    {
        positions[i] = count;
        const CharCell& c = map.cells[i];
        if (c.kind == CellEnd && c.insertMark == InsertNone) break;
        if (c.insertMark == InsertBefore)
        {
            out += insertText;
            count += L;
            auto it = indents.find(i);
            if (map.pendingAction == ActionIndentedBreak && it != indents.end())
            {
                out += it->second;
                map.caretAdvance += (int)it->second.size();
            }
        }
        if (!c.deleteMark && c.kind == CellByte)
        {
            out.push_back(c.ch);
            count++;
            if (c.ch == '\r') afterCR = out.size();
        }
        else if (!c.deleteMark && c.kind == CellLineBreak)
        {
            // CR LF text lays out as a CR cell and a break cell: a CR written just before is
            // the first half of the separator already.
            const bool crWritten = newlineType != NewlineLF && afterCR == out.size();
            out += crWritten ? std::string("\n") : separator;
            count += crWritten ? 1 : (int)separator.size();
        }
        // The end cell's zero byte is never written: the next layout would stop at it.
        if (c.insertMark == InsertAfter || c.insertMark == InsertAfterClosing)
        {
            out += insertText;
            count += L;
            if (c.insertMark == InsertAfterClosing) out += ClosingBracket(insertText);
        }
    }
    return out;
}

void RemapSelections(TextMap& map, const std::vector<int>& positions, const std::string& out, int L,
                     bool insertWasEmpty)
{
    // When the output is exactly the insert, all selections become one caret after it. Indent,
    // unindent and comment keep each selection's extent and direction through positions. Other
    // edits collapse each selection to a caret at its mapped end, moved back one by caretShift 1
    // and forward by caretAdvance for an empty insert or a collapsed selection.
    const int n = (int)positions.size(), written = (int)out.size();
    if (written == L)
    {
        map.selections = {BareCaret(L)};
        return;
    }
    auto at = [&](int i) { return positions[std::clamp(i, 0, n - 1)]; };
    const bool keepExtent = map.pendingAction != ActionNone && map.pendingAction != ActionIndentedBreak;
    for (UITextSelection& s : map.selections)
    {
        if (keepExtent)
        {
            s.start = at(s.start);
            s.end = at(s.end);
            s.caret = s.caretAtEnd ? s.end : s.start;
            s.anchor = s.caretAtEnd ? s.start : s.end;
            continue;
        }
        int p = 0;
        if (s.start >= 0 && s.end >= 0)
        {
            const int start = std::min(s.start, n - 1), end = std::min(s.end, n - 1);
            p = positions[end];
            if (s.caretShift == 1)
            {
                p -= 1;
                s.caretShift = 0;
            }
            if (insertWasEmpty || end == start) p += map.caretAdvance;
            // A lone LF written as CR LF is two bytes where the advance counted one.
            if (p > 0 && p < written && out[p - 1] == '\r' && out[p] == '\n') p++;
        }
        CollapseSel(s, p);
    }
}

}  // namespace

std::string UITextFromTM(TextMap& map, std::string& insertText, std::string& text, int newlineType)
{
    // Without cells the result is the insert, or the old text when there is none. A caret is set
    // only when text was empty.
    if (map.cells.empty())
    {
        if (text.empty()) map.selections = {BareCaret(std::max((int)insertText.size(), 1))};
        return insertText.empty() ? text : insertText;
    }
    const bool insertWasEmpty = insertText.empty();
    IndentTable indents;
    // Marks are added, cells written, then selections remapped, in that order, since each step
    // reads what the step before produced.
    if (map.pendingAction > 0) PrepareAction(map, insertText, indents);
    std::vector<int> positions(map.cells.size(), 0);
    std::string out = WriteCells(map, insertText, newlineType, indents, positions);
    RemapSelections(map, positions, out, (int)insertText.size(), insertWasEmpty);
    return out;
}

// Computes the indentation to carry after a break at pos: the row's leading blanks before pos,
// plus a tab when the text before pos ends (ignoring trailing blanks) in '(', or in ':' with a
// block word first. "    if x:" gives four spaces and a tab; "x = f(" adds a tab; "print(1):" does
// not. key is set only when pos lies in a row.
std::string GetPythonIndent(int pos, TextMap& map, int& key)
{
    const int l = LineOfCell(map, pos);
    if (l < 0) return "";
    key = pos;
    const auto [first, last] = map.lines[l];
    // A caret at the row's start, or a row of one index, carries nothing.
    if (first == last || pos == first) return "";
    // The CR of a CR LF pair is part of the break, not the line's last byte.
    const int stop = OutOfCrLf(map, pos);
    std::string indent, rest;
    for (int i = first; i < stop && i < (int)map.cells.size(); i++)
    {
        const char c = map.cells[i].ch;
        if (rest.empty() && IsBlank(c))
            indent.push_back(c);
        else
            rest.push_back(c);
    }
    if (rest.empty()) return indent;
    const char lastByte = rest[rest.find_last_not_of(" \t")];
    if (lastByte == '(') return indent + '\t';
    if (lastByte != ':') return indent;
    static const char* const blockWords[] = {"class",  "while",   "for", "def", "elif", "else",
                                             "except", "finally", "if",  "try", "with"};
    const std::string word = rest.substr(0, rest.find_first_of("\t ({:"));
    for (const char* w : blockWords)
        if (word == w) return indent + '\t';
    return indent;
}

}  // namespace UILib
