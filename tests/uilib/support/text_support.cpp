/*
 * FakeClock installs a now-function that returns its own member, so time moves only through
 * Advance. MemoryClipboard installs a getter and setter backed by a string. Each destructor clears
 * what its constructor installed.
 */
#include "support/text_support.h"

namespace UITest
{

// The clock starts 365 days after the clock's epoch.
FakeClock::FakeClock() : Now(std::chrono::system_clock::time_point(std::chrono::hours(24 * 365)))
{
    UILib::UISetNowFunction([this] { return Now; });
}

FakeClock::~FakeClock() { UILib::UISetNowFunction(nullptr); }

void FakeClock::Advance(double seconds)
{
    // duration_cast truncates the seconds to the UI clock's tick.
    Now += std::chrono::duration_cast<UILib::UIClock::duration>(std::chrono::duration<double>(seconds));
}

MemoryClipboard::MemoryClipboard()
{
    // The getter returns null until something has been written.
    UILib::UISetClipboardBackend({[this]() -> const char* { return HasText ? Text.c_str() : nullptr; },
                                  [this](const char* text)
                                  {
                                      Text = text;
                                      HasText = true;
                                      Writes++;
                                  }});
}

MemoryClipboard::~MemoryClipboard() { UILib::UISetClipboardBackend({}); }

UILib::UITextFormat TextFormat(UILib::UITextWrap wrap)
{
    UILib::UITextFormat f;
    f.fonts.push_back(UILib::UIFontData{0, 1.0f, 0x000000});
    f.wrap = wrap;
    return f;
}

}  // namespace UITest
