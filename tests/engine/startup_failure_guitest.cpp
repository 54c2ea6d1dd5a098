// Start-up without a usable Vulkan driver fails cleanly, names the real cause and tears down.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/c_VkPipelineBase.h"
#include "engine/c_Window.h"

using namespace AppCore;

TEST(StartupFailure, NoDriverFailsCleanly)
{
    // Both loader variables point at a file that does not exist, so no Vulkan driver can be found.
    setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
    Window window;
    window.Create("Tallix", 0, 0);
    ASSERT_NE(window.GetParameters().window, nullptr);
    bool ready = false;
    {
        // The inner scope destroys vk, and with it anything it made, while the window still
        // exists.
        VkPipelineBase vk(ready);
        testing::internal::CaptureStdout();
        bool ok = vk.InitPipelines(window.GetParameters());
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << log;
        EXPECT_FALSE(ready);
        // No device handle may be left behind after the failed start-up.
        EXPECT_FALSE(vk.GetDevice());
        // Whichever step refuses, the console says why.
        bool explained =
            log.find("Could not load Vulkan library!") != std::string::npos ||
            log.find("No Vulkan Physical Devices available.") != std::string::npos ||
            (log.find("Caught Exception: Failed to load vulkan library!62\n") != std::string::npos &&
             log.find("\tvk::") != std::string::npos);
        // Any one of the three messages satisfies this; the last needs both the caught exception
        // text and a line naming a vk:: call.
        EXPECT_TRUE(explained) << log;
    }
}
