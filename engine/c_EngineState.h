#pragma once
// The part of the application state that the engine reads and reports into. The engine
// library cannot see the application's own state class (that would make a link cycle), so
// the application points the engine at a record of this type; until it does, the engine
// uses a built-in record holding the start-up values.
#include <cstdint>
#include <filesystem>
#include <string>

#include "imgui.h"

namespace AppCore
{

struct EngineAppState
{
    std::filesystem::path appDirectory;  // folder of the executable; resources lie below it
    ImVec2 displaySize = ImVec2(0, 0);
    float uiScale = 1.0f;
    int32_t framesInFlight = 3;
    int32_t useDirectX = 0;     // 1 when started with "-dx11"
    int32_t gpuSelection = -1;  // GPU index to use instead of the ranked choice, -1 for none
    bool disableGPUCOM = false;
    std::string gpuName;
    double gpuMemoryGB = 0.0;
    bool useMemoryMap = true;
    int32_t spriteSheetIndex = 0;
};

EngineAppState& EngineState();
void SetEngineState(EngineAppState* state);  // null goes back to the built-in record

}  // namespace AppCore
