// UITextMap edit operations (every caret at once) and the optional edit history.
#include "uilib/UITextMap.h"

#include "uilib/UITextView.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

using TextView::IsBlank;

// New records carry only their byte; slot -1 makes the layout give them the slot of the
// character before the insertion point.
static std::vector<UITextMap::CharData> MakeChars(const std::string& text)
{
    std::vector<UITextMap::CharData> out(text.size());
    for (size_t i = 0; i < text.size(); i++)
    {
        out[i].ch = (uint8_t)text[i];
        out[i].slot = -1;
    }
    return out;
}

static void Reserve(std::vector<UITextMap::CharData>& chars, size_t wanted)
{
    // Rounds the wanted size up to a multiple of 1024, so 1500 becomes 2048 and 1024 stays 1024.
    // Capacity only ever grows, so a run of small inserts does not reallocate on every one.
    wanted = (wanted + 1023) / 1024 * 1024;
    if (wanted > chars.capacity()) chars.reserve(wanted);
}

// ---------------------------------------------------------------------------------------------
// History. Operations nest (typing removes the selection, inserts, then places the carets):
// the outermost one records the whole keystroke as one step, so undo restores text and carets.

void UITextMap::BeginHistory()
{
    // With history off, no call records anything. The depth counter lets only the outermost call
    // clear the pending step. It also snapshots the carets from before any edit, and undo returns
    // to them.
    if (!recordHistory) return;
    if (historyDepth++ > 0) return;
    pendingDo.actions.clear();
    pendingUndo.actions.clear();
    pendingUndo.carets = selections;
}

void UITextMap::EndHistory()
{
    // An unmatched call at depth 0 is ignored. Only the call that brings the depth back to 0
    // closes the step. The do side keeps the carets after the edit and the undo side the carets
    // before it. The step is pushed onto both stacks together, so doHistory[i] and undoHistory[i]
    // always describe the same step.
    if (!recordHistory || historyDepth == 0) return;
    if (--historyDepth > 0) return;
    pendingDo.carets = selections;
    doHistory.push_back(std::move(pendingDo));
    undoHistory.push_back(std::move(pendingUndo));
    // The pending steps were moved from, so they are reset before the next BeginHistory fills
    // them.
    pendingDo = ActionData();
    pendingUndo = ActionData();
}

void UITextMap::RecordRemoval(int from, int to)
{
    if (!recordHistory) return;
    // Must run before the erase, because it copies records [from, to) while they still exist. In
    // an action, from < to means remove [from, to). A to of -1 means insert the saved records at
    // from.
    pendingDo.actions.push_back({from, to, {}});
    pendingUndo.actions.push_back(
        {from, -1, std::vector<CharData>(chars.begin() + from, chars.begin() + to)});
}

void UITextMap::RecordInsertion(int at, int count)
{
    if (!recordHistory) return;
    // Must run after the insert, so that the copied records are the inserted ones. Redo re-inserts
    // them, and undo removes [at, at + count).
    pendingDo.actions.push_back(
        {at, -1, std::vector<CharData>(chars.begin() + at, chars.begin() + at + count)});
    pendingUndo.actions.push_back({at, at + count, {}});
}

static void ReplayActions(std::vector<UITextMap::CharData>& chars, const UITextMap::ActionData& step,
                          bool reverse)
{
    auto apply = [&](const UITextMap::ActionData::Action& a)
    {
        int n = (int)chars.size();
        if (a.from < 0) return;
        // Clamped to the last valid index: the terminator is never removed and nothing lands after it.
        if (a.from < a.to)
        {
            // An action with a negative from is skipped. The removal end is capped at the last
            // record. For example, with 10 records, [7, 10) erases [7, 9) and keeps the
            // terminator, while [7, 12) fails the a.to <= n test and erases nothing.
            int to = std::min(a.to, n - 1);
            if (a.to <= n && a.from < to) chars.erase(chars.begin() + a.from, chars.begin() + to);
        }
        else if (!a.chars.empty() && a.from <= n)
        {
            // The insertion point is capped at n - 1, so saved records always land before the last
            // record.
            chars.insert(chars.begin() + std::min(a.from, n - 1), a.chars.begin(), a.chars.end());
        }
    };
    // Actions inside a step are recorded in the order the edits happened, and each one's indices
    // assume the earlier ones were applied. Undo therefore replays them last-first, redo
    // first-last.
    if (reverse)
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) apply(*it);
    else
        for (const auto& a : step.actions) apply(a);
}

