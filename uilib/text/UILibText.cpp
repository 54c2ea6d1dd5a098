// Text drawing and measurement over the ImGui font list; wrapped and aligned text.
#include "uilib/UILibText.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPolygons.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

// Indexes ImGui's font list without a bounds check, so every font argument that reaches it must be
// a valid index; BoxText never calls it for a negative font.
static ImFont* FontAt(int font) { return ImGui::GetIO().Fonts->Fonts[font]; }

// Advance of a byte as the measuring functions read it: the byte as a signed char widened to
// 16 bits, so bytes 128..255 fall past the table and take the fallback advance.
static float SignedAdvance(const ImFont* font, char c)
{
    // Example: byte 0xE9 becomes signed char -23, then short -23, then unsigned short 65513, which
    // is compared against the advance table's size.
    unsigned short index = (unsigned short)(short)(signed char)c;
    return index < font->IndexAdvanceX.Size ? font->IndexAdvanceX[index] : font->FallbackAdvanceX;
}

static bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// ---------------------------------------------------------------------------------------------
// Box drawers

// font < 0: the current font; scale < 0: the font's own size.
static void BoxText(const ImRect& box, const std::string& text, ImU32 colour, int font, float scale,
                    glm::vec2 align)
{
    if (text.empty()) return;
    // A negative font pushes nothing, so the text takes the font and size already current in
    // ImGui.
    ImFont* f = font >= 0 ? FontAt(font) : nullptr;
    if (f)
    {
        // Scale is set on the shared ImFont and reset to 1.0 after drawing, so any scale that was
        // set on that font before this call is lost.
        if (scale > 0.0f) f->Scale = scale;
        ImGui::PushFont(f);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // With a null clip rectangle ImGui clips to the box itself, and align places the text inside
    // the box per axis.
    ImGui::RenderTextClippedEx(ImGui::GetWindowDrawList(), box.Min, box.Max, text.data(),
                               text.data() + text.size(), nullptr, ImVec2(align.x, align.y), nullptr);
    ImGui::PopStyleColor();
    if (f)
    {
        ImGui::PopFont();
        if (scale > 0.0f) f->Scale = 1.0f;
    }
}

static ImRect WindowBox(float x, float y, float w, float h)
{
    // The window's top-left position is added, so x and y are offsets from the window's corner,
    // not from its content region.
    ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    return ImRect(x + p.x, y + p.y, x + p.x + w, y + p.y + h);
}

void UIAddTextString(float x, float y, float w, float h, std::string text, int colour, glm::vec2 align)
{
    // The check is repeated in BoxText; returning here also skips the window lookup.
    if (text.empty()) return;
    BoxText(WindowBox(x, y, w, h), text, Cl(colour), -1, -1.0f, align);
}

void UIAddGlobalText(float x, float y, float w, float h, std::string text, int colour, glm::vec2 align)
{
    BoxText(ImRect(x, y, x + w, y + h), text, Cl(colour), -1, -1.0f, align);
}

void UIAddTextWithFont(float x, float y, float w, float h, const std::string& text, int colour, int font,
                       glm::vec2 align)
{
    if (text.empty()) return;
    BoxText(WindowBox(x, y, w, h), text, Cl(colour), font, -1.0f, align);
}

void UIAddTextWithFont(float x, float y, float w, float h, const std::string& text, int colour, int font,
                       glm::vec2 align, float scale)
{
    if (text.empty()) return;
    // The clamp keeps scale positive, so BoxText always applies it; a zero or negative scale gives
    // a tiny font instead of the font's own size.
    BoxText(WindowBox(x, y, w, h), text, Cl(colour), font, std::max(0.00001f, scale), align);
}

void UIAddTextBB(ImRect box, const std::string& text, int colour, glm::vec2 align)
{
    BoxText(box, text, Cl(colour), -1, -1.0f, align);
}

void UIAddTextWithFontBB(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align)
{
    BoxText(box, text, Cl(colour), font, -1.0f, align);
}

void UIAddTextWithFontBB(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                         float scale)
{
    BoxText(box, text, Cl(colour), font, std::max(0.00001f, scale), align);
}

void UIAddAlphaTextBB(ImRect box, const std::string& text, int colour, float alpha, glm::vec2 align)
{
    BoxText(box, text, ClWithAlpha(colour, alpha), -1, -1.0f, align);
}

void UIAddAlphaTextWithFontBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                              glm::vec2 align)
{
    BoxText(box, text, ClWithAlpha(colour, alpha), font, -1.0f, align);
}

void UIAddAlphaTextWithFontBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                              glm::vec2 align, float scale)
{
    BoxText(box, text, ClWithAlpha(colour, alpha), font, std::max(0.00001f, scale), align);
}

void UIAddTextFloat(float x, float y, float w, float h, float* value, glm::vec2 align)
{
    char buf[5];
    int n = ImGui::DataTypeFormatString(buf, sizeof(buf), ImGuiDataType_Float, value,
                                        ImGui::DataTypeGetInfo(ImGuiDataType_Float)->PrintFmt);
    // The clamp keeps buf + n inside the buffer whatever count the formatter reports.
    n = std::clamp(n, 0, (int)sizeof(buf) - 1);
    ImRect r = WindowBox(x, y, w, h);
    ImGui::RenderTextClipped(r.Min, r.Max, buf, buf + n, nullptr, ImVec2(align.x, align.y));
}

// ---------------------------------------------------------------------------------------------
// Rotation

template <class F>
static void Rotated(glm::vec2 pivot, float angle, F&& draw)
{
    // Sine and cosine are computed once and reused for every vertex of the drawn text.
    float c = std::cos(angle), s = std::sin(angle);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Only vertices added by draw() are turned; earlier content of the draw list keeps its place.
    int first = dl->VtxBuffer.Size;
    draw();
    for (int i = first; i < dl->VtxBuffer.Size; i++)
    {
        ImVec2& p = dl->VtxBuffer[i].pos;
        // The pivot is subtracted before the turn and added back after it, so the pivot stays
        // fixed and is given in screen space.
        glm::vec2 r = UIRotate(glm::vec2(p.x, p.y) - pivot, c, s) + pivot;
        p = ImVec2(r.x, r.y);
    }
}

void UIAddTextBBAngle(ImRect box, const std::string& text, int colour, glm::vec2 align, glm::vec2 pivot,
                      float angle)
{
    Rotated(pivot, angle, [&] { UIAddTextBB(box, text, colour, align); });
}

void UIAddTextWithFontBBAngle(const ImRect& box, const std::string& text, int colour, int font,
                              glm::vec2 align, float scale, glm::vec2 pivot, float angle)
{
    Rotated(pivot, angle, [&] { UIAddTextWithFontBB(box, text, colour, font, align, scale); });
}

void UIAddAlphaTextBBAngle(ImRect box, const std::string& text, int colour, float alpha, glm::vec2 align,
                           glm::vec2 pivot, float angle)
{
    Rotated(pivot, angle, [&] { UIAddAlphaTextBB(box, text, colour, alpha, align); });
}

void UIAddAlphaTextWithFontBBAngle(const ImRect& box, const std::string& text, int colour, float alpha,
                                   int font, glm::vec2 align, float scale, glm::vec2 pivot, float angle)
{
    Rotated(pivot, angle, [&] { UIAddAlphaTextWithFontBB(box, text, colour, alpha, font, align, scale); });
}

void UIMultiLineTextBBAngled(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, bool underline, float scale, glm::vec2 pivot, float angle)
{
    Rotated(pivot, angle,
            [&] { UIMultiLineTextBB(box, text, colour, alpha, font, align, underline, scale); });
}

// ---------------------------------------------------------------------------------------------
// Underlines

// Start and length of the underline under the last line of the aligned block.
static void UnderlineGeometry(const ImRect& box, const std::string& text, int font, glm::vec2 align,
                              float scale, glm::vec2& from, float& width)
{
    glm::vec2 dim = UIGetTextDim(text, font) * scale;
    float x = box.Min.x, y = box.Min.y;
    // Example: box x 0..100, text 40 wide, align.x 0.5 gives x = 0 + (100 - 40) * 0.5 = 30. The
    // max starts the line at the box edge when the text is wider than the box.
    if (align.x > 0.0f) x = std::max(box.Min.x, box.Min.x + (box.GetWidth() - dim.x) * align.x);
    if (align.y > 0.0f) y = std::max(box.Min.y, box.Min.y + (box.GetHeight() - dim.y) * align.y);
    // dim.y is the height of the whole block, so the line sits at its bottom; the one-pixel shift
    // left extends it past the first glyph.
    from = glm::vec2(x - 1.0f, y + dim.y);
    width = dim.x;
}

