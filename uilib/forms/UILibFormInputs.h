// Form items that show and edit text through a text map of their own: a one-line field bound
// to a caller's string, a paragraph area bound to nothing, and a field over a text map of any
// mode. They share the frame, the 5-pixel text inset and the press rules below.
#pragma once

#include "uilib/UILibFormItem.h"
#include "uilib/UITextMap.h"

#include <functional>

namespace UILib
{

// inputKind of a text input.
enum : int32_t
{
    UIFormInput_Plain = 1,
    UIFormInput_Masked = 2,      // every byte shown as '*'
    UIFormInput_SingleLine = 3,  // edited by the UI context's single-line input
};

// What a press did to an input this frame.
enum UIFormInputPress : int32_t
{
    UIFormInputPress_None = 0,
    UIFormInputPress_Take = 1,  // a left press on the unfocused field
    UIFormInputPress_End = 2,   // a left press outside, or a middle or right press anywhere
};

UIFormItem::BoxFormat UIFormInputNormalFormat();
UIFormItem::BoxFormat UIFormInputFocusFormat();
UITextFormat UIFormInputTextFormat();
// The content less the text inset on the left.
ImRect UIFormInputTextBox(const ImRect& content);
// Fills and outlines the frame (grown by a pixel while focused) and returns the style used.
UIFormItem::BoxFormat UIFormInputDrawFrame(const ImRect& content, bool focused,
                                           const UIFormItem::BoxFormat& normal,
                                           const UIFormItem::BoxFormat& focus, float cornerRadius,
                                           const std::string& cornerMask, ImRect& frame);
// The style's font into the format's first slot, then the text map laid out and drawn.
void UIFormInputDrawText(UITextMap& textMap, UITextFormat& format, const UIFormItem::BoxFormat& style,
                         ImRect textBox, const ImRect& frame);
UIFormInputPress UIFormInputPressOf(const ImRect& frame, bool hoverBlocked, bool focusLocked, bool focused);

class UIFormTextInput : public UIFormItem
{
public:
    BoxFormat normalFormat;
    BoxFormat focusFormat;
    UITextMap textMap;
    std::string* value;
    float cornerRadius = 0.0f;
    std::string cornerMask = "0000";
    int32_t inputKind = UIFormInput_Plain;
    std::function<bool()> EnterFocus = [] { return true; };
    std::function<bool(bool)> ExitFocus = [](bool) { return true; };
    std::function<bool(unsigned int&)> ValidateKey = [](unsigned int&) { return true; };
    bool focused = false;
    bool focusLocked = false;
    UITextFormat textFormat;
    int32_t lastKind = -1;
    std::string shownValue;

    explicit UIFormTextInput(std::string& value);
    ~UIFormTextInput() override;

    void ResetDraw() override;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool SetNextFocus(int direction, bool wrap) override { return EnterKeyFocus(); }
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override { return SetFocus(!focused, UIFocusForward, true); }
    bool EscKeyFocus() override;
    bool EnterKeyFocus() override;
    bool ProcessKeyDown(int key) override;
    bool GetOverlayState() override { return focused && inputKind == UIFormInput_SingleLine; }
    std::vector<ImRect> GetOverlayRects() override;

private:
    std::function<unsigned char(unsigned char)> plainDispChar;
    bool OpenSingleLine(const ImRect& textBox, const BoxFormat& style);
    bool OwnsSingleLine() const;
};

// Read-only (text map mode 4) or editable (mode 2) text, bound to nothing.
class UIFormParagraphInput : public UIFormItem
{
public:
    BoxFormat normalFormat;
    BoxFormat focusFormat;
    UITextMap textMap;
    UITextFormat textFormat;
    float cornerRadius = 0.0f;
    std::string cornerMask = "0000";
    bool focused = false;
    bool focusLocked = false;

    UIFormParagraphInput(const std::string& text, bool readOnly, UITextWrap wrap);
    ~UIFormParagraphInput() override;

    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override { return PaddedDim({100.0f, 20.0f}); }
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override;
    bool EscKeyFocus() override;
    bool EnterKeyFocus() override;
    bool ProcessKeyDown(int key) override;
    bool ScrollChange(float ox, float oy, float delta) override;
};

// A field over a text map of any mode, writing the caller's string on its commits.
class UIFormTextMapInput : public UIFormItem
{
public:
    BoxFormat normalFormat;
    BoxFormat focusFormat;
    UITextMap textMap;
    UITextFormat textFormat;
    std::string* value;
    float cornerRadius = 0.0f;
    std::string cornerMask = "0000";
    bool focused = false;
    bool focusLocked = false;

    UIFormTextMapInput(std::string& value, UITextMap::ModeType mode);
    ~UIFormTextMapInput() override;

    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool SetNextFocus(int direction, bool wrap) override { return EnterKeyFocus(); }
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override;
    bool EscKeyFocus() override;
    bool EnterKeyFocus() override;
    bool ProcessKeyDown(int key) override;
    bool ScrollChange(float ox, float oy, float delta) override;

private:
    // Enter and Tab belong to the text in the multi-line modes.
    bool MultiLineMode() const
    {
        return textMap.mode == UITextMap::MultiLine || textMap.mode == UITextMap::Code;
    }
};

}  // namespace UILib