void UITextMap::ExecuteDoActions(const std::vector<ActionData>& steps)
{
    for (const ActionData& step : steps)
    {
        // Each step carries its own carets: the after-edit carets for redo, the before-edit carets
        // for undo. After several steps, the last step applied decides the selections.
        selections = step.carets;
        ReplayActions(chars, step, false);
    }
    RebuildTextMap();
    // Replay may have been clamped, so every caret is capped at maxI as it stands after the
    // rebuild.
    for (SelectionData& s : selections)
    {
        s.anchor = std::min(s.anchor, maxI);
        s.start = std::min(s.start, maxI);
        s.end = std::min(s.end, maxI);
    }
}

void UITextMap::ExecuteUndoActions(const std::vector<ActionData>& steps)
{
    // Undo walks the steps newest-first, the reverse of the order in which they were made.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    {
        selections = it->carets;
        ReplayActions(chars, *it, true);
    }
    RebuildTextMap();
    for (SelectionData& s : selections)
    {
        s.anchor = std::min(s.anchor, maxI);
        s.start = std::min(s.start, maxI);
        s.end = std::min(s.end, maxI);
    }
}

// ---------------------------------------------------------------------------------------------
// Edits

std::vector<int> UITextMap::RemoveSelectionFromText()
{
    BeginHistory();
    std::vector<int> result;
    // Selections are removed in list order. Each removal shifts every later selection and every
    // caret already collected. For example, with [2, 5) and [8, 10), the first removes 3 records
    // and the second becomes [5, 7). Both ends are clamped before the last record, so the
    // terminator survives.
    for (size_t i = 0; i < selections.size(); i++)
    {
        const int last = (int)chars.size() - 1;
        int s = std::clamp(selections[i].start, 0, last);
        int e = std::clamp(selections[i].end, 0, last);
        // An empty selection removes nothing and reports its own unclamped start as its caret.
        if (s >= e)
        {
            result.push_back(selections[i].start);
            continue;
        }
        int len = e - s;
        // Positions after s move back by the removed length. Positions inside the removed span
        // collapse to s, which the max keeps.
        auto move = [&](int32_t& v)
        {
            if (v > s) v = std::max(v - len, s);
        };
        for (size_t j = i + 1; j < selections.size(); j++)
        {
            move(selections[j].anchor);
            move(selections[j].start);
            move(selections[j].end);
        }
        for (int& r : result) move(r);
        result.push_back(s);
        RecordRemoval(s, e);
        chars.erase(chars.begin() + s, chars.begin() + e);
    }
    // Keeps only the last occurrence of each caret, so carets that collapsed onto one spot yield
    // one caret. For example, {2, 2, 5} becomes {2, 5}.
    std::vector<int> unique;
    for (size_t i = 0; i < result.size(); i++)
        if (std::find(result.begin() + i + 1, result.end(), result[i]) == result.end())
            unique.push_back(result[i]);
    // Marked as edited even when no selection had a span.
    changed = 1;
    EndHistory();
    return unique;
}

// Inserts texts[i] at carets[i] (each clamped before the terminator), moving the other carets;
// returns the carets placed after their inserted text.
std::vector<int> UITextMap::InsertPerCaret(const std::vector<int>& carets,
                                           const std::vector<std::string>& texts)
{
    std::vector<int> out = carets;
    size_t total = 0;
    for (const std::string& t : texts) total += t.size();
    Reserve(chars, chars.size() + total);
    for (size_t i = 0; i < out.size(); i++)
    {
        int len = (int)texts[i].size();
        // Each caret is clamped to at most the last index, so text goes before the terminator. The
        // texts vector must have at least as many entries as there are carets.
        int p = std::clamp(out[i], 0, (int)chars.size() - 1);
        if (len > 0)
        {
            std::vector<CharData> add = MakeChars(texts[i]);
            chars.insert(chars.begin() + p, add.begin(), add.end());
            RecordInsertion(p, len);
            // Only carets strictly after p shift. For example, carets {2, 6} with "ab": the first
            // insert moves the second caret to 8, the first ends at 4, and the second then ends at
            // 10.
            for (size_t j = 0; j < out.size(); j++)
                if (j != i && out[j] > p) out[j] += len;
        }
        out[i] = p + len;
    }
    return out;
}

