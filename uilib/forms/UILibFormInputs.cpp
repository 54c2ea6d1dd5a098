/*
 * Provides three text-entry items and the drawing, styling and mouse helpers they share. The
 * helpers build default formats and draw a frame, restyled and one pixel larger when focused. They
 * draw text through a UITextMap and sort a mouse press into take, end or nothing. UIFormTextInput
 * of single-line kind hands editing to the shared single-line input and uses its own text map only
 * for display. The paragraph and text-map inputs edit inside their own maps. Each kind has its own
 * rule for when Enter or Escape writes the edited text back to the bound string.
 */
#include "uilib/UILibFormInputs.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibInput.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

namespace UILib
{

// Only the left edge of the text box is inset; top, right and bottom follow the content rect.
constexpr float TextInset = 5.0f;

UIFormItem::BoxFormat UIFormInputNormalFormat()
{
    UIFormItem::BoxFormat f;
    f.outlineWidth = 1.0f;
    f.outlineColor = 0xABABAB;
    f.fillColor = 0xFFFFFF;
    f.fillAlpha = 1.0f;
    f.fontSlot = 0;
    f.textColor = 0x000000;
    return f;
}

// Sets only the outline; every other field keeps BoxFormat's defaults.
UIFormItem::BoxFormat UIFormInputFocusFormat()
{
    UIFormItem::BoxFormat f;
    f.outlineWidth = 1.0f;
    f.outlineColor = 0x2BA9E0;
    return f;
}

UITextFormat UIFormInputTextFormat()
{
    UITextFormat f;
    f.fonts = {UIFontData{0, 1.0f, 0x000000}};
    return f;
}

// Min is above max, so this rectangle encloses nothing until the map is given a real one.
static ImRect NoBox() { return ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX); }

ImRect UIFormInputTextBox(const ImRect& content)
{
    return ImRect(content.Min.x + TextInset, content.Min.y, content.Max.x, content.Max.y);
}

UIFormItem::BoxFormat UIFormInputDrawFrame(const ImRect& content, bool focused,
                                           const UIFormItem::BoxFormat& normal,
                                           const UIFormItem::BoxFormat& focus, float cornerRadius,
                                           const std::string& cornerMask, ImRect& frame)
{
    UIFormItem::BoxFormat style = normal;
    frame = content;
    if (focused)
    {
        style = UIFormItem::GetBoxFormat(focus, normal);
        // For example, a 100x20 content rect becomes a 102x22 frame.
        frame.Expand(1.0f);
    }
    // A negative colour means none: fill needs a colour of zero or more and a positive alpha, and
    // outline needs a positive width and a colour.
    const bool fill = style.fillColor >= 0 && style.fillAlpha > 0;
    const bool outline = style.outlineWidth > 0 && style.outlineColor >= 0;
    if (cornerRadius > 0)
    {
        if (fill) UIDrawAlphaRoundCornerBB(frame, style.fillColor, style.fillAlpha, cornerRadius, cornerMask);
        if (outline)
            UIDrawRoundBBOutlineCorner(frame, style.outlineColor, cornerRadius, style.outlineWidth,
                                       cornerMask);
    }
    else
    {
        if (fill) UIDrawAlphaBB(frame, style.fillColor, style.fillAlpha);
        if (outline) UIDrawBBOutline(frame, style.outlineColor, style.outlineWidth);
    }
    return style;
}

static void SetFirstSlot(UITextFormat& format, const UIFormItem::BoxFormat& style)
{
    // The style's font, scale and colour overwrite slot 0, creating it if the format has none.
    if (format.fonts.empty()) format.fonts.resize(1);
    format.fonts[0] = UIFontData{style.fontSlot, style.textScale, (uint32_t)style.textColor};
}

void UIFormInputDrawText(UITextMap& textMap, UITextFormat& format, const UIFormItem::BoxFormat& style,
                         ImRect textBox, const ImRect& frame)
{
    SetFirstSlot(format, style);
    textMap.UpdateFormat(format);
    textMap.Draw(textBox, frame);
}

