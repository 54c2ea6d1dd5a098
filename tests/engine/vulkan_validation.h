#pragma once
// The Khronos validation layer with its synchronization checks, for GUI tests that bring Vulkan
// up. Switched on through the environment before an instance exists, so that a child process
// (the real program) gets it too; the engine's debug messenger counts the layer's errors.
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/c_VulkanBase.h"

namespace PipelineTest
{

// Adds `item` to the list in environment variable `name` unless it is there; the loader and the
// layer both split these lists at ':' on Linux.
inline void AddToEnvironmentList(const char* name, const std::string& item)
{
    const char* old = getenv(name);
    std::string list = old ? old : "";
    std::istringstream in(list);
    for (std::string entry; std::getline(in, entry, ':');)
        if (entry == item) return;
    setenv(name, (list.empty() ? item : list + ":" + item).c_str(), 1);
}

inline void SwitchValidationOn()
{
    AddToEnvironmentList("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation");
    AddToEnvironmentList("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT");
}

// The lines the program's debug messenger printed for messages of severity error.
inline int ValidationErrorLines(const std::string& console)
{
    int count = 0;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Error: {", 0) == 0) count++;
    return count;
}

// Made before the engine and checked after it is gone, so that set-up and tear-down count too:
// the running test fails when the layer has reported an error.
struct ValidationOn
{
    ValidationOn() { SwitchValidationOn(); }
    ~ValidationOn() { EXPECT_EQ(AppCore::DebugErrorCount(), 0) << "Vulkan validation errors (see the log)"; }
};

}  // namespace PipelineTest
