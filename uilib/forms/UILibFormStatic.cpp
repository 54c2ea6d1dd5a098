/*
 * Drawing helpers for filled, outlined boxes and labels, and the static items built on them. Each
 * Draw takes its content rectangle from GetContentRect at the given origin and draws into it. Each
 * GetAutoDim returns a natural size, padded in most items. Only UIFormCenteredShape reads the
 * mouse, writing the caller's bool every frame. UIFormImage turns a pixel region into texture
 * coordinates once, in UpdatePixels, and fits that region into the content rectangle at draw time.
 */
#include "uilib/UILibFormStatic.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibImages.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

namespace UILib
{

// Font slot 0 and black text; every other field keeps the BoxFormat defaults.
static UIFormItem::BoxFormat TextFormat()
{
    UIFormItem::BoxFormat f;
    f.fontSlot = 0;
    f.textColor = 0x000000;
    return f;
}

void UIFormDrawBox(const ImRect& r, int32_t fillColor, float fillAlpha, int32_t outlineColor,
                   float outlineWidth, float cornerRadius, const std::string& cornerMask)
{
    // A negative colour, or a non-positive alpha or width, turns that part off.
    const bool fill = fillColor >= 0 && fillAlpha > 0;
    const bool outline = outlineWidth > 0 && outlineColor >= 0;
    if (cornerRadius > 0)
    {
        // Fill first, so the outline is drawn over it.
        if (fill) UIDrawAlphaRoundCornerBB(r, fillColor, fillAlpha, cornerRadius, cornerMask);
        if (outline) UIDrawRoundBBOutlineCorner(r, outlineColor, cornerRadius, outlineWidth, cornerMask);
        return;
    }
    if (fill) UIDrawAlphaBB(r, fillColor, fillAlpha);
    if (outline) UIDrawBBOutline(r, outlineColor, outlineWidth);
}

void UIFormDrawLabel(const ImRect& content, const std::string& text, const UIFormItem::BoxFormat& f,
                     glm::vec2 align, UITextWrap wrap)
{
    const bool underline = f.underlineWidth > 0;
    if (wrap != UITextWrap_None)
    {
        // The wrapped call draws its own underline; the unwrapped path below adds it after the
        // text.
        UITextAlignedG(content.Min.x, content.Min.y, content.GetWidth(), content.GetHeight(), text,
                       f.textColor, f.fontSlot, align, wrap, underline, f.textScale);
        return;
    }
    UIAddTextWithFontBB(content, text, f.textColor, f.fontSlot, align, f.textScale);
    if (underline)
        UIAddTextUnderline(content, text, f.textColor, f.fontSlot, align, f.underlineWidth, f.textScale);
}

// Fill and outline over frame, then the text in content (wrapped unless wrap is none).
static void DrawFormText(const ImRect& frame, const ImRect& content, const std::string& text,
                         const UIFormItem::BoxFormat& f, glm::vec2 align, UITextWrap wrap)
{
    UIFormDrawBox(frame, f.fillColor, f.fillAlpha, f.outlineColor, f.outlineWidth, 0.0f, "");
    UIFormDrawLabel(content, text, f, align, wrap);
}

UIFormText::UIFormText(std::string text)
    : UIFormItem(UIFormItemType_Text), text(std::move(text)), format(TextFormat())
{
}

void UIFormText::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect content = GetContentRect(ox, oy);
    // The content rectangle is also the frame, so the padding is never filled.
    DrawFormText(content, content, text, format, align, wrap ? UITextWrap_Char : UITextWrap_None);
}

// An empty text measures one line high, like every other text measurement.
glm::vec2 UIFormText::GetAutoDim()
{
    if (!wrap) return PaddedDim(UIGetTextDim(text, format.fontSlot, format.textScale));
    // Wrapping at the current content width less 5 makes the natural height follow the width the
    // layout last gave, which is why a form measures such a child twice.
    const float w = GetContentRect(0, 0).GetWidth() - 5.0f;
    return PaddedDim(
        {w, UIGetWrappedTextHeight(text, format.fontSlot, format.textScale, w, UITextWrap_Char)});
}

