// UITextMap keyboard: typed characters, held-key repeat, caret navigation, clipboard keys and
// the code-editing keys. Every text change goes through the edit operations.
#include "uilib/UITextMap.h"

#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UITextView.h"

#include <algorithm>

namespace UILib
{

using namespace TextView;

// The UITextMap methods below hand the map itself to the shared TextView templates, which read and
// write its selections, offsets and timers.
void UITextMap::PlaceOrExtend(SelectionData& s, int index, bool shift)
{
    TextView::PlaceOrExtend(*this, s, index, shift);
}

int UITextMap::Navigate(int index, bool forward) { return TextView::Navigate(*this, index, forward); }

void UITextMap::MoveHorizontal(bool forward, bool shift, bool ctrl)
{
    TextView::MoveHorizontal(*this, forward, shift, ctrl);
}

void UITextMap::MoveVertical(bool down, bool shift) { TextView::MoveVertical(*this, down, shift); }

void UITextMap::MoveHomeEnd(bool home, bool shift) { TextView::MoveHomeEnd(*this, home, shift); }

void UITextMap::SelectAll() { TextView::SelectAll(*this); }

void UITextMap::CopySelection() { TextView::CopySelection(*this); }

// Widens each collapsed caret to cover the record to delete, then lets RemoveSelectionFromText
// remove every selection at once; selections that already hold text are left as they are and so
// are deleted whole.
void UITextMap::DeleteAtCarets(bool backward)
{
    const int n = (int)chars.size();
    for (SelectionData& s : selections)
    {
        if (s.start != s.end) continue;
        if (backward)
        {
            if (s.start <= 0) continue;
            int old = s.start;
            s.start = old - 1;
            // In Code mode, Backspace between an opening and its matching closing character
            // removes both: with "(" at 4, ")" at 5 and the caret at 5, the range becomes 4 to 6.
            if (mode == Code && old < n)
            {
                uint8_t open = chars[s.start].ch, close = chars[old].ch;
                bool pair = (open == '(' && close == ')') || (open == '[' && close == ']') ||
                            (open == '{' && close == '}') || (open == '"' && close == '"') ||
                            (open == '\'' && close == '\'');
                if (pair) s.end = std::min(s.end + 1, n - 1);
            }
        }
        else
        {
            // The end never passes n - 1, so Delete on the last record leaves an empty range and
            // removes nothing.
            s.end = std::min(s.end + 1, n - 1);
        }
    }
    // The removal gives the new caret positions, and the map is rebuilt after it so that lines and
    // positions match the shortened text.
    std::vector<int> carets = RemoveSelectionFromText();
    SetCarets(carets);
    RebuildTextMap();
}

// True when a selection covers more than one line, or exactly one whole line from its first record
// for count records; Tab and the Ctrl+93 key then indent lines instead of replacing the selection.
bool UITextMap::BlockIndentWanted() const
{
    for (const SelectionData& s : selections)
    {
        if (s.start == s.end) continue;
        const int n = (int)chars.size();
        int a = std::clamp(s.start, 0, n - 1), b = std::clamp(s.end, 0, n - 1);
        if (chars[a].line != chars[b].line) return true;
        const LineData& line = lines[chars[a].line];
        if (s.start == line.first && s.start + line.count == s.end) return true;
    }
    return false;
}

// Gathers one edit per selection for the line holding its caret and applies them together: a line
// whose first non-blank bytes are commentPrefix loses it and one following space, and any other
// line gains the prefix and a space.
void UITextMap::ToggleComment()
{
    std::vector<Edit> edits;
    const int n = (int)chars.size();
    const int plen = (int)commentPrefix.size();
    for (const SelectionData& s : selections)
    {
        int caret = std::clamp(CaretOf(s), 0, n - 1);
        int l = chars[caret].line;
        if (l < 0 || l >= lineCount || lines[l].first < 0) continue;
        int first = lines[l].first;
        int k = first;
        while (k < n - 1 && IsBlank(chars[k].ch)) k++;
        int matched = 0;
        // With prefix "//" and the line "  // x", k is 2, matched is 2 and the removal runs from 2
        // to 5, which takes the space too.
        while (matched < plen && k + matched < n && chars[k + matched].ch == (uint8_t)commentPrefix[matched])
            matched++;
        if (matched == plen)
        {
            int e = k + plen;
            if (e < n && chars[e].ch == ' ') e++;
            edits.emplace_back(k, e, std::string());
        }
        else
        {
            edits.emplace_back(k, matched == 0 ? first : k, commentPrefix + " ");
        }
    }
    MultiInsertOrReplace(edits);
}

void UITextMap::KeyInput()
{
    // Only the focused map takes keys. A typed character is handled first and ends key handling,
    // so the key-down path runs only when nothing was typed.
    if (!focused) return;
    InputStateData* is = UILibIS;
    if (is->TypedChar != 0)
    {
        if (mode == ReadOnly) return;
        unsigned int value = (unsigned int)is->TypedChar;
        if (!ValidateKey(value)) return;
        std::string text(1, (char)(value & 0xFF));
        // In Code mode, quote and bracket characters go to QuoteSelection and BracketSelection
        // instead of plain insertion.
        if (mode == Code && (value == 34 || value == 39))
            QuoteSelection((char)value);
        else if (mode == Code &&
                 (value == 40 || value == 41 || value == 91 || value == 93 || value == 123 || value == 125))
            BracketSelection((char)value);
        else
            InsertOrReplace(text);
        is->FlushKeys = true;
        return;
    }

    unsigned int value = (unsigned int)GetKeyDown();
    if (!ValidateKey(value)) return;
    const bool ctrl = is->Ctrl, shift = is->Shift;
    int key = FilterKey((int)value, ctrl);
    if (key == KeyIgnored) return;
    if (key == KeyEscape)
    {
        if (manageFocus) SetFocus(false);
        return;
    }
    // Held keys act only at the view's repeat rate. This gate comes after Escape, so Escape is
    // never held back by it.
    if (!RepeatPasses(*this, key)) return;

    const bool editable = mode != ReadOnly;
    const bool multi = mode == MultiLine || mode == Code;
    // Caret movement, Ctrl+A and Ctrl+C are handled by ReadOnlyKey, which returns KeyIgnored for
    // them, so only the editing keys reach the cases below.
    switch (ReadOnlyKey(*this, key, shift, ctrl))
    {
        case KeyEnter:
            if (ctrl) break;
            // Enter ends a single-line map's focus when it manages focus; in the other editable
            // modes it inserts a line feed, or calls NestNewline when nestChars is set.
            if (mode == SingleLine)
            {
                if (manageFocus) SetFocus(false);
            }
            else if (editable)
            {
                if (nestChars.empty())
                    InsertOrReplace("\n");
                else
                    NestNewline();
            }
            break;
        case 9:
            if (ctrl || !editable) break;
            // Shift+Tab outdents only in multi-line modes; plain Tab in SingleLine mode always
            // inserts a tab character.
            if (shift)
            {
                if (multi) TabIndent(false);
            }
            else if (multi && BlockIndentWanted())
            {
                TabIndent(true);
            }
            else
            {
                InsertOrReplace("\t");
            }
            break;
        case 93:
            if (ctrl && multi)
            {
                if (BlockIndentWanted())
                    TabIndent(true);
                else
                    InsertOrReplace("\t");
            }
            break;
        case 91:
            if (ctrl && multi) TabIndent(false);
            break;
        case 47:
            if (ctrl && mode == Code && !commentPrefix.empty()) ToggleComment();
            break;
        case KeyBackspace:
        case KeyDelete:
            if (!ctrl && editable) DeleteAtCarets(key == KeyBackspace);
            break;
        case 88:
            // Cut copies first, then removes the selections only in editable modes, so in ReadOnly
            // mode it acts as a copy.
            if (ctrl)
            {
                CopySelection();
                if (editable)
                {
                    std::vector<int> carets = RemoveSelectionFromText();
                    SetCarets(carets);
                    RebuildTextMap();
                }
            }
            break;
        case 86:
            if (ctrl && editable)
            {
                // No text came (none there, or the owner did not answer in time): the selection stays.
                std::string clip = UIGetClipboard();
                if (!clip.empty()) InsertOrReplace(clip);
            }
            break;
        default:
            break;
    }
}

}  // namespace UILib
