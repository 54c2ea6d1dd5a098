// The system clipboard, the clock that key repeat and caret blink run on,
// the shared key-repeat timer and the small key readers built on it. The clipboard and the
// clock are replaceable so that tests can run without a display and without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace UILib
{

using UIClock = std::chrono::system_clock;

// Current time of the UI text layer (system clock unless replaced).
UIClock::time_point UINow();
// Replaces the clock; an empty function restores the system clock.
void UISetNowFunction(std::function<UIClock::time_point()> now);

// Where clipboard text goes and comes from: the program installs its own. Get returns
// NUL-terminated text or null when the clipboard holds no text (or none could be had); the
// pointer stays valid until the next clipboard call.
struct UIClipboardBackend
{
    std::function<const char*()> Get;
    std::function<void(const char*)> Set;
};
// Replaces the clipboard back end; with empty functions there is no clipboard (GLFW's is never
// used: it waits without limit for another program's text).
void UISetClipboardBackend(UIClipboardBackend backend);

std::string UIGetClipboard();
const char* UIGetClipboardChars();
void UISetClipboard(const std::string& text);
int UIClipboardSize(bool countCrLfOnce);

// Shared key-repeat rule on the context's timer: fires in the frame the key goes down, again
// after 0.2 s, then every 0.03 s. `pressed` is true in the frame the key went down.
bool UIKeyRepeatFires(int key, bool pressed);

// A key code (no Ctrl) as the US layout types it: keypad keys become their characters (keypad
// Enter becomes Enter), codes 32..254 take Shift, and letters are lower case unless the input
// state's upper-case flag is set. Other codes pass unchanged.
int UITranslateKey(int key, bool shift);

// Results of UIGetKeyDirection: the arrow and page keys are their key code minus KeyRight.
enum : int
{
    KeyDirNone = -1,  // any other key, Ctrl held, or a repeat not yet due
    KeyDirTab = -4,
    KeyDirEnter = -5,
    KeyDirRight = 0,
    KeyDirLeft = 1,
    KeyDirDown = 2,
    KeyDirUp = 3,
    KeyDirPageUp = 4,
    KeyDirPageDown = 5
};

// Results of GetUndoInput.
enum : int
{
    UndoNone = 0,
    UndoUndo = 1,  // Ctrl+Z
    UndoRedo = 2   // Ctrl+Shift+Z or Ctrl+Y
};

// Data-sheet navigation: one of KeyDir*.
int UIGetKeyDirection();
int GetUndoInput();
// Widens [pos, end) to the word around the caret position pos.
void UISelectBetweenDelim(std::string text, int& pos, int& end);

}  // namespace UILib
