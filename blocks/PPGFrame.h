#pragma once
// The page frame: drop shadow, white body, title strip with back, pin and close icons, and the
// invisible handles that move and resize a page; docked pages take their place from a pane.
#include <string>

#include <glm/vec2.hpp>

#include "blocks/PropertyPage.h"

namespace Blocks
{

// Every page of the application's page manager, bottom first, into the current window.
void DrawPPGs(float w, float h);
// One page's frame; false when a click on an icon ended the page's frame for this frame.
bool DrawBasePPG(PropertyPage& page, int i, bool drawTitle);
// A child page beside `parent`; only anchor.y is used (the parent's y when not above 0).
PropertyPage* OpenSubPPG(PropertyPage& parent, std::string name, glm::vec2 size, int openerTag, float w,
                         float h, glm::vec2 anchor);

}  // namespace Blocks