void UIAddTextUnderline(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                        float thickness)
{
    // Without a scale the text is measured at scale 1.
    UIAddTextUnderline(box, text, colour, font, align, thickness, 1.0f);
}

void UIAddTextUnderline(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                        float thickness, float scale)
{
    if (text.empty()) return;
    glm::vec2 p;
    float w;
    UnderlineGeometry(box, text, font, align, scale, p, w);
    UIAddGlobalLine(p.x, p.y, p.x + w, p.y, colour, thickness);
}

void UIAddAlphaTextUnderline(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, float thickness)
{
    UIAddAlphaTextUnderline(box, text, colour, alpha, font, align, thickness, 1.0f);
}

void UIAddAlphaTextUnderline(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, float thickness, float scale)
{
    if (text.empty()) return;
    glm::vec2 p;
    float w;
    UnderlineGeometry(box, text, font, align, scale, p, w);
    UIAddGlobalLineAlpha(p.x, p.y, p.x + w, p.y, colour, thickness, alpha);
}

void UIAddTextUnderlineAngled(const ImRect& box, const std::string& text, int colour, int font,
                              glm::vec2 align, float thickness, float scale, glm::vec2 pivot, float angle)
{
    if (text.empty()) return;
    glm::vec2 p;
    float w;
    UnderlineGeometry(box, text, font, align, scale, p, w);
    UIAddGlobalLineAngled(p.x, p.y, p.x + w, p.y, colour, thickness, pivot, angle);
}

void UIAddAlphaTextUnderlineAngled(const ImRect& box, const std::string& text, int colour, float alpha,
                                   int font, glm::vec2 align, float thickness, float scale, glm::vec2 pivot,
                                   float angle)
{
    if (text.empty()) return;
    glm::vec2 p;
    float w;
    UnderlineGeometry(box, text, font, align, scale, p, w);
    UIAddGlobalLineAngledAlpha(p.x, p.y, p.x + w, p.y, colour, thickness, pivot, angle, alpha);
}

// ---------------------------------------------------------------------------------------------
// Glyphs

void UIRenderChar(unsigned short c, ImVec2 pos, unsigned int drawColour, ImFont* font)
{
    // NUL, tab, LF, CR and space produce no quad.
    if (c == 0 || c == 9 || c == 10 || c == 13 || c == 32) return;
    // When the font yields no glyph, nothing is drawn.
    const ImFontGlyph* g = font->FindGlyph((ImWchar)c);
    if (!g) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Glyph offsets are multiplied by font->Scale, so callers set the scale before drawing and
    // reset it afterwards.
    float s = font->Scale;
    // Six indices and four vertices are exactly what one PrimRectUV writes.
    dl->PrimReserve(6, 4);
    dl->PrimRectUV(ImVec2(pos.x + g->X0 * s, pos.y + g->Y0 * s), ImVec2(pos.x + g->X1 * s, pos.y + g->Y1 * s),
                   ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1), drawColour);
}

void UIMultiLineTextBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                       glm::vec2 align, bool underline, float scale)
{
    if (text.empty()) return;
    ImFont* f = FontAt(font);
    const float s = std::max(0.00001f, scale);
    f->Scale = s;
    const float L = f->FontSize * s;

    // The first pass stores each line's width so the second pass can align every line by itself
    // before drawing it.
    std::vector<float> widths;
    float w = 0.0f;
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (IsBreak(c))
        {
            // CR LF is read as a single break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            widths.push_back(w);
            w = 0.0f;
        }
        else
        {
            w += SignedAdvance(f, c) * s;
        }
    }
    // A last line of zero width is not recorded. Example: "ab\n" gives one width, and the second
    // pass stops at its '\n'.
    if (w > 0.0f) widths.push_back(w);
    // Only text with no break and no positive advance leaves widths empty; the font scale is reset
    // before returning.
    if (widths.empty())
    {
        f->Scale = 1.0f;
        return;
    }

    const ImU32 col = ClWithAlpha(colour, alpha);
    size_t line = 0;
    float x = box.Min.x + (box.GetWidth() - widths[0]) * align.x;
    // Example: a box 100 high, three lines with L = 20, align.y 0.5 gives y = Min.y + (100 - 60) *
    // 0.5 = Min.y + 20. Nothing clamps this, so a taller block starts above the box.
    float y = box.Min.y + (box.GetHeight() - widths.size() * L) * align.y;
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (IsBreak(c))
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            // Stops at a break that has no recorded line after it, such as a trailing one.
            if (++line >= widths.size()) break;
            x = box.Min.x + (box.GetWidth() - widths[line]) * align.x;
            y += L;
            continue;
        }
        float advance = SignedAdvance(f, c) * s;
        // The glyph code is widened the same way as in SignedAdvance, so a glyph and its advance
        // come from the same code.
        UIRenderChar((unsigned short)(short)(signed char)c, ImVec2(x, y), col, f);
        if (underline)
            UIAddGlobalLineAlpha(x, y + 0.94f * L, x + advance, y + 0.94f * L, colour, 0.059f * L, alpha);
        x += advance;
    }
    f->Scale = 1.0f;
}

