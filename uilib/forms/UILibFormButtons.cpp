/*
 * Implements interaction and drawing for the plain, text and image buttons and their selectable
 * variants. Each Draw takes its content rectangle and calls Interact, which picks the state, style
 * and rectangle from the mouse and focus. Draw then writes the press into the caller's bool and
 * draws shadow, box and content. Selectable variants pass a base that merges selectedFormat over
 * normalFormat while selected, and flip selected after a press, so the change shows from the next
 * frame. ResetDraw clears the bool and the state.
 */
#include "uilib/UILibFormButtons.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>

namespace UILib
{

// Defaults for normalFormat; the fill colour keeps BoxFormat's own default.
static UIFormItem::BoxFormat NormalButtonFormat()
{
    UIFormItem::BoxFormat f;
    f.outlineWidth = 1.0f;
    f.outlineColor = 0x000000;
    f.fillAlpha = 1.0f;
    f.fontSlot = 0;
    f.textColor = 0x000000;
    return f;
}

static UIFormItem::BoxFormat SelectedBase(const UIFormItem::BoxFormat& selectedFormat,
                                          const UIFormItem::BoxFormat& normalFormat, bool selected)
{
    // Unselected buttons use normalFormat as it is; selected ones get selectedFormat merged over
    // it.
    return selected ? UIFormItem::GetBoxFormat(selectedFormat, normalFormat) : normalFormat;
}

static void DrawShadow(const UIFormItem::BoxFormat& s, const ImRect& r)
{
    // A shadow is drawn only when both its size and its alpha are positive.
    if (s.shadowSize > 0 && s.shadowAlpha > 0)
        UIDropShadow(r, s.shadowSize, s.shadowAlpha, s.shadowSegments, s.shadowColor, s.shadowOffsetX,
                     s.shadowOffsetY);
}

// The button keeps a pointer to the caller's bool, so that bool has to outlive the button.
UIFormButton::UIFormButton(bool& clicked)
    : UIFormItem(UIFormItemType_Button), normalFormat(NormalButtonFormat()), clicked(&clicked)
{
}

void UIFormButton::ResetDraw()
{
    *clicked = false;
    state = UIFormButton_Idle;
}

UIFormButton::Look UIFormButton::Interact(const ImRect& content, const BoxFormat& base, bool hoverBlocked,
                                          bool hoverWhenBlocked) const
{
    // Starts as the base style on the content rectangle, idle and not pressed; the branches below
    // only override this.
    Look look{base, content};
    const ImVec2 mouse = GetGlobalMousePos();
    // hoverWhenBlocked lets text and image buttons show the hover and pressed looks while
    // hoverBlocked, though a press is then never reported.
    if (VecInBBClip(glm::vec2(mouse.x, mouse.y), content) && (!hoverBlocked || hoverWhenBlocked))
    {
        look.state = UIFormButton_Hovered;
        if (!MouseDown())
        {
            // The hover style is merged over the base, which may already carry the selected style.
            look.style = GetBoxFormat(hoverFormat, base);
            return look;
        }
        // A click is the press itself; a press dragged in from elsewhere only shows.
        look.state = UIFormButton_Pressed;
        look.style = GetBoxFormat(pressedFormat, base);
        look.pressed = DragStart() && !hoverBlocked;
    }
    else if (focused)
    {
        // Focus shows only when the mouse is not over the button: focusFormat goes over the hover
        // look, and the rectangle grows by one pixel on every side.
        look.style = GetBoxFormat(focusFormat, GetBoxFormat(hoverFormat, base));
        look.rect.Expand(1.0f);
    }
    return look;
}

void UIFormButton::Draw(float ox, float oy, bool hoverBlocked)
{
    // A zero-size button draws nothing and leaves state and the click bool as they were.
    if (dim.x == 0 || dim.y == 0) return;
    const ImRect content = GetContentRect(ox, oy);
    // The callback runs before interaction, under anything the current style draws, and only while
    // normalFormat has both a negative fill colour and a negative outline width.
    if (normalFormat.fillColor < 0 && normalFormat.outlineWidth < 0) DrawNullButton(content);
    // Plain buttons take no hover while hoverBlocked.
    const Look look = Interact(content, normalFormat, hoverBlocked, false);
    state = look.state;
    *clicked = look.pressed;
    const BoxFormat& s = look.style;
    DrawShadow(s, look.rect);
    // The rounded calls square the corners at radius 0.
    if (s.fillColor >= 0)
        UIDrawAlphaRoundCornerBB(look.rect, s.fillColor, s.fillAlpha, cornerRadius, cornerMask);
    if (s.outlineWidth > 0)
        UIDrawRoundBBOutlineCorner(look.rect, s.outlineColor, cornerRadius, s.outlineWidth, cornerMask);
}

void UIFormSelButton::Draw(float ox, float oy, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    const Look look = Interact(GetContentRect(ox, oy), SelectedBase(selectedFormat, normalFormat, selected),
                               hoverBlocked, false);
    state = look.state;
    *clicked = look.pressed;
    // Flipped after Interact, so this frame still draws the look chosen from the old value.
    if (look.pressed) selected = !selected;
    DrawShadow(look.style, look.rect);
    UIFormDrawBox(look.rect, look.style.fillColor, look.style.fillAlpha, look.style.outlineColor,
                  look.style.outlineWidth, cornerRadius, cornerMask);
}

UIFormTextButton::UIFormTextButton(bool& clicked, std::string label)
    : UIFormButton(clicked), label(std::move(label))
{
    // The base constructor set UIFormItemType_Button; it is overwritten here.
    itemType = UIFormItemType_TextButton;
}

bool UIFormTextButton::DrawTextButton(float ox, float oy, bool hoverBlocked, const BoxFormat& base,
                                      bool selectable)
{
    if (dim.x == 0 || dim.y == 0) return false;
    const ImRect content = GetContentRect(ox, oy);
    const Look look = Interact(content, base, hoverBlocked, true);
    // The selectable variant leaves state unwritten; only the plain text button updates it.
    if (!selectable) state = look.state;
    *clicked = look.pressed;
    DrawShadow(look.style, look.rect);
    const BoxFormat& s = look.style;
    // The plain button boxes the whole item rectangle but places its label in look.rect; the
    // selectable one boxes look.rect and labels the content rectangle.
    UIFormDrawBox(selectable ? look.rect : GetItemRect(ox, oy), s.fillColor, s.fillAlpha, s.outlineColor,
                  s.outlineWidth, cornerRadius, cornerMask);
    if (!label.empty())
        UIFormDrawLabel(selectable ? content : look.rect, label, look.style, align,
                        wrap ? UITextWrap_Word : UITextWrap_None);
    // Returned so that the selectable variant can flip on a press.
    return look.pressed;
}

void UIFormTextButton::Draw(float ox, float oy, bool hoverBlocked)
{
    DrawTextButton(ox, oy, hoverBlocked, normalFormat, false);
}

glm::vec2 UIFormTextButton::GetAutoDim()
{
    glm::vec2 size = UIGetTextDim(label, normalFormat.fontSlot, normalFormat.textScale);
    // Room is kept for the widest underline of the four styles, so hovering does not change the
    // natural size: text 50 by 16 with a widest underline of 2 gives 50 by 19 before padding.
    const float underline = std::max({normalFormat.underlineWidth, hoverFormat.underlineWidth,
                                      pressedFormat.underlineWidth, focusFormat.underlineWidth});
    if (underline > 0) size.y += underline + 1;
    return PaddedDim(size);
}

UIFormSelTextButton::UIFormSelTextButton(bool& clicked, std::string label)
    : UIFormTextButton(clicked, std::move(label))
{
    itemType = UIFormItemType_SelTextButton;
}

void UIFormSelTextButton::Draw(float ox, float oy, bool hoverBlocked)
{
    if (DrawTextButton(ox, oy, hoverBlocked, SelectedBase(selectedFormat, normalFormat, selected), true))
        selected = !selected;
}

UIFormImageButton::UIFormImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize, glm::vec4 pixels)
    : UIFormButton(clicked), image(imageIndex, imageSize, pixels)
{
    itemType = UIFormItemType_ImageButton;
}

