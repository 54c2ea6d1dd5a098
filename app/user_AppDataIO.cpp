#include "app/user_AppDataIO.h"

#include <system_error>

namespace AppCore
{

AppDataIO* ADIO = nullptr;
void SetADIO(AppDataIO* state) { ADIO = state; }

// The running program's own file. A bare name found through PATH says nothing about where the
// program lies, so the kernel's link is asked first.
static std::filesystem::path ProgramFile(const char* programPath)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    std::filesystem::path given = programPath ? programPath : "";
    std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    return ec ? given : absolute;
}

AppDataIO::AppDataIO(const char* programPath) : exePath(ProgramFile(programPath))
{
    exeDir = exePath.parent_path();
    focusManager.contextMenuRect = &contextMenuRect;
    tipManager.focusManager = &focusManager;
    ADIO = this;
    scroller.ThumbColor = 0x65ABD6;
    scroller.HoverColor = 0x499DCF;
    scroller.PressedColor = 0x258BC5;
}

AppDataIO::~AppDataIO()
{
    files.clear();
    if (ADIO == this) ADIO = nullptr;
}

void AppDataIO::PreRenderSetup()
{
    focusManager.PreRenderSetup();
    CloseUnshowableFiles();
    ReloadChangedFiles();
}

void AppDataIO::PostRenderSetup() { focusManager.PostRenderSetup(); }

}  // namespace AppCore
