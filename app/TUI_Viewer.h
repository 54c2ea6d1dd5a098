#pragma once
// The pane that lists one open Datapack file's records as text under a header with the
// file's path; without a file it shows the drop invitation and the "Browse File" button.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/TUI_PaneBase.h"
#include "datapack/Datapack.h"
#include "foundation/FileImage.h"
#include "uilib/UITextListing.h"

namespace AppCore
{

struct DPDetails;

class DPViewer : public virtual TUI_PaneBase
{
public:
    DPDetails* details = nullptr;
    std::string path;
    std::filesystem::file_time_type loadedTime{};
    uint64_t loadedVersion = 0;
    float headerHeight = 30;
    float sideMargin = 5;
    float bottomMargin = 5;
    UILib::UITextFormat textFormat;
    UILib::UITextListing textMap;  // read-only: the text plus one record per line

    explicit DPViewer(PipelineManager* manager);
    ~DPViewer() override = default;

    void DrawPane() override;
    int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }

    void Load(DPDetails* file);
    // Load again after the file changed; a text too large for memory closes the file instead.
    void Reload();
    // With the file's image, the pages of records already printed are let go as printing goes.
    static std::string PrintRecords(Datapack& container, int indent, FileImage* image = nullptr);
    static std::string PrintRecord(Datapack& container, const DatapackBuffer& record, int indent);

    void DrawHeader();
    void DrawTextMap();
    void DrawEmpty();

    // Nested containers deeper than this are not followed: a crafted file could nest until the
    // stack runs out.
    static constexpr int kMaxDepth = DatapackMaxNestingDepth;
    // Buffers show at most this many bytes in hexadecimal; a marker tells how many are left out.
    static constexpr uint64_t kMaxHexBytes = 16384;
    // Printing lets go of the file's pages after every so many records.
    static constexpr uint64_t kRecordsPerRelease = 4096;
    // Vectors show elements until their text is about as long as a capped buffer's: a small
    // file of wide numbers must not print a listing hundreds of times its size.
    static constexpr uint64_t kMaxValueChars = 3 * kMaxHexBytes;

private:
    static void AppendRecords(std::string& out, Datapack& container, int indent, int depth,
                              FileImage* image = nullptr);
    static void AppendRecord(std::string& out, Datapack& container, const DatapackBuffer& record, int indent,
                             int depth);
};

// The header both views of a file share: its path and, when the file holds a table, the
// "Text" / "Table" toggle that puts the other view into the "Viewer" slot.
void DrawFileHeader(const ImRect& box, float paneWidth, const std::string& path, DPDetails* details);

}  // namespace AppCore
