// What every page's draw hook does with its form: lay it out and draw it below the title
// strip, and hold the text-input focus while one of its fields has the keyboard.
#pragma once

#include <string>

namespace Blocks
{

class PropertyPage;

constexpr float PageTitleStrip = 20;

void DrawPPGForm(PropertyPage& page);
// The same with the form starting `top` pixels below the page's top edge.
void DrawPPGForm(PropertyPage& page, float top);
// Focus type 6 under name while the page's form has the keyboard focus, released otherwise.
void SyncInputFocus(PropertyPage& page, const std::string& name);

}  // namespace Blocks
