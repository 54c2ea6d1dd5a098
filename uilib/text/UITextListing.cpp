// UITextListing: the text and its line records, measuring, drawing the visible lines, keys.
#include "uilib/UITextListing.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"
#include "uilib/UITextView.h"

#include "foundation/PrefaultPages.h"
#include "foundation/ch_ThreadPool.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace UILib
{

using namespace TextView;
using namespace AppCore;

UITextListing::UITextListing(const UITextFormat& f)
{
    IsDelimiter = DefaultIsDelimiter;
    format = f;
    if (format.fonts.empty()) format.fonts.push_back(UIFontData());
    Set(std::string());
    blinkTime = autoScrollTime = keyTime = UINow();
}

// Line breaks as the text map reads them: CR LF and a lone CR are one line feed.
static void NormaliseBreaks(std::string& text)
{
    if (text.find('\r') == std::string::npos) return;
    size_t out = 0;
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (c == '\r')
        {
            c = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') i++;
        }
        text[out++] = c;
    }
    text.resize(out);
}

// Long texts are scanned in parts on the thread pool; no part is shorter than this.
static constexpr uint64_t kMinPartBytes = uint64_t(1) << 20;

static int ScanParts(uint64_t bytes) { return FreeWorkerParts(bytes, kMinPartBytes); }

// Bytes are looked for a block at a time: a block read once stays in the cache for the others.
static constexpr uint64_t kScanBlock = uint64_t(64) << 10;

static bool HasAnyByte(const std::string& text, const uint8_t* bytes, int count)
{
    if (count == 0) return false;
    std::atomic<bool> found = false;
    RunSplit(text.size(), ScanParts(text.size()),
             [&](uint64_t b, uint64_t e)
             {
                 for (uint64_t at = b; at < e && !found; at += kScanBlock)
                 {
                     const size_t n = size_t(std::min(kScanBlock, e - at));
                     for (int i = 0; i < count && !found; i++)
                         if (memchr(text.data() + at, bytes[i], n)) found = true;
                 }
             });
    return found;
}

// f(position) for every line feed in [p, end), in order. Lines are short: sixteen bytes are
// compared at once where the processor can, rather than one search per line.
template <class F>
static void EachBreak(const char* p, const char* end, const F& f)
{
#ifdef __SSE2__
    const __m128i feed = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16)
    {
        unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), feed)));
        for (; hits; hits &= hits - 1) f(p + __builtin_ctz(hits));
    }
#endif
    while (const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(end - p))))
    {
        f(nl);
        p = nl + 1;
    }
}

static int64_t CountBreaks(const char* p, const char* end)
{
    int64_t n = 0;
    EachBreak(p, end, [&](const char*) { n++; });
    return n;
}

// The first of the lines [0, count) with the largest key(line).
template <class Key>
static int64_t FirstLargest(int64_t count, int parts, const Key& key)
{
    std::mutex mutex;
    int64_t best = count > 0 ? 0 : -1;
    RunSplit(uint64_t(count), parts,
             [&](uint64_t b, uint64_t e)
             {
                 if (b >= e) return;
                 int64_t first = int64_t(b);
                 auto largest = key(first);
                 for (int64_t l = first + 1; l < int64_t(e); l++)
                     if (auto k = key(l); k > largest)
                     {
                         first = l;
                         largest = k;
                     }
                 std::lock_guard<std::mutex> lock(mutex);
                 auto other = key(best);
                 if (largest > other || (!(other > largest) && first < best)) best = first;
             });
    return best;
}

void UITextListing::Set(std::string newText)
{
    text = std::move(newText);
    scanned = LoadAdvances() ? WidthOutliers() : OtherWidths();
    if (!IndexLines())
    {
        NormaliseBreaks(text);
        IndexLines();
    }
    maxI = int64_t(text.size());
    selections.clear();
    offsetX = offsetY = 0.0f;
    scrollFracX = scrollFracY = 0.0;
    scrollEventH = scrollEventV = 0;
    changed = 2;
    measurePending = !Measure();
}