UIFormHeader::UIFormHeader(std::string text)
    : UIFormItem(UIFormItemType_Header), text(std::move(text)), format(TextFormat())
{
}

void UIFormHeader::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect content = GetContentRect(ox, oy);
    // fillWholeBox puts fill and outline on the item rectangle, padding included; the text stays
    // in the content rectangle.
    DrawFormText(fillWholeBox ? GetItemRect(ox, oy) : content, content, text, format, align, UITextWrap_None);
}

glm::vec2 UIFormHeader::GetAutoDim()
{
    return PaddedDim(UIGetTextDim(text, format.fontSlot, format.textScale));
}

UIFormTextAB::UIFormTextAB(bool& state, std::string text)
    : UIFormItem(UIFormItemType_TextAB),
      text(std::move(text)),
      formatA(TextFormat()),
      formatB(TextFormat()),
      state(&state)
{
}

void UIFormTextAB::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect content = GetContentRect(ox, oy);
    // The format follows the caller's bool each frame.
    DrawFormText(content, content, text, ActiveFormat(), align, wrap ? UITextWrap_Word : UITextWrap_None);
}

glm::vec2 UIFormTextAB::GetAutoDim()
{
    const BoxFormat& f = ActiveFormat();
    // One font line high whatever the wrap setting.
    return PaddedDim(
        {UIGetTextWidth(text, f.fontSlot, f.textScale), UIGetFontHeight(f.fontSlot, f.textScale)});
}

void UIFormDivider::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect r = GetContentRect(ox, oy);
    if (orientation == UIFormDivider_Horizontal)
    {
        // A line through the middle of the content rectangle over its full length; any orientation
        // other than horizontal draws it vertically.
        const float y = (r.Min.y + r.Max.y) * 0.5f;
        UIAddGlobalLine(r.Min.x, y, r.Max.x, y, color, thickness);
        return;
    }
    const float x = (r.Min.x + r.Max.x) * 0.5f;
    UIAddGlobalLine(x, r.Min.y, x, r.Max.y, color, thickness);
}

glm::vec2 UIFormDivider::GetAutoDim()
{
    // Length from minDim and thickness across, with no padding added.
    if (orientation == UIFormDivider_Horizontal) return {minDim.x, thickness};
    return {thickness, minDim.y};
}

UIFormRectangle::UIFormRectangle(LayoutValue width, LayoutValue height) : UIFormItem(UIFormItemType_Rectangle)
{
    this->width = std::move(width);
    this->height = std::move(height);
}

void UIFormRectangle::Draw(float ox, float oy, bool hoverBlocked)
{
    UIFormDrawBox(GetContentRect(ox, oy), fillColor, fillAlpha, outlineColor, outlineWidth, cornerRadius,
                  cornerMask);
}

UIFormRectangleDynamicFill::UIFormRectangleDynamicFill(int& colour, LayoutValue width, LayoutValue height)
    : UIFormRectangle(std::move(width), std::move(height)), fillSource(&colour)
{
    // Set after the base constructor, which gave the rectangle type.
    itemType = UIFormItemType_RectangleDynamicFill;
}

void UIFormRectangleDynamicFill::Draw(float ox, float oy, bool hoverBlocked)
{
    // Copied each frame before drawing, so a change to the caller's int shows at once.
    fillColor = *fillSource;
    UIFormRectangle::Draw(ox, oy, hoverBlocked);
}

UIFormCenteredShape::UIFormCenteredShape(bool& clicked, int shape, float size, LayoutValue width,
                                         LayoutValue height)
    : UIFormItem(UIFormItemType_Button), size(size), shape(shape), clicked(&clicked)
{
    this->width = std::move(width);
    this->height = std::move(height);
}

