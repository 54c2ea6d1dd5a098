/*
 * Turns the two file-dialog calls into desktop portal requests and runs the chooser.
 * DrawOpenFileDialog and DrawSaveFileDialog build a PortalRequest with OpenDialogRequest or
 * SaveDialogRequest, then hand it to RunFileDialog. RunFileDialog holds the render-paused flag set
 * for the whole blocking call and returns the chosen path, or an empty string. The flag is the
 * pipeline manager's own when PMPTR is set, otherwise a local static.
 */
#include "blocks/Block_NFD.h"

#include <cstdio>
#include <filesystem>

#include "engine/c_PipelineManager.h"

namespace Blocks
{

// Builds at most one "Files" filter from a comma list, skipping empty pieces: "csv,,txt" gives
// *.csv and *.txt, while "" or "," gives no filter at all, so the portal shows every file.
static std::vector<PortalFilter> FiltersFromSpec(const std::string& spec)
{
    PortalFilter files{"Files", {}};
    size_t start = 0;
    while (start <= spec.size())
    {
        // The min turns npos into the string's end, so the last piece runs to the end. The <= lets
        // that last piece be read. A trailing comma ("csv,") only yields an empty piece, which the
        // comma > start test drops.
        size_t comma = std::min(spec.find(',', start), spec.size());
        if (comma > start) files.patterns.push_back("*." + spec.substr(start, comma - start));
        start = comma + 1;
    }
    if (files.patterns.empty()) return {};
    return {files};
}

PortalRequest OpenDialogRequest(const std::string& filterSpec, const std::string& defaultPath)
{
    PortalRequest req;
    req.title = "Open File";
    req.filters = FiltersFromSpec(filterSpec);
    // The open dialog starts in the folder holding defaultPath: "/data/a.csv" starts in "/data".
    req.folder = std::filesystem::path(defaultPath).parent_path().string();
    return req;
}

PortalRequest SaveDialogRequest(const std::string& filterSpec, const std::string& defaultPath)
{
    PortalRequest req;
    req.save = true;
    req.title = "Save File";
    req.filters = FiltersFromSpec(filterSpec);
    req.folder = defaultPath;
    // The suggested name drops folder and extension: "/data/a.csv" offers "a".
    req.name = std::filesystem::path(defaultPath).stem().string();
    return req;
}

std::string RunFileDialog(const PortalRequest& request, bool& renderPaused)
{
    // The destructor clears the flag on every way out of this function, including an exception
    // thrown by the chooser.
    struct Pause
    {
        bool& flag;
        explicit Pause(bool& f) : flag(f) { flag = true; }
        ~Pause() { flag = false; }
    } pause(renderPaused);
    PortalOutcome out = RunPortalFileChooser(request);
    if (out.result == PortalResult::Error) printf("Error: %s\n", out.error.c_str());
    // A cancelled dialog and a failed one both return an empty string; only a failure prints.
    return out.result == PortalResult::Okay ? out.path : std::string();
}

// The window's flag; before the window exists nothing renders, so a local flag serves.
static bool& RenderPausedFlag()
{
    static bool noWindow = false;
    return AppCore::PMPTR ? AppCore::PMPTR->renderPaused : noWindow;
}

}  // namespace Blocks

std::string DrawOpenFileDialog(const std::string& filterSpec, const std::string& defaultPath)
{
    return Blocks::RunFileDialog(Blocks::OpenDialogRequest(filterSpec, defaultPath),
                                 Blocks::RenderPausedFlag());
}

std::string DrawSaveFileDialog(const std::string& filterSpec, const std::string& defaultPath)
{
    return Blocks::RunFileDialog(Blocks::SaveDialogRequest(filterSpec, defaultPath),
                                 Blocks::RenderPausedFlag());
}
