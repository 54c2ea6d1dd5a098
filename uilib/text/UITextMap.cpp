// UITextMap records, layout, carets and selections, positions, hit tests and scrolling.
#include "uilib/UITextMap.h"

#include "uilib/UIClipboard.h"
#include "uilib/UITextView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace UILib
{

// Identity mapping for display bytes. Layout compares DispChar against this exact function
// pointer, so while it is installed each byte is used directly instead of going through a
// std::function call.
static unsigned char DefaultDispChar(unsigned char c) { return c; }

using TextView::DefaultIsDelimiter;

// Records with textIndex -1 are the ones Layout places itself (wrap hyphens and the terminator);
// text read-back, search and hit tests pass over them.
static bool IsSynthetic(const UITextMap::CharData& c) { return c.textIndex == -1; }

// The terminator and a wrap hyphen both have textIndex -1; only the zero byte tells them apart.
static bool IsTerminator(const UITextMap::CharData& c) { return c.ch == 0 && c.textIndex == -1; }

// Builds the end-of-text record that closes every record vector, measured in the given font slot.
static UITextMap::CharData Terminator(int slot)
{
    UITextMap::CharData c;
    c.ch = 0;
    c.slot = (int8_t)slot;
    c.textIndex = -1;
    return c;
}

// Advance of a byte read as 0..255 in a font, at scale 1.
static float ByteAdvance(const ImFont* font, unsigned char b)
{
    // Bytes beyond the font's advance table get the font's fallback advance, so every byte 0..255
    // has a width.
    return b < font->IndexAdvanceX.Size ? font->IndexAdvanceX[b] : font->FallbackAdvanceX;
}

// Zero and negative scales become a tiny positive one, so heights and advances derived from the
// scale stay positive.
static float SlotScale(const UIFontData& slot) { return std::max(0.00001f, slot.scale); }

// The callbacks get pass-through defaults before Set, because Set can already run DispChar in
// Layout and ModifyFunction in RebuildTextMap.
UITextMap::UITextMap(unsigned char mode, const std::string& text, const UITextFormat& format,
                     const ImRect& box)
    : mode((ModeType)mode)
{
    EnterFocus = [] { return true; };
    ExitFocus = [](bool) { return true; };
    ValidateKey = [](unsigned int&) { return true; };
    DispChar = DefaultDispChar;
    IsDelimiter = DefaultIsDelimiter;
    ModifyFunction = [](std::vector<CharData>&) {};
    CustomDrawBelow = [](std::vector<CharData>&) {};
    this->format.fonts.push_back(UIFontData());
    Set(text, box, format);
    // The clip is copied from the box only after Set, which in AutoSize mode may already have
    // resized the box to its content.
    clipRect = this->box;
    blinkTime = autoScrollTime = keyTime = UINow();
}

void UITextMap::ResetTime(TimePoint& t) { t = UINow(); }

bool UITextMap::FontsReady() const
{
    // Layout reads glyph advances from ImGui's font atlas. It can only run once a context exists
    // and the atlas holds a font; until then callers set layoutPending instead.
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().Fonts->Fonts.Size > 0;
}

int UITextMap::BaseSlot() const
{
    // Two flags pick one of four slots, e.g. both set give slot 3. If the format has only two
    // fonts, slot 3 is out of range and slot 0 is used.
    int slot = (format.slotSelect1 ? 1 : 0) + (format.slotSelect2 ? 2 : 0);
    return slot < (int)format.fonts.size() ? slot : 0;
}

void UITextMap::TakeFormat(const UITextFormat& f)
{
    format = f;
    // Layout indexes format.fonts by slot, so the list is never left empty.
    if (format.fonts.empty()) format.fonts.push_back(UIFontData());
}

// ---------------------------------------------------------------------------------------------
// Content

void UITextMap::Set(const std::string& text, const ImRect& newBox, const UITextFormat& newFormat)
{
    contentWidth = contentHeight = 0.0f;
    chars.clear();
    selections.clear();
    lines.clear();
    lineCount = 0;
    // Capacity is rounded up to whole blocks of 1024 records, terminator included: 1500 bytes give
    // 1501 records and a capacity of 2048.
    chars.reserve((text.size() + 1 + 1023) / 1024 * 1024);
    box = newBox;
    TakeFormat(newFormat);

    int base = BaseSlot();
    int counter = 0;
    for (size_t i = 0; i < text.size(); i++)
    {
        CharData c;
        c.ch = (uint8_t)text[i];
        // CR LF and a lone CR both become one '\n' record, and the LF of a pair is skipped.
        // textIndex therefore counts records, not source bytes: "a\r\nb" gives records a, \n, b
        // with indices 0, 1, 2.
        if (c.ch == '\r')
        {
            c.ch = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') i++;
        }
        c.slot = (int8_t)base;
        c.textIndex = counter++;
        chars.push_back(c);
    }
    chars.push_back(Terminator(base));
    // maxI is the terminator's index, the largest position Clamp lets a caret take.
    maxI = (int)chars.size() - 1;

    // With a modifier enabled, the records go through RebuildTextMap so that ModifyFunction runs
    // on them; without fonts, layout waits.
    if (modifyEnabled)
        RebuildTextMap();
    else if (FontsReady())
        Layout();
    else
        layoutPending = true;

    offsetX = offsetY = 0.0f;
    if (mode >= MultiLine)
    {
        scrollFracX = scrollFracY = 0.0;
        scrollEventH = scrollEventV = 0;
    }
    changed = 2;
}

void UITextMap::Set(const std::string& text)
{
    // Works from copies, so the full Set receives box and format as arguments that are not the
    // very members it reassigns.
    ImRect b = box;
    UITextFormat f = format;
    Set(text, b, f);
}

void UITextMap::Set(std::vector<CharData> newChars)
{
    // The records are taken as given. RebuildTextMap adds a terminator if the last record is not
    // one, then lays them out.
    chars = std::move(newChars);
    RebuildTextMap();
}

void UITextMap::Set(std::vector<CharData> newChars, const ImRect& newBox, const UITextFormat& newFormat)
{
    chars = std::move(newChars);
    box = newBox;
    TakeFormat(newFormat);
    RebuildTextMap();
}

void UITextMap::RebuildTextMap()
{
    // The terminator is ensured before maxI is set, so maxI points at it even while layout waits
    // for fonts.
    if (chars.empty() || !IsTerminator(chars.back())) chars.push_back(Terminator(BaseSlot()));
    maxI = (int)chars.size() - 1;
    if (!FontsReady())
    {
        layoutPending = true;
        return;
    }
    if (modifyEnabled) ModifyFunction(chars);
    // ModifyFunction may rewrite the vector, dropping the terminator among other things, so the
    // check is repeated after it.
    if (chars.empty() || !IsTerminator(chars.back())) chars.push_back(Terminator(BaseSlot()));
    Layout();
}

namespace
{

// Font, scale, line height and line-break width of one slot, resolved once per layout.
struct SlotMetrics
{
    const ImFont* font = nullptr;
    float scale = 1.0f;
    float height = 0.0f;
    float breakAdvance = 0.0f;
};

}  // namespace

// Steps shared by every layout pass: drop old wrap hyphens, place every record, close the
// lines, then the finishing steps (alignment clamp, auto-size, scroll position).
void UITextMap::Layout()
{
    layoutPending = false;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // SingleLine and AutoSize lay out flat: line breaks and the terminator get no width, breaks
    // take the height of the record before them, and nothing wraps.
    const bool flat = mode == SingleLine || mode == AutoSize;
    const bool wrapping = !flat && format.wrap != UITextWrap_None;
    const float W = box.GetWidth();
    const bool fastDisp = DispChar.target<unsigned char (*)(unsigned char)>() &&
                          *DispChar.target<unsigned char (*)(unsigned char)>() == DefaultDispChar;
    auto disp = [&](unsigned char c) { return fastDisp ? c : DispChar(c); };

    std::vector<SlotMetrics> slots(format.fonts.size());
    for (size_t s = 0; s < slots.size(); s++)
    {
        SlotMetrics& m = slots[s];
        m.font = atlas->Fonts[format.fonts[s].font];
        m.scale = SlotScale(format.fonts[s]);
        m.height = m.font->FontSize * m.scale;
        // In non-flat modes, a line-break record is as wide as the displayed 'a' of its slot.
        m.breakAdvance = flat ? 0.0f : ByteAdvance(m.font, disp('a')) * m.scale;
    }
    const int base = BaseSlot();
    const SlotMetrics& bm = slots[base];
    const float H = bm.height;
    // Taken from the base slot's table at byte 97 without DispChar. It becomes the terminator's
    // advance in non-flat modes, and the listing's Advance uses it for its terminator.
    charWidth = (bm.font->IndexAdvanceX.Size > 97 ? bm.font->IndexAdvanceX[97] : bm.font->FallbackAdvanceX) *
                bm.scale;
    // Every inserted wrap hyphen gets this base-slot width, even though the hyphen record itself
    // carries the current run's slot.
    const float hyphenW =
        (bm.font->IndexAdvanceX.Size > 45 ? bm.font->IndexAdvanceX[45] : bm.font->FallbackAdvanceX) *
        bm.scale;

    contentWidth = contentHeight = 0.0f;
    lines.clear();
    lineCount = 0;
    // Starts at FLT_MAX so the first closed line sets it.
    minLineHeight = FLT_MAX;
    maxLineHeight = 0.0f;

    // One pass over the records. Hyphens of an earlier wrapped layout are dropped on the way
    // (selections after them move back); without wrapping the records are rewritten in place.
    std::vector<CharData> src;
    // Inserted hyphens can make the output longer than the input, so a wrapping pass copies into a
    // fresh vector with one-eighth plus 16 records of headroom. Without wrapping, records are only
    // ever dropped, and the vector is compacted in place.
    if (wrapping)
    {
        src.swap(chars);
        chars.reserve(src.size() + src.size() / 8 + 16);
    }
    std::vector<CharData>& in = wrapping ? src : chars;
    // Index of the terminator; the main loop stops before it. Set and RebuildTextMap guarantee a
    // non-empty vector ending in a terminator.
    const size_t last = in.size() - 1;

    LineData cur;
    float x = 0.0f;
    int counter = 0;
    int outCount = 0;
    int runSlot = base;
    float lastHeight = H;
    uint8_t prevCh = 0;             // byte of the last real record seen
    std::vector<int> removed;       // input index of every dropped hyphen
    std::vector<int> hyphenBefore;  // index, without old hyphens, of the record each new hyphen precedes

    // Line tops add up in double: summed in float they drift once past 2^24 px (a listing of a
    // million lines), and the lines would no longer be where scrolling and hit tests look.
    double lineTop = 0.0;
    // Ends the current line. The next line starts at the next output index, and its top is carried
    // in double.
    auto closeLine = [&]()
    {
        contentWidth = std::max(contentWidth, cur.width);
        lines.push_back(cur);
        minLineHeight = std::min(minLineHeight, cur.height);
        maxLineHeight = std::max(maxLineHeight, cur.height);
        LineData next;
        lineTop += cur.height;
        next.y = (float)lineTop;
        next.first = outCount;
        cur = next;
        x = 0.0f;
    };
    // In place, outCount never exceeds i, so a record is copied down only after it has been read
    // and is never overwritten beforehand.
    auto put = [&](size_t i) -> CharData&
    {
        if (wrapping)
        {
            chars.push_back(in[i]);
            outCount++;
            return chars.back();
        }
        if ((size_t)outCount != i) chars[outCount] = chars[i];
        return chars[outCount++];
    };
    // Places input record i with its advance and height already known.
    auto place = [&](size_t i, float advance, float height, bool real)
    {
        CharData& c = put(i);
        c.x = x;
        c.advance = advance;
        // Real records are renumbered in order, so dropped old hyphens and inserted new ones leave
        // no gaps in textIndex. Only the terminator is placed with real false.
        c.textIndex = real ? counter++ : -1;
        c.line = (int32_t)lines.size();
        x += advance;
        cur.width += advance;
        cur.count++;
        cur.height = std::max(cur.height, height);
        lastHeight = height;
    };
    // A record whose slot is out of range, such as -1, inherits the last valid slot. With three
    // fonts, the slots 2, -1, -1 all become 2.
    auto resolveSlot = [&](CharData& c)
    {
        if (c.slot >= 0 && c.slot < (int)slots.size()) runSlot = c.slot;
        c.slot = (int8_t)runSlot;
        return runSlot;
    };
    auto placeHyphen = [&](size_t before)
    {
        CharData h;
        h.ch = '-';
        h.slot = (int8_t)runSlot;
        h.x = x;
        h.advance = hyphenW;
        h.textIndex = -1;
        h.line = (int32_t)lines.size();
        chars.push_back(h);
        outCount++;
        x += hyphenW;
        cur.width += hyphenW;
        cur.count++;
        // Converts `before` to a position in the input without old hyphens. With old hyphens
        // dropped at 3 and 7, a new hyphen before input 10 is stored as 8. Removed indices are
        // pushed in increasing order, which keeps lower_bound valid.
        auto dropped = std::lower_bound(removed.begin(), removed.end(), (int)before) - removed.begin();
        hyphenBefore.push_back((int)before - (int)dropped);
    };

    // Word wrapping: a pending word is the input range [wordStart, wordEnd) of width wordWidth;
    // old hyphens inside it are skipped.
    size_t wordStart = 0, wordEnd = 0;
    float wordWidth = 0.0f;
    // Uses each record's advance stored by the main loop and the slot resolved there.
    auto placeRun = [&](size_t from, size_t to)
    {
        for (size_t k = from; k < to; k++)
            if (!IsSynthetic(in[k])) place(k, in[k].advance, slots[in[k].slot].height, true);
    };
    auto flushWord = [&]()
    {
        // There are three cases. The word fits on the current line. In Word mode it fits on a
        // fresh line. Otherwise it is split record by record with hyphens. Example with W=100 and
        // x=70: a word 50 wide moves to a new line in Word mode but is split in character mode.
        if (wordStart == wordEnd) return;
        if (x + wordWidth <= W)
        {
            placeRun(wordStart, wordEnd);
        }
        else if (format.wrap == UITextWrap_Word && wordWidth <= W)
        {
            closeLine();
            placeRun(wordStart, wordEnd);
        }
        else
        {
            int placed = 0;
            size_t k = wordStart;
            auto skip = [&]()
            {
                while (k < wordEnd && IsSynthetic(in[k])) k++;
            };
            skip();
            while (k < wordEnd)
            {
                float a = in[k].advance;
                // A record stays on the line only if a hyphen after it would still fit.
                if (x + a + hyphenW > W)
                {
                    bool consumed = false;
                    if (x == 0.0f && placed == 0)
                    {
                        // Every line holds at least one record.
                        place(k, a, slots[in[k].slot].height, true);
                        k++;
                        skip();
                        consumed = true;
                    }
                    // A hyphen is added only when the word goes on past this line and some of it
                    // sits on this line.
                    if ((consumed || placed > 0) && k < wordEnd) placeHyphen(k);
                    closeLine();
                    placed = 0;
                    if (k >= wordEnd) break;
                    // After a forced record, the next record is tested again against the fresh
                    // line.
                    if (consumed) continue;
                }
                place(k, a, slots[in[k].slot].height, true);
                placed++;
                k++;
                skip();
            }
        }
        wordStart = wordEnd = 0;
        wordWidth = 0.0f;
    };

    for (size_t i = 0; i < last; i++)
    {
        CharData& c = in[i];
        if (IsSynthetic(c))
        {
            removed.push_back((int)i);
            continue;
        }
        int slot = resolveSlot(c);
        const SlotMetrics& m = slots[slot];
        uint8_t before = prevCh;
        prevCh = c.ch;
        if (c.ch == '\n' || c.ch == '\r')
        {
            if (wrapping) flushWord();
            size_t next = i + 1;
            while (next < last && IsSynthetic(in[next])) next++;
            // This is only reachable for records handed in directly, since Set already turns every
            // CR into '\n'.
            if (c.ch == '\r' && next < last && in[next].ch == '\n')
            {
                // CR of a CR LF pair: part of the line it ends, no width; the LF closes the line.
                place(i, 0.0f, flat ? lastHeight : m.height, true);
                continue;
            }
            // A lone CR is stored as '\n' and closes the line.
            c.ch = '\n';
            place(i, m.breakAdvance, flat ? lastHeight : m.height, true);
            closeLine();
            continue;
        }
        float advance = ByteAdvance(m.font, disp(c.ch)) * m.scale;
        if (!wrapping)
        {
            place(i, advance, m.height, true);
            continue;
        }
        c.advance = advance;
        // A space ends the pending word. A space after a non-space is placed at once and stays at
        // the end of that line even past W. Further spaces in a run, and a space at index 0, start
        // the next word.
        if (c.ch == ' ')
        {
            flushWord();
            if (i > 0 && before != ' ')
            {
                place(i, advance, m.height, true);
                continue;
            }
        }
        if (wordStart == wordEnd) wordStart = i;
        wordEnd = i + 1;
        wordWidth += advance;
    }
    if (wrapping) flushWord();

    // The terminator sits at the end of the last line; its width is not part of the line.
    {
        resolveSlot(in[last]);
        float width = cur.width;
        // The terminator goes through place for its position, but the line's width is restored, so
        // it never widens contentWidth.
        place(last, flat ? 0.0f : charWidth, lastHeight > 0.0f ? lastHeight : H, false);
        cur.width = width;
        closeLine();
    }
    // Drops the tail left over after in-place compaction.
    if (!wrapping) chars.resize(outCount);
    lineCount = (int32_t)lines.size();
    // The terminator's line is always closed, so lines is never empty here.
    contentHeight = lines.back().y + lines.back().height;

    // Selections follow the new record indices. A caret at 12, with old hyphens removed at 3 and
    // 7, moves to 10; a new hyphen stored before 5 then moves it to 11. A caret exactly at a new
    // hyphen's position stays in front of it, at the end of the upper line.
    if (!removed.empty() || !hyphenBefore.empty())
    {
        auto shift = [&](int32_t& v)
        {
            v -= (int32_t)(std::lower_bound(removed.begin(), removed.end(), v) - removed.begin());
            v += (int32_t)(std::lower_bound(hyphenBefore.begin(), hyphenBefore.end(), v) -
                           hyphenBefore.begin());
        };
        for (SelectionData& s : selections)
        {
            shift(s.anchor);
            shift(s.start);
            shift(s.end);
        }
    }

    format.alignX = std::clamp(format.alignX, 0.0f, 1.0f);
    format.alignY = std::clamp(format.alignY, 0.0f, 1.0f);

    if (mode == AutoSize)
    {
        // The box grows or shrinks symmetrically about its centre to the content height: content
        // 40 in a box 30 gives dy 5. The clip only ever grows.
        float dy = (contentHeight - box.GetHeight()) / 2.0f;
        box.Min.y -= dy;
        box.Max.y += dy;
        if (dy > 0.0f)
        {
            clipRect.Min.y -= dy;
            clipRect.Max.y += dy;
        }
        // Width is fitted only without wrapping, since wrapped lines take their width from the
        // box.
        if (format.wrap == UITextWrap_None)
        {
            float dx = (contentWidth - box.GetWidth()) / 2.0f;
            box.Min.x -= dx;
            box.Max.x += dx;
            if (dx > 0.0f)
            {
                clipRect.Min.x -= dx;
                clipRect.Max.x += dx;
            }
        }
    }

    maxI = (int)chars.size() - 1;
    // A single-line input whose text fits again is shown unscrolled.
    if (mode == SingleLine && contentWidth <= box.GetWidth()) offsetX = 0.0f;
    // The last selection's caret is kept in view; with no selections, offsets follow the stored
    // scroll fractions.
    if (!selections.empty())
    {
        const SelectionData& s = selections.back();
        ShiftOffsetToChar(CaretOf(s));
    }
    else if (mode >= MultiLine && !noScroll)
    {
        SyncOffsetX();
        SyncOffsetY();
    }
}

void UITextMap::UpdateFormat(const UITextFormat& f)
{
    // An empty font list is compared as one default slot, which is what TakeFormat stores. Only a
    // change of fonts, scales or wrap lays the text out again; an alignment change only re-syncs
    // scrolling.
    std::vector<UIFontData> fonts = f.fonts.empty() ? std::vector<UIFontData>{UIFontData()} : f.fonts;
    bool relayout = fonts.size() != format.fonts.size() || f.wrap != format.wrap;
    for (size_t i = 0; !relayout && i < fonts.size(); i++)
        relayout = fonts[i].font != format.fonts[i].font || fonts[i].scale != format.fonts[i].scale;
    bool realign = f.alignX != format.alignX || f.alignY != format.alignY;
    TakeFormat(f);
    if (relayout)
    {
        RebuildTextMap();
    }
    else if (realign && mode >= MultiLine && !noScroll)
    {
        SyncOffsetX();
        SyncOffsetY();
    }
}

void UITextMap::UpdateRect(const ImRect& r)
{
    // Sizes within 0.001 count as unchanged.
    bool sameW = std::fabs(r.GetWidth() - box.GetWidth()) < 0.001f;
    bool sameH = std::fabs(r.GetHeight() - box.GetHeight()) < 0.001f;
    if (mode == AutoSize)
    {
        // In AutoSize mode the box keeps its own size and is recentred on r. Only a wrapping box
        // whose width changed takes r and lays out again.
        if (format.wrap == UITextWrap_None || sameW)
        {
            float hw = box.GetWidth() * 0.5f, hh = box.GetHeight() * 0.5f;
            ImVec2 c = r.GetCenter();
            box = ImRect(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
        }
        else
        {
            box = r;
            RebuildTextMap();
        }
        return;
    }
    box = r;
    if (sameW && sameH) return;
    // When wrapping, any change of width or height lays out again.
    if (format.wrap != UITextWrap_None)
    {
        RebuildTextMap();
    }
    else if (mode >= MultiLine && !noScroll)
    {
        SyncOffsetX();
        SyncOffsetY();
    }
}

// ---------------------------------------------------------------------------------------------
// Carets and selections

void UITextMap::SetCarets(const std::vector<int>& indices)
{
    if (recordHistory) BeginHistory();
    // Refreshed because Clamp reads maxI: an index of -3 becomes 0, and one past the terminator
    // becomes maxI.
    maxI = (int)chars.size() - 1;
    selections.clear();
    for (int i : indices)
    {
        int c = Clamp(i);
        selections.push_back({c, c, c, true});
    }
    if (focused && !selections.empty()) ShiftOffsetToChar(CaretOf(selections.back()));
    blinkTime = UINow();
    if (recordHistory) EndHistory();
}

void UITextMap::SetCaretFromPos(glm::vec2 pos) { SetCarets({GetActiveChar(pos)}); }

void UITextMap::SetSelection(const std::vector<std::pair<int, int>>& ranges)
{
    if (recordHistory) BeginHistory();
    maxI = (int)chars.size() - 1;
    selections.clear();
    for (const auto& [first, second] : ranges)
    {
        int a = Clamp(first);
        int b = Clamp(second);
        // The caret goes to the second value: (3, 8) gives anchor 3 with the caret at 8, and (8,
        // 3) gives anchor 8, range 3..8 with the caret at 3. An empty (5, 5) stores caretAtEnd
        // false.
        if (a < b)
            selections.push_back({a, a, b, true});
        else
            selections.push_back({a, b, a, false});
    }
    if (focused && !selections.empty()) ShiftOffsetToChar(CaretOf(selections.back()));
    blinkTime = UINow();
    if (recordHistory) EndHistory();
}

std::vector<std::pair<int, int>> UITextMap::GetSelection() const
{
    std::vector<std::pair<int, int>> out;
    out.reserve(selections.size());
    for (const SelectionData& s : selections) out.emplace_back(s.start, s.end);
    return out;
}

std::vector<int> UITextMap::GetSelectedLines() const
{
    std::vector<int> out;
    if (chars.empty() || lines.empty()) return out;
    int last = (int)chars.size() - 1;
    for (const SelectionData& s : selections)
    {
        // Both ends are clamped to the record range, and every line from the start's line to the
        // end's line is listed, then sorted and deduplicated.
        int a = chars[std::clamp(s.start, 0, last)].line;
        int b = chars[std::clamp(s.end, 0, last)].line;
        for (int l = a; l <= b; l++) out.push_back(l);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Text queries

std::string UITextMap::GetText() const
{
    std::string out;
    out.reserve(chars.size());
    for (const CharData& c : chars)
        if (c.textIndex != -1) out.push_back((char)c.ch);
    return out;
}

std::string UITextMap::GetNativeText() const { return GetText(); }

void UITextMap::AppendText(std::string& out, int from, int to) const
{
    for (int k = from; k < to; k++)
        if (chars[k].textIndex != -1) out.push_back((char)chars[k].ch);
}

std::vector<std::pair<int, int>> UITextMap::GetMatches(const std::string& term, bool caseSensitive, int from,
                                                       int to) const
{
    std::vector<std::pair<int, int>> out;
    int n = (int)chars.size();
    if (term.empty() || n == 0) return out;
    int lo, hi;
    // With both bounds negative the whole text is searched. Otherwise the range is widened back by
    // the term's length, and hi is capped below the terminator.
    if (from < 0 && to < 0)
    {
        lo = 0;
        hi = n - 1;
    }
    else
    {
        int a = std::min(from, to), b = std::max(from, to);
        lo = std::max(0, a - (int)term.size());
        hi = b > n ? n - 1 : b;
    }
    auto low = [&](unsigned char c) { return caseSensitive ? c : (unsigned char)std::tolower(c); };
    const int tn = (int)term.size();
    int p = lo;
    while (p < hi)
    {
        if (low(chars[p].ch) != low((unsigned char)term[0]))
        {
            p++;
            continue;
        }
        int k = p + 1, t = 1;
        // Synthetic records inside a candidate are skipped, so a word split by a wrap hyphen still
        // matches. A match cannot extend past hi.
        while (t < tn && k < hi)
        {
            if (IsSynthetic(chars[k]))
            {
                k++;
                continue;
            }
            if (low(chars[k].ch) != low((unsigned char)term[t])) break;
            t++;
            k++;
        }
        if (t == tn)
        {
            out.emplace_back(p, k);
            // Matches do not overlap: "aaa" searched for "aa" yields only [0, 2).
            p = k;
        }
        else
        {
            p++;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Positions

float UITextMap::TextTop() const { return TextView::TextTop(*this); }

float UITextMap::LineLeft(int line) const { return TextView::LineLeft(*this, line); }

float UITextMap::CharPosX(int index) const
{
    // An out-of-range index gives 0, and a record with no valid line gives its raw x.
    if (index < 0 || index >= (int)chars.size()) return 0.0f;
    const CharData& c = chars[index];
    if (c.line < 0 || c.line >= (int)lines.size()) return c.x;
    return LineLeft(c.line) + c.x;
}

float UITextMap::LinePosY(int line) const
{
    if (line < 0 || line >= (int)lines.size()) return 0.0f;
    return TextTop() + lines[line].y;
}

float UITextMap::LineHeight(int line) const
{
    if (line < 0 || line >= (int)lines.size()) return 0.0f;
    return lines[line].height;
}

ImRect UITextMap::GetTextBoundingBox() const { return TextView::GetTextBoundingBox(*this); }

int UITextMap::GetActiveLine(float y) const { return TextView::GetActiveLine(*this, y); }

int UITextMap::GetActiveChar(glm::vec2 pos) const
{
    if (lineCount == 0) return -1;
    int l = GetActiveLine(pos.y);
    if (l < 0) return -1;
    const LineData& line = lines[l];
    float x = pos.x - LineLeft(l);
    int f = line.first, e = line.first + line.count;
    int result;
    // A line with only its closing record, or a point left of the first record, hits the first
    // record.
    if (line.count <= 1 || x < chars[f].x)
    {
        result = f;
    }
    else if (x > (chars[e - 2].x + chars[e - 1].x) * 0.5f)
    {
        result = e - 1;
    }
    else
    {
        // The first record whose midpoint with the next lies past x, found by search: x only grows
        // along a line, and a long line must not cost its length per mouse move.
        int lo = f + 1, hi = e;
        while (lo < hi)
        {
            int k = lo + (hi - lo) / 2;
            if ((chars[k - 1].x + chars[k].x) * 0.5f > x)
                hi = k;
            else
                lo = k + 1;
        }
        result = lo - 1;
    }
    int n = (int)chars.size();
    while (result < n - 1 && IsSynthetic(chars[result])) result++;
    return std::min(result, n - 1);
}

bool UITextMap::CharVisible(int index) const { return TextView::CharVisible(*this, index); }

// ---------------------------------------------------------------------------------------------
// Scrolling

void UITextMap::SetScrollX(float fraction)
{
    // Ignored for single-line modes and when the content is narrower than the box; the fraction is
    // kept within 0..1.
    if (mode < MultiLine || noScroll || contentWidth < box.GetWidth()) return;
    scrollFracX = std::clamp((double)fraction, 0.0, 1.0);
    SyncOffsetX();
}

void UITextMap::SetScrollY(float fraction)
{
    if (mode < MultiLine || noScroll || contentHeight < box.GetHeight()) return;
    scrollFracY = std::clamp((double)fraction, 0.0, 1.0);
    SyncOffsetY();
}

void UITextMap::SyncOffsetX() { TextView::SyncOffsetX(*this); }

void UITextMap::SyncOffsetY() { TextView::SyncOffsetY(*this); }

void UITextMap::ShiftOffsetX(float dx) { TextView::ShiftOffsetX(*this, dx); }

void UITextMap::ShiftOffsetY(float dy) { TextView::ShiftOffsetY(*this, dy); }

void UITextMap::ShiftOffsetToChar(int i) { TextView::ShiftOffsetToChar(*this, i); }

void UITextMap::SetFocus(bool focus)
{
    if (focused == focus) return;
    if (focus)
    {
        // EnterFocus and ExitFocus can refuse the change, and then focus stays as it was.
        if (!EnterFocus()) return;
        focused = true;
        blinkTime = autoScrollTime = UINow();
    }
    else
    {
        if (!ExitFocus(true)) return;
        focused = false;
    }
    changed = 3;
}

}  // namespace UILib
