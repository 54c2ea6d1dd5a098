// Cells that hold object codes: images drawn as thumbnails, 3-D objects as their picture or an
// icon, files as their preview or an icon with a badge for the extension and a path tooltip.
#include <algorithm>

#include "app/TUI_DataSheet.h"
#include "app/user_AppDataIO.h"
#include "blocks/FontManager.h"
#include "blocks/SpriteSheet.h"
#include "foundation/Conversion.h"
#include "foundation/StringLib.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibImages.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

namespace AppCore
{

namespace
{

// Amount taken off each side of a fitted thumbnail or placeholder by Shrunk.
constexpr float kThumbInset = 1.5f;
constexpr float k3DIconSide = 36.5f;  // the 73-pixel sprite at scale 0.5
// Natural size of the file sprite; DrawFileIcon scales it down only when the cell is smaller than
// this.
constexpr float kFileIconW = 73.53f, kFileIconH = 77.0f;
constexpr float kCellInset = 10.0f;

// One badge colour shared by a group of upper-case extensions; the unused slots of the seven are
// null pointers, which BadgeColour skips.
struct Badge
{
    const char* extensions[7];
    int colour;
};

constexpr Badge kBadges[] = {
    {{"AI", "PDF", "SVG"}, 0xF11921},   {{"CSV", "SQL", "XLS", "XML", "JSON", "XLSX"}, 0x019E5C},
    {{"DOC", "DOCX"}, 0x0974B4},        {{"DWG", "DXF"}, 0x0E7875},
    {{"GLB", "GLTF", "OBJ"}, 0x000000}, {{"AVI", "MPG", "M4V", "MP4", "MOV", "WMV"}, 0x0051CD},
};
// Colour for any extension, or dotless name, found in no group.
constexpr int kOtherBadge = 0x565656;

std::vector<float> Region(const Blocks::SpriteRect& r) { return {r.x, r.y, r.w, r.h}; }

void DrawSprite(const AppDataIO* app, const Blocks::SpriteRect& region, ImVec2 centre, float scale)
{
    if (!app) return;
    glm::vec2 sheet(app->spriteSheetSize.x, app->spriteSheetSize.y);
    UILib::UICenteredSprite(app->spriteImage, glm::vec2(centre.x, centre.y), Region(region), sheet, scale);
}

ImRect Shrunk(const ImRect& r, float by)
{
    ImVec2 c = r.GetCenter();
    // The half sizes stop at zero, so the result never turns inside out: a 2 by 2 box shrunk by
    // 1.5 collapses to its centre point.
    float hw = std::max(0.0f, r.GetWidth() / 2 - by), hh = std::max(0.0f, r.GetHeight() / 2 - by);
    return ImRect(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
}

// The uniform factor that fits w x h into maxW x maxH.
float FitFactor(float w, float h, float maxW, float maxH)
{
    float fw = w, fh = h;
    UILib::RescaleToFit(fw, fh, maxW, maxH);
    return fw / w;
}

}  // namespace

void DataSheet::DrawMediaCell(int32_t type, const ImRect& rect, const std::string& code, int64_t column,
                              int64_t row)
{
    if (type == ck_Image)
        DrawImageCell(rect, code, column, row);
    else if (type == ck_3DObject)
        Draw3DObjCell(rect, code, column, row);
    else
        DrawFileCell(rect, code, column, row);
}

void DataSheet::DrawImageCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row)
{
    if (code.empty()) return;
    imageCode.Set(code);
    if (imageCode.Drawable()) DrawImageThumb(rect, imageCode.path);
    UILib::InputStateData* in = UILib::UILibIS;
    // A double click over the cell is consumed here, so input handled after this cell no longer
    // sees it.
    if (in && in->DoubleClick && UILib::VecInBB(glm::vec2(mousePos.x, mousePos.y), rect))
        in->DoubleClick = false;
}

void DataSheet::DrawImageThumb(const ImRect& rect, const std::string& path)
{
    Thumbnail thumb;
    if (thumbnails.Get(path, thumb) != ThumbnailCache::State::Ready)
    {
        DrawImagePlaceholder(rect);
        return;
    }
    // The box is fitted to the thumbnail's own aspect and then inset, and the whole texture, 0 to
    // 1 on both axes, is drawn.
    ImRect r = Shrunk(UILib::UIGetUniformFitBB(rect, float(thumb->width), float(thumb->height)), kThumbInset);
    // A negative result from the atlas falls back to the placeholder.
    if (UILib::UIAddAtlasImage(r, path, thumb, ImRect(0, 0, 1, 1)) < 0) DrawImagePlaceholder(rect);
}

void DataSheet::DrawImagePlaceholder(const ImRect& rect)
{
    ImRect r = Shrunk(UILib::UIGetUniformFitBB(rect, 1, 1), kThumbInset);
    UILib::UIDrawBB(r, 0xE8E8E8);
    UILib::UIDrawBBOutline(r, 0xC2C2C2, 1.0f);
}

void DataSheet::Draw3DObjCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row)
{
    if (code.empty()) return;
    std::string a, b, c;
    Blocks::ParseObjCode(code, a, b, c);
    // When the third part parsed from the object code is non-empty, it is drawn as an image code;
    // otherwise the generic icon is drawn.
    if (!c.empty())
        DrawImageCell(rect, c, column, row);
    else
        Draw3DIcon(rect);
}

