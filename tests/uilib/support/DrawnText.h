// Reads back text from a pane's draw list: every quad appended since a vertex mark whose
// top-left texture corner is that of a glyph of the font reads as that character. Glyphs
// clipped on their left or top, and other shapes, are skipped.
#pragma once

#include "support/UITestSupport.h"

#include <string>

namespace UITest
{

std::string DrawnText(UIHeadless& ui, int first, int font = 0);

}  // namespace UITest