// The breaks of every part of the text are counted first, so that the line records take exactly
// their room; then every part writes its own records. The count looks for a CR and for the bytes
// of other widths on the way: a text with a CR is left unindexed (false), to be indexed again once
// its breaks are normalised.
bool UITextListing::IndexLines()
{
    const int parts = ScanParts(text.size());
    const std::vector<uint64_t> bounds = Tools::SplitRange(0, text.size(), uint32_t(parts));
    std::vector<int64_t> firsts(size_t(parts) + 1, 0);  // each part's first record in lineStarts
    std::atomic<bool> hasCR = false, found = false;
    RunSplit(uint64_t(parts), parts,
             [&](uint64_t b, uint64_t e)
             {
                 for (uint64_t k = b; k < e; k++)
                 {
                     int64_t n = 0;  // counted apart: the parts' counts share a cache line
                     for (uint64_t at = bounds[k]; at < bounds[k + 1]; at += kScanBlock)
                     {
                         const char* block = text.data() + at;
                         const size_t size = size_t(std::min(kScanBlock, bounds[k + 1] - at));
                         if (!hasCR && memchr(block, '\r', size)) hasCR = true;
                         for (int i = 0; i < scanned.count && !found; i++)
                             if (memchr(block, scanned.bytes[i], size)) found = true;
                         n += CountBreaks(block, block + size);
                     }
                     firsts[k + 1] = n;
                 }
             });
    if (hasCR) return false;
    scanned.found = found;
    firsts[0] = 1;
    for (int k = 0; k < parts; k++) firsts[size_t(k) + 1] += firsts[size_t(k)];
    lineStarts.clear();
    lineStarts.shrink_to_fit();
    // Their pages are taken on the pool first: zeroing them then costs no page fault.
    lineStarts.reserve(size_t(firsts.back()) + 1);
    PrefaultPages(lineStarts.data(), lineStarts.capacity() * sizeof(int64_t));
    lineStarts.resize(size_t(firsts.back()) + 1);
    RunSplit(uint64_t(parts), parts,
             [&](uint64_t b, uint64_t e)
             {
                 for (uint64_t k = b; k < e; k++)
                 {
                     int64_t* out = lineStarts.data() + firsts[k];
                     EachBreak(text.data() + bounds[k], text.data() + bounds[k + 1],
                               [&](const char* nl) { *out++ = nl - text.data() + 1; });
                 }
             });
    lineStarts.back() = int64_t(text.size()) + 1;
    lineCount = int64_t(lineStarts.size()) - 1;
    // A line is as wide as its records up to the next line's first, less the end-of-text terminator.
    const int64_t size = int64_t(text.size());
    longestLine =
        FirstLargest(lineCount, parts, [&](int64_t l) { return std::min(LineEnd(l), size) - LineFirst(l); });
    return true;
}

void UITextListing::UpdateFormat(const UITextFormat& f)
{
    format = f;
    if (format.fonts.empty()) format.fonts.push_back(UIFontData());
    measurePending = !Measure();
}

// Advances and line heights for the base font slot; false while there are no fonts.
bool UITextListing::LoadAdvances()
{
    if (!ImGui::GetCurrentContext() || ImGui::GetIO().Fonts->Fonts.Size == 0) return false;
    const UIFontData& slot = format.fonts[0];
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[slot.font];
    const float scale = std::max(0.00001f, slot.scale);
    for (int b = 0; b < 256; b++)
        advances[b] =
            (b < font->IndexAdvanceX.Size ? font->IndexAdvanceX[b] : font->FallbackAdvanceX) * scale;
    charWidth = advances['a'];
    advances['\n'] = advances['a'];  // a line break is as wide as the letter a
    minLineHeight = maxLineHeight = font->FontSize * scale;
    return true;
}

// Advances, the widest line and the scroll position.
bool UITextListing::Measure()
{
    if (!LoadAdvances()) return false;
    contentWidth = WidestLine();
    contentHeight = float(double(lineCount) * minLineHeight);
    format.alignX = std::clamp(format.alignX, 0.0f, 1.0f);
    format.alignY = std::clamp(format.alignY, 0.0f, 1.0f);
    if (!selections.empty())
    {
        ShiftOffsetToChar(CaretOf(selections.back()));
    }
    else
    {
        SyncOffsetX();
        SyncOffsetY();
    }
    return true;
}

