// UITextMap keyboard: typed characters, held-key repeat, caret navigation, clipboard keys and
// the code-editing keys. Every text change goes through the edit operations.
#include "uilib/UITextMap.h"

#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"

#include <algorithm>

namespace UILib
{

namespace
{

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

// Without shift the selection collapses to a caret at the clamped index. With shift the anchor
// stays and the range runs from it to the new index, caretAtEnd telling which end holds the caret:
// anchor 5 and index 2 give start 2, end 5, caret at the start.
void UITextMap::PlaceOrExtend(SelectionData& s, int index, bool shift)
{
    int c = Clamp(index);
    if (!shift)
    {
        s = {c, c, c, true};
        return;
    }
    // Moving back onto the anchor takes the else branch and yields an empty range with caretAtEnd
    // false.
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

// Without Ctrl it steps one position and may return -1 or n; PlaceOrExtend clamps. With Ctrl the
// index is clamped into the characters and jumps by words.
int UITextMap::Navigate(int index, bool forward)
{
    if (!UILibIS->Ctrl) return forward ? index + 1 : index - 1;
    const int n = (int)chars.size();
    if (n == 0) return 0;
    auto blank = [&](int i) { return i >= 0 && i < n && IsBlank(chars[i].ch); };
    int i = std::clamp(index, 0, n - 1);
    if (forward)
    {
        // Forward: skip a run of blanks starting at the caret, then scan from the next character
        // to the first delimiter and stop in front of it, never past the last index.
        int p = i;
        if (blank(i))
            while (p < n && blank(p)) p++;
        int k = p + 1;
        while (k < n && !IsDelimiter((char)chars[k].ch)) k++;
        return std::min(k, n - 1);
    }
    int e;
    // Backward: start one character back, or, when the caret sits on a blank, just before the run
    // of blanks that precedes it (two back when none precedes it).
    if (!blank(i))
    {
        e = i - 1;
    }
    else
    {
        int m = 0;
        while (i - m - 1 >= 0 && blank(i - m - 1)) m++;
        e = m == 0 ? i - 2 : i - m - 1;
    }
    // Walks left until the character before e is a delimiter and returns the position just after
    // it; with no delimiter the start of the text, 0.
    while (e > 0)
    {
        if (IsDelimiter((char)chars[e - 1].ch)) return e;
        e--;
    }
    return 0;
}

void UITextMap::MoveHorizontal(bool forward, bool shift, bool ctrl)
{
    int lastNew = -1;
    for (SelectionData& s : selections)
    {
        int target;
        // A non-empty selection without shift collapses to its edge in the direction of travel and
        // does not move further.
        if (!shift && s.start != s.end)
        {
            target = forward ? s.end : s.start;
        }
        else
        {
            int caret = CaretOf(s);
            target = ctrl ? Navigate(caret, forward) : (forward ? caret + 1 : caret - 1);
        }
        PlaceOrExtend(s, target, shift);
        lastNew = target;
    }
    // Only the target of the last selection processed is passed to ShiftOffsetToChar.
    if (lastNew != -1) ShiftOffsetToChar(lastNew);
    blinkTime = UINow();
}

void UITextMap::MoveVertical(bool down, bool shift)
{
    const int n = (int)chars.size();
    int lastNew = -1;
    for (SelectionData& s : selections)
    {
        int caret = CaretOf(s);
        int line = chars[std::clamp(caret, 0, n - 1)].line;
        int targetLine = down ? line + 1 : line - 1;
        int target;
        // Past the first or last line the caret goes to the very start or the last character.
        if (targetLine < 0 || targetLine >= lineCount)
        {
            target = down ? n - 1 : 0;
        }
        else
        {
            // Hit-tests at the caret's x on the middle of the target line; a negative result from
            // GetActiveChar becomes 0.
            float x = caret < 0 ? 0.0f : CharPosX(caret);
            float y = LinePosY(targetLine) + 0.5f * LineHeight(targetLine);
            target = std::max(0, GetActiveChar(glm::vec2(x, y)));
        }
        PlaceOrExtend(s, target, shift);
        lastNew = target;
    }
    if (lastNew != -1) ShiftOffsetToChar(lastNew);
    blinkTime = UINow();
}

void UITextMap::MoveHomeEnd(bool home, bool shift)
{
    const int n = (int)chars.size();
    for (SelectionData& s : selections)
    {
        int caret = std::clamp(CaretOf(s), 0, n - 1);
        const LineData& line = lines[std::clamp(chars[caret].line, 0, lineCount - 1)];
        int target;
        if (home)
        {
            // Home goes to the first non-blank character of the line, but never past its last
            // character, so an all-blank line lands on that one.
            target = line.first;
            int end = line.first + line.count - 1;
            while (target < end && IsBlank(chars[target].ch)) target++;
        }
        else
        {
            target = line.first + line.count - 1;
        }
        // The view moves to the target only when the caret was visible before the move.
        if (CharVisible(caret)) ShiftOffsetToChar(target);
        PlaceOrExtend(s, target, shift);
    }
}

void UITextMap::SelectAll()
{
    // Any existing selections are replaced by one covering index 0 to the last character;
    // caretAtEnd is false when that range is empty.
    int end = Clamp((int)chars.size() - 1);
    selections.clear();
    selections.push_back({0, 0, end, end > 0});
    blinkTime = UINow();
}

// Ranges that overlap merge; only non-empty ranges are copied, joined by line feeds, and the
// clipboard keeps what it had when nothing is selected.
void UITextMap::CopySelection()
{
    if (selections.empty()) return;
    std::vector<SelectionData> sorted = selections;
    // Sorted by start, then end, so each range only needs comparing with the last merged one.
    std::sort(sorted.begin(), sorted.end(),
              [](const SelectionData& a, const SelectionData& b)
              { return a.start != b.start ? a.start < b.start : a.end < b.end; });
    std::vector<std::pair<int, int>> ranges;
    for (const SelectionData& s : sorted)
    {
        // Overlap is strict: ranges 0–3 and 3–5 stay separate and are joined by a line feed, while
        // 2–5, 4–8 and 10–12 merge to 2–8 and 10–12.
        if (!ranges.empty() && s.start < ranges.back().second)
            ranges.back().second = std::max(ranges.back().second, s.end);
        else
            ranges.emplace_back(s.start, s.end);
    }
    const int n = (int)chars.size();
    std::string text;
    bool any = false;
    for (const auto& [a, b] : ranges)
    {
        if (a >= b) continue;
        if (any) text.push_back('\n');
        any = true;
        for (int k = std::max(a, 0); k < b && k < n; k++)
            if (chars[k].textIndex != -1) text.push_back((char)chars[k].ch);
    }
    if (any) UISetClipboard(text);
}

void UITextMap::DeleteAtCarets(bool backward)
{
    const int n = (int)chars.size();
    for (SelectionData& s : selections)
    {
        // Non-empty selections are deleted as they stand; only carets are grown by one character.
        if (s.start != s.end) continue;
        if (backward)
        {
            if (s.start <= 0) continue;
            int old = s.start;
            s.start = old - 1;
            // In Code mode, a caret between a matching opening and closing character deletes both,
            // so an empty bracket or quote pair goes in one keystroke.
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
            // The end is capped at the last index, so Delete with the caret on that index removes
            // nothing.
            s.end = std::min(s.end + 1, n - 1);
        }
    }
    // Text is removed first, the carets are then set to the positions it returns, and only then is
    // the map rebuilt from the new text.
    std::vector<int> carets = RemoveSelectionFromText();
    SetCarets(carets);
    RebuildTextMap();
}

// True when any non-empty selection crosses lines or covers exactly one whole line, so Tab indents
// the block instead of replacing the selection with a tab.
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
        while (matched < plen && k + matched < n && chars[k + matched].ch == (uint8_t)commentPrefix[matched])
            matched++;
        // A full prefix match removes it together with one following space.
        if (matched == plen)
        {
            int e = k + plen;
            if (e < n && chars[e].ch == ' ') e++;
            edits.emplace_back(k, e, std::string());
        }
        else
        {
            // Otherwise the prefix and a space are queued; the second position is the line start
            // when not even the first prefix character matched, and k when part of it did.
            edits.emplace_back(k, matched == 0 ? first : k, commentPrefix + " ");
        }
    }
    // All selections' edits are applied in one call rather than one by one.
    MultiInsertOrReplace(edits);
}

void UITextMap::KeyInput()
{
    // Typed characters and keys are handled only while focused; a typed character is handled in
    // place of any key this frame.
    if (!focused) return;
    InputStateData* is = UILibIS;
    if (is->TypedChar != 0)
    {
        if (mode == ReadOnly) return;
        unsigned int value = (unsigned int)is->TypedChar;
        if (!ValidateKey(value)) return;
        std::string text(1, (char)(value & 0xFF));
        // In Code mode, the quote and bracket character codes listed go to QuoteSelection or
        // BracketSelection; every other character is inserted from its low byte.
        if (mode == Code && (value == 34 || value == 39))
            QuoteSelection((char)value);
        else if (mode == Code &&
                 (value == 40 || value == 41 || value == 91 || value == 93 || value == 123 || value == 125))
            BracketSelection((char)value);
        else
            InsertOrReplace(text);
        // Tells the next UIInputUpdate to drop the key queue, so the press that produced this
        // character is not also handled as a key.
        is->FlushKeys = true;
        return;
    }

    unsigned int value = (unsigned int)GetKeyDown();
    if (!ValidateKey(value)) return;
    int key = (int)value;
    const bool ctrl = is->Ctrl, shift = is->Shift;
    if (ctrl)
    {
        // With Ctrl only these codes get through, among them KeyA, KeyC, KeyV and KeyX and the
        // left and right arrows for word jumps.
        static const int allowed[] = {47, 65, 67, 86, 88, 91, 93, 96, KeyRight, KeyLeft};
        if (std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed)) return;
    }
    else
    {
        // Both line-feed and keypad Enter are handled as KeyEnter, and KeyTab as 9, the code the
        // switch handles.
        if (key == 10 || key == KeyKeypadEnter)
            key = KeyEnter;
        else if (key == KeyTab)
            key = 9;
        if (key == KeyEscape)
        {
            if (manageFocus) SetFocus(false);
            return;
        }
        // Control codes are dropped, tab excepted; code 10 was already mapped to KeyEnter.
        if (key >= 0 && key <= 31 && key != 9) return;
        bool pass =
            (key == 9) || (key >= 32 && key <= 254) ||
            (key >= KeyEnter && key <= KeyEnd && key != KeyInsert && key != KeyPageUp && key != KeyPageDown);
        if (!pass) return;
    }

