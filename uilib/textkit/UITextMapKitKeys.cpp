// Text-map toolkit keyboard: key filter and translation, caret movement, copy, and the edits,
// which only mark cells and leave the text to insert for the rebuild.
#include "uilib/UITextMapKit.h"

#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"

#include <algorithm>

namespace UILib
{

namespace
{

// FilterKey returns this for any key the map must not act on.
constexpr int KeyIgnored = -1;

// The checks run in order: allowedKeys gates only printable and keypad codes, blockedKeys gates
// any code, and then Ctrl passes only its seven chords and drops every other key.
int FilterKey(const TextMap& map, int d)
{
    const InputStateData* is = UILibIS;
    const bool printable = (d >= 32 && d <= 127) || (d >= KeyKeypad0 && d <= KeyKeypadAdd);
    // With allowedKeys = {'0'..'9'}, 'a' is ignored, while codes outside the printable and keypad
    // ranges are not checked here.
    if (printable && !map.allowedKeys.empty() && !map.allowedKeys.count(d)) return KeyIgnored;
    if (map.blockedKeys.count(d)) return KeyIgnored;
    if (is->Ctrl)
    {
        static const int passing[] = {'/', KeyA, KeyC, KeyV, KeyX, '[', ']'};
        return std::find(std::begin(passing), std::end(passing), d) != std::end(passing) ? d : KeyIgnored;
    }
    if (d == '\n') return d;
    if (d < 32) return KeyIgnored;
    if (d == KeyTab) return '\t';
    // Character and keypad codes become the bytes UITranslateKey gives for the Shift state; of the
    // codes left after that, only the listed editing keys pass unchanged.
    if (d <= 254 || (d >= KeyKeypad0 && d <= KeyKeypadEqual)) return UITranslateKey(d, is->Shift);
    switch (d)
    {
        case KeyEnter:
        case KeyBackspace:
        case KeyDelete:
        case KeyRight:
        case KeyLeft:
        case KeyDown:
        case KeyUp:
        case KeyHome:
        case KeyEnd:
            return d;
        default:
            return KeyIgnored;
    }
}

int CellCount(const TextMap& map) { return (int)map.cells.size(); }

float CellX(const TextMap& map, int i) { return map.cells[std::clamp(i, 0, CellCount(map) - 1)].x; }

void MarkInsert(TextMap& map, int i, int mark)
{
    if (i >= 0 && i < CellCount(map)) map.cells[i].insertMark = mark;
}

void MarkDelete(TextMap& map, int from, int to)
{
    for (int i = std::max(from, 0); i < std::min(to, CellCount(map)); i++) map.cells[i].deleteMark = 1;
}

void MoveVertical(TextMap& map, UITextSelection& s, bool down, bool shift)
{
    if (map.lines.empty() || map.cells.empty()) return;
    const int last = (int)map.lines.size() - 1;
    int held = LineOfCell(map, shift ? s.caret : s.end);
    int target;
    if (down)
        target = held < 0 || held >= last ? last : held + 1;
    else
        target = std::max((held < 0 ? last : held) - 1, 0);
    // The column comes from the anchor's x when extending, otherwise from end's x.
    const int k = ColumnSearch(map, map.lines[target], CellX(map, shift ? s.anchor : s.end));
    shift ? ExtendSel(s, k) : CollapseSel(s, k);
}

// Home goes to the first cell of the caret's line and End to its last cell, pulled back before the
// CR when that cell is the LF of a CR LF pair.
void MoveHomeEnd(TextMap& map, UITextSelection& s, bool home, bool shift)
{
    if (map.lines.empty()) return;
    int line = LineOfCell(map, s.caret);
    if (line < 0) line = (int)map.lines.size() - 1;
    const int k = home ? map.lines[line].first : OutOfCrLf(map, map.lines[line].second);
    shift ? ExtendSel(s, k) : CollapseSel(s, k);
}

// One position right or left, over a CR LF pair as over one byte.
int StepRight(const TextMap& map, int k) { return SplitsCrLf(map, k + 1) ? k + 2 : k + 1; }
// With CR at 5 and LF at 6, StepLeft(7) tries 6, which splits the pair, and gives 5.
int StepLeft(const TextMap& map, int k) { return OutOfCrLf(map, k - 1); }

void Move(TextMap& map, int e, bool shift)
{
    const int n = CellCount(map);
    for (UITextSelection& s : map.selections)
    {
        switch (e)
        {
            case KeyRight:
                // Right and left stop at the end cell and at 0; without Shift a selection
                // collapses one step from its start, so [2, 6] with Right gives a caret at 3.
                if (shift && s.caret < n - 1) ExtendSel(s, StepRight(map, s.caret));
                if (!shift && s.start < n - 1) CollapseSel(s, StepRight(map, s.start));
                break;
            case KeyLeft:
                if (shift && s.caret > 0) ExtendSel(s, StepLeft(map, s.caret));
                if (!shift && s.start > 0) CollapseSel(s, StepLeft(map, s.start));
                break;
            case KeyDown:
            case KeyUp:
                MoveVertical(map, s, e == KeyDown, shift);
                break;
            default:
                MoveHomeEnd(map, s, e == KeyHome, shift);
                break;
        }
    }
    // Home and End do not set caretMoved, so they leave the blink clock running.
    if (e != KeyHome && e != KeyEnd) map.caretMoved = 1;
}

std::string CellBytes(const TextMap& map, const UITextSelection& s)
{
    std::string out;
    for (int i = std::max(s.start, 0); i < std::min(s.end, CellCount(map) - 1); i++)
        out.push_back(map.cells[i].ch);
    return out;
}

// Selected bytes, several selections joined by the separator; nothing when nothing is selected
// (the clipboard keeps what it holds).
void Copy(const TextMap& map, const std::string& separator)
{
    std::string out;
    for (size_t k = 0; k < map.selections.size(); k++)
    {
        std::string bytes = CellBytes(map, map.selections[k]);
        if (bytes.empty()) continue;
        out += bytes;
        if (k + 1 < map.selections.size()) out += separator;
    }
    if (!out.empty()) UISetClipboard(out);
}

// Marks an insertion of `length` bytes at every selection, replacing selected cells. A map
// with cells but no selection takes it at the end.
void MarkReplace(TextMap& map, int length)
{
    const int n = CellCount(map);
    // Without a selection the insertion goes before the end cell, which is the end of the text.
    if (map.selections.empty()) map.selections.push_back(BareCaret(n - 1));
    for (UITextSelection& s : map.selections)
    {
        // A bare caret gets the insertion before its cell; caretAdvance is shared by the whole
        // map, so with several selections the last one to set it wins.
        if (s.start == s.end)
        {
            const int k = std::clamp(s.start, 0, n - 1);
            MarkInsert(map, k, InsertBefore);
            CollapseSel(s, k);
            map.caretAdvance = length;
            continue;
        }
        // A selection's cells are deleted and the insertion is attached after the cell before it;
        // caretAdvance is set only when the selection starts at 0.
        MarkDelete(map, s.start, s.end);
        CollapseSel(s, s.start);
        MarkInsert(map, std::clamp(s.start - 1, 0, n - 1), InsertAfter);
        if (s.start == 0) map.caretAdvance = length;
    }
}

void Insert(TextMap& map, const std::string& text, std::string& insertText, int emptyMapCaret)
{
    // An empty map gets one caret at emptyMapCaret, which is 1 for a typed byte or
    // UIClipboardSize(true) for a paste.
    if (map.cells.empty())
        map.selections = {BareCaret(emptyMapCaret)};  // the rebuild takes insertText as the text
    else
        MarkReplace(map, (int)text.size());
    insertText = text;
    map.changeState = 1;
}

void Paste(TextMap& map, int newlineType, std::string& insertText)
{
    std::string clip = UIGetClipboard();
    if (clip.empty()) return;
    const int count = UIClipboardSize(true);
    // Pasted line breaks are converted to the text's own newline type before insertion.
    UIConformNewlines(clip, newlineType);
    Insert(map, clip, insertText, count);
}

// A caret or selection at cell 0 collapses before the text, so the rebuild leaves it at 0.
void Backspace(TextMap& map, std::string& insertText)
{
    // With no cells there is nothing to delete: the caret resets to 0 and changeState is left
    // alone.
    if (map.cells.empty())
    {
        map.selections = {UITextSelection{0, 0, 0, 0, 0, false}};
        map.caretAdvance = 0;
        insertText.clear();
        return;
    }
    map.changeState = 1;
    // With no selection, the change is flagged but no cell is marked.
    if (map.selections.empty())
    {
        map.caretAdvance = 1;
        return;
    }
    const UITextSelection& only = map.selections[0];
    // caretAdvance is 0 only for a single bare caret at 0, where nothing gets deleted.
    map.caretAdvance = map.selections.size() > 1 || only.start != 0 || only.end != 0 ? 1 : 0;
    for (UITextSelection& s : map.selections)
    {
        // A bare caret takes the byte before it, or the whole CR LF pair before it.
        const int from = s.start > 0 && s.start == s.end ? StepLeft(map, s.start) : s.start;
        MarkDelete(map, from, s.end);
        // A caret at 4 marks cell 3 and collapses to 2 with caretAdvance 1; with a CR LF at cells
        // 3 and 4 and the caret at 5, both cells are marked and the caret collapses to 2.
        CollapseSel(s, from - 1);
    }
}

void Delete(TextMap& map)
{
    for (UITextSelection& s : map.selections)
    {
        // A bare caret deletes one step forward, a whole CR LF pair at once, while a selection
        // deletes its own cells; each then collapses to start - 1 with caretAdvance 1.
        MarkDelete(map, s.start, s.start == s.end ? StepRight(map, s.start) : s.end);
        CollapseSel(s, s.start - 1);
    }
    map.caretAdvance = 1;
    map.changeState = 1;
}

void LineBreak(TextMap& map, const std::string& separator, std::string& insertText)
{
    // The separator is inserted before each selection's start, and each selection collapses there.
    insertText = separator;
    for (UITextSelection& s : map.selections)
    {
        MarkInsert(map, s.start, InsertBefore);
        CollapseSel(s, s.start);
    }
    map.changeState = 1;
    map.caretAdvance = (int)separator.size();  // past the whole separator, CR LF included
    // Code mode leaves the indentation of the new line to the rebuild.
    if (map.editMode == EditCode) map.pendingAction = ActionIndentedBreak;
}

// Only NewlineLF gives a bare LF; CR, CRLF and NewlineNone all give CR LF.
std::string Separator(int newlineType) { return newlineType == NewlineLF ? "\n" : "\r\n"; }

void SetAction(TextMap& map, int action)
{
    map.pendingAction = action;
    map.changeState = 1;
}

void CtrlKey(TextMap& map, int e, int newlineType, std::string& insertText)
{
    const int n = CellCount(map);
    switch (e)
    {
        case KeyA:
            // Selects cells 0 to n - 1, which is every text byte but not the end cell, with the
            // caret at the end.
            map.selections = {UITextSelection{0, n - 1, 0, n - 1, 0, true}};
            break;
        case KeyC:
            Copy(map, Separator(newlineType));
            break;
        case KeyX:
            Copy(map, Separator(newlineType));
            for (const UITextSelection& s : map.selections) MarkDelete(map, s.start, s.end);
            map.changeState = 1;
            break;
        case KeyV:
            Paste(map, newlineType, insertText);
            break;
        case '/':
            SetAction(map, ActionToggleComment);
            break;
        case '[':
            SetAction(map, ActionUnindent);
            break;
        // FilterKey lets only ']' reach this default, so Ctrl+] indents.
        default:
            SetAction(map, ActionIndent);
            break;
    }
}

void PlainKey(TextMap& map, int e, int newlineType, std::string& insertText)
{
    const bool shift = UILibIS->Shift;
    switch (e)
    {
        case '\t':
            // Shift+Tab unindents, and Tab over two or more line starts indents them; otherwise a
            // literal tab is inserted.
            if (shift)
                SetAction(map, ActionUnindent);
            else if (GetSelectedLineStarts(map).size() >= 2)
                SetAction(map, ActionIndent);
            else
                Insert(map, std::string(1, '\t'), insertText, 1);
            break;
        case KeyRight:
        case KeyLeft:
        case KeyDown:
        case KeyUp:
        case KeyHome:
        case KeyEnd:
            Move(map, e, shift);
            break;
        case KeyBackspace:
            Backspace(map, insertText);
            break;
        case KeyDelete:
            Delete(map);
            break;
        case KeyEnter:
        case '\n':
            // Enter breaks the line only while Alt is held; without Alt it does nothing.
            if (UILibIS->Alt) LineBreak(map, Separator(newlineType), insertText);
            break;
        default:
            Insert(map, std::string(1, (char)e), insertText, 1);
            break;
    }
}

}  // namespace

std::vector<int> GetSelectedLineStarts(TextMap& map)
{
    std::vector<int> starts;
    for (const UITextSelection& s : map.selections)
    {
        auto [la, lb] = GetTextSelRange(map, s.start, s.end);
        if (la < 0 || lb < 0 || la > lb) continue;
        for (int l = la; l <= lb; l++) starts.push_back(map.lines[l].first);
    }
    // std::unique drops only adjacent repeats, such as when consecutive selections share a line.
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

void UIKeyInputSS(TextMap& map, std::string&, int newlineType, std::string& insertText)
{
    // An unfocused map ignores keys, and a held key acts only when UIKeyRepeatFires allows it.
    if (!map.focused) return;
    const int e = FilterKey(map, GetKeyDown());
    if (e == KeyIgnored) return;
    if (!UIKeyRepeatFires(e, UILibIS->KeyState == InputPressed)) return;

    // Each key describes only its own edit: an insertion left from an earlier key would be
    // taken for this one's by the rebuild.
    map.caretAdvance = 0;
    insertText.clear();
    // An empty map's selections are dropped so that each edit takes its empty-map path.
    if (map.cells.empty()) map.selections.clear();
    // A caret the caller placed inside a CR LF pair would let the edit split it.
    for (UITextSelection& s : map.selections)
    {
        s.anchor = OutOfCrLf(map, s.anchor);
        s.caret = OutOfCrLf(map, s.caret);
        s.start = OutOfCrLf(map, s.start);
        s.end = OutOfCrLf(map, s.end);
    }
    if (UILibIS->Ctrl)
        CtrlKey(map, e, newlineType, insertText);
    else
        PlainKey(map, e, newlineType, insertText);
}

}  // namespace UILib
