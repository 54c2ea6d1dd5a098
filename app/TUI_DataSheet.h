#pragma once
// The pane that shows the table stored in an open Datapack file as a spreadsheet grid: an info
// header with the path and the Text / Table toggle, column headers, row labels, the visible
// cells, the selection and the scroll bars. The interaction model is SheetStateBase.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Block_SheetState.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "blocks/ObjectCodes.h"
#include "foundation/CharBuffer.h"
#include "tables/IO_Datetimes.h"
#include "tables/MiniFrad.h"
#include "uilib/UITextMap.h"

namespace AppCore
{

struct DPDetails;

class DataSheet : public virtual SheetStateBase
{
public:
    DPDetails* details = nullptr;
    std::filesystem::file_time_type loadedFileTime{};
    uint64_t loadedVersion = 0;  // the details' version last tried
    MiniFrad table;
    bool tipShown = false;  // a file cell set the tooltip during this frame
    std::string tipKey;     // the tooltip this pane last set
    ImRect infoRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    float infoHeaderHeight = 30.0f;
    float infoMargin = 5.0f;
    UILib::UITextFormat headerFormat;
    UILib::UITextMap headerTextMap;
    UILib::UITextFormat cellFormat;
    UILib::UITextMap cellTextMap;
    Blocks::ImageCodeData imageCode;
    Blocks::FileCodeData fileCode;
    ThumbnailCache thumbnails;
    std::vector<ImRect> columnDragBoxes;
    std::vector<int64_t> columnDragIndices;
    std::vector<ImRect> rowDragBoxes;
    std::vector<int64_t> rowDragIndices;
    CharBuffer cellBuffer;
    IO_Datetimes::DateTimeSpec defaultDateFormat;
    IO_Datetimes::DateTime dateScratch;

    explicit DataSheet(PipelineManager* manager);
    ~DataSheet() override = default;

    void InitPane() override {}
    void DrawBackground() {}
    void DrawPane() override;
    int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }
    void UpdateDimensions(float x, float y, float w, float h) override;
    double GetRowHeights(int64_t row) override { return rowHeight; }
    double GetRowLengths(int64_t n) override { return double(n) * rowHeight; }

    void Load(DPDetails* file);
    void DrawSheet();

    // Frame steps, in drawing order.
    void DrawInfoHeader();
    void SyncDimensions();
    void UpdateViewDim();
    void UpdateFocus();
    void UpdateEvents();
    bool UpdateClipboard();
    void DrawColumnHeaders();
    void DrawRowLabels();
    void DrawCornerBox();
    void DrawContent();
    void DrawSelection();
    void DrawScrollers();

    // Hover and presses on column and row borders, header cells and row labels.
    void GetColumnDim();
    void GetRowDim();

    void AddColDragBox(int64_t index, float x);
    // A column (or row) border under the mouse: a press starts its resize, a hover is claimed.
    enum BorderHit
    {
        BorderNone,
        BorderHeld,  // on a border with the button down
        BorderHovered
    };
    BorderHit HoverBorder(bool columns, const std::string& name, bool pressed);
    void AddRowDragBox(int64_t index, float y);
    // The width of the row-label column for a table of that many rows in the sheet's font.
    double RowLabelWidthFor(int64_t rows) const;

    // The text the grid shows for a cell; false (text empty, colour 0) when it cannot be read.
    // colour -1 stands for the default.
    bool GetCellData(int64_t column, int64_t row, std::string& text, int& colour);

    // The text a copy puts on the clipboard for (row, column).
    std::string CopyCellText(uint64_t row, uint64_t column);
    // Bytes outside 0x20..0x7F as "[XX]".
    static void MakePrintable(std::string& text);

    // Image, 3-D object and file cells.
    void DrawImageCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row);
    void DrawImageThumb(const ImRect& rect, const std::string& path);
    void Draw3DObjCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row);
    void Draw3DIcon(const ImRect& rect);
    void DrawFileCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row);
    void DrawFileIcon(const ImRect& rect, std::string extension);
    // What stands in for an image that is being decoded or cannot be shown.
    static void DrawImagePlaceholder(const ImRect& rect);
    // The badge text of a file cell: what follows the last '.' of the file name, or the whole
    // name when it has none.
    static std::string FileExtension(const std::string& path);
    static int BadgeColour(const std::string& upperExtension);

private:
    void ClearTable();
    // printable false keeps a text cell's bytes as stored: object codes keep their separators.
    bool ReadCell(int64_t column, int64_t row, std::string& text, int& colour, bool printable);
    void DrawMediaCell(int32_t type, const ImRect& rect, const std::string& code, int64_t column,
                       int64_t row);
};

}  // namespace AppCore
