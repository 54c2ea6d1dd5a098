#pragma once
// The DirectX 11 back end. This platform has no DirectX: every request fails.
#include <filesystem>
#include <string>

#include "engine/c_Window.h"

namespace AppCore
{

class DXBase
{
public:
    DXBase(bool& ready, UILib::DisplayStateData& display) {}
    virtual ~DXBase() = default;

    bool InitDX(WindowParameters window) { return false; }
    void SyncWindowSizeChange() {}
    std::string GetWindowsVersion() { return ""; }
};

// The operating-system description: DISTRIB_DESCRIPTION of an lsb-release file, trimmed and
// unquoted; "" when the file or the key is missing (the key must appear in the first 100 lines).
std::string ReadOSDescription(const std::filesystem::path& path = "/etc/lsb-release");

}  // namespace AppCore
