/*
 * Draws the tab bar pane: its background, the help button at the right, then one tab per open file
 * followed by a plus tab. Presses are only recorded while the tabs are drawn and are acted on
 * after the loop. A close or select request is pushed to the thread pool as a main job. The plus
 * tab opens the file chooser at once and opens the chosen file.
 */
#include "app/TUI_TabBar.h"

#include <algorithm>

#include "app/user_AppDataIO.h"
#include "blocks/Block_NFD.h"
#include "blocks/FontManager.h"
#include "blocks/HelpPPG.h"
#include "foundation/ch_ThreadPool.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibImages.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"
#include "uilib/UILibWidgets.h"

namespace AppCore
{

TabBar::TabBar(PipelineManager* manager) : TUI_PaneBase(manager) { typeName = "TabBar"; }

static bool In(const ImVec2& p, const ImRect& r) { return UILib::VecInBB(glm::vec2(p.x, p.y), r); }

// Two diagonals from corner to corner of c, 1.2 pixels wide, form the close mark.
static void Cross(const ImRect& c, unsigned colour)
{
    UILib::UIAddGlobalLineAlpha(c.Min.x, c.Min.y, c.Max.x, c.Max.y, colour, 1.2f, 1.0f);
    UILib::UIAddGlobalLineAlpha(c.Max.x, c.Min.y, c.Min.x, c.Max.y, colour, 1.2f, 1.0f);
}

void TabBar::DrawHelpButton()
{
    // The button is a square h - 6 on a side, 3 pixels below the bar's top and 5 from its right
    // end; the 47-pixel sprite is scaled to that side.
    const float s = h - 6;
    ImRect square = UILib::GetBB(x + w - s - 5, y + 3, s, s);
    glm::vec2 sheet(appData->spriteSheetSize.x, appData->spriteSheetSize.y);
    UILib::UISprite(appData->spriteImage, glm::vec2(square.Min.x, square.Min.y),
                    {268.2049865722656f, 78.05999755859375f, 47, 47}, sheet, s / 47);
    // A press on a page lying over the button belongs to the page.
    if (UILib::UIAddShadeButton(square, {0x000000, 0xAFAFAF}, {0.1f, 0.25f}, 0, 0) &&
        appData->ppgManager.AvoidPPG())
        Blocks::OpenHelpPPG();
}

// Each tab is as wide as its name; when they would run under the help button, all of them
// shrink alike (down to a floor) and their names are clipped.
std::vector<float> TabBar::TabWidths(int font, float scale) const
{
    std::vector<float> widths;
    float total = 0;
    for (const auto& file : appData->files)
    {
        widths.push_back(UILib::UIGetTextWidth(file->name, font, scale) + 23);
        total += widths.back() + 5;
    }
    // Room left for tabs after the 5-pixel left margin, the 17-pixel plus tab, and the help button
    // with its 10 pixels of margin.
    const float helpButton = h - 6 + 10, plusTab = 17;
    const float room = w - 5 - plusTab - helpButton;
    if (total > room && total > 0)
    {
        const float factor = room / total, floor = 30;
        // Each width, with its 5-pixel gap, is scaled by factor, but no tab drops below the floor,
        // or below its own width if that is smaller. With room 344 and three 150-wide tabs, factor
        // is 344/465 and each becomes 155 × 0.74 - 5, about 109.7, so the three with their gaps
        // fill 344.
        for (float& width : widths) width = std::max(std::min(width, floor), (width + 5) * factor - 5);
    }
    return widths;
}

void TabBar::DrawPane()
{
    StartPane();
    UILib::UIDrawBB(rect, 0x118BF4);
    DrawHelpButton();

    if (!appData->files.empty())
    {
        int font = 0;
        float scale = 1;
        Blocks::GetFontIndAndScale(0, 17, 0, font, scale);
        float cx = x + 5;
        // cy centres the 7-pixel close and plus marks in the tab height.
        const float th = h - 5, cy = (th - 7) / 2;
        // A press on a page lying over the bar belongs to the page.
        const bool down = UILib::DragStart() && appData->ppgManager.AvoidPPG();
        int closeRequest = -1, selectRequest = -1;

        const std::vector<float> widths = TabWidths(font, scale);
        for (size_t i = 0; i < appData->files.size(); i++)
        {
            const std::string& name = appData->files[i]->name;
            const bool selected = int(i) == appData->selected;
            const float tw = widths[i];
            ImRect tab = UILib::GetBB(cx, y + 5, tw, th);
            ImRect cross = UILib::GetBB(tab.Max.x - 13, y + 5 + cy, 7, 7);
            ImRect hit(cross.Min.x - 2, cross.Min.y - 2, cross.Max.x + 2, cross.Max.y + 2);
            const bool overHit = In(mousePos, hit);
            // A press inside the padded box around the cross asks to close the tab; a press
            // anywhere else on the tab asks to select it.
            if (down && In(mousePos, tab)) (overHit ? closeRequest : selectRequest) = int(i);

            UILib::UIDrawAlphaRoundCornerBB(tab, 0xFFFFFF, selected ? 1.0f : 0.2f, 3, "0011");
            // The label stops 15 pixels short of the tab's right edge, leaving the close mark
            // uncovered.
            ImRect label(tab.Min.x + 5, tab.Min.y, tab.Max.x - 15, tab.Max.y);
            UILib::UIAddTextWithFontBB(label, name, selected ? 0x000000 : 0xFFFFFF, font, glm::vec2(0, 0.5f),
                                       scale);
            if (selected)
            {
                UILib::UIDrawAlphaRoundBB(hit, 0x000000, overHit ? 0.15f : 0.07f, 2);
                Cross(cross, 0x565656);
            }
            else
            {
                UILib::UIDrawAlphaRoundBB(hit, 0xFFFFFF, overHit ? 0.5f : 0.2f, 2);
                Cross(cross, 0xFFFFFF);
            }
            cx += tw + 5;
        }

        ImRect plus = UILib::GetBB(cx, y + 5, 17, th);
        ImRect glyph = UILib::GetBB(plus.Min.x + 5, y + 5 + cy, 7, 7);
        const bool overPlus = In(mousePos, plus);
        UILib::UIDrawAlphaRoundCornerBB(plus, 0xFFFFFF, overPlus ? 0.5f : 0.2f, 3, "0011");
        const float mx = (glyph.Min.x + glyph.Max.x) / 2, my = (glyph.Min.y + glyph.Max.y) / 2;
        UILib::UIAddGlobalLineAlpha(mx, glyph.Min.y, mx, glyph.Max.y, 0xFFFFFF, 1.2f, 1.0f);
        UILib::UIAddGlobalLineAlpha(glyph.Min.x, my, glyph.Max.x, my, 0xFFFFFF, 1.2f, 1.0f);

        // Selecting and closing change the pane list: they run before the next frame draws.
        if (closeRequest >= 0)
        {
            TPOOL->PushMainJob(&AppDataIO::CloseDP, appData, closeRequest);
        }
        else if (selectRequest >= 0)
        {
            TPOOL->PushMainJob(&AppDataIO::SelectDP, appData, selectRequest);
        }
        else if (down && overPlus)
        {
            // The file chooser runs inside the frame; lastPath changes only when a file was
            // chosen, so a cancel keeps the old path.
            std::string chosen = DrawOpenFileDialog("", appData->lastPath);
            if (!chosen.empty())
            {
                appData->OpenDP(chosen);
                appData->lastPath = chosen;
            }
        }
    }
    FinishPane();
}

}  // namespace AppCore
