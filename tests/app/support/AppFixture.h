#pragma once
// A headless application: state, pipeline manager and layout with its three permanent panes,
// without a window or a GPU. Enough for the file handling and the layout.
#include <filesystem>
#include <memory>
#include <string>

#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "datapack/Datapack.h"
#include "engine/c_PipelineManager.h"
#include "foundation/ch_ThreadPool.h"
#include "tables/MiniFrad.h"

namespace AppCore
{
class DataSheet;
}

struct HeadlessApp
{
    AppCore::AppDataIO appData{"dpviewer"};
    AppCore::PipelineManager pipelineManager{"Tallix Datapack Viewer", appData.engine};
    AppCore::LayoutManager layout{&pipelineManager};

    HeadlessApp()
    {
        pipelineManager.SetLayoutManager(&layout);
        appData.displaySize = ImVec2(1280, 720);
        layout.InitLayouts();
    }
    ~HeadlessApp() { pipelineManager.SetLayoutManager(nullptr); }
    // One Dear ImGui frame in which every pane of the current list draws, in order; each must
    // leave the style, colour and window stacks as it found them.
    void DrawPanes();
    // Name of the pane in the slot "Viewer" now.
    std::string ShownPane()
    {
        return layout.paneList.size() == 3 ? layout.paneList[1]->instanceName : std::string("?");
    }
};

// A fresh folder under the temporary directory, removed with the object.
struct TempDir
{
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Writes a container with one int32 record per key (values 0, 1, ...).
void WriteSample(const std::string& path, const std::vector<std::string>& keys);

// A headless application that can draw: fonts built, a thread pool for main-thread jobs, the
// panes initialised, and a folder for its files.
struct DrawApp : HeadlessApp
{
    ch_ThreadPool pool{1};
    TempDir dir;

    DrawApp();
    ~DrawApp();
    // One frame with the given mouse state; the panes of the current list draw in order.
    void Frame(ImVec2 mouse = ImVec2(-100, -100), bool down = false);
    void Click(ImVec2 at);
    // Saves the table alone in a file of dir and opens it quietly; its sheet pane, or null.
    AppCore::DataSheet* OpenTable(const std::string& name, const MiniFrad& table);
};

// The object code of an image cell that shows the image file at path.
std::string ImageCode(const std::string& path);

// Whether the named Dear ImGui window drew a vertex in the opaque colour 0xRRGGBB.
bool DrawsColour(const char* window, unsigned int rgb);
