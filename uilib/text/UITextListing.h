#pragma once
// UITextListing: a long read-only text (a file's record listing) shown, selected, scrolled and
// copied exactly as a read-only UITextMap without wrapping shows it, but kept as the text plus
// one small record per line. Glyph positions and line widths are worked out only for the lines
// that are drawn or hit-tested, so a listing costs little more memory and time than its text.
#include "uilib/UITextMap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UILib
{

class UITextListing : public UITextViewState
{
public:
    using Index = int64_t;
    struct SelectionData
    {
        int64_t anchor = 0;
        int64_t start = 0;
        int64_t end = 0;
        bool caretAtEnd = true;
    };
    static constexpr UITextMap::ModeType mode = UITextMap::ReadOnly;
    static constexpr bool noScroll = false;

    // The text with every line break as one '\n'; record i is byte i, record text.size() the
    // end-of-text terminator.
    std::string text;
    std::vector<int64_t> lineStarts;  // first record of every line, then one past the terminator
    int64_t longestLine = 0;          // the line with the most records (the first of equals)
    std::function<bool(char)> IsDelimiter;
    std::vector<SelectionData> selections;
    int64_t lineCount = 0;
    int64_t firstVisibleLine = 0;
    int64_t lastVisibleLine = 0;
    int64_t maxI = 0;
    bool measurePending = true;  // widths wait for the fonts
    // Set by Draw in the frame a copy could not get its memory; the clipboard kept its text.
    bool copyFailed = false;

    explicit UITextListing(const UITextFormat& format);

    // Takes the text; carets, selections and scrolling start over.
    void Set(std::string newText);
    void UpdateFormat(const UITextFormat& newFormat);
    const std::string& GetText() const { return text; }
    void SetFocus(bool focus);
    void Draw(const ImRect& drawBox, const ImRect& clip);

    // Records and positions, as the text map's (UITextView.h).
    int64_t RecordCount() const { return int64_t(text.size()) + 1; }
    uint8_t Byte(int64_t i) const { return i < int64_t(text.size()) ? uint8_t(text[size_t(i)]) : 0; }
    int64_t LineOf(int64_t i) const;
    int64_t LineFirst(int64_t l) const { return lineStarts[size_t(l)]; }
    int64_t LineEnd(int64_t l) const { return lineStarts[size_t(l) + 1]; }
    float LineWidth(int64_t l) const;
    float LineY(int64_t l) const { return float(double(l) * minLineHeight); }
    float LineHeight(int64_t l) const { return l >= 0 && l < lineCount ? minLineHeight : 0.0f; }
    float RecordX(int64_t i) const;
    float Advance(int64_t i) const { return i < int64_t(text.size()) ? advances[Byte(i)] : charWidth; }
    void AppendText(std::string& out, int64_t from, int64_t to) const;
    int64_t Clamp(int64_t i) const { return i < 0 ? 0 : (i > maxI ? maxI : i); }
    int64_t CaretOf(const SelectionData& s) const { return s.caretAtEnd ? s.end : s.start; }
    float TextTop() const;
    float LineLeft(int64_t line) const;
    float CharPosX(int64_t i) const;
    float LinePosY(int64_t line) const;
    int64_t GetActiveLine(float y) const;
    int64_t GetActiveChar(glm::vec2 pos) const;
    bool CharVisible(int64_t i) const;
    int64_t Navigate(int64_t index, bool forward) const;
    void SyncOffsetX();
    void SyncOffsetY();
    void ShiftOffsetX(float dx);
    void ShiftOffsetToChar(int64_t i);

private:
    static constexpr int kFewBytes = 4;
    // Bytes not as wide as the letter a, and whether the text holds any: looked for while the
    // line breaks are counted, when the fonts are known by then.
    struct OtherWidths
    {
        uint8_t bytes[kFewBytes] = {};
        int count = -1;  // more than kFewBytes: too many to look for
        bool found = false;
    };
    float advances[256] = {};
    OtherWidths scanned;

    bool IndexLines();
    bool LoadAdvances();
    bool Measure();
    OtherWidths WidthOutliers() const;
    bool SameWidths() const;
    float WidestLine() const;
    void KeyInput();
    void DrawChars();
};

}  // namespace UILib