UIFormImageButton::UIFormImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                     glm::vec4 pixels)
    : UIFormButton(clicked), image(std::move(imageName), imageSize, pixels)
{
    itemType = UIFormItemType_ImageButton;
}

bool UIFormImageButton::DrawImageButton(float ox, float oy, bool hoverBlocked, const BoxFormat& base,
                                        bool writeState)
{
    if (dim.x == 0 || dim.y == 0) return false;
    const ImRect content = GetContentRect(ox, oy);
    auto drawImage = [&](const ImRect& r)
    { image.Draw(r.Min.x + image.margin.left, r.Min.y + image.margin.top, hoverBlocked); };
    // Under: drawn before interaction so that shadow, fill and outline cover it, and placed on the
    // content rectangle rather than the focus-grown one.
    if (imageLayer == UIFormImageLayer_Under) drawImage(content);
    const Look look = Interact(content, base, hoverBlocked, true);
    // The selectable variant passes false and so leaves state unwritten.
    if (writeState) state = look.state;
    *clicked = look.pressed;
    const BoxFormat& s = look.style;
    DrawShadow(s, look.rect);
    // Fill only, since colour -1 and width 0 turn the outline off; an Over image can then sit
    // between the fill and the outline.
    UIFormDrawBox(look.rect, s.fillColor, s.fillAlpha, -1, 0.0f, cornerRadius, cornerMask);
    if (imageLayer == UIFormImageLayer_Over) drawImage(look.rect);
    // Outline only: fill colour -1.
    UIFormDrawBox(look.rect, -1, 0.0f, s.outlineColor, s.outlineWidth, cornerRadius, cornerMask);
    return look.pressed;
}

