// Text-map toolkit drawing: the two painters, selection fill, blinking caret, a diagnostic
// overlay, and the search highlights. Colours come from the current editor scheme.
#include "uilib/UITextMapKit.h"

#include "uilib/UIClipboard.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

// Editor scheme entries the toolkit draws with.
enum : int
{
    // EditorColour gives 0 for an index at or past the end of EditorInfo.
    EditorActiveCursor = 0,
    EditorActiveHighlight = 2,
    EditorInactiveHighlight = 3,
    EditorActiveInstance = 4,
    EditorSearchTerm = 14
};

// A syntax entry holding this value has no colour of its own, so SyntaxColour falls back to
// TokenUncast's.
constexpr uint32_t NoColour = 0xFFFFFFFFu;
// Seconds per phase: the caret shows for one period and hides for the next, so t = 0.7 gives
// floor(0.7 / 0.6) = 1, which is odd, and the caret is hidden.
constexpr float BlinkPeriod = 0.6f;

uint32_t EditorColour(int entry)
{
    const auto& info = UILibCTX->EditorInfo;
    return entry < (int)info.size() ? info[entry].color : 0;
}

// A cell colour below the syntax table's size is a token class: it is drawn in the scheme's
// colour for that class (a class without a colour of its own takes plain text's).
uint32_t SyntaxColour(uint32_t colour)
{
    const auto& info = UILibCTX->SyntaxInfo;
    if (colour >= info.size()) return colour;
    uint32_t c = info[colour].color;
    return c != NoColour ? c : info[TokenUncast].color;
}

// Cell x and y are relative to the box, and every cell is one line height tall whatever its glyph.
ImRect CellRect(const TextMap& map, int i)
{
    const CharCell& c = map.cells[i];
    ImVec2 p(map.box.Min.x + c.x, map.box.Min.y + c.y);
    return ImRect(p, ImVec2(p.x + c.width, p.y + map.lineHeight));
}

int DrawFont(const TextMap& map)
{
    if (map.bold && map.italic) return map.fonts[3];
    if (map.bold) return map.fonts[1];
    if (map.italic) return map.fonts[2];
    return map.fonts[0];
}

void DrawText(TextMap& map, bool syntax)
{
    if (!map.cells.empty())
    {
        // The selection fill goes under the glyphs, and the caret is drawn last, even when there
        // are no cells.
        UIDrawSelection(map);
        ImFont* font = ImGui::GetIO().Fonts->Fonts[DrawFont(map)];
        // Scale is set on the shared atlas font and reset to 1 afterwards, so other text drawn
        // with that font is unaffected.
        font->Scale = std::max(0.00001f, map.scale);
        for (int i = 0; i + 1 < (int)map.cells.size(); i++)
        {
            const CharCell& c = map.cells[i];
            const uint32_t colour = syntax ? SyntaxColour(c.color) : map.textColor;
            const ImVec2 p(map.box.Min.x + c.x, map.box.Min.y + c.y);
            const unsigned char byte = (unsigned char)c.ch;
            // A byte with no glyph draws nothing but is still underlined.
            if (font->FindGlyphNoFallback(byte)) UIRenderChar(byte, p, Cl(colour), font);
            if (map.underline)
            {
                // A 20-pixel line puts the underline 18.8 pixels down, 1.18 pixels thick.
                const float y = 0.94f * map.lineHeight + p.y;
                UIAddGlobalLine(p.x, y, p.x + c.width, y, colour, 0.059f * map.lineHeight);
            }
        }
        font->Scale = 1.0f;
    }
    if (map.focused) UIDrawCaret(map);
}

// Bytes of every cell, the end cell's zero included, with A-Z lowered.
std::string LoweredCellText(const TextMap& map)
{
    std::string text;
    text.reserve(map.cells.size());
    // String index equals cell index, so any find offset is a cell number.
    for (const CharCell& c : map.cells) text.push_back(c.ch >= 'A' && c.ch <= 'Z' ? (char)(c.ch + 32) : c.ch);
    return text;
}

float WidthOf(const TextMap& map, int from, int to)
{
    float w = 0.0f;
    for (int i = std::max(from, 0); i < std::min(to, (int)map.cells.size()); i++) w += map.cells[i].width;
    return w;
}

// The rect of cell i, stretched or shrunk to the given width so that one rect covers a whole
// match.
ImRect PlaceRect(const TextMap& map, int i, float width)
{
    ImRect r = CellRect(map, i);
    r.Max.x = r.Min.x + width;
    return r;
}

}  // namespace

// Cells are coloured by token class or by literal value, while UIDrawFormatTM uses textColor for
// all of them.
void UIDrawSyntaxColorTM(TextMap& map) { DrawText(map, true); }

void UIDrawFormatTM(TextMap& map) { DrawText(map, false); }

void UIDrawSelection(TextMap& map)
{
    const int n = (int)map.cells.size();
    const uint32_t colour = EditorColour(map.focused ? EditorActiveHighlight : EditorInactiveHighlight);
    for (UITextSelection& s : map.selections)
    {
        if (s.start == s.end) continue;
        // Clamping end to the end cell keeps that cell unpainted, and the clamped value is written
        // back into the selection.
        if (s.end > n - 1) s.end = n - 1;
        for (int i = std::max(s.start, 0); i < s.end; i++) UIDrawAlphaBB(CellRect(map, i), colour, 1.0f);
    }
}

