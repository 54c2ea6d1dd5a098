// Test seams of the UI text layer: a clock that only moves when told to, and a clipboard
// that lives in memory. Each installs itself for its lifetime and restores the real one.
#pragma once

#include "uilib/UIClipboard.h"
#include "uilib/UITextMap.h"

#include <string>

namespace UITest
{

struct FakeClock
{
    FakeClock();
    ~FakeClock();
    void Advance(double seconds);
    UILib::UIClock::time_point Now;
};

struct MemoryClipboard
{
    MemoryClipboard();
    ~MemoryClipboard();
    std::string Text;
    bool HasText = false;
    int Writes = 0;
};

// A format with one slot in font 0 (13 px, every glyph 7 px wide in the test atlas).
UILib::UITextFormat TextFormat(UILib::UITextWrap wrap = UILib::UITextWrap_None);

}  // namespace UITest