// Summed the same way wherever a width is needed, so a line always measures the same.
float UITextListing::LineWidth(int64_t l) const
{
    // The terminator at the end of the last line is not part of its width.
    const int64_t e = std::min(LineEnd(l), int64_t(text.size()));
    float w = 0.0f;
    for (int64_t k = LineFirst(l); k < e; k++) w += advances[Byte(k)];
    return w;
}

UITextListing::OtherWidths UITextListing::WidthOutliers() const
{
    OtherWidths w;
    w.count = 0;
    if (!(charWidth >= 0.0f)) w.count = kFewBytes + 1;  // sums that shrink as lines grow
    for (int b = 0; b < 256 && w.count <= kFewBytes; b++)
    {
        if (advances[b] == charWidth) continue;
        if (w.count < kFewBytes) w.bytes[w.count] = uint8_t(b);
        w.count++;
    }
    if (w.count > kFewBytes) w.count = -1;
    return w;
}

// Whether every byte of the text is as wide as the letter a; only a few bytes of a fixed-width
// font (the tab) differ, and all are looked for in one pass at memory speed, unless the count of
// the line breaks already looked for the same ones.
bool UITextListing::SameWidths() const
{
    const OtherWidths w = WidthOutliers();
    if (w.count < 0) return false;
    if (w.count == scanned.count && std::equal(w.bytes, w.bytes + w.count, scanned.bytes))
        return !scanned.found;
    return !HasAnyByte(text, w.bytes, w.count);
}

float UITextListing::WidestLine() const
{
    if (lineCount == 0) return 0.0f;
    // Sums of one positive width grow with their count: the line with the most records is the
    // widest, and measuring it alone gives the width all lines would give.
    if (SameWidths()) return LineWidth(longestLine);
    return LineWidth(
        FirstLargest(lineCount, ScanParts(text.size()), [&](int64_t l) { return LineWidth(l); }));
}

int64_t UITextListing::LineOf(int64_t i) const
{
    auto it = std::upper_bound(lineStarts.begin(), lineStarts.end() - 1, i);
    return std::clamp(int64_t(it - lineStarts.begin()) - 1, int64_t(0), lineCount - 1);
}

float UITextListing::RecordX(int64_t i) const
{
    float x = 0.0f;
    for (int64_t k = LineFirst(LineOf(i)); k < i; k++) x += advances[Byte(k)];
    return x;
}

void UITextListing::AppendText(std::string& out, int64_t from, int64_t to) const
{
    to = std::min(to, int64_t(text.size()));
    if (from < to) out.append(text, size_t(from), size_t(to - from));
}

float UITextListing::TextTop() const { return TextView::TextTop(*this); }

float UITextListing::LineLeft(int64_t line) const
{
    // Left-aligned lines need no width: the same sum with its zero term left out.
    if (format.alignX == 0.0f) return box.Min.x + offsetX;
    return TextView::LineLeft(*this, line);
}

float UITextListing::CharPosX(int64_t i) const
{
    if (i < 0 || i >= RecordCount()) return 0.0f;
    return LineLeft(LineOf(i)) + RecordX(i);
}

float UITextListing::LinePosY(int64_t line) const
{
    if (line < 0 || line >= lineCount) return 0.0f;
    return TextTop() + LineY(line);
}

int64_t UITextListing::GetActiveLine(float y) const { return TextView::GetActiveLine(*this, y); }

int64_t UITextListing::GetActiveChar(glm::vec2 pos) const
{
    if (lineCount == 0) return -1;
    int64_t l = GetActiveLine(pos.y);
    if (l < 0) return -1;
    const float x = pos.x - LineLeft(l);
    const int64_t f = LineFirst(l), e = LineEnd(l);
    if (e - f <= 1 || x < 0.0f) return f;
    // The first record whose midpoint with the next lies past x; positions are summed as the
    // walk goes, for this line only.
    float prev = 0.0f;
    for (int64_t k = f + 1; k < e; k++)
    {
        float cur = prev + Advance(k - 1);
        if ((prev + cur) * 0.5f > x) return k - 1;
        prev = cur;
    }
    return e - 1;
}

bool UITextListing::CharVisible(int64_t i) const { return TextView::CharVisible(*this, i); }

int64_t UITextListing::Navigate(int64_t index, bool forward) const
{
    return TextView::Navigate(*this, index, forward);
}

void UITextListing::SyncOffsetX() { TextView::SyncOffsetX(*this); }