    // The map's own repeat timer: the press, again after 0.2 s, then every 0.03 s.
    TimePoint now = UINow();
    // Held Right pressed at t: it acts at t, is ignored at t+0.1, acts at t+0.21 and then each
    // time at least 0.03 s has passed. A key that is neither newly pressed nor the held one acts
    // at once.
    if (is->KeyState == InputPressed)
    {
        keyRepeating = false;
    }
    else if (key == heldKey)
    {
        float elapsed = (float)std::chrono::duration<double>(now - keyTime).count();
        if (elapsed < (keyRepeating ? 0.03f : 0.2f)) return;
        keyRepeating = true;
    }
    heldKey = key;
    keyTime = now;

    const bool editable = mode != ReadOnly;
    const bool multi = mode == MultiLine || mode == Code;
    switch (key)
    {
        case KeyEnter:
            if (ctrl) break;
            // In SingleLine mode Enter only gives up focus, and only when the map manages its own
            // focus.
            if (mode == SingleLine)
            {
                if (manageFocus) SetFocus(false);
            }
            else if (editable)
            {
                // Non-empty nestChars routes the line break through NestNewline.
                if (nestChars.empty())
                    InsertOrReplace("\n");
                else
                    NestNewline();
            }
            break;
        case 9:
            if (ctrl || !editable) break;
            // Shift+Tab outdents only in the multi-line modes; in SingleLine mode it does nothing.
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
                // Also taken in SingleLine mode and for a selection within one line that is not a
                // whole line, which it replaces.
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
        case KeyRight:
        case KeyLeft:
            MoveHorizontal(key == KeyRight, shift, ctrl);
            break;
        case KeyDown:
        case KeyUp:
            if (!ctrl) MoveVertical(key == KeyDown, shift);
            break;
        case KeyHome:
        case KeyEnd:
            if (!ctrl) MoveHomeEnd(key == KeyHome, shift);
            break;
        case 65:
            if (ctrl) SelectAll();
            break;
        case 67:
            if (ctrl) CopySelection();
            break;
        case 88:
            if (ctrl)
            {
                // Cut always copies; in ReadOnly mode the text stays, the same remove, set carets,
                // rebuild order as DeleteAtCarets otherwise.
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
            if (ctrl && editable) InsertOrReplace(UIGetClipboard());
            break;
        default:
            break;
    }
}

}  // namespace UILib