UIFormInputPress UIFormInputPressOf(const ImRect& frame, bool hoverBlocked, bool focusLocked, bool focused)
{
    const ImVec2 m = GetGlobalMousePos();
    const bool inside = VecInBBClip({m.x, m.y}, frame);
    // Only the start of a left press counts. Outside the frame it ends editing. Inside, it takes
    // the focus only when hover is not blocked, focus is not locked and the field is not already
    // focused.
    if (MouseDown())
    {
        if (!DragStart()) return UIFormInputPress_None;
        if (!inside) return UIFormInputPress_End;
        return !hoverBlocked && !focusLocked && !focused ? UIFormInputPress_Take : UIFormInputPress_None;
    }
    // Without a left press, a middle or right drag start anywhere ends editing.
    return MiddleDragStart() || RightDragStart() ? UIFormInputPress_End : UIFormInputPress_None;
}

static bool ZeroSized(const glm::vec2& dim) { return dim.x == 0 || dim.y == 0; }

// --- UIFormTextInput ---

UIFormTextInput::UIFormTextInput(std::string& value)
    : UIFormItem(UIFormItemType_TextInput),
      normalFormat(UIFormInputNormalFormat()),
      focusFormat(UIFormInputFocusFormat()),
      textMap(UITextMap::SingleLine, value, UIFormInputTextFormat(), NoBox()),
      value(&value),
      textFormat(UIFormInputTextFormat()),
      shownValue(value)
{
    // The item, not the map, decides focus, and the map's hooks call the item's own callbacks. The
    // plain DispChar is saved so it can be restored after masking.
    textMap.manageFocus = false;
    textMap.EnterFocus = [this] { return EnterFocus(); };
    textMap.ExitFocus = [this](bool b) { return ExitFocus(b); };
    textMap.ValidateKey = [this](unsigned int& c) { return ValidateKey(c); };
    plainDispChar = textMap.DispChar;
}

UIFormTextInput::~UIFormTextInput()
{
    // An unfocused field has nothing to release.
    if (!focused) return;
    if (inputKind == UIFormInput_SingleLine)
    {
        // The single-line input must not keep the hooks of a destroyed field.
        if (OwnsSingleLine())
        {
            ExitFocus = [](bool) { return true; };
            UIInputTextExitFocus(true);
        }
        return;
    }
    textMap.SetFocus(false);
}

// Ownership is judged by comparing the global handle with the bound string's address.
bool UIFormTextInput::OwnsSingleLine() const { return UIInputTextGetFocusHandle() == value; }

bool UIFormTextInput::OpenSingleLine(const ImRect& textBox, const BoxFormat& style)
{
    // Addresses of this item's own callback members are handed over, which is why the destructor
    // resets ExitFocus before closing.
    return UIInputTextInitFocus(value, textBox, style.fontSlot, style.textColor, inputKind, name, &EnterFocus,
                                &ExitFocus, &ValidateKey);
}

void UIFormTextInput::ResetDraw()
{
    if (!focused) return;
    const bool left = DragStart() && (inputKind != UIFormInput_SingleLine || !focusLocked);
    if (left || MiddleDragStart() || RightDragStart()) EnterKeyFocus();
}

