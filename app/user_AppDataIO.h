#pragma once
// The application state: settings, the display size, the property pages and the managers of
// pages, focus and tooltips, the open files
// in tab order and the selection, the clipboard staging bytes, and the two per-frame hooks.
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/user_FileWatch.h"
#include "blocks/FocusManager.h"
#include "blocks/PPGManager.h"
#include "blocks/TipManager.h"
#include "datapack/Datapack.h"
#include "engine/c_EngineState.h"
#include "foundation/CharBuffer.h"
#include "foundation/FileImage.h"
#include "uilib/UILibContext.h"

namespace AppCore
{

// One open Datapack file.
struct DPDetails
{
    uint64_t id = 0;
    std::string name;
    std::filesystem::path path;
    std::filesystem::file_time_type time{};  // last-write time of the contents now loaded
    // The file's bytes, mapped under guard: the container's records view them, and a file that
    // shrinks under them reads as zeros and is read again by the reload check.
    FileImage image;
    Datapack container{true};
    bool hasTable = false;
    int viewMode = 0;
    uint64_t version = 0;     // counts successful loads; panes reprint when it moves
    FileWatch watch;          // what the last load attempt was made for
    bool unshowable = false;  // a pane ran out of memory showing it: closed before the next frame
};

// Why a file was not opened; the text ends the status message that says so.
enum class FileRefusal
{
    None,
    NotRegularFile,
    CannotOpen,
    NotDatapack,
    ReadFailed,
    Damaged,
    OutOfMemory
};
const char* FileRefusalText(FileRefusal why);

// Maps a regular file whole into `image` and checks that it is a Datapack image. FIFOs,
// directories and devices are refused without opening them for reading in a way that blocks.
// Prints "Failed to open file: " when it cannot be opened.
bool ReadDatapackImage(const std::filesystem::path& path, FileImage& image, FileRefusal* why = nullptr);
// Reads and loads into a new container; `out` is touched only on success. An allocation
// failure is a failed load.
bool LoadDatapackFile(const std::filesystem::path& path, DPDetails& out, FileRefusal* why = nullptr);

class AppDataIO
{
public:
    // Settings and reports shared with the engine live in `engine`; the names below alias them.
    EngineAppState engine;

    std::filesystem::path exePath;
    std::filesystem::path& exeDir = engine.appDirectory;
    ImVec2& displaySize = engine.displaySize;
    float& uiScale = engine.uiScale;
    int32_t& spriteImage = engine.spriteSheetIndex;
    ImVec2 spriteSheetSize = ImVec2(1024, 256);
    Blocks::PPGManager ppgManager;
    Blocks::FocusManager focusManager;
    Blocks::TipManager tipManager;
    bool& useMemoryMap = engine.useMemoryMap;
    int32_t& framesInFlight = engine.framesInFlight;
    std::vector<int> themeColors = {0x061B42, 0x225EA8, 0x7FCDBB, 0xFFFFD9};
    std::vector<int> themeExtras = {-1, -1};
    float themeBlend = 0.1f;
    std::vector<Blocks::PropertyPage> pages;
    std::string colorPickOwner;
    Blocks::PropertyPage* colorPickPage = nullptr;
    UILib::UIFormatScroller scroller;
    ImRect contextMenuRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    int32_t& gpuChoice = engine.gpuSelection;
    bool& disableGpuCompute = engine.disableGPUCOM;
    std::string& gpuName = engine.gpuName;
    double& vramGiB = engine.gpuMemoryGB;
    int32_t& useDX11 = engine.useDirectX;
    std::vector<std::unique_ptr<DPDetails>> files;
    int selected = -1;
    std::string lastPath;
    CharBuffer clipboard;

    explicit AppDataIO(const char* programPath);
    ~AppDataIO();
    AppDataIO(const AppDataIO&) = delete;
    AppDataIO& operator=(const AppDataIO&) = delete;

    void PreRenderSetup();
    void PostRenderSetup();

    // Open files.
    bool OpenDP(const std::string& pathText);
    void SelectDP(int index);
    void CloseDP(int index);
    void ReloadChangedFiles();
    // Files that a pane could not show are closed, with a status message.
    void CloseUnshowableFiles();
    // A timed status message, shown by the overlay for kStatusSeconds.
    static constexpr double kStatusSeconds = 4.0;
    void ShowStatus(const std::string& text);
    // A drop whose address was not taken: said on the console and in the status message.
    void RefuseDrop(const std::string& reason);
    // A copy that could not get its memory: the clipboard keeps its text and the user is told.
    void ShowCopyFailed() { ShowStatus("Could not copy: not enough memory"); }
    void ReloadChangedFiles(FileWatch::Clock::time_point now);

private:
    uint64_t openCounter = 0;
    bool OpenNewFile(const std::filesystem::path& p, FileRefusal& why);
    void AddFilePanes(DPDetails& details);
    void RemoveFilePanes(const DPDetails& details);
};

extern AppDataIO* ADIO;
void SetADIO(AppDataIO* state);

}  // namespace AppCore