void UIPolyFontData::Draw(char c, const glm::vec2& pos, float scale, int colour, float alpha)
{
    DrawGlyph(c, pos, scale, colour, alpha, false);
}

void UIPolyFontData::DrawRotated(char c, const glm::vec2& pos, float scale, int colour, float alpha)
{
    DrawGlyph(c, pos, scale, colour, alpha, true);
}

void UIPolyFontData::DrawGlyph(char c, const glm::vec2& pos, float scale, int colour, float alpha,
                               bool rotated)
{
    int code = (int)(signed char)c;
    // A negative code (bytes 128..255), a space, a control byte or a code with no point entry
    // draws nothing.
    if (code < 33 || code - 33 >= (int)points.size()) return;
    size_t g = (size_t)(code - 33);
    // A quarter turn maps (x, y) to (y, -x) before scaling and translating.
    auto turn = [rotated](glm::vec2 v) { return rotated ? glm::vec2(v.y, -v.x) : v; };
    scratch.clear();
    const std::vector<float>& pts = points[g];
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        scratch.push_back(turn(glm::vec2(pts[i], pts[i + 1])) * scale + pos);
    if (g < triangles.size())
    {
        std::vector<unsigned short> tris(triangles[g].begin(), triangles[g].end());
        UIAddPolyFilled(scratch, tris, colour, alpha);
    }
    // Rims need both an outline and a rim entry for the glyph.
    if (g >= outline.size() || g >= rimOffsets.size()) return;
    const std::vector<uint16_t>& o = outline[g];
    const std::vector<float>& rim = rimOffsets[g];
    if (o.size() <= 2) return;
    auto rimAt = [&](size_t k)
    { return 2 * k + 1 < rim.size() ? turn(glm::vec2(rim[2 * k], rim[2 * k + 1])) : glm::vec2(0.0f); };
    size_t k = 0;
    for (size_t i = 0; i + 2 < o.size(); i++)
    {
        uint16_t a = o[i], b = o[i + 1];
        // A separator never starts an edge and does not advance k.
        if (a == 0xFFFF) continue;
        // An edge that ends on a separator, or that points past the points, is not drawn, but it
        // still counts toward k.
        if (b != 0xFFFF && a < scratch.size() && b < scratch.size())
            UIAddQuadPrim(scratch[a], scratch[a] + rimAt(k), scratch[b] + rimAt(k + 1), scratch[b], colour,
                          colour, colour, colour, 1.0f, 0.0f, 0.0f, 1.0f);
        k++;
    }
}

// ---------------------------------------------------------------------------------------------
// Measurement

float UIGetFontHeight(int font) { return FontAt(font)->FontSize; }

// FontSize is the unscaled size; the caller's scale is applied here, not the font's Scale field.
float UIGetFontHeight(int font, float scale) { return FontAt(font)->FontSize * scale; }

// CR and LF each end a line and are not counted in any width; the result is the widest line.
float UIGetTextWidth(const std::string& text, int font)
{
    const ImFont* f = FontAt(font);
    float widest = 0.0f, w = 0.0f;
    for (char c : text)
    {
        if (IsBreak(c))
        {
            widest = std::max(widest, w);
            w = 0.0f;
        }
        else
        {
            w += SignedAdvance(f, c);
        }
    }
    return std::max(widest, w);
}

float UIGetTextWidth(const std::string& text, int font, float scale)
{
    return UIGetTextWidth(text, font) * scale;
}

int UIGetTextNbLines(const std::string& text)
{
    // Empty text counts as one line; "a\r\nb" gives 2 and "a\n" also gives 2.
    int lines = 1;
    for (size_t i = 0; i < text.size(); i++)
    {
        if (!IsBreak(text[i])) continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        lines++;
    }
    return lines;
}

