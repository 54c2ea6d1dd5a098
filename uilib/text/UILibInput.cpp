/*
 * Runs the single text input box of the UI context. One string at a time is edited in the
 * context's Input fields: it is copied from the caller's target string when focus starts and
 * written back when focus moves on or ends. Focus changes go through UIInputTextInitFocus and
 * UIInputTextExitFocus, which call the optional enter, exit and validate callbacks. These
 * callbacks are held as pointers, so they must stay alive while the box has focus. Each frame,
 * UIDrawTextInput or UIDrawPasswordInput feeds keys through UIGetKeyInput, applies double-click
 * word selection, and draws with UIInputText, which also handles mouse placement, selection and
 * the blinking caret. Caret and selection are byte offsets, and a selection end of -1 means no
 * selection.
 */
#include "uilib/UILibInput.h"

#include "uilib/UIClipboard.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPolygons.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UILib
{

// Up to the first NUL byte, as the owner's string is handed over.
static std::string UpToNul(const std::string& s) { return std::string(s.c_str()); }

static void ResetInput(UILibContext* ctx)
{
    ctx->InputKind = UIInputNone;
    // The box is set inverted, with min above max, so it contains no point until a new box is
    // given.
    ctx->InputBox = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ctx->InputString.clear();
    ctx->InputCaret = 0;
    ctx->InputSelectionEnd = -1;
    ctx->InputDragging = 0;
    ctx->InputKeyHandled = 0;
    ctx->InputFocused = false;
    ctx->InputColor = 0;
    ctx->InputFont = 0;
    ctx->InputTarget = nullptr;
    ctx->InputName.clear();
    ctx->InputEnter = nullptr;
    ctx->InputExit = nullptr;
    ctx->InputValidate = nullptr;
}

bool UIInputTextInitFocus(std::string* target, ImRect box, int font, int colour, int kind, std::string name,
                          std::function<bool()>* enter, std::function<bool(bool)>* exit,
                          std::function<bool(unsigned int&)>* validate)
{
    UILibContext* ctx = UILibCTX;
    // The current owner's exit callback may refuse by returning false; then focus stays where it
    // is and nothing changes.
    if (ctx->InputExit && !(*ctx->InputExit)(false)) return false;
    // The old owner's text is written back before the new one is loaded.
    if (ctx->InputTarget) *ctx->InputTarget = UpToNul(ctx->InputString);
    ctx->InputKind = kind;
    ctx->InputBox = box;
    ctx->InputString = target ? UpToNul(*target) : std::string();
    ctx->InputFocused = true;
    ctx->InputColor = (uint32_t)colour;
    ctx->InputFont = font;
    ctx->InputTarget = target;
    ctx->InputCaret = 0;
    ctx->InputSelectionEnd = -1;
    ctx->InputDragging = 0;
    ctx->InputKeyHandled = 0;
    ctx->InputName = std::move(name);
    ctx->InputExit = exit;
    ctx->InputValidate = validate;
    ctx->InputEnter = nullptr;
    if (!enter) return true;
    // If the enter callback returns false, the focus is undone. The new target and callbacks are
    // cleared first, so the exit step below neither writes text back nor calls the new exit
    // callback; it only resets the context.
    if ((*enter)())
    {
        ctx->InputEnter = enter;
        return true;
    }
    ctx->InputTarget = nullptr;
    ctx->InputEnter = nullptr;
    ctx->InputExit = nullptr;
    ctx->InputValidate = nullptr;
    UIInputTextExitFocus(true);
    return false;
}

bool UIInputTextExitFocus(bool b)
{
    UILibContext* ctx = UILibCTX;
    // b is passed on to the exit callback. If it refuses, the box keeps focus and the text is not
    // written back.
    if (ctx->InputExit && !(*ctx->InputExit)(b)) return false;
    if (ctx->InputTarget) *ctx->InputTarget = UpToNul(ctx->InputString);
    ResetInput(ctx);
    return true;
}

std::string* UIInputTextGetFocusHandle() { return UILibCTX->InputTarget; }

std::string UIGetKeyInput(std::string text, int& caret, int& selectionEnd, int& keyHandled, bool& focused)
{
    InputStateData* is = UILibIS;
    std::function<bool(unsigned int&)>* validate = UILibCTX->InputValidate;
    keyHandled = 0;
    const int length = (int)text.size();
    // A selection made right to left is put in order first, so the split below never repeats bytes.
    if (selectionEnd != -1 && selectionEnd < caret) std::swap(caret, selectionEnd);
    // Offsets are clamped into the text before the split. For "hello" with caret 4 and selection
    // end 1: after the swap, caret is 1 and end is 4, giving before "h", selected "ell", after
    // "o". With no selection, selected is empty and after starts at the caret.
    caret = std::clamp(caret, 0, length);
    if (selectionEnd != -1) selectionEnd = std::clamp(selectionEnd, caret, length);
    const bool hasSelection = selectionEnd != -1;
    std::string before = text.substr(0, caret);
    std::string selected = hasSelection ? text.substr(caret, selectionEnd - caret) : std::string();
    std::string after = text.substr(hasSelection ? selectionEnd : caret);

    if (is->TypedChar != 0)
    {
        is->FlushKeys = true;
        // A typed character replaces the selection with the low byte of its value, which the
        // validator may have rewritten. For example, typing 'x' over "ell" in "hello" gives "hxo"
        // with the caret at 2.
        unsigned int value = (unsigned int)is->TypedChar;
        if (validate && !(*validate)(value)) return text;
        before.push_back((char)(value & 0xFF));
        caret++;
        selectionEnd = -1;
        keyHandled = 1;
        return before + after;
    }

    int key = is->Key;
    if (key < 0) return text;
    // The validator may reject a key, or rewrite its code before any other check.
    if (validate)
    {
        unsigned int value = (unsigned int)key;
        if (!(*validate)(value)) return text;
        key = (int)value;
    }
    const bool ctrl = is->Ctrl;
    if (ctrl)
    {
        // With Ctrl held, only A, C, V and X go on. Without Ctrl, printable and keypad codes are
        // translated, and among the other keys only Enter, Backspace, the arrows, Home and End
        // remain.
        if (key != KeyA && key != KeyC && key != KeyV && key != KeyX) return text;
    }
    else if (key == '\n')
    {
    }
    else if ((key >= 32 && key <= 254) || (key >= KeyKeypad0 && key <= KeyKeypadEqual))
    {
        key = UITranslateKey(key, is->Shift);
    }
    else if (!(key == KeyEnter || key == KeyBackspace || key == KeyRight || key == KeyLeft ||
               key == KeyHome || key == KeyEnd))
    {
        return text;
    }
    // Held keys act only when the shared repeat timer fires.
    if (!UIKeyRepeatFires(key, is->KeyState == InputPressed)) return text;

    if (ctrl)
    {
        switch (key)
        {
            case KeyA:
                // Ctrl+A selects the whole text without marking the key as handled.
                caret = 0;
                selectionEnd = length;
                return text;
            case KeyC:
                if (hasSelection)
                {
                    UISetClipboard(selected);
                    keyHandled = 1;
                }
                return text;
            case KeyX:
                if (!hasSelection) return text;
                UISetClipboard(selected);
                selectionEnd = -1;
                keyHandled = 1;
                return before + after;
            // Only Ctrl+V reaches here. Every pasted byte must pass the validator, or the whole
            // paste is dropped. The pasted text replaces the selection and the caret ends after
            // it: "abcd" with caret 1, selection end 3 and clipboard "XY" gives "aXYd" with the
            // caret at 3.
            default:
            {
                std::string clip = UIGetClipboard();
                // No text came (none there, or the owner did not answer in time): the selection stays.
                if (clip.empty()) return text;
                if (validate)
                    for (char c : clip)
                    {
                        unsigned int value = (unsigned char)c;
                        if (!(*validate)(value)) return text;
                    }
                std::string result = before + clip + after;
                caret = std::min((int)result.size(), caret + (int)clip.size());
                selectionEnd = -1;
                keyHandled = 1;
                return result;
            }
        }
    }

    switch (key)
    {
        case KeyBackspace:
            // Backspace removes the selection if there is one, else the byte before the caret.
            // With the caret at 0 and no selection nothing changes, but the key still counts as
            // handled.
            keyHandled = 1;
            if (!before.empty())
            {
                if (!hasSelection)
                {
                    before.pop_back();
                    caret--;
                }
                selectionEnd = -1;
                return before + after;
            }
            if (hasSelection)
            {
                selectionEnd = -1;
                return after;
            }
            return text;
        case KeyEnter:
        case '\n':
            // Enter and newline only drop focus; the text is unchanged.
            focused = false;
            return text;
        case KeyRight:
            // Left and Right move the caret one byte and leave the selection end as it is.
            if (caret != length) caret++;
            break;
        case KeyLeft:
            if (caret != 0) caret--;
            break;
        case KeyHome:
            caret = 0;
            selectionEnd = -1;
            break;
        case KeyEnd:
            caret = length;
            selectionEnd = -1;
            break;
        default:
            break;
    }
    // Translated printable keys end here with the text unchanged, because characters are inserted
    // only through TypedChar. The key still marks input as handled, which keeps the caret lit.
    keyHandled = 1;
    return text;
}

void UIInputText(float x, float y, float w, float h, std::string text, int colour, int font, glm::vec2 align,
                 float textOffsetY, int& caret, int& selectionEnd, int& dragging, bool& focused,
                 int& keyHandled, float scale)
{
    const ImFont* f = ImGui::GetIO().Fonts->Fonts[font];
    // pos[k] is the x of the left edge of byte k, built from the font's advances, and pos[m] is
    // the end of the text. For "ab" with advances 7 and 8 from x = 10, pos is 10, 17, 25 and m is
    // 2.
    std::vector<float> pos(1, x);
    for (char c : text)
    {
        // Measuring stops at the first NUL byte.
        if (c == 0) break;
        // The byte goes through signed char, so bytes 128 and above give indices from 0xFF80 up.
        // Those take the fallback advance unless the table reaches that far.
        unsigned short index = (unsigned short)(short)(signed char)c;
        pos.push_back(pos.back() +
                      (index < f->IndexAdvanceX.Size ? f->IndexAdvanceX[index] : f->FallbackAdvanceX));
    }
    const int m = (int)pos.size() - 1;
    const float textWidth = pos[m] - x;
    const ImVec2 gm = GetGlobalMousePos();
    const glm::vec2 mouse(gm.x, gm.y);
    // overText is the text area grown by one pixel on every side; overRest is the box's space to
    // the right of the text.
    const bool overText = VecInBB(mouse, GetGlobalBB(x - 1.0f, y - 1.0f, textWidth + 2.0f, h + 2.0f));
    const bool overRest = VecInBB(mouse, GetGlobalBB(x + textWidth, y, w - textWidth, h));
    // nearest returns the boundary closest to the local mouse x, and on a tie the lower index
    // wins. With boundaries 10, 17, 25 and the mouse at 15, it gives 1.
    auto nearest = [&]()
    {
        float local = GetLocalMousePos().x;
        int best = 0;
        for (int k = 1; k <= m; k++)
            if (std::fabs(pos[k] - local) < std::fabs(pos[best] - local)) best = k;
        return best;
    };

    if (!MouseDown())
    {
        // On release, a zero-length selection is dropped and a right-to-left one is put in order,
        // so afterwards the caret is never past the selection end.
        dragging = 0;
        if (selectionEnd == caret)
            selectionEnd = -1;
        else if (selectionEnd != -1 && selectionEnd < caret)
            std::swap(caret, selectionEnd);
    }
    else
    {
        // While dragging, the selection end follows the mouse and the caret stays where the press
        // put it.
        if (dragging == 1) selectionEnd = nearest();
        if (DragStart())
        {
            const bool shift = UILibIS->Shift;
            if (overRest || overText)
            {
                // A press right of the text picks the end index. With Shift held, the press
                // extends the selection from the caret instead of moving the caret.
                int index = overRest ? m : nearest();
                focused = true;
                dragging = 1;
                if (shift)
                {
                    selectionEnd = index;
                }
                else
                {
                    caret = index;
                    selectionEnd = -1;
                }
            }
            else
            {
                // A press outside both areas drops focus; the text and caret are kept.
                focused = false;
            }
        }
    }

    // One static blink clock is shared by every call. Handling a key restarts it, so the caret
    // shows at once.
    static UIClock::time_point blink = UINow();
    if (keyHandled == 1) blink = UINow();

    if (focused)
    {
        if (selectionEnd != -1)
        {
            // Both selection ends are clamped into 0..m before pos is indexed.
            int a = std::clamp(std::min(caret, selectionEnd), 0, m),
                b = std::clamp(std::max(caret, selectionEnd), 0, m);
            UIAddRect(pos[a], y, pos[b] - pos[a], h, 0x6CCAFE, true, 0.0f);
        }
        else if (caret != -1)
        {
            caret = std::clamp(caret, 0, m);
            float seconds = std::chrono::duration<float>(UINow() - blink).count();
            // The caret shows during even 0.65 s periods since the last restart (on from 0 to 0.65
            // s, off from 0.65 to 1.3 s), and in any frame with a handled key.
            if (keyHandled != 0 || (long long)std::floor(seconds / 0.65f) % 2 == 0)
                UIAddRect(pos[caret] - 0.75f, y, 1.5f, h, 0x228BC5, true, 0.0f);
        }
    }
    UIAddTextWithFont(x, y + textOffsetY, w, h, text, colour, font, align, scale);
}

static void DrawInput(bool password)
{
    UILibContext* ctx = UILibCTX;
    if (ctx->InputKeyHandled != 0 || !ctx->InputTarget) return;
    // Keys are applied before drawing, so the frame shows the edited text and caret.
    ctx->InputString = UIGetKeyInput(ctx->InputString, ctx->InputCaret, ctx->InputSelectionEnd,
                                     ctx->InputKeyHandled, ctx->InputFocused);
    if (UILibIS->DoubleClick)
    {
        // A double click selects the word around the caret, and the flag is cleared so that it is
        // applied once.
        UISelectBetweenDelim(ctx->InputString, ctx->InputCaret, ctx->InputSelectionEnd);
        UILibIS->DoubleClick = false;
    }
    // Password mode shows one '*' per byte, so the caret and selection offsets still line up with
    // what is drawn.
    std::string shown = password ? std::string(ctx->InputString.size(), '*') : ctx->InputString;
    const ImRect& b = ctx->InputBox;
    // The text is left-aligned, vertically centred in the box and raised by one pixel.
    UIInputText(b.Min.x, b.Min.y, b.GetWidth(), b.GetHeight(), shown, (int)ctx->InputColor, ctx->InputFont,
                glm::vec2(0.0f, 0.5f), -1.0f, ctx->InputCaret, ctx->InputSelectionEnd, ctx->InputDragging,
                ctx->InputFocused, ctx->InputKeyHandled, ctx->InputTextScale);
}

void UIDrawTextInput() { DrawInput(false); }

void UIDrawPasswordInput() { DrawInput(true); }

}  // namespace UILib
