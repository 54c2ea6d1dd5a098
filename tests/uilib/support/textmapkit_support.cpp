/*
 * Builds text maps through UIBuildLinTM with zero margins and a zero offset, and reads their cells
 * back as rows. KitEditor keeps text and a map together: each Key call feeds UIKeyInputSS. When
 * that pass reports a change, the text is rebuilt from the map and laid out again, with the
 * selection kept.
 */
#include "support/textmapkit_support.h"

#include "uilib/UIInputState.h"

#include <map>

namespace UITest
{

UILib::TextMap KitLayout(std::string text, ImRect box, bool wrap, UILib::TextFormat format)
{
    format.wrap = wrap;
    // The wrap argument overrides whatever wrap the format carried.
    return UILib::UIBuildLinTM(box, text, {0, 0, 0, 0}, UILib::EditPlain, glm::vec2(0, 0), format, 1.0f);
}

std::vector<std::string> KitRows(const UILib::TextMap& map)
{
    // A std::map keyed on y orders the rows top to bottom; characters join each row in cell order.
    std::map<float, std::string> rows;
    for (const UILib::CharCell& c : map.cells)
        if (c.kind != UILib::CellEnd) rows[c.y].push_back(c.ch);
    std::vector<std::string> out;
    for (auto& [y, row] : rows) out.push_back(row);
    return out;
}

KitEditor::KitEditor(std::string t, int mode, int newline)
    : text(std::move(t)), newlineType(newline), editMode(mode)
{
    map = UILib::UIBuildLinTM(box, text, {0, 0, 0, 0}, editMode, glm::vec2(0, 0), UILib::TextFormat{}, 1.0f);
    map.focused = 1;
    map.hitRect = box;
}

void KitEditor::Caret(int k) { map.selections = {UILib::BareCaret(k)}; }

void KitEditor::Select(int anchor, int caret)
{
    UILib::UITextSelection s = UILib::BareCaret(anchor);
    UILib::ExtendSel(s, caret);
    map.selections = {s};
}

void KitEditor::Key(int key, int mods)
{
    UILib::InputStateData* is = UILib::UILibIS;
    is->Key = key;
    is->KeyState = 1;
    // The mods argument is a bit mask tested against KitShift, KitCtrl and KitAlt.
    is->Shift = mods & KitShift;
    is->Ctrl = mods & KitCtrl;
    is->Alt = mods & KitAlt;
    UILib::UIKeyInputSS(map, text, newlineType, insertText);
    // Input state is cleared so later code does not see this key as still held.
    is->Key = is->KeyState = 0;
    is->Shift = is->Ctrl = is->Alt = false;
    // Only when the key pass set changeState to 1 is the text rebuilt from the map and insertText,
    // counted and laid out again.
    if (map.changeState != 1) return;
    text = UILib::UITextFromTM(map, insertText, text, newlineType);
    rebuilds++;
    Relayout();
}

void KitEditor::Relayout()
{
    UILib::TextMap next =
        UILib::UIBuildLinTM(box, text, {0, 0, 0, 0}, editMode, glm::vec2(0, 0), UILib::TextFormat{}, 1.0f);
    // Selections, focus, hit rect and key filters carry over to the new map; RecalibrateSel then
    // fits the selections to its cells.
    next.selections = map.selections;
    next.focused = map.focused;
    next.hitRect = map.hitRect;
    next.blockedKeys = map.blockedKeys;
    next.allowedKeys = map.allowedKeys;
    UILib::RecalibrateSel(next);
    map = std::move(next);
}

// Returns -100 unless there is exactly one selection.
int KitEditor::CaretAt() const { return map.selections.size() == 1 ? map.selections[0].caret : -100; }

}  // namespace UITest
