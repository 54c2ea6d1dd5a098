// The free-function text-map toolkit: a TextMap value holds a text laid out byte by byte into
// cells and lines inside a box, with any number of selections. Input functions only mark an
// edit; UITextFromTM writes the new text and UIBuildLinTM lays it out into a new map.
//
// A caller's frame: UIKeyInputSS and UIMouseInputTM on the current map; when changeState is 1,
// UITextFromTM, then UIBuildLinTM on the new text, carrying over selections, focused, hitRect,
// blockedKeys and allowedKeys, then RecalibrateSel; then the drawing.
#pragma once

#include "uilib/UICodeTokenizer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace UILib
{

struct TextFormat
{
    int32_t auxColor = 0xFFFFFF;  // aux fields are the caller's: copied, never read
    uint32_t textColor = 0;
    std::string auxText1;
    std::string auxText2;
    float alignX = 0.0f;  // above 0.8 far end, above 0.2 centred, else near end
    float alignY = 0.5f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    int32_t auxValue = -1;
    int64_t auxPair = 0;
};

struct UITextSelection
{
    int32_t anchor = 0;
    int32_t caret = 0;
    int32_t start = 0;  // first selected cell
    int32_t end = 0;    // one past the last; start == end is a bare caret
    int32_t caretShift = 0;
    bool caretAtEnd = true;
};

enum EditMode : int32_t
{
    EditPlain = 0,
    EditCode = 1  // a typed line break is followed by automatic indentation
};

enum PendingAction : int32_t
{
    ActionNone = 0,
    ActionIndent = 1,
    ActionUnindent = 2,
    ActionToggleComment = 3,
    ActionIndentedBreak = 5
};

enum NewlineType : int
{
    NewlineNone = -1,
    NewlineLF = 0,
    NewlineCR = 1,
    NewlineCRLF = 2
};

// The format fields come first in the map's own right (map.alignX, map.textColor, ...).
struct TextMap : TextFormat
{
    std::vector<CharCell> cells;  // one per byte, then an end cell when the text is not empty
    std::vector<std::pair<int32_t, int32_t>> lines;  // {first cell, last cell}, both inclusive
    std::vector<UITextSelection> selections;

    float lineHeight = 0.0f;
    float charWidth = 0.0f;  // width of line-break and end cells; sets the caret width
    int32_t editMode = EditPlain;
    int32_t focused = 0;
    int32_t changeState = 2;  // 1 after an edit; the caret blinks only while it is 0
    int32_t caretMoved = 0;
    int32_t lineCount = 0;
    float maxLineWidth = 0.0f;
    float textHeight = 0.0f;
    std::array<int32_t, 4> fonts = {0, 0, 0, 0};  // regular, bold, italic, bold italic
    float scale = 1.0f;
    ImRect box = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect hitRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);  // the caller sets it
    glm::vec2 textInset = glm::vec2(0.0f, 0.0f);
    float minLineX = FLT_MAX;
    float textTop = 0.0f;
    glm::vec2 columnDragStart = glm::vec2(0.0f, 0.0f);
    int32_t dragState = 0;        // 2 while the left button drags a selection
    int32_t columnDragState = 0;  // 2 while the middle button drags a column selection
    int32_t columnDragPastEnd = 0;
    int32_t caretAdvance = 0;
    int32_t pendingAction = ActionNone;
    std::unordered_set<int32_t> blockedKeys;
    std::unordered_set<int32_t> allowedKeys;  // when not empty, other printable keys are ignored
};

inline void CollapseSel(UITextSelection& s, int k)
{
    s.anchor = s.caret = s.start = s.end = k;
    s.caretAtEnd = true;
}
inline void ExtendSel(UITextSelection& s, int k)
{
    s.caret = k;
    s.caretAtEnd = s.anchor < k;
    s.start = s.anchor < k ? s.anchor : k;
    s.end = s.anchor < k ? k : s.anchor;
}
inline UITextSelection BareCaret(int k)
{
    UITextSelection s;
    CollapseSel(s, k);
    return s;
}

// Layout
TextMap UIBuildLinTM(ImRect box, std::string& text, std::array<int32_t, 4> fonts, int editMode,
                     glm::vec2 point, TextFormat format, float scale);
int UIGetNewlineType(const std::string& text);
void UIConformNewlines(std::string& text, int type);
std::pair<int32_t, int32_t> GetTextSelRange(TextMap& map, int a, int b);
void RecalibrateSel(TextMap& map);
// Index of the first line range holding cell i, or -1.
int LineOfCell(const TextMap& map, int i);
// Caret position for x (relative to the box) in a line range.
int ColumnSearch(const TextMap& map, std::pair<int32_t, int32_t> line, float x);
// A CR LF pair is one line break laid out as two cells: position k splits it when it stands
// between them. OutOfCrLf moves such a position back before the CR.
bool SplitsCrLf(const TextMap& map, int k);
int OutOfCrLf(const TextMap& map, int k);

// Keyboard
void UIKeyInputSS(TextMap& map, std::string& text, int newlineType, std::string& insertText);
std::vector<int> GetSelectedLineStarts(TextMap& map);

// Text rebuild
std::string UITextFromTM(TextMap& map, std::string& insertText, std::string& text, int newlineType);
std::string GetPythonIndent(int pos, TextMap& map, int& key);

// Mouse and words
void UIMouseInputTM(TextMap& map);
void DoubleClickTM(TextMap& map);
std::string UIGetWordAtPosition(TextMap& map, glm::vec2 point, int& wordStart, int& wordEnd, int& line);
std::string UIGetWordAtCaret(TextMap& map, int& wordStart, int& wordEnd, const std::vector<int>& delimiters);

// Drawing and search
void UIDrawSyntaxColorTM(TextMap& map);
void UIDrawFormatTM(TextMap& map);
void UIDrawSelection(TextMap& map);
void UIDrawCaret(TextMap& map);
void UIDebugTextMap(TextMap& map);
void UITermOccurrences(TextMap& map, std::string term);
void UIHighlightOccurrences(TextMap& map);

}  // namespace UILib
