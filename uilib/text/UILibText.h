// Text drawing and measurement in the fonts of the ImGui font list, and wrapped / aligned
// text through a private text map. Fonts are indices into ImGui's font list; colours are
// 0xRRGGBB; align places the block in its box per axis (0 left/top .. 1 right/bottom).
#pragma once

#include "uilib/UITextMap.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace UILib
{

// Box drawers: ImGui's clipped text. Window-relative boxes: UIAddTextString,
// UIAddTextWithFont, UIAddTextFloat; every other one takes a screen-space box.
void UIAddTextString(float x, float y, float w, float h, std::string text, int colour, glm::vec2 align);
void UIAddGlobalText(float x, float y, float w, float h, std::string text, int colour, glm::vec2 align);
void UIAddTextWithFont(float x, float y, float w, float h, const std::string& text, int colour, int font,
                       glm::vec2 align);
void UIAddTextWithFont(float x, float y, float w, float h, const std::string& text, int colour, int font,
                       glm::vec2 align, float scale);
void UIAddTextBB(ImRect box, const std::string& text, int colour, glm::vec2 align);
void UIAddTextWithFontBB(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align);
void UIAddTextWithFontBB(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                         float scale);
void UIAddAlphaTextBB(ImRect box, const std::string& text, int colour, float alpha, glm::vec2 align);
void UIAddAlphaTextWithFontBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                              glm::vec2 align);
void UIAddAlphaTextWithFontBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                              glm::vec2 align, float scale);
void UIAddTextFloat(float x, float y, float w, float h, float* value, glm::vec2 align);

// Rotated drawers: draw unrotated, then turn the added vertices by angle about pivot.
void UIAddTextBBAngle(ImRect box, const std::string& text, int colour, glm::vec2 align, glm::vec2 pivot,
                      float angle);
void UIAddTextWithFontBBAngle(const ImRect& box, const std::string& text, int colour, int font,
                              glm::vec2 align, float scale, glm::vec2 pivot, float angle);
void UIAddAlphaTextBBAngle(ImRect box, const std::string& text, int colour, float alpha, glm::vec2 align,
                           glm::vec2 pivot, float angle);
void UIAddAlphaTextWithFontBBAngle(const ImRect& box, const std::string& text, int colour, float alpha,
                                   int font, glm::vec2 align, float scale, glm::vec2 pivot, float angle);
void UIMultiLineTextBBAngled(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, bool underline, float scale, glm::vec2 pivot, float angle);

// Underlines only (the caller draws the text).
void UIAddTextUnderline(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                        float thickness);
void UIAddTextUnderline(const ImRect& box, const std::string& text, int colour, int font, glm::vec2 align,
                        float thickness, float scale);
void UIAddAlphaTextUnderline(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, float thickness);
void UIAddAlphaTextUnderline(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                             glm::vec2 align, float thickness, float scale);
void UIAddTextUnderlineAngled(const ImRect& box, const std::string& text, int colour, int font,
                              glm::vec2 align, float thickness, float scale, glm::vec2 pivot, float angle);
void UIAddAlphaTextUnderlineAngled(const ImRect& box, const std::string& text, int colour, float alpha,
                                   int font, glm::vec2 align, float thickness, float scale, glm::vec2 pivot,
                                   float angle);

// Glyph drawers. drawColour is already a draw-list colour; pos is the top-left of the line box.
void UIRenderChar(unsigned short c, ImVec2 pos, unsigned int drawColour, ImFont* font);
void UIMultiLineTextBB(const ImRect& box, const std::string& text, int colour, float alpha, int font,
                       glm::vec2 align, bool underline, float scale);

// A glyph set of filled polygons; entry k is character 33 + k.
struct UIPolyFontData
{
    std::vector<std::vector<float>> points;
    std::vector<std::vector<uint16_t>> triangles;
    std::vector<std::vector<uint16_t>> outline;  // contours separated by 0xFFFF
    std::vector<std::vector<float>> rimOffsets;
    std::vector<glm::vec2> scratch;

    void Draw(char c, const glm::vec2& pos, float scale, int colour, float alpha);
    void DrawRotated(char c, const glm::vec2& pos, float scale, int colour, float alpha);

private:
    void DrawGlyph(char c, const glm::vec2& pos, float scale, int colour, float alpha, bool rotated);
};

// Measurement (pixels). Bytes 128..255 measure with the font's fallback advance.
float UIGetFontHeight(int font);
float UIGetFontHeight(int font, float scale);
float UIGetTextWidth(const std::string& text, int font);
float UIGetTextWidth(const std::string& text, int font, float scale);
int UIGetTextNbLines(const std::string& text);
float UIGetTextHeight(const std::string& text, int font);
float UIGetTextHeight(const std::string& text, int font, float scale);
glm::vec2 UIGetTextDim(const std::string& text, int font);
glm::vec2 UIGetTextDim(const std::string& text, int font, float scale);
bool UITextIsWider(const std::string& text, int font, float limit, float scale);

// Wrapped and aligned text through a private text map (not reentrant).
float UIGetWrappedTextHeight(const std::string& text, int font, float scale, float width, UITextWrap wrap);
void UITextAlignedG(float x, float y, float w, float h, const std::string& text, int colour, int font,
                    glm::vec2 align, UITextWrap wrap, bool underline, float scale);
void UITextAligned(float x, float y, float w, float h, const std::string& text, int colour, int font,
                   glm::vec2 align, UITextWrap wrap, bool underline, float scale);

}  // namespace UILib
