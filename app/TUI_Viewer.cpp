/*
 * Shows an open datapack file as indented text. Load turns every record of the file's container
 * into a listing, recursing into nested streams and stream vectors, and hands the listing to a
 * text map that draws it. The time and version seen at load let DrawPane reload when the file
 * changes, and a load that runs out of memory flags the file unshowable. With no file, the pane
 * draws a drop-or-browse invitation instead.
 */
#include "app/TUI_Viewer.h"

#include <new>

#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "blocks/Block_NFD.h"
#include "blocks/FontManager.h"
#include "datapack/DatapackText.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibSliders.h"
#include "uilib/UILibText.h"

namespace AppCore
{

// Single black font, no wrapping, top-left alignment; the caller chooses the font.
static UILib::UITextFormat ViewerFormat(int font)
{
    UILib::UITextFormat f;
    f.unused = -1;
    f.selectionColor = 0xCCE1F1;
    f.caretColor = 0;
    f.alignX = 0;
    f.alignY = 0;
    f.underline = false;
    f.wrap = UILib::UITextWrap_None;
    f.fonts = {UILib::UIFontData{font, 1.0f, 0x000000}};
    return f;
}

DPViewer::DPViewer(PipelineManager* manager)
    : TUI_PaneBase(manager), textFormat(ViewerFormat(0)), textMap(ViewerFormat(0))
{
    typeName = "DPViewer";
    // The code font replaces font 0 in textFormat, and UpdateFormat passes the change to textMap,
    // which was built with the font-0 format.
    textFormat.fonts[0].font = Blocks::GetCodeFont("");
    textMap.UpdateFormat(textFormat);
}

void DPViewer::Load(DPDetails* file)
{
    details = file;
    // A null file clears the path, which makes DrawPane show the empty-state invitation.
    if (!file)
    {
        path.clear();
        textMap.Set("");
        return;
    }
    path = file->path.string();
    // Kept so that DrawPane can tell when the file has changed since this listing was made.
    loadedTime = file->time;
    loadedVersion = file->version;
    textMap.Set(PrintRecords(file->container, 0, &file->image));
}

void DPViewer::Reload()
{
    try
    {
        Load(details);
    }
    catch (const std::bad_alloc&)
    {
        textMap.Set("");
        // On running out of memory, the listing is emptied and the file is flagged unshowable.
        details->unshowable = true;
    }
}

std::string DPViewer::PrintRecords(Datapack& container, int indent, FileImage* image)
{
    std::string out;
    // Room for a listing of the usual length, reserved up front: pages never written cost no
    // memory, and a long listing is not copied into a twice larger block half-way.
    try
    {
        // The reserve is twice the container's image size, so a 1 MB file reserves 2 MB.
        out.reserve(size_t(container.imageSize) * 2);
    }
    catch (const std::exception&)
    {
        // Grown as it goes instead.
    }
    AppendRecords(out, container, indent, 0, image);
    return out;
}

std::string DPViewer::PrintRecord(Datapack& container, const DatapackBuffer& record, int indent)
{
    std::string out;
    AppendRecord(out, container, record, indent, 0);
    return out;
}

void DPViewer::AppendRecords(std::string& out, Datapack& container, int indent, int depth, FileImage* image)
{
    for (uint64_t i = 0; i < container.records.size(); i++)
    {
        const DatapackBuffer* record = container.GetRecord(i);
        if (!record) continue;
        AppendRecord(out, container, *record, indent, depth);
        out += '\n';
        // The listing holds what was printed: the file's bytes need not stay in memory too.
        if (image && i % kRecordsPerRelease == kRecordsPerRelease - 1)
            image->ReleasePagesBefore(record->data);
    }
}

static void AppendHex(std::string& out, const char* bytes, uint64_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    // At most kMaxHexBytes bytes are printed, three characters each, so a byte 0xA7 becomes "A7 ".
    // A count of the bytes left out follows in brackets.
    uint64_t shown = n < DPViewer::kMaxHexBytes ? n : DPViewer::kMaxHexBytes;
    // The extra 64 characters leave room for the trailing note.
    out.reserve(out.size() + shown * 3 + 64);
    for (uint64_t i = 0; i < shown; i++)
    {
        uint8_t c = uint8_t(bytes[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    if (shown < n) out += "... [" + std::to_string(n - shown) + " more bytes]";
}

void DPViewer::AppendRecord(std::string& out, Datapack& container, const DatapackBuffer& record, int indent,
                            int depth)
{
    if (!record.IsValid()) return;
    const int i = indent < 0 ? 0 : indent;
    const uint8_t code = record.GetType();
    const uint64_t valueSize = record.GetValueSize();
    std::string_view key = record.GetKey();
    out.append(size_t(i), ' ');
    out += "Key: \"";
    out.append(key.data(), key.size());
    out += "\", Type: ";
    // The type name is looked up by the record's type code in DatapackDataStrings.
    out += DatapackDataStrings[code];
    out += ", Value Size: " + std::to_string(valueSize) + " bytes\n";

    if (code == dt_stream || code == dt_stream_vector)
    {
        if (code == dt_stream_vector) out += '\n';
        // Recursion stops one level before kMaxDepth and prints a marker instead, so the nesting
        // depth of the printout stays bounded.
        if (depth + 1 >= kMaxDepth)
        {
            out.append(size_t(i) + 4, ' ');
            out += "[nesting too deep]\n";
        }
        else if (code == dt_stream)
        {
            // The nested pack is built over the parent's view; if GetStream fails, nothing is
            // printed for its records.
            Datapack nested(container.view);
            if (container.GetStream(record, nested)) AppendRecords(out, nested, i + 4, depth + 1);
        }
        else
        {
            std::vector<Datapack> items;
            container.GetStreamVector(record, items);
            for (size_t k = 0; k < items.size(); k++)
            {
                out.append(size_t(i) + 4, ' ');
                // Each item is introduced by a separator line carrying its index, counted from 0.
                out += "------------ [" + std::to_string(k) + "] ------------\n\n";
                AppendRecords(out, items[k], i + 4, depth + 1);
            }
        }
    }
    else if (code >= dt_int8_vector2D && code <= dt_string_vector2D)
    {
        out.append(size_t(i), ' ');
        out += DatapackValueText(record, i + 4, false, kMaxValueChars);
    }
    else
    {
        out.append(size_t(i) + 4, ' ');
        if (code == dt_buffer)
        {
            out += "[Buffer of Size " + std::to_string(valueSize) + " ]:\n";
            // Buffers are printed as hex rather than as value text.
            AppendHex(out, record.GetValue(), valueSize);
            out += '\n';
        }
        else
        {
            out += DatapackValueText(record, i + 4, false, kMaxValueChars);
        }
    }
    out += '\n';
}

void DPViewer::DrawPane()
{
    StartPane();
    if (path.empty())
    {
        DrawEmpty();
    }
    else
    {
        // A change in the file's time or version since the last load rebuilds the listing.
        if (details && (details->time != loadedTime || details->version != loadedVersion)) Reload();
        DrawHeader();
        DrawTextMap();
    }
    FinishPane();
}

void DPViewer::DrawHeader()
{
    DrawFileHeader(UILib::GetBB(x + sideMargin, y, w - 2 * sideMargin, headerHeight), w, path, details);
}

void DrawFileHeader(const ImRect& box, float paneWidth, const std::string& path, DPDetails* details)
{
    UILib::UIAddTextWithFontBB(box, "Path: " + path, 0x000000, 0, glm::vec2(0, 0.5f));
    if (!details || !details->hasTable) return;

    float height = box.GetHeight();
    int font = Blocks::GetGeneralFont("tab");
    std::vector<std::string> labels = {"Text", "Table"};
    // Any view mode other than 1 shows Text as selected.
    int index = details->viewMode == 1 ? 1 : 0;
    float total = 0;
    // Each toggle takes its label width plus 28 pixels; the buttons sit at the pane's right, with
    // the "View:" label 40 pixels to their left.
    for (const std::string& label : labels) total += UILib::UIGetTextWidth(label, font) + 28;
    int before = index;
    UILib::UIToggleButtons(paneWidth - total, 5, height - 10, 0x49A3D6, 5, labels, &index, 12, font);
    if (index != before)
    {
        details->viewMode = index;
        if (LayoutManager* layout = GetAppLayout())
            layout->SetCurrentView((index == 1 ? "DF" : "DP") + std::to_string(details->id));
    }
    UILib::UIAddTextWithFont(paneWidth - total - 40, 0, 40, height, "View:", 0x000000, font,
                             glm::vec2(0, 0.5f));
}

void DPViewer::DrawTextMap()
{
    ImRect outline =
        UILib::GetBB(x + sideMargin, y + headerHeight, w - 2 * sideMargin, h - headerHeight - bottomMargin);
    UILib::UIDrawBBOutline(outline, 0xABABAB, 1);
    // The text is inset 5 pixels inside the outline, and the outline is still passed to Draw.
    ImRect inner(outline.Min.x + 5, outline.Min.y + 5, outline.Max.x - 5, outline.Max.y - 5);
    textMap.Draw(inner, outline);
    // When the text map reports that a copy failed, the failure is announced through the app data.
    if (textMap.copyFailed && appData) appData->ShowCopyFailed();
}

void DPViewer::DrawEmpty()
{
    int f1 = 0, f2 = 0;
    float s1 = 1, s2 = 1;
    Blocks::GetFontIndAndScale(0, 30, 0, f1, s1);
    Blocks::GetFontIndAndScale(0, 26, 0, f2, s2);
    const std::string invite = "Drag and Drop File Here";
    const float w1 = UILib::UIGetTextWidth(invite, f1, s1) + 10;
    const float w3 = UILib::UIGetTextWidth("Browse File", f2, s2) + 25;
    const float h3 = UILib::UIGetFontHeight(f2, s2) + 15;
    const float rowH = 55;
    // Three 55-pixel rows are centred as a block: the invitation, "or", and the button.
    const float left = x + (w - w1) / 2, top = y + (h - 3 * rowH) / 2;

    UILib::UIAddTextWithFontBB(UILib::GetBB(left, top, w1, rowH), invite, 0xABABAB, f1, glm::vec2(0.5f, 0.5f),
                               s1);
    UILib::UIAddTextWithFontBB(UILib::GetBB(left, top + rowH, w1, rowH), "or", 0xABABAB, f1,
                               glm::vec2(0.5f, 0.5f), s1);

    ImRect button = UILib::GetBB(left + (w1 - w3) / 2, top + 2 * rowH + (rowH - h3) / 2, w3, h3);
    const bool hover = UILib::VecInBB(glm::vec2(mousePos.x, mousePos.y), button);
    // A press counts only over the button, at a drag start, and when no property page takes it.
    const bool pressed = hover && UILib::DragStart() && appData->ppgManager.AvoidPPG();
    UILib::UIDrawAlphaRoundBB(button, 0x118BF4, hover ? 0.8f : 1.0f, 4);
    UILib::UIAddTextWithFontBB(button, "Browse File", 0xFFFFFF, f2, glm::vec2(0.5f, 0.5f), s2);

    if (pressed)
    {
        std::string chosen = DrawOpenFileDialog("", appData->lastPath);
        if (!chosen.empty())
        {
            appData->OpenDP(chosen);
            appData->lastPath = chosen;
        }
    }
}

}  // namespace AppCore
