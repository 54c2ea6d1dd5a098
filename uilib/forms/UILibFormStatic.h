// Static form items: they show something inside their content rectangle and never take the
// keyboard focus. Texts, headers, a two-state text, spacers, dividers, rectangles, a centred
// shape that reports clicks, and images.
#pragma once

#include "uilib/UILibFormItem.h"
#include "uilib/UITextMap.h"

#include <glm/vec4.hpp>

namespace UILib
{

// Fill (fillColor >= 0, fillAlpha > 0) and outline (outlineWidth > 0, outlineColor >= 0) of a
// screen rectangle, rounded at the corners of cornerMask when cornerRadius > 0.
void UIFormDrawBox(const ImRect& r, int32_t fillColor, float fillAlpha, int32_t outlineColor,
                   float outlineWidth, float cornerRadius, const std::string& cornerMask);
// A text in the format's font, colour and scale, underlined when its underlineWidth > 0;
// wrapped to the box unless wrap is UITextWrap_None.
void UIFormDrawLabel(const ImRect& content, const std::string& text, const UIFormItem::BoxFormat& f,
                     glm::vec2 align, UITextWrap wrap);

class UIFormText : public UIFormItem
{
public:
    std::string text;
    BoxFormat format;                // font slot 0, black text, nothing else
    glm::vec2 align = {0.0f, 0.0f};  // 0 left/top .. 1 right/bottom
    bool wrap = false;               // at any character, to the content width

    explicit UIFormText(std::string text);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

class UIFormHeader : public UIFormItem
{
public:
    std::string text;
    BoxFormat format;
    glm::vec2 align = {0.0f, 0.0f};
    bool fillWholeBox = false;  // fill and outline the item box, not the content rectangle

    explicit UIFormHeader(std::string text);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

// A text drawn in formatA while the caller's bool is true, formatB while it is false.
class UIFormTextAB : public UIFormItem
{
public:
    std::string text;
    BoxFormat formatA;
    BoxFormat formatB;
    glm::vec2 align = {0.0f, 0.0f};
    bool wrap = false;  // at word boundaries
    bool* state;

    UIFormTextAB(bool& state, std::string text);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;

private:
    const BoxFormat& ActiveFormat() const { return *state ? formatA : formatB; }
};

class UIFormSpacer : public UIFormItem
{
public:
    UIFormSpacer() : UIFormItem(UIFormItemType_Spacer) {}
};

enum : int32_t
{
    UIFormDivider_Vertical = 0,  // any value other than UIFormDivider_Horizontal
    UIFormDivider_Horizontal = 1,
};

class UIFormDivider : public UIFormItem
{
public:
    int32_t orientation = UIFormDivider_Horizontal;
    float thickness;
    uint32_t color = 0x000000;

    explicit UIFormDivider(float thickness) : UIFormItem(UIFormItemType_Divider), thickness(thickness) {}
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

class UIFormRectangle : public UIFormItem
{
public:
    float outlineWidth = 0.0f;
    int32_t outlineColor = 0x000000;  // negative: no outline
    int32_t fillColor = -1;           // negative: no fill
    float fillAlpha = 1.0f;
    float cornerRadius = 0.0f;
    std::string cornerMask = "0000";  // '1' rounds top-left, top-right, bottom-left, bottom-right

    UIFormRectangle(LayoutValue width, LayoutValue height);
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

// Fill colour copied from the caller's variable every frame.
class UIFormRectangleDynamicFill : public UIFormRectangle
{
public:
    int32_t* fillSource;

    UIFormRectangleDynamicFill(int& colour, LayoutValue width, LayoutValue height);
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

enum : int32_t
{
    UIFormShape_Circle = 0,
    UIFormShape_TriangleDown = 1,
    UIFormShape_TriangleRight = 2,
};

class UIFormCenteredShape : public UIFormItem
{
public:
    uint32_t color = 0x9D9D9D;
    float size;  // radius as a fraction of half the content width
    int32_t shape;
    bool* clicked;  // true in the frame of a press over the content rectangle

    UIFormCenteredShape(bool& clicked, int shape, float size, LayoutValue width, LayoutValue height);
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

enum : int32_t
{
    UIFormImageFit_Scale = 0,    // sourceSize x scale
    UIFormImageFit_Contain = 1,  // inside the content rectangle, aspect kept
    UIFormImageFit_Cover = 2,    // covers the content rectangle, aspect kept, clipped
    UIFormImageFit_Stretch = 3,  // the whole content rectangle
};

class UIFormImage : public UIFormItem
{
public:
    std::string imageName;
    int32_t imageIndex = -1;  // -1: looked up by imageName every frame
    glm::vec2 imageSize;
    glm::vec2 sourceSize = {0.0f, 0.0f};
    glm::vec2 uvMin = {FLT_MAX, FLT_MAX};
    glm::vec2 uvMax = {-FLT_MAX, -FLT_MAX};
    float scale = 1.0f;
    int32_t fitMode = UIFormImageFit_Scale;
    glm::vec2 align = {0.5f, 0.5f};
    bool clip = false;

    // pixels: the shown part (x, y, width, height) of the image; all zero for the whole image.
    UIFormImage(std::string name, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormImage(int index, glm::vec2 imageSize, glm::vec4 pixels);
    void UpdatePixels(const glm::vec4& pixels);
    ImRect GetImageRect(ImRect content) const;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

}  // namespace UILib
