// The operating-system description read from an lsb-release file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/c_DXBase.h"

using namespace AppCore;

namespace
{
// The pid and a static counter give each call its own file, and binary mode keeps "\r" as written.
std::filesystem::path Write(const std::string& text)
{
    static int n = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("dpv_lsb_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    std::ofstream(p, std::ios::binary) << text;
    return p;
}
}  // namespace

TEST(OSDescription, Cases)
{
    std::string filler;
    for (int i = 0; i < 100; i++) filler += "X=1\n";
    struct
    {
        std::string text, want;
    } cases[] = {
        {"DISTRIB_ID=Ubuntu\nDISTRIB_DESCRIPTION=\"Ubuntu 22.04.3 LTS\"\n", "Ubuntu 22.04.3 LTS"},
        {"DISTRIB_DESCRIPTION=  'Plain' \r\n", "Plain"},
        {"DISTRIB_DESCRIPTION =\"Spaced key\"\n", ""},
        {"DISTRIB_DESCRIPTION=a=b\n", "a=b"},
        {"NOKEY\nDISTRIB_DESCRIPTION=last line without newline", "last line without newline"},
        {filler.substr(0, 99 * 4) + "DISTRIB_DESCRIPTION=on line 100\n", "on line 100"},
        {filler + "DISTRIB_DESCRIPTION=on line 101\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        auto p = Write(c.text);
        EXPECT_EQ(ReadOSDescription(p), c.want) << c.text.substr(0, 60);
        std::filesystem::remove(p);
    }
    // A file that cannot be opened gives an empty description.
    EXPECT_EQ(ReadOSDescription("/nonexistent/lsb-release"), "");
}

// On this platform DXBase fails InitDX and reports no Windows version.
TEST(DXBase, StandByAnswersFailure)
{
    bool ready = true;
    UILib::DisplayStateData ds;
    DXBase dx(ready, ds);
    EXPECT_FALSE(dx.InitDX(WindowParameters{}));
    EXPECT_EQ(dx.GetWindowsVersion(), "");
    dx.SyncWindowSizeChange();
}