void UITextMap::InsertOrReplace(const std::string& text)
{
    BeginHistory();
    // The nested RemoveSelectionFromText joins this step, so deleting the selection and typing
    // undo as one keystroke. An empty text only deletes.
    std::vector<int> carets = RemoveSelectionFromText();
    if (!text.empty()) carets = InsertPerCaret(carets, std::vector<std::string>(carets.size(), text));
    SetCarets(carets);
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

void UITextMap::MultiInsertOrReplace(std::vector<Edit>& edits)
{
    if (edits.empty()) return;
    BeginHistory();
    // Tuples sort by position, then end position, then text, so edits run left to right. Each edit
    // then shifts the later edits and the selections by its own length change.
    std::sort(edits.begin(), edits.end());
    // Reserves room for about 10 new records per edit, a rough guess rather than an exact count.
    Reserve(chars, chars.size() + 10 * edits.size());
    for (size_t i = 0; i < edits.size(); i++)
    {
        auto& [position, endPosition, text] = edits[i];
        int last = (int)chars.size() - 1;
        if (position < endPosition)
        {
            int a = std::clamp(position, 0, last);
            int b = std::clamp(endPosition, 0, last);
            int len = b - a;
            if (len > 0)
            {
                // Later edits and selections inside the removed span collapse to its start a;
                // those after it move back by len.
                auto move = [&](int& v)
                {
                    if (v > a) v = std::max(v - len, a);
                };
                for (size_t j = i + 1; j < edits.size(); j++)
                {
                    move(std::get<0>(edits[j]));
                    move(std::get<1>(edits[j]));
                }
                for (SelectionData& s : selections)
                {
                    move(s.anchor);
                    move(s.start);
                    move(s.end);
                }
                RecordRemoval(a, b);
                chars.erase(chars.begin() + a, chars.begin() + b);
            }
        }
        if (!text.empty())
        {
            int p = std::clamp(position, 0, (int)chars.size() - 1);
            int h = (int)text.size();
            for (size_t j = i + 1; j < edits.size(); j++)
            {
                if (std::get<0>(edits[j]) > p) std::get<0>(edits[j]) += h;
                if (std::get<1>(edits[j]) > p) std::get<1>(edits[j]) += h;
            }
            for (SelectionData& s : selections)
            {
                // A collapsed caret at or after p moves past the inserted text. For a span, only
                // the ends strictly after p move, so a span that starts at p grows to cover the
                // insertion.
                if (s.start == s.end)
                {
                    if (s.start >= p)
                    {
                        s.anchor += h;
                        s.start += h;
                        s.end += h;
                    }
                }
                else
                {
                    if (s.anchor > p) s.anchor += h;
                    if (s.start > p) s.start += h;
                    if (s.end > p) s.end += h;
                }
            }
            std::vector<CharData> add = MakeChars(text);
            chars.insert(chars.begin() + p, add.begin(), add.end());
            RecordInsertion(p, h);
        }
    }
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

void UITextMap::NestNewline()
{
    BeginHistory();
    std::vector<int> carets = RemoveSelectionFromText();
    std::vector<std::string> texts;
    for (int caret : carets)
    {
        int p = std::clamp(caret, 0, (int)chars.size() - 1);
        std::string indent;  // reversed while walking left
        int lastNonBlank = -1;
        // Walks left to the previous '\n', so wrapped lines count as one line. Each non-blank
        // clears indent, so at the end indent holds only the line's leading blanks. lastNonBlank
        // is the nearest non-blank before the caret.
        for (int k = p - 1; k >= 0; k--)
        {
            uint8_t c = chars[k].ch;
            if (c == '\n') break;
            if (IsBlank(c))
            {
                indent.push_back((char)c);
            }
            else
            {
                if (lastNonBlank < 0) lastNonBlank = c;
                indent.clear();
            }
        }
        std::reverse(indent.begin(), indent.end());
        std::string text = "\n" + indent;
        // For example, with the caret at the end of "\tif (x) {" and '{' in nestChars, the
        // inserted text is "\n\t\t".
        if (lastNonBlank >= 0 &&
            std::find(nestChars.begin(), nestChars.end(), (char)lastNonBlank) != nestChars.end())
            text.push_back('\t');
        texts.push_back(text);
    }
    // Each caret gets its own indentation, decided before anything was inserted.
    carets = InsertPerCaret(carets, texts);
    SetCarets(carets);
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

void UITextMap::TabIndent(bool indent)
{
    std::vector<int> selected = GetSelectedLines();
    std::vector<int> kept;
    for (int l : selected)
    {
        int f = lines[l].first;
        // Only lines that start a logical line are kept: the first record, or one after '\n'.
        // Wrapped continuation lines are not indented.
        if (f == 0 || chars[f - 1].ch == '\n') kept.push_back(l);
    }
    if (kept.empty()) return;
    BeginHistory();
    int shift = 0;  // length change of the lines already rewritten
    for (int l : kept)
    {
        // lines[] still holds the layout from before this call, so the running length change is
        // added. This is correct only while the kept lines come in ascending order.
        int d = lines[l].first + shift;
        int c = d + lines[l].count;
        int s = 0, t = 0;
        for (int k = d; k < c && k < (int)chars.size() - 1 && IsBlank(chars[k].ch); k++)
            (chars[k].ch == ' ' ? s : t)++;
        int w = s + 4 * t;
        // A tab counts as 4 columns, and the whole leading run is replaced by L tabs. For 6
        // spaces, w is 6: indent gives 6 / 4 + 1 = 2 tabs, and outdent gives ceil(1.5) - 1 = 1.
        // Outdenting w = 0 gives -1, which is raised to 0.
        int L = indent ? w / 4 + 1 : (int)std::ceil(w / 4.0) - 1;
        L = std::max(L, 0);
        if (s + t > 0)
        {
            RecordRemoval(d, d + s + t);
            chars.erase(chars.begin() + d, chars.begin() + d + s + t);
        }
        if (L > 0)
        {
            std::vector<CharData> tabs = MakeChars(std::string(L, '\t'));
            chars.insert(chars.begin() + d, tabs.begin(), tabs.end());
            RecordInsertion(d, L);
        }
        int v = L - s - t;
        shift += v;
        int G = indent ? d : d + v;
        int last = (int)chars.size() - 1;
        // Selections wholly after G shift by v. One that straddles G keeps its start and moves its
        // end. Its anchor moves only when it sits on the end side.
        for (SelectionData& sel : selections)
        {
            if (sel.end <= G) continue;
            if (sel.start > G)
            {
                sel.anchor += v;
                sel.start += v;
                sel.end += v;
            }
            else
            {
                if (sel.anchor > sel.start) sel.anchor += v;
                sel.end += v;
            }
            // Never past the terminator.
            sel.anchor = std::clamp(sel.anchor, 0, last);
            sel.start = std::clamp(sel.start, 0, last);
            sel.end = std::clamp(sel.end, 0, last);
        }
    }
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

// Wraps every selection in open ... close and leaves a caret after each closing character.
static void WrapSelections(UITextMap& m, char open, char close)
{
    std::vector<UITextMap::Edit> edits;
    std::vector<int> ends;
    for (const UITextMap::SelectionData& s : m.selections)
    {
        // Records whose textIndex is -1 are left out of the copied text.
        std::string text(1, open);
        for (int k = s.start; k < s.end && k < (int)m.chars.size(); k++)
            if (m.chars[k].textIndex != -1) text.push_back((char)m.chars[k].ch);
        text.push_back(close);
        edits.emplace_back(s.start, s.end, text);
        ends.push_back(s.end);
    }
    // The carets are collapsed onto the selection ends before the edit. For a selection [3, 6) and
    // quote characters, removal takes the caret from 6 back to 3. Inserting the 5 records "abc"
    // plus two quotes then carries it to 8, just after the closing character.
    m.SetCarets(ends);
    m.MultiInsertOrReplace(edits);
    ends.clear();
    // The carets are read back after the edit and set again as bare carets.
    for (const UITextMap::SelectionData& s : m.selections) ends.push_back(s.end);
    m.SetCarets(ends);
}

void UITextMap::QuoteSelection(char q)
{
    if (selections.empty())
    {
        InsertOrReplace(std::string(1, q));
        return;
    }
    int bare = 0, spans = 0;
    for (const SelectionData& s : selections) (s.start == s.end ? bare : spans)++;
    // Bare carets mixed with spans, like the other plain cases below, type the character normally.
    if (bare > 0 && spans > 0)
    {
        InsertOrReplace(std::string(1, q));
        return;
    }
    if (spans > 0)
    {
        BeginHistory();
        WrapSelections(*this, q, q);
        EndHistory();
        return;
    }
    if (q != '"')
    {
        InsertOrReplace(std::string(1, q));
        return;
    }
    BeginHistory();
    std::vector<int> carets = RemoveSelectionFromText();
    std::vector<std::string> texts;
    std::vector<int> moves;
    const std::string one(1, q), pair(2, q);
    for (int caret : carets)
    {
        int c = Clamp(caret);
        const LineData& line = lines[std::clamp(chars[c].line, 0, lineCount - 1)];
        int f = line.first, e = line.first + line.count;
        int before = 0;
        for (int k = f; k < c; k++) before += chars[k].ch == (uint8_t)q;
        bool atQuote = chars[c].ch == (uint8_t)q;
        bool afterQuote = c > 0 && chars[c - 1].ch == (uint8_t)q;
        std::string text = one;
        int move = 0;
        // An odd count of quotes before the caret on its line means the caret is inside a string.
        // There, a quote right at the caret is skipped over. With an odd count after the caret and
        // no quote just before it, a pair is inserted instead. Outside a string and away from any
        // quote, a pair is inserted. For example, "x = " gives a pair with the caret between the
        // two quotes.
        if (before % 2 == 1)
        {
            if (atQuote)
            {
                text.clear();
                move = 1;
            }
            else if (!afterQuote)
            {
                int afterCount = 0;
                for (int k = c; k < e; k++) afterCount += chars[k].ch == (uint8_t)q;
                if (afterCount % 2 == 1)
                {
                    text = pair;
                    move = -1;
                }
            }
        }
        else if (!atQuote && !afterQuote)
        {
            text = pair;
            move = -1;
        }
        texts.push_back(text);
        moves.push_back(move);
    }
    std::vector<int> placed = InsertPerCaret(carets, texts);
    // placed sits after the inserted text. A move of -1 puts the caret between a pair, and +1
    // steps over the existing quote.
    for (size_t i = 0; i < placed.size(); i++) placed[i] += moves[i];
    SetCarets(placed);
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

void UITextMap::BracketSelection(char b)
{
    if (selections.empty())
    {
        InsertOrReplace(std::string(1, b));
        return;
    }
    int bare = 0, spans = 0;
    for (const SelectionData& s : selections) (s.start == s.end ? bare : spans)++;
    char open = 0, close = 0;
    switch (b)
    {
        case '(':
        case ')':
            open = '(';
            close = ')';
            break;
        case '[':
        case ']':
            open = '[';
            close = ']';
            break;
        default:
            open = '{';
            close = '}';
            break;
    }
    if (b == open)
    {
        if (spans == 0)
        {
            BeginHistory();
            InsertOrReplace(std::string{open, close});
            std::vector<int> carets;
            // Carets sit after the inserted pair, so one step back puts them between the brackets.
            // For example, a caret at 5 ends at 6. Being inside the outer step, this caret move is
            // what the step's redo carets record.
            for (const SelectionData& s : selections) carets.push_back(s.end - 1);
            SetCarets(carets);
            EndHistory();
        }
        else if (bare == 0)
        {
            BeginHistory();
            WrapSelections(*this, open, close);
            EndHistory();
        }
        else
        {
            InsertOrReplace(std::string(1, b));
        }
        return;
    }
    // A closing character with spans replaces them. With bare carets, below, it may step over an
    // existing closer.
    if (spans > 0)
    {
        InsertOrReplace(std::string(1, b));
        return;
    }
    BeginHistory();
    std::vector<int> carets = RemoveSelectionFromText();
    std::vector<std::string> texts;
    std::vector<int> moves;
    for (int caret : carets)
    {
        int c = Clamp(caret);
        const LineData& line = lines[std::clamp(chars[c].line, 0, lineCount - 1)];
        bool skip = false;
        // The caret steps over a matching closer only when its line has more openers than closers
        // to its left. For example, typing ')' in "f(x" just before an existing ")" moves past it
        // instead of inserting.
        if (chars[c].ch == (uint8_t)b && c > line.first)
        {
            int openers = 0, closers = 0;
            for (int k = c - 1; k >= line.first; k--)
            {
                openers += chars[k].ch == (uint8_t)open;
                closers += chars[k].ch == (uint8_t)close;
            }
            skip = openers > closers;
        }
        texts.push_back(skip ? std::string() : std::string(1, b));
        moves.push_back(skip ? 1 : 0);
    }
    std::vector<int> placed = InsertPerCaret(carets, texts);
    for (size_t i = 0; i < placed.size(); i++) placed[i] += moves[i];
    SetCarets(placed);
    RebuildTextMap();
    changed = 1;
    EndHistory();
}

}  // namespace UILib