float UIGetTextHeight(const std::string& text, int font)
{
    // The height is the unscaled FontSize times the line count, whatever the width.
    return FontAt(font)->FontSize * UIGetTextNbLines(text);
}

float UIGetTextHeight(const std::string& text, int font, float scale)
{
    return UIGetTextHeight(text, font) * scale;
}

// Unlike UIGetTextWidth, break bytes are counted in the width. Example: for "ab\r\ncd", line one
// is a + b + the CR's advance and line two is the LF's advance + c + d.
glm::vec2 UIGetTextDim(const std::string& text, int font)
{
    const ImFont* f = FontAt(font);
    float widest = 0.0f, w = 0.0f;
    int lines = 1;
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (!IsBreak(c))
        {
            w += SignedAdvance(f, c);
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            // The CR ends its line, the LF starts the next one.
            w += SignedAdvance(f, '\r');
            i++;
            widest = std::max(widest, w);
            w = SignedAdvance(f, '\n');
        }
        else
        {
            widest = std::max(widest, w);
            w = SignedAdvance(f, c);
        }
        lines++;
    }
    return glm::vec2(std::max(widest, w), f->FontSize * lines);
}

glm::vec2 UIGetTextDim(const std::string& text, int font, float scale)
{
    return UIGetTextDim(text, font) * scale;
}

// The text is treated as one line: breaks add their advance instead of starting a new sum. It
// returns as soon as the sum passes limit.
bool UITextIsWider(const std::string& text, int font, float limit, float scale)
{
    const ImFont* f = FontAt(font);
    float sum = 0.0f;
    for (char c : text)
    {
        sum += SignedAdvance(f, c) * scale;
        if (sum > limit) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Wrapped and aligned text

static UITextFormat DefaultFormat()
{
    UITextFormat f;
    // One default font slot, so fonts[0] is always there for the map.
    f.fonts.push_back(UIFontData());
    return f;
}

// An inverted rectangle (Min above Max), given to the maps as their starting box.
static const ImRect NoBox(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);

float UIGetWrappedTextHeight(const std::string& text, int font, float scale, float width, UITextWrap wrap)
{
    // Built on the first call and reused afterwards; the format and map are shared by every call,
    // so calls must not overlap.
    static UITextFormat format = DefaultFormat();
    static UITextMap map(UITextMap::ReadOnly, "", format, NoBox);
    if (width <= 0.0f || text.empty()) return 0.0f;
    // Without wrapping the result is one line's height, even if the text contains breaks.
    if (wrap == UITextWrap_None) return scale * FontAt(font)->FontSize;
    format.alignX = format.alignY = 0.0f;
    format.wrap = wrap;
    // The previous slot's colour is kept, since the colour does not change the height.
    uint32_t colour = format.fonts.empty() ? 0 : format.fonts[0].color;
    format.fonts.assign(1, UIFontData{font, scale, colour});
    map.Set(text, ImRect(0.0f, 0.0f, width, 100.0f), format);
    // contentHeight is the height the map measures in Set for the given width.
    return map.contentHeight;
}

void UITextAlignedG(float x, float y, float w, float h, const std::string& text, int colour, int font,
                    glm::vec2 align, UITextWrap wrap, bool underline, float scale)
{
    static UITextFormat format = DefaultFormat();
    static UITextMap map(UITextMap::ReadOnly, "", format, NoBox);
    format.wrap = wrap;
    format.underline = underline;
    format.alignX = align.x;
    format.alignY = align.y;
    // The colour is passed through unchanged as the slot colour.
    format.fonts.assign(1, UIFontData{font, scale, (uint32_t)colour});
    // The shared map only displays: no mouse selection, no scrolling, no focus.
    map.noMouseSelect = true;
    map.noScroll = true;
    map.manageFocus = false;
    ImRect box(x, y, x + w, y + h);
    map.Set(text, box, format);
    // The same box is used as the draw box and the clip.
    map.Draw(box, box);
}

void UITextAligned(float x, float y, float w, float h, const std::string& text, int colour, int font,
                   glm::vec2 align, UITextWrap wrap, bool underline, float scale)
{
    // The window position is added, so UITextAlignedG receives a screen-space box.
    ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    UITextAlignedG(x + p.x, y + p.y, w, h, text, colour, font, align, wrap, underline, scale);
}

}  // namespace UILib