void UIFormImageButton::Draw(float ox, float oy, bool hoverBlocked)
{
    DrawImageButton(ox, oy, hoverBlocked, normalFormat, true);
}

void UIFormImageButton::UpdateDim(float w, float h)
{
    // There is no unchanged-size shortcut here, so the image is sized again on every call.
    UIFormItem::UpdateDim(w, h);
    const glm::vec2 inner = {w - padding.left - padding.right, h - padding.top - padding.bottom};
    // Margins are resolved against the inner size, and the image gets what remains.
    const UIFormSides& m = image.SetMargin(inner.x, inner.y);
    image.UpdateDim(inner.x - m.left - m.right, inner.y - m.top - m.bottom);
}

glm::vec2 UIFormImageButton::GetAutoDim()
{
    // Each axis sums the image's margins and size as separate pixel and fractional parts, which
    // FractionTotal combines into one length before padding is added.
    const glm::vec2 natural = image.GetAutoDim();
    float xPixels = 0, xFraction = 0, yPixels = 0, yFraction = 0;
    DecodeValueAdd(image.marginLeft, xPixels, xFraction);
    DecodeValueAdd(image.marginRight, xPixels, xFraction);
    DecodeValueAdd(image.marginTop, yPixels, yFraction);
    DecodeValueAdd(image.marginBottom, yPixels, yFraction);
    SizeAdd(image.width, natural.x, xPixels, xFraction);
    SizeAdd(image.height, natural.y, yPixels, yFraction);
    return PaddedDim({FractionTotal(xPixels, xFraction), FractionTotal(yPixels, yFraction)});
}

UIFormSelImageButton::UIFormSelImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                           glm::vec4 pixels)
    : UIFormImageButton(clicked, imageIndex, imageSize, pixels)
{
    itemType = UIFormItemType_SelImageButton;
}

UIFormSelImageButton::UIFormSelImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                           glm::vec4 pixels)
    : UIFormImageButton(clicked, std::move(imageName), imageSize, pixels)
{
    itemType = UIFormItemType_SelImageButton;
}

void UIFormSelImageButton::Draw(float ox, float oy, bool hoverBlocked)
{
    // Passing false keeps state unwritten; a press flips selected for the next frame.
    if (DrawImageButton(ox, oy, hoverBlocked, SelectedBase(selectedFormat, normalFormat, selected), false))
        selected = !selected;
}

}  // namespace UILib