void UIFormTextInput::Draw(float ox, float oy, bool hoverBlocked)
{
    if (ZeroSized(dim)) return;
    const ImRect content = GetContentRect(ox, oy);
    const ImRect textBox = UIFormInputTextBox(content);
    // The mask is switched only on a change of kind. A zero-sized field returns above without
    // updating lastKind, so the switch waits until the field draws.
    if (inputKind != lastKind)
    {
        if (inputKind == UIFormInput_Masked)
            textMap.DispChar = [](unsigned char) -> unsigned char { return '*'; };
        else
            textMap.DispChar = plainDispChar;
        textMap.RebuildTextMap();
    }
    // Unfocused, the field follows changes the program makes to the string.
    if (!focused && shownValue != *value)
    {
        textMap.Set(*value);
        shownValue = *value;
    }
    ImRect frame;
    const BoxFormat style =
        UIFormInputDrawFrame(content, focused, normalFormat, focusFormat, cornerRadius, cornerMask, frame);
    // While a single-line field is focused, the shared input draws the text. It is reopened on any
    // frame where it does not belong to this field.
    if (focused && inputKind == UIFormInput_SingleLine)
    {
        if (OwnsSingleLine())
            UILibCTX->InputBox = textBox;  // follows scrolling
        else
            OpenSingleLine(textBox, style);
    }
    else
        UIFormInputDrawText(textMap, textFormat, style, textBox, frame);

    switch (UIFormInputPressOf(frame, hoverBlocked, focusLocked, focused))
    {
        case UIFormInputPress_Take:
            SetFocus(true, UIFocusForward, false);
            if (inputKind == UIFormInput_SingleLine)
            {
                // If the shared input cannot be opened, the focus that SetFocus just set is
                // cleared directly.
                if (!OpenSingleLine(textBox, GetBoxFormat(focusFormat, normalFormat))) focused = false;
            }
            else
            {
                const ImVec2 m = GetGlobalMousePos();
                textMap.SetCaretFromPos({m.x, m.y});
            }
            break;
        case UIFormInputPress_End:
            // A single-line field ends only when not blocked or locked; the other kinds always end
            // here.
            if (focused && (inputKind != UIFormInput_SingleLine || (!hoverBlocked && !focusLocked)))
                EnterKeyFocus();
            break;
        default:
            break;
    }
    lastKind = inputKind;
}

glm::vec2 UIFormTextInput::GetAutoDim()
{
    return PaddedDim(UIGetTextDim(*value, normalFormat.fontSlot, normalFormat.textScale));
}

bool UIFormTextInput::SetFocus(bool focus, int direction, bool revert)
{
    // A locked field, or a request for the state it already has, returns the current state
    // unchanged. For single-line kind, a refusal from UIInputTextExitFocus keeps the focus.
    if (focusLocked || focus == focused) return focused;
    if (inputKind == UIFormInput_SingleLine)
    {
        if (!focus && OwnsSingleLine() && !UIInputTextExitFocus(revert)) return focused;
    }
    else
    {
        textMap.SetFocus(focus);
        // Gaining focus with no selection puts the caret at maxI.
        if (focus && textMap.selections.empty()) textMap.SetCarets({textMap.maxI});
    }
    focused = focus;
    shownValue = *value;
    return focused;
}

// Only a field that was being edited writes its text: an unfocused one may show a string the
// program has replaced since.
bool UIFormTextInput::EnterKeyFocus()
{
    const bool wasFocused = focused;
    SetFocus(false, UIFocusForward, false);
    if (!wasFocused) return focused;
    if (inputKind == UIFormInput_SingleLine)
    {
        textMap.Set(*value);  // the single-line input stored its text there on exit
        shownValue = *value;
    }
    else
    {
        // The other kinds copy the map's edited text into the bound string.
        shownValue = textMap.GetText();
        *value = shownValue;
    }
    return focused;
}

bool UIFormTextInput::EscKeyFocus()
{
    if (!focused) return false;
    SetFocus(false, UIFocusForward, false);
    // A single-line field's text is left as the single-line input handled it.
    if (inputKind != UIFormInput_SingleLine)
    {
        textMap.Set(*value);
        shownValue = *value;
    }
    return focused;
}

bool UIFormTextInput::ProcessKeyDown(int key)
{
    if (!focused || key == KeyEscape) return false;
    // Returning true stops the form. A focused field keeps every key except Escape, Enter, keypad
    // Enter and Tab, which go to the form's focus handling.
    return key != KeyEnter && key != KeyTab && key != KeyKeypadEnter;
}

