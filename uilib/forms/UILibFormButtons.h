// Form buttons: a plain box, a text label and an image, each also as a selectable variant.
// A button reports the frame of a press through the caller's bool and draws itself in the
// normal, hover, pressed or focused style, each merged over the one beneath. Buttons never
// take the keyboard focus.
#pragma once

#include "uilib/UILibFormStatic.h"

#include <functional>

namespace UILib
{

// Button states for the owner to read.
enum : int32_t
{
    UIFormButton_Idle = 0,
    UIFormButton_Hovered = 1,
    UIFormButton_Pressed = 2,
};

class UIFormButton : public UIFormItem
{
public:
    BoxFormat normalFormat;  // black 1-pixel outline, no fill, font 0, black text
    BoxFormat hoverFormat;
    BoxFormat pressedFormat;
    BoxFormat focusFormat;
    // Called with the content rectangle while normalFormat draws neither fill nor outline.
    std::function<void(ImRect)> DrawNullButton = [](ImRect) {};
    float cornerRadius = 0.0f;
    std::string cornerMask = "1111";  // '1' rounds top-left, top-right, bottom-left, bottom-right
    int32_t state = UIFormButton_Idle;
    bool* clicked;         // true only in the frame of a press
    bool focused = false;  // set by an owner; the library never does

    explicit UIFormButton(bool& clicked);
    void ResetDraw() override;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    int32_t GetFocusType() override { return itemType; }

protected:
    // One frame's interaction: the style over `base`, the rectangle to draw it in (the content
    // grown by a pixel when focused), the state and whether the button was pressed.
    struct Look
    {
        BoxFormat style;
        ImRect rect;
        int32_t state = UIFormButton_Idle;
        bool pressed = false;
    };
    Look Interact(const ImRect& content, const BoxFormat& base, bool hoverBlocked,
                  bool hoverWhenBlocked) const;
};

// Selectable variants: `selectedFormat` lies under every state while `selected` is true, and
// a press flips `selected` (the new look shows from the next frame).
class UIFormSelButton : public UIFormButton
{
public:
    BoxFormat selectedFormat;
    bool selected = false;

    explicit UIFormSelButton(bool& clicked) : UIFormButton(clicked) {}
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

class UIFormTextButton : public UIFormButton
{
public:
    std::string label;
    glm::vec2 align = {0.5f, 0.5f};
    bool wrap = false;  // at word boundaries

    UIFormTextButton(bool& clicked, std::string label);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;

protected:
    // Fill and outline take the item box here, the selectable variant its content rectangle.
    bool DrawTextButton(float ox, float oy, bool hoverBlocked, const BoxFormat& base, bool selectable);
};

class UIFormSelTextButton : public UIFormTextButton
{
public:
    BoxFormat selectedFormat;
    bool selected = false;

    UIFormSelTextButton(bool& clicked, std::string label);
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

enum : int32_t
{
    UIFormImageLayer_Under = 0,  // drawn first, under shadow, fill and outline
    UIFormImageLayer_Over = 1,   // after the fill, before the outline; other values: not drawn
};

class UIFormImageButton : public UIFormButton
{
public:
    UIFormImage image;  // sized to the content rectangle less its margins
    int32_t imageLayer = UIFormImageLayer_Under;

    // pixels: the shown part (x, y, width, height) of the image; all zero for the whole image.
    UIFormImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize, glm::vec4 pixels);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;

protected:
    bool DrawImageButton(float ox, float oy, bool hoverBlocked, const BoxFormat& base, bool writeState);
};

class UIFormSelImageButton : public UIFormImageButton
{
public:
    BoxFormat selectedFormat;
    bool selected = false;

    UIFormSelImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormSelImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize, glm::vec4 pixels);
    void Draw(float ox, float oy, bool hoverBlocked) override;
};

}  // namespace UILib