void UIFormCenteredShape::Draw(float ox, float oy, bool hoverBlocked)
{
    const ImRect r = GetContentRect(ox, oy);
    const ImVec2 mouse = GetGlobalMousePos();
    *clicked = MouseDown() && DragStart() && !hoverBlocked && VecInBBClip(glm::vec2(mouse.x, mouse.y), r);
    const ImVec2 c = r.GetCenter();
    // The radius follows the width only. Example: width 20, size 0.8 gives radius 8.
    const float radius = 0.5f * r.GetWidth() * size;
    switch (shape)
    {
        case UIFormShape_Circle:
            UIAddGlobalCircle(c.x, c.y, radius, color, true, 1.0f, 16);
            break;
        case UIFormShape_TriangleDown:
            UIAddTriangleGlobal(c.x, c.y, radius, true, color);
            break;
        case UIFormShape_TriangleRight:
            UIAddTriangleGlobal(c.x, c.y, radius, false, color);
            break;
        // An unknown shape draws nothing but still reports clicks.
        default:
            break;
    }
}

UIFormImage::UIFormImage(std::string name, glm::vec2 imageSize, glm::vec4 pixels)
    : UIFormItem(UIFormItemType_Image), imageName(std::move(name)), imageSize(imageSize)
{
    UpdatePixels(pixels);
}

UIFormImage::UIFormImage(int index, glm::vec2 imageSize, glm::vec4 pixels)
    : UIFormItem(UIFormItemType_Image), imageIndex(index), imageSize(imageSize)
{
    UpdatePixels(pixels);
}

void UIFormImage::UpdatePixels(const glm::vec4& pixels)
{
    // All zero means the whole image: the full texture range and a source size equal to the image
    // size.
    if (pixels == glm::vec4(0.0f))
    {
        sourceSize = imageSize;
        uvMin = {0.0f, 0.0f};
        uvMax = {1.0f, 1.0f};
        return;
    }
    // Example: pixels (0, 0, 32, 16) make the source 32 by 16 whatever the image size.
    sourceSize = {pixels.z, pixels.w};
    const ImRect uv = GetUV(pixels.x, pixels.y, pixels.z, pixels.w, imageSize);
    uvMin = {uv.Min.x, uv.Min.y};
    uvMax = {uv.Max.x, uv.Max.y};
}

ImRect UIFormImage::GetImageRect(ImRect content) const
{
    if (fitMode == UIFormImageFit_Stretch) return content;
    const float W = content.GetWidth(), H = content.GetHeight();
    const float aspect = sourceSize.x / sourceSize.y;
    glm::vec2 size = sourceSize * scale;
    // Example: content 200 by 100, square source: Contain gives 100 by 100 placed 50 in with align
    // 0.5; Cover gives 200 by 200, clipped in Draw.
    if (fitMode == UIFormImageFit_Contain)
        size = W / aspect > H ? glm::vec2(H * aspect, H) : glm::vec2(W, W / aspect);
    else if (fitMode == UIFormImageFit_Cover)
        size = H > W / aspect ? glm::vec2(H * aspect, H) : glm::vec2(W, W / aspect);
    // align places the leftover space, which is negative when the image is larger than the
    // content.
    const float x = content.Min.x + (W - size.x) * align.x, y = content.Min.y + (H - size.y) * align.y;
    return GetBB(x, y, size.x, size.y);
}

void UIFormImage::Draw(float ox, float oy, bool hoverBlocked)
{
    // An empty image or source has no shape to fit and no texture coordinates to show.
    if (!(imageSize.x > 0 && imageSize.y > 0 && sourceSize.x > 0 && sourceSize.y > 0)) return;
    const ImRect content = GetContentRect(ox, oy);
    // Cover always clips, since its image spills over the content.
    const bool clipped = fitMode == UIFormImageFit_Cover || clip;
    if (clipped) ImGui::PushClipRect(content.Min, content.Max, true);
    // A non-negative index is used as is; otherwise the name is looked up each frame.
    const int32_t index = imageIndex >= 0 ? imageIndex : UIGetImageIndex(imageName);
    UIImage(GetImageRect(content), index, ImRect(uvMin.x, uvMin.y, uvMax.x, uvMax.y));
    if (clipped) ImGui::PopClipRect();
}

// The natural size ignores fitMode.
glm::vec2 UIFormImage::GetAutoDim() { return PaddedDim(sourceSize * scale); }

}  // namespace UILib
