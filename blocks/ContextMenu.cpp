/*
 * Draws a context menu each frame from its item list and handles a click on one entry. In the
 * first frame after the menu claims focus, the menu is placed beside the mouse. The position is
 * then kept in a static, fitted into the window, and written to focus->contextMenuRect so the
 * focus manager can tell presses inside the menu from presses outside. A press on an entry
 * dispatches it by menu name, then returns focus to the last pane. ProcessExamples carries out the
 * entries of the demonstration menu.
 */
#include "blocks/ContextMenu.h"

#include <algorithm>
#include <cstdio>

#include "blocks/Block_NFD.h"
#include "blocks/FocusManager.h"
#include "blocks/PPGManager.h"
#include "blocks/TestPPG.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

namespace Blocks
{

constexpr float kEntryHeight = 22, kSeparatorHeight = 10, kTextIndent = 20, kWindowMargin = 30;
constexpr float kMouseOffsetX = 15;

static bool IsSeparator(const std::string& item) { return !item.empty() && item[0] == '-'; }

// Width is the widest text plus the indent on both sides; height adds 22 per entry and 10 per
// separator, so two entries and a separator give 54.
static glm::vec2 MenuSize(const std::vector<std::string>& items)
{
    glm::vec2 size(0, 0);
    for (const std::string& item : items)
    {
        size.x = std::max(size.x, UILib::UIGetTextWidth(item, 0));
        size.y += IsSeparator(item) ? kSeparatorHeight : kEntryHeight;
    }
    size.x += 2 * kTextIndent;
    return size;
}

// Moved, never resized, inside the window less a margin; a menu larger than that area keeps to
// its top-left corner, so that its place does not change from frame to frame.
static ImRect FitMenu(ImRect box, float w, float h)
{
    ImRect area = UILib::GetGlobalBB(0, 0, w, h);
    area.Expand(-kWindowMargin);
    box = UILib::FitBoxinBB(box, area);
    if (box.GetWidth() > area.GetWidth()) box.TranslateX(area.Min.x - box.Min.x);
    if (box.GetHeight() > area.GetHeight()) box.TranslateY(area.Min.y - box.Min.y);
    return box;
}

void DrawContextMenu(std::vector<std::string> items, std::string menuName, float w, float h)
{
    // A single shared position means only one menu can be open at a time.
    static glm::vec2 menuP(0, 0);
    FocusManager* focus = PPGMPTR ? PPGMPTR->focus : nullptr;
    if (!focus) return;
    const glm::vec2 size = MenuSize(items);
    // The frame count is 0 only in the frame right after the focus was claimed, so the menu is
    // placed at the mouse just once.
    if (focus->GetFocusFrameCount() == 0)
    {
        ImVec2 mouse = UILib::GetGlobalMousePos();
        menuP = glm::vec2(mouse.x + kMouseOffsetX, mouse.y);
    }
    ImRect box = FitMenu(ImRect(menuP.x, menuP.y, menuP.x + size.x, menuP.y + size.y), w, h);
    // Stores the fitted place so that later frames start from it.
    menuP = glm::vec2(box.Min.x, box.Min.y);
    if (focus->contextMenuRect) *focus->contextMenuRect = box;

    UILib::UIDropShadow(box, 12, 0.16f, 15, 15, 0x222222, 2, 2);
    UILib::UIDrawBB(box, 0xFFFFFF);
    UILib::UIDrawBBOutline(box, 0xAAAAAA, 1);

    ImVec2 m = UILib::GetGlobalMousePos();
    float y = box.Min.y;
    for (const std::string& item : items)
    {
        if (IsSeparator(item))
        {
            UILib::UIAddGlobalLine(box.Min.x, y + 5, box.Max.x, y + 5, 0xD3D3D3, 1);
            y += kSeparatorHeight;
            continue;
        }
        // The row is inset by one pixel on each side so the highlight stays inside the outline.
        ImRect row(box.Min.x + 1, y, box.Min.x + 1 + size.x - 2, y + kEntryHeight);
        if (UILib::VecInBB(glm::vec2(m.x, m.y), row))
        {
            UILib::UIDrawBB(row, 0xE6E8E7);
            if (UILib::DragStart())
            {
                ProcessContextClick(menuName, item);
                focus->RevertToPane(FocusContextMenu);
                // Returns at once, so the remaining items are not drawn in the frame of the click;
                // the revert takes effect only if the menu still holds the focus.
                return;
            }
        }
        ImRect text(box.Min.x + kTextIndent, y, box.Min.x + size.x, y + kEntryHeight);
        UILib::UIAddTextWithFontBB(text, item, 0x000000, 0, glm::vec2(0, 0.5f));
        y += kEntryHeight;
    }
}

void ProcessContextClick(const std::string& menuName, const std::string& item)
{
    // Clicks from any other menu name are ignored.
    if (menuName == "Example_RightClick") ProcessExamples(item);
}

static void ClosePage(const std::string& name)
{
    if (PPGMPTR) PPGMPTR->RemovePPG(PPGMPTR->GetPpgIndex(name));
}

void ProcessExamples(const std::string& item)
{
    // Gives each floating page a distinct name, starting with "Floating PPG #1".
    static int floatingCount = 0;
    printf("Clicked on: %s\n", item.c_str());
    fflush(stdout);
    if (item == "Add Floating PPG")
        OpenTestPPG("Floating PPG #" + std::to_string(++floatingCount), PageFloating);
    else if (item == "Open Overlay PPG")
        OpenTestPPG("Overlay PPG", PageOverLeft);
    else if (item == "Open Underlay PPG")
        OpenTestPPG("Underlay PPG", PageFill);
    else if (item == "Close Overlay PPG")
        ClosePage("Overlay PPG");
    else if (item == "Close Underlay PPG")
        ClosePage("Underlay PPG");
    else if (item == "Open File Dialog")
        printf("Open File Dialog path: %s\n", DrawOpenFileDialog("csv,txt", "").c_str());
    else if (item == "Save File Dialog")
        printf("Save File Dialog path: %s\n", DrawSaveFileDialog("", "").c_str());
    // Flushes so the dialog's printed path appears immediately.
    fflush(stdout);
}

}  // namespace Blocks
