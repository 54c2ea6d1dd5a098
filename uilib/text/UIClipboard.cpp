/*
 * Keeps the replaceable clock and clipboard functions in file-level statics and builds on them. On
 * top of these sit clipboard text as a string or as a count, a key-repeat timer kept on the shared
 * UI context, key-code translation, readers for navigation and undo keys, and double-click word
 * selection. The readers that act on held keys all go through UIKeyRepeatFires, so they share one
 * stored repeat key and time. A different key firing takes over that timer.
 */
#include "uilib/UIClipboard.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"

#include <cstring>

namespace UILib
{

static std::function<UIClock::time_point()> s_Now;
static UIClipboardBackend s_Clipboard;

// With no clock installed, each call falls back to the system clock.
UIClock::time_point UINow() { return s_Now ? s_Now() : UIClock::now(); }

void UISetNowFunction(std::function<UIClock::time_point()> now) { s_Now = std::move(now); }

void UISetClipboardBackend(UIClipboardBackend backend) { s_Clipboard = std::move(backend); }

// An unset Get yields null, which UIGetClipboard turns into an empty string.
const char* UIGetClipboardChars() { return s_Clipboard.Get ? s_Clipboard.Get() : nullptr; }

std::string UIGetClipboard()
{
    const char* text = UIGetClipboardChars();
    return text ? std::string(text) : std::string();
}

void UISetClipboard(const std::string& text)
{
    if (s_Clipboard.Set) s_Clipboard.Set(text.c_str());
}

int UIClipboardSize(bool countCrLfOnce)
{
    std::string text = UIGetClipboard();
    if (!countCrLfOnce) return (int)text.size();
    int count = 0;
    // With countCrLfOnce, the loop steps over the LF of each CR LF pair, so "a\r\nb" has size 4
    // but counts 3. A lone CR or LF counts as one.
    for (size_t i = 0; i < text.size(); i++, count++)
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
    return count;
}

bool UIKeyRepeatFires(int key, bool pressed)
{
    UILibContext* ctx = UILibCTX;
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(UINow().time_since_epoch()).count();
    // Worked timing: a key going down at t = 0 fires and clears Repeating. A held frame at 0.1 s
    // is refused because it is under 0.2 s. At 0.2 s it fires and Repeating becomes 1. From then
    // on, each fire needs 0.03 s since the previous one. A held key other than the stored one
    // fires at once and takes over the timer.
    if (pressed)
    {
        ctx->Repeating = 0;
    }
    else if (key == ctx->RepeatKey)
    {
        // Nanoseconds since the last fire, converted to seconds.
        float elapsed = (float)((double)(now - ctx->RepeatTime) / 1e9);
        if (elapsed < (ctx->Repeating == 1 ? 0.03f : 0.2f)) return false;
        ctx->Repeating = 1;
    }
    ctx->RepeatKey = key;
    ctx->RepeatTime = now;
    return true;
}

int UITranslateKey(int key, bool shift)
{
    if (key >= KeyKeypad0 && key <= KeyKeypad9) return '0' + key - KeyKeypad0;
    switch (key)
    {
        case KeyKeypadDecimal:
            return '.';
        case KeyKeypadDivide:
            return '/';
        case KeyKeypadMultiply:
            return '*';
        case KeyKeypadSubtract:
            return '-';
        case KeyKeypadAdd:
            return '+';
        case KeyKeypadEnter:
            return KeyEnter;
        case KeyKeypadEqual:
            return '=';
        default:
            break;
    }
    // Codes outside 32..254 come back unchanged, after the keypad cases above.
    if (key < 32 || key > 254) return key;
    if (shift)
    {
        // Shift maps each character of from to the one at the same index in to, e.g. '1' to '!'
        // and '[' to '{'. The *p check keeps the string's terminator from counting as a match.
        static const char from[] = "',-./0123456789;=[\\]`";
        static const char to[] = "\"<_>?)!@#$%^&*(:+{|}~";
        const char* p = std::strchr(from, key);
        return p && *p ? to[p - from] : key;
    }
    // Without the upper-case flag, A..Z become a..z by adding 32, e.g. 65 'A' to 97 'a'.
    return key >= 'A' && key <= 'Z' && !UILibIS->UpperCase ? key + 32 : key;
}

int UIGetKeyDirection()
{
    int key = UILibIS->Key;
    // Keypad Enter counts as Enter, for the repeat timer too.
    if (key == KeyKeypadEnter) key = KeyEnter;
    if (UILibIS->Ctrl) return KeyDirNone;
    // Only Enter, Tab and the codes from KeyRight to KeyPageDown go on to the repeat check.
    if (key != KeyEnter && key != KeyTab && (key < KeyRight || key > KeyPageDown)) return KeyDirNone;
    if (!UIKeyRepeatFires(key, UILibIS->KeyState == InputPressed)) return KeyDirNone;
    return key - KeyRight;
}

int GetUndoInput()
{
    int key = UILibIS->Key;
    int result = UndoNone;
    if (key == KeyZ && UILibIS->Ctrl)
        result = UILibIS->Shift ? UndoRedo : UndoUndo;
    else if (key == KeyY && UILibIS->Ctrl)
        result = UndoRedo;
    if (result == UndoNone) return UndoNone;
    // Undo and redo repeat like any other held key.
    return UIKeyRepeatFires(key, UILibIS->KeyState == InputPressed) ? result : UndoNone;
}

static bool IsWordDelimiter(char c)
{
    static const int delims[] = {40, 123, 44, 43,  94, 45, 42, 47, 92, 60, 61, 62,
                                 38, 37,  41, 125, 44, 39, 34, 32, 33, 58, 59, 46};
    // The byte is compared by its signed value, so bytes 128 and above never match the list.
    int v = (int)(signed char)c;
    for (int d : delims)
        if (v == d) return true;
    return false;
}

void UISelectBetweenDelim(std::string text, int& pos, int& end)
{
    int length = (int)text.size();
    // A caret on a delimiter is first moved one byte right, because the loop below skips the
    // caret's own byte. A caret at or past the end, or before the start, leaves pos and end
    // unchanged.
    if (pos >= 0 && pos < length && IsWordDelimiter(text[pos]))
        pos++;
    else if (pos >= length)
        return;
    // start tracks the byte after the last delimiter seen. The first delimiter after the caret
    // ends the word, and the text's end ends it otherwise. Trace for "foo bar" with pos 5: the
    // space at 3 sets start to 4, j = 5 marks the caret, and no delimiter follows, so pos becomes
    // 4 and end 7.
    int start = 0;
    bool found = false;
    for (int j = 0; j < length; j++)
    {
        if (j == pos)
        {
            found = true;
            continue;
        }
        if (IsWordDelimiter(text[j]))
        {
            if (found)
            {
                pos = start;
                end = j;
                return;
            }
            start = j + 1;
        }
    }
    if (found)
    {
        pos = start;
        end = length;
    }
}

}  // namespace UILib