void UIDrawCaret(TextMap& map)
{
    UILibContext* ctx = UILibCTX;
    const auto now = UINow();
    // Any edit, caret move or drag restarts the blink clock, so the caret shows solid right after
    // activity.
    if (map.changeState == 1 || map.caretMoved == 1 || map.dragState > 0 || map.columnDragState > 0)
        ctx->CaretBlinkTime = now;
    map.caretMoved = 0;
    if (map.selections.empty()) return;
    // Blinking happens only while changeState is 0; during an edit the caret is always drawn.
    if (map.changeState == 0)
    {
        const double t = std::chrono::duration<double>(now - ctx->CaretBlinkTime).count();
        if ((long long)std::floor(t / BlinkPeriod) % 2 != 0) return;
    }
    const float w = 0.2f * map.charWidth, h = map.lineHeight;
    const uint32_t colour = EditorColour(EditorActiveCursor);
    const int n = (int)map.cells.size();
    // With no cells, alignment alone places the caret: alignX 0.5 centres it and 0.9 puts it at
    // the far inset.
    if (n == 0)
    {
        const ImRect& b = map.box;
        float x = b.Min.x + map.textInset.x, y = b.Min.y + map.textInset.y;
        if (map.alignX > 0.8f)
            x = b.Max.x - map.textInset.x;
        else if (map.alignX > 0.2f)
            x = (b.Min.x + b.Max.x) * 0.5f;
        if (map.alignY > 0.8f)
            y = b.Max.y - h;
        else if (map.alignY > 0.2f)
            y = (b.Min.y + b.Max.y) * 0.5f - 0.5f * h;
        UIDrawBB(ImRect(x, y, x + w, y + h), colour);
        return;
    }
    for (UITextSelection& s : map.selections)
    {
        // A selection with a negative bound is reset to the default at 0 and gets no caret this
        // frame.
        if (s.start < 0 || s.end < 0)
        {
            s = UITextSelection{};
            continue;
        }
        float x;
        int cell;
        // A caret at start sits on the start cell's left edge; otherwise it sits on the end cell
        // (clamped to the end cell and written back), past that cell's width when caretAtEnd is
        // false.
        if (s.caret == s.start)
        {
            cell = s.start = std::min(s.start, n - 1);
            x = map.cells[cell].x;
        }
        else
        {
            cell = s.end = std::min(s.end, n - 1);
            x = map.cells[cell].x + (s.caretAtEnd ? 0.0f : map.cells[cell].width);
        }
        // Shifted 1.5 pixels left so the bar straddles the cell boundary.
        const float left = map.box.Min.x + x - 1.5f, top = map.box.Min.y + map.cells[cell].y;
        UIDrawBB(ImRect(left, top, left + w, top + h), colour);
    }
}

void UIDebugTextMap(TextMap& map)
{
    // Colour and alpha are chosen per cell kind, indexed by the kind value; each cell is tinted,
    // outlined and labelled with its index.
    static const uint32_t fills[3] = {0x00AAFF, 0x0000FF, 0x0000FF};
    static const float alphas[3] = {0.03f, 0.2f, 0.5f};
    const UILibContext* ctx = UILibCTX;
    for (int i = 0; i < (int)map.cells.size(); i++)
    {
        const int kind = map.cells[i].kind;
        if (kind < CellByte || kind > CellEnd) continue;
        const ImRect r = CellRect(map, i);
        UIDrawAlphaBB(r, fills[kind], alphas[kind]);
        UIDrawBBOutline(r, fills[kind], 2.0f);
        UIAddTextWithFontBB(r, std::to_string(i), 0x000000, ctx->DefaultFonts[1], glm::vec2(0.13f, 0.05f),
                            ctx->DefaultTextScale);
    }
}

void UITermOccurrences(TextMap& map, std::string term)
{
    if (term.empty()) return;  // an empty term has no place worth marking
    for (char& c : term)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    const std::string text = LoweredCellText(map);
    std::vector<int> places;
    // Matching ignores ASCII case, and searching again from i + 1 also finds overlapping matches:
    // the term aa in aaa marks cells 0 and 1.
    for (size_t i = text.find(term); i != std::string::npos; i = text.find(term, i + 1))
        places.push_back((int)i);
    if (places.empty()) return;
    // Every match is drawn with the width of the first match's cells.
    const float width = WidthOf(map, places[0], places[0] + (int)term.size());
    const uint32_t colour = EditorColour(EditorSearchTerm);
    for (int p : places) UIDrawAlphaBB(PlaceRect(map, p, width), colour, 0.25f);
}

void UIHighlightOccurrences(TextMap& map)
{
    // Only a single selection that stays within one line is echoed, and e leaves out the end cell.
    if (map.selections.size() != 1) return;
    const UITextSelection& s = map.selections[0];
    const int n = (int)map.cells.size();
    const int e = std::min(s.end, n - 1);
    if (s.start < 0 || s.start >= e) return;
    for (int i = s.start; i < e; i++)
        if (map.cells[i].kind == CellLineBreak) return;
    const std::string text = LoweredCellText(map);
    const std::string search = text.substr(s.start, e - s.start);
    if (search == " ") return;
    const float width = WidthOf(map, s.start, e);
    const uint32_t colour = EditorColour(EditorActiveInstance);
    // Other matches get an outline, and the selection's own place is skipped: selecting Foo at
    // cell 4 in foo Foo outlines cell 0.
    for (size_t i = text.find(search); i != std::string::npos; i = text.find(search, i + 1))
        if ((int)i != s.start) UIDrawBBOutline(PlaceRect(map, (int)i, width), colour, 1.0f);
}

}  // namespace UILib