std::vector<ImRect> UIFormTextInput::GetOverlayRects()
{
    // The overlay is the shared single-line input's box.
    if (!GetOverlayState()) return {};
    return {UILibCTX->InputBox};
}

// --- shared by the paragraph and the text-map input ---

static bool SetMapFocus(UITextMap& textMap, bool& focused, bool focusLocked, bool focus)
{
    // Focus changes are refused while locked, as for the text input.
    if (focusLocked || focus == focused) return focused;
    focused = focus;
    textMap.SetFocus(focus);
    return focused;
}

// The wheel over the field is left in the input state for the text map's next draw.
static bool ClaimWheel(const UIFormItem& item, float ox, float oy, float delta)
{
    const ImVec2 m = GetGlobalMousePos();
    if (!VecInBBClip({m.x, m.y}, item.GetContentRect(ox, oy))) return false;
    // Returning true claims the wheel so it is not used elsewhere.
    UILibIS->Scroll = delta;
    return true;
}

static bool IsFormKey(int key) { return key == KeyEnter || key == KeyTab || key == KeyKeypadEnter; }

// Keys while the map is focused: Escape goes to the form; Enter and Tab too unless the text
// uses them.
static bool MapKeyDown(const UITextMap& textMap, int key, bool textTakesEnter)
{
    if (!textMap.focused || key == KeyEscape) return false;
    // For example, a multi-line map keeps Enter for a new line, while a read-only one lets Enter
    // reach the form.
    return !IsFormKey(key) || textTakesEnter;
}

// Frame, text and a press that takes the focus; the caller handles a press that ends it.
template <class Input>
static UIFormInputPress DrawMapField(Input& in, float ox, float oy, bool hoverBlocked)
{
    const ImRect content = in.GetContentRect(ox, oy);
    ImRect frame;
    const UIFormItem::BoxFormat style = UIFormInputDrawFrame(
        content, in.focused, in.normalFormat, in.focusFormat, in.cornerRadius, in.cornerMask, frame);
    UIFormInputDrawText(in.textMap, in.textFormat, style, UIFormInputTextBox(content), frame);
    const UIFormInputPress press = UIFormInputPressOf(frame, hoverBlocked, in.focusLocked, in.focused);
    if (press == UIFormInputPress_Take)
    {
        // A taking press sets the focus directly, bypassing SetFocus and its lock check.
        in.focused = true;
        in.textMap.SetFocus(true);
    }
    return press;
}

// --- UIFormParagraphInput ---

UIFormParagraphInput::UIFormParagraphInput(const std::string& text, bool readOnly, UITextWrap wrap)
    : UIFormItem(UIFormItemType_ParagraphInput),
      normalFormat(UIFormInputNormalFormat()),
      focusFormat(UIFormInputFocusFormat()),
      textMap(readOnly ? UITextMap::ReadOnly : UITextMap::MultiLine, text, UIFormInputTextFormat(), NoBox()),
      textFormat(UIFormInputTextFormat())
{
    textMap.manageFocus = false;
    textFormat.wrap = wrap;
}

UIFormParagraphInput::~UIFormParagraphInput()
{
    if (focused) textMap.SetFocus(false);
}

void UIFormParagraphInput::Draw(float ox, float oy, bool hoverBlocked)
{
    if (ZeroSized(dim)) return;
    // Paragraph text is forced to the top-left on every draw.
    textFormat.alignX = textFormat.alignY = 0.0f;
    // An ending press unfocuses the paragraph unless locked; there is no bound string to write
    // back.
    if (DrawMapField(*this, ox, oy, hoverBlocked) == UIFormInputPress_End && !focusLocked && focused)
    {
        focused = false;
        textMap.SetFocus(false);
    }
}

bool UIFormParagraphInput::SetFocus(bool focus, int direction, bool revert)
{
    return SetMapFocus(textMap, focused, focusLocked, focus);
}

