// The preset colour themes offered by the theme-presets page, in four named groups.
#pragma once

#include <string>
#include <vector>

namespace Blocks
{

// "Biz", "Pop" and "Data" by name; any other name gives "Basic".
const std::vector<std::vector<int>>& GetThemePresets(const std::string& group);

}  // namespace Blocks
