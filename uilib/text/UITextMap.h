// UITextMap: the UI library's one text model. A byte string laid out glyph by glyph into
// lines inside a box, with any number of carets and selections, scrolling, mouse and keyboard
// editing and an optional edit history. Serves single-line inputs, auto-sized inputs,
// multi-line editors, a code editor and read-only views.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace UILib
{

struct UIFormatScroller;

enum UITextWrap : unsigned char
{
    UITextWrap_None = 0,
    UITextWrap_Word = 1,
    UITextWrap_Char = 2,
};

struct UIFontData
{
    int32_t font = 0;
    float scale = 1.0f;
    uint32_t color = 0x000000;
};

struct UITextFormat
{
    int32_t unused = -1;
    uint32_t selectionColor = 0xCCE1F1;
    uint32_t caretColor = 0x000000;
    float alignX = 0.0f;
    float alignY = 0.0f;
    unsigned char slotSelect1 = 0;
    unsigned char slotSelect2 = 0;
    bool underline = false;
    UITextWrap wrap = UITextWrap_None;
    std::vector<UIFontData> fonts;
};

// What every text view keeps besides its text: box, format, focus, scrolling, the pointer
// gestures and the key-repeat timer (the text map's and the listing's alike).
struct UITextViewState
{
    using TimePoint = std::chrono::system_clock::time_point;

    UITextFormat format;
    ImRect clipRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect textRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImRect box = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool noMouseSelect = false;
    bool manageFocus = true;
    bool focused = false;
    uint8_t changed = 0;  // 1 edited, 2 text replaced by Set, 3 focus changed; cleared by Draw
    UIFormatScroller* scroller = nullptr;
    double scrollFracX = 0.0;
    double scrollFracY = 0.0;
    bool dragScrollH = false;
    bool dragScrollV = false;
    int32_t scrollEventH = 0;
    int32_t scrollEventV = 0;
    float scrollBarWidth = 10.0f;
    float wheelStep = 60.0f;
    float minLineHeight = 0.0f;
    float maxLineHeight = 0.0f;
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float charWidth = 0.0f;
    bool dragSelecting = false;
    bool boxSelecting = false;
    glm::vec2 boxSelectStart = glm::vec2(0.0f);
    TimePoint blinkTime;
    TimePoint autoScrollTime;
    TimePoint keyTime;
    int32_t heldKey = 0;
    bool keyRepeating = false;
};

class UITextMap : public UITextViewState
{
public:
    enum ModeType : unsigned char
    {
        SingleLine = 0,
        AutoSize = 1,
        MultiLine = 2,
        Code = 3,
        ReadOnly = 4,
    };

    struct CharData
    {
        uint8_t ch = 0;
        int8_t slot = 0;
        float x = 0.0f;
        float advance = 0.0f;
        int32_t textIndex = 0;
        int32_t line = 0;
    };

    struct LineData
    {
        float y = 0.0f;
        float height = 0.0f;
        float width = 0.0f;
        int32_t first = 0;
        int32_t count = 0;
    };

    struct SelectionData
    {
        int32_t anchor = 0;
        int32_t start = 0;
        int32_t end = 0;
        bool caretAtEnd = true;
    };

    struct ActionData
    {
        struct Action
        {
            int32_t from = 0;
            int32_t to = 0;
            std::vector<CharData> chars;
        };
        std::vector<Action> actions;
        std::vector<SelectionData> carets;
    };

    // (position, endPosition, text): removes [position, endPosition), then inserts text.
    using Edit = std::tuple<int, int, std::string>;

    ModeType mode = MultiLine;
    std::vector<CharData> chars;
    bool noScroll = false;
    std::function<bool()> EnterFocus;
    std::function<bool(bool)> ExitFocus;
    std::function<bool(unsigned int&)> ValidateKey;
    std::function<unsigned char(unsigned char)> DispChar;
    std::function<bool(char)> IsDelimiter;
    std::function<void(std::vector<CharData>&)> ModifyFunction;
    bool modifyEnabled = false;
    std::function<void(std::vector<CharData>&)> CustomDrawBelow;
    bool customDrawEnabled = false;
    std::vector<char> nestChars;
    std::string commentPrefix;
    std::vector<ActionData> doHistory;
    std::vector<ActionData> undoHistory;
    bool recordHistory = false;
    std::vector<SelectionData> selections;
    std::vector<LineData> lines;
    int32_t lineCount = 0;
    int32_t firstVisibleLine = 0;
    int32_t lastVisibleLine = 0;
    ActionData pendingDo;
    ActionData pendingUndo;
    // Last valid record index of this map (number of records - 1); indices clamp into [0, maxI].
    int32_t maxI = 0;
    // The text was set while no ImGui font existed; it is laid out as soon as one does.
    bool layoutPending = false;
    int historyDepth = 0;  // nested edit operations record one history step

    UITextMap(unsigned char mode, const std::string& text, const UITextFormat& format, const ImRect& box);
    ~UITextMap() = default;

    // Content (UITextMap.cpp)
    void Set(const std::string& text, const ImRect& box, const UITextFormat& format);
    void Set(const std::string& text);
    void Set(std::vector<CharData> chars);
    void Set(std::vector<CharData> chars, const ImRect& box, const UITextFormat& format);
    void RebuildTextMap();
    void UpdateFormat(const UITextFormat& format);
    void UpdateRect(const ImRect& box);

    // Carets and selections
    void SetCarets(const std::vector<int>& indices);
    void SetCaretFromPos(glm::vec2 pos);
    void SetSelection(const std::vector<std::pair<int, int>>& ranges);
    std::vector<std::pair<int, int>> GetSelection() const;
    std::vector<int> GetSelectedLines() const;

    // Text queries
    std::string GetText() const;
    std::string GetNativeText() const;
    std::vector<std::pair<int, int>> GetMatches(const std::string& term, bool caseSensitive, int from,
                                                int to) const;
    static void ResetTime(TimePoint& t);

    // Positions, scrolling and focus
    void SetScrollX(float fraction);
    void SetScrollY(float fraction);
    void SyncOffsetX();
    void SyncOffsetY();
    void ShiftOffsetX(float dx);
    void ShiftOffsetY(float dy);
    void ShiftOffsetToChar(int index);
    float CharPosX(int index) const;
    float LinePosY(int line) const;
    float LineHeight(int line) const;
    ImRect GetTextBoundingBox() const;
    int GetActiveLine(float y) const;
    int GetActiveChar(glm::vec2 pos) const;
    bool CharVisible(int index) const;
    void SetFocus(bool focus);

    // Frame, drawing and mouse (UITextMapFrame.cpp)
    void Draw(ImRect& box, const ImRect& clip);
    void DrawSelection();
    void DrawChars();
    void DrawCaret(bool force);
    void DrawScroll();
    void MouseInput();

    // Keyboard (UITextMapKeys.cpp)
    void KeyInput();
    int Navigate(int index, bool forward);

    // Edits and history (UITextMapEdit.cpp)
    std::vector<int> RemoveSelectionFromText();
    void InsertOrReplace(const std::string& text);
    void MultiInsertOrReplace(std::vector<Edit>& edits);
    void NestNewline();
    void TabIndent(bool indent);
    void QuoteSelection(char q);
    void BracketSelection(char b);
    void ExecuteDoActions(const std::vector<ActionData>& steps);
    void ExecuteUndoActions(const std::vector<ActionData>& steps);

    // Records as the behaviour shared with UITextListing reads them (UITextView.h).
    using Index = int;
    int RecordCount() const { return (int)chars.size(); }
    uint8_t Byte(int i) const { return chars[i].ch; }
    int LineOf(int i) const { return chars[i].line; }
    int LineFirst(int l) const { return lines[l].first; }
    int LineEnd(int l) const { return lines[l].first + lines[l].count; }
    float LineWidth(int l) const { return lines[l].width; }
    float LineY(int l) const { return lines[l].y; }
    float RecordX(int i) const { return chars[i].x; }
    float Advance(int i) const { return chars[i].advance; }
    // Appends the text of records [from, to), leaving out synthetic ones.
    void AppendText(std::string& out, int from, int to) const;

    // Shared helpers
    int Clamp(int index) const { return index < 0 ? 0 : (index > maxI ? maxI : index); }
    int CaretOf(const SelectionData& s) const { return s.caretAtEnd ? s.end : s.start; }
    float TextTop() const;
    float LineLeft(int line) const;

private:
    int BaseSlot() const;
    void TakeFormat(const UITextFormat& format);
    bool FontsReady() const;
    void Layout();
    void ScrollStep(const ImRect& mouseArea);
    void CopySelection();
    void DeleteAtCarets(bool backward);
    void ToggleComment();
    bool BlockIndentWanted() const;
    void MoveHorizontal(bool forward, bool shift, bool ctrl);
    void MoveVertical(bool down, bool shift);
    void MoveHomeEnd(bool home, bool shift);
    void SelectAll();
    void PlaceOrExtend(SelectionData& s, int index, bool shift);
    void BeginHistory();
    void EndHistory();
    void RecordRemoval(int from, int to);
    void RecordInsertion(int at, int count);
    std::vector<int> InsertPerCaret(const std::vector<int>& carets, const std::vector<std::string>& texts);
    void SelectWordAt(int index);
    void ColumnUpdate(glm::vec2 mouse);
};

}  // namespace UILib