void UITextListing::SyncOffsetY() { TextView::SyncOffsetY(*this); }

void UITextListing::ShiftOffsetX(float dx) { TextView::ShiftOffsetX(*this, dx); }

void UITextListing::ShiftOffsetToChar(int64_t i) { TextView::ShiftOffsetToChar(*this, i); }

void UITextListing::SetFocus(bool focus)
{
    if (focused == focus) return;
    focused = focus;
    if (focus) blinkTime = autoScrollTime = UINow();
    changed = 3;
}

void UITextListing::KeyInput()
{
    if (!focused || UILibIS->TypedChar != 0) return;
    const bool ctrl = UILibIS->Ctrl, shift = UILibIS->Shift;
    int key = FilterKey(GetKeyDown(), ctrl);
    if (key == KeyIgnored) return;
    if (key == KeyEscape)
    {
        if (manageFocus) SetFocus(false);
        return;
    }
    if (!RepeatPasses(*this, key)) return;
    try
    {
        // Cutting copies: nothing is removed from a listing.
        if (ReadOnlyKey(*this, key, shift, ctrl) == KeyX && ctrl) CopySelection(*this);
    }
    catch (const std::bad_alloc&)
    {
        copyFailed = true;  // a listing can be larger than what is left to copy it into
    }
}

void UITextListing::Draw(const ImRect& drawBox, const ImRect& clip)
{
    if (measurePending) measurePending = !Measure();
    changed = 0;
    copyFailed = false;
    maxI = int64_t(text.size());
    const bool resized = std::fabs(drawBox.GetWidth() - box.GetWidth()) >= 0.001f ||
                         std::fabs(drawBox.GetHeight() - box.GetHeight()) >= 0.001f;
    box = drawBox;
    if (resized)
    {
        SyncOffsetX();
        SyncOffsetY();
    }
    clipRect = clip;
    textRect = GetTextBoundingBox(*this);
    if (measurePending) return;

    KeyInput();
    MouseInput(*this);

    // Visible line range at the position this frame draws with: its keys and mouse may have
    // scrolled the view.
    const float top = TextTop();
    const double d = box.Min.y - top, b = box.Max.y - top;
    firstVisibleLine = int64_t(std::clamp(std::floor(d / maxLineHeight), 0.0, double(lineCount)));
    lastVisibleLine = int64_t(std::clamp(std::floor(b / minLineHeight) + 1.0, 0.0, double(lineCount)));

    ImGui::PushClipRect(box.Min, box.Max, true);
    DrawSelection(*this);
    DrawChars();
    DrawCaret(*this, false);
    // Event words are this frame's: a bar that is no longer drawn does not keep blocking presses.
    scrollEventH = scrollEventV = 0;
    if (VecInBB(MousePos(), clip) || dragScrollH || dragScrollV) ScrollStep(*this, clip);
    ImGui::PopClipRect();
}

void UITextListing::DrawChars()
{
    const UIFontData& slot = format.fonts[0];
    ImFont* font = ImGui::GetIO().Fonts->Fonts[slot.font];
    font->Scale = std::max(0.00001f, slot.scale);
    const uint32_t colour = ClWithAlpha(slot.color, 1.0f);
    const float h = minLineHeight;
    const float top = TextTop();
    const float minX = box.Min.x - 2.0f * charWidth, maxX = box.Max.x + 2.0f * charWidth;
    const int64_t n = int64_t(text.size());
    for (int64_t l = std::max(int64_t(0), firstVisibleLine); l < std::min(lastVisibleLine, lineCount); l++)
    {
        const float left = LineLeft(l);
        const float lineTop = top + LineY(l);
        float rel = 0.0f;
        for (int64_t k = LineFirst(l), e = std::min(LineEnd(l), n); k < e; k++)
        {
            const uint8_t c = Byte(k);
            const float advance = advances[c];
            const float x = left + rel;
            rel += advance;
            if (x < minX) continue;
            if (x > maxX) break;
            UIRenderChar(c, ImVec2(x, lineTop), colour, font);
            if (format.underline)
            {
                float uy = lineTop + 0.94f * h;
                UIAddGlobalLineAlpha(x, uy, x + advance, uy, slot.color, 0.059f * h, 1.0f);
            }
        }
    }
    font->Scale = 1.0f;
}

}  // namespace UILib
