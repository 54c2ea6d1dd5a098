/*
 * Builds and tears down the program's one AppDataIO and runs its per-frame setup. The constructor
 * finds the program's own file and folder. It then points the focus, page, colour-host and tip
 * managers at members of this object, through pointers and lambdas, and publishes the object as
 * ADIO. The destructor unlinks each global only while it still points at this object.
 * PreRenderSetup and PostRenderSetup pass each frame on to the managers around drawing.
 */
#include "app/user_AppDataIO.h"

#include <system_error>

#include "app/c_LayoutManager.h"
#include "blocks/ColorPageHost.h"

namespace AppCore
{

// The object reached by code that is given no AppDataIO; it is null before construction and after
// destruction.
AppDataIO* ADIO = nullptr;
void SetADIO(AppDataIO* state) { ADIO = state; }

// The running program's own file. A bare name found through PATH says nothing about where the
// program lies, so the kernel's link is asked first.
static std::filesystem::path ProgramFile(const char* programPath)
{
    std::error_code ec;
    // Only Linux provides this link; elsewhere the read fails and the given path is used instead.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    std::filesystem::path given = programPath ? programPath : "";
    std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    // If the path cannot be made absolute, it is returned as given, so the result may be relative
    // or empty.
    return ec ? given : absolute;
}

// Where a docked page finds its pane.
static bool PaneRect(const std::string& name, ImRect& rect)
{
    // Before the layout exists, or for a name with no pane, there is no rect and the caller gets
    // false.
    LayoutManager* layout = GetAppLayout();
    TUI_PaneBase* pane = layout ? layout->GetPTM()->GetTUI(name) : nullptr;
    if (!pane) return false;
    // Converts position and size to corners; a pane at (10, 20) sized 100 x 50 gives (10, 20) to
    // (110, 70).
    rect = ImRect(pane->x, pane->y, pane->x + pane->w, pane->y + pane->h);
    return true;
}

AppDataIO::AppDataIO(const char* programPath) : exePath(ProgramFile(programPath))
{
    exeDir = exePath.parent_path();
    focusManager.contextMenuRect = &contextMenuRect;
    focusManager.avoidPPG = [this] { return !ppgManager.AvoidPPG(); };
    focusManager.mouseHitPPG = [this](int page) { return ppgManager.MouseHit(page); };
    ppgManager.pages = &pages;
    ppgManager.focus = &focusManager;
    ppgManager.displaySize = [this] { return displaySize; };
    ppgManager.spriteImage = [this] { return spriteImage; };
    ppgManager.spriteSheetSize = spriteSheetSize;
    ppgManager.paneRect = [](const std::string& name, ImRect& rect) { return PaneRect(name, rect); };
    Blocks::SetPPGMPTR(&ppgManager);
    Blocks::COLORHOST.themeColors = &themeColors;
    Blocks::COLORHOST.themeExtras = &themeExtras;
    Blocks::COLORHOST.themeBlend = &themeBlend;
    Blocks::COLORHOST.colorPickOwner = &colorPickOwner;
    Blocks::COLORHOST.colorPickPage = &colorPickPage;
    tipManager.focusManager = &focusManager;
    ADIO = this;
    scroller.ThumbColor = 0x65ABD6;
    scroller.HoverColor = 0x499DCF;
    scroller.PressedColor = 0x258BC5;
}

AppDataIO::~AppDataIO()
{
    // Checked first, so that a newer AppDataIO that has taken over the pointer keeps it.
    if (Blocks::PPGMPTR == &ppgManager) Blocks::SetPPGMPTR(nullptr);
    // The whole host goes back to its defaults, so no field keeps pointing into this object.
    if (Blocks::COLORHOST.themeColors == &themeColors) Blocks::COLORHOST = Blocks::ColorPageHost();
    files.clear();
    if (ADIO == this) ADIO = nullptr;
}

void AppDataIO::PreRenderSetup()
{
    ppgManager.PreRenderSetup();
    focusManager.PreRenderSetup();
    // Files that can no longer be shown are closed before changed files are reloaded, so those
    // closed files are not reloaded.
    CloseUnshowableFiles();
    ReloadChangedFiles();
}

void AppDataIO::PostRenderSetup()
{
    ppgManager.PostRenderSetup();
    focusManager.PostRenderSetup();
}

}  // namespace AppCore