void DataSheet::Draw3DIcon(const ImRect& rect)
{
    float w = rect.GetWidth(), h = rect.GetHeight();
    float s = 0.5f;
    // Only a cell smaller than the icon in either direction shrinks it, by multiplying the 0.5
    // sprite scale by the fit factor.
    if (w < k3DIconSide || h < k3DIconSide) s = 0.5f * FitFactor(k3DIconSide, k3DIconSide, w, h);
    DrawSprite(appData, Blocks::Sprite3DObject, rect.GetCenter(), s);
}

void DataSheet::DrawFileCell(const ImRect& rect, const std::string& code, int64_t column, int64_t row)
{
    if (code.empty()) return;
    fileCode.Set(code);
    // Only the visible part of a cell answers the mouse: a row half under the headers does not.
    ImRect hover = rect;
    hover.ClipWithFull(cellsRect);
    if (!fileCode.path.empty() && UILib::VecInBB(glm::vec2(mousePos.x, mousePos.y), hover))
    {
        tipShown = true;
        // The key names the cell, as "_3_12" for column 3, row 12, so each file cell has its own
        // tooltip.
        tipKey = "_" + SLib::STR_FromNum(column) + "_" + SLib::STR_FromNum(row);
        if (appData)
            appData->tipManager.SetToolTip(tipKey, fileCode.path, glm::vec2(mousePos.x, mousePos.y), hover);
    }
    // A file with a preview image shows it like an image cell; the icon and badge are drawn only
    // when there is none.
    if (fileCode.HasThumb())
    {
        DrawImageThumb(rect, fileCode.previewPath);
        return;
    }
    DrawFileIcon(rect, FileExtension(fileCode.path));
}

std::string DataSheet::FileExtension(const std::string& path)
{
    // npos plus one wraps to zero, so a path with no slash is taken whole; a name with no dot
    // comes back as it stands, as in "README".
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

int DataSheet::BadgeColour(const std::string& upperExtension)
{
    for (const Badge& b : kBadges)
        for (const char* e : b.extensions)
            if (e && upperExtension == e) return b.colour;
    return kOtherBadge;
}

void DataSheet::DrawFileIcon(const ImRect& rect, std::string extension)
{
    float w = rect.GetWidth(), h = rect.GetHeight();
    ImVec2 c = rect.GetCenter();
    float iw = kFileIconW, ih = kFileIconH, s = 0.5f;
    // The icon and badge keep their natural size unless the cell, less the inset, is too small;
    // then both shrink by one factor.
    if (w < kFileIconW || h < kFileIconH)
    {
        float f = FitFactor(iw, ih, w - kCellInset, h - kCellInset);
        iw *= f;
        ih *= f;
        s = 0.5f * f;
    }
    // The sprite sits 0.11 of its width right of the cell centre, while the badge starts half an
    // icon width left of that centre.
    DrawSprite(appData, Blocks::SpriteFile, ImVec2(c.x + 0.11f * iw, c.y), s);
    if (extension.empty()) return;
    SLib::STR_ToUpper(extension);
    int colour = BadgeColour(extension);
    float bw = 122.0f * s, bh = 55.5f * s;
    ImRect badge = UILib::GetBB(c.x - 0.5f * iw, c.y - 0.12f * ih, bw, bh);
    int font = 0;
    float fs = 1.0f;
    Blocks::GetFontIndAndScale(0, 1.2f * bh, true, false, font, fs);
    float tw = UILib::UIGetTextWidth(extension, font, fs) + 5.0f;
    // Text too wide for the badge widens it about its centre. If the text is wider still than the
    // cell less the inset, the badge takes that width, centred on the cell, and the font scale
    // shrinks to match: 70 pixels of text in a 60-pixel cell give a 50-pixel badge and a scale of
    // 50/70.
    if (tw > bw)
    {
        float mid = badge.GetCenter().x;
        badge.Min.x = mid - tw / 2;
        badge.Max.x = mid + tw / 2;
        if (tw > w - kCellInset)
        {
            badge.Min.x = c.x - (w - kCellInset) / 2;
            badge.Max.x = c.x + (w - kCellInset) / 2;
            fs *= (w - kCellInset) / tw;
        }
        else if (badge.Min.x < rect.Min.x + 5.0f)
        {
            badge.Translate(ImVec2(rect.Min.x + 5.0f - badge.Min.x, 0));
        }
    }
    UILib::UIDrawRoundBB(badge, uint32_t(colour), 4.0f);
    ImRect text = badge;
    // The label box is lifted by 0.12 of the badge height before the text is centred in it.
    text.Translate(ImVec2(0, -0.12f * bh));
    UILib::UIAddTextWithFontBB(text, extension, 0xFFFFFF, font, glm::vec2(0.5f, 0.5f), fs);
}

}  // namespace AppCore