bool UIFormParagraphInput::RevertFocus() { return SetMapFocus(textMap, focused, focusLocked, !focused); }

bool UIFormParagraphInput::EscKeyFocus()
{
    if (!focused) return false;
    return SetMapFocus(textMap, focused, focusLocked, false);
}

bool UIFormParagraphInput::EnterKeyFocus()
{
    // Enter leaves only a read-only paragraph; an editable one keeps the focus.
    if (!focused || textMap.mode != UITextMap::ReadOnly) return focused;
    return SetMapFocus(textMap, focused, focusLocked, false);
}

bool UIFormParagraphInput::ProcessKeyDown(int key)
{
    return MapKeyDown(textMap, key, textMap.mode == UITextMap::MultiLine);
}

bool UIFormParagraphInput::ScrollChange(float ox, float oy, float delta)
{
    return ClaimWheel(*this, ox, oy, delta);
}

// --- UIFormTextMapInput ---

UIFormTextMapInput::UIFormTextMapInput(std::string& value, UITextMap::ModeType mode)
    : UIFormItem(UIFormItemType_TextMapInput),
      normalFormat(UIFormInputNormalFormat()),
      focusFormat(UIFormInputFocusFormat()),
      textMap(mode, value, UIFormInputTextFormat(), NoBox()),
      textFormat(UIFormInputTextFormat()),
      value(&value)
{
    textMap.manageFocus = false;
    // Single-line and AutoSize maps centre their text vertically.
    if (mode == UITextMap::SingleLine || mode == UITextMap::AutoSize) textFormat.alignY = 0.5f;
}

UIFormTextMapInput::~UIFormTextMapInput()
{
    if (focused) textMap.SetFocus(false);
}

void UIFormTextMapInput::Draw(float ox, float oy, bool hoverBlocked)
{
    if (ZeroSized(dim)) return;
    // A multi-line field stays focused.
    if (DrawMapField(*this, ox, oy, hoverBlocked) == UIFormInputPress_End && focused) EnterKeyFocus();
}

glm::vec2 UIFormTextMapInput::GetAutoDim()
{
    // Measures with the style that matches the focus state and lays the map into a content rect at
    // origin 0,0. It returns the map's content size plus padding.
    const BoxFormat style = focused ? GetBoxFormat(focusFormat, normalFormat) : normalFormat;
    SetFirstSlot(textFormat, style);
    textMap.UpdateFormat(textFormat);
    textMap.UpdateRect(UIFormInputTextBox(GetContentRect(0, 0)));
    return PaddedDim({textMap.contentWidth, textMap.contentHeight});
}

bool UIFormTextMapInput::SetFocus(bool focus, int direction, bool revert)
{
    return SetMapFocus(textMap, focused, focusLocked, focus);
}

bool UIFormTextMapInput::RevertFocus() { return SetMapFocus(textMap, focused, focusLocked, !focused); }

// As for the text input, only an edit in progress is written back.
bool UIFormTextMapInput::EnterKeyFocus()
{
    // Enter does not end a multi-line edit. Other modes unfocus and commit the map's text.
    if (MultiLineMode() || !focused) return focused;
    SetMapFocus(textMap, focused, focusLocked, false);
    *value = textMap.GetText();
    return focused;
}

bool UIFormTextMapInput::EscKeyFocus()
{
    if (!focused) return false;
    SetMapFocus(textMap, focused, focusLocked, false);
    if (MultiLineMode())
        *value = textMap.GetText();  // Escape commits a multi-line edit
    else
        textMap.Set(*value);
    return focused;
}

bool UIFormTextMapInput::ProcessKeyDown(int key) { return MapKeyDown(textMap, key, MultiLineMode()); }

bool UIFormTextMapInput::ScrollChange(float ox, float oy, float delta)
{
    return ClaimWheel(*this, ox, oy, delta);
}

}  // namespace UILib
