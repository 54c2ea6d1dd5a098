/*
 * Keeps at most one tooltip. SetToolTip and SetFuncTip replace the current tip only when the key
 * differs, restarting the timer and turning on polling so that frames keep coming. Draw clears the
 * tip once the mouse leaves the hover rectangle or the focus manager refuses pane clicks. After
 * 0.3 s, Draw either runs the callback or fits a text box onto the display. Clear resets every
 * field and stops polling.
 */
#include "blocks/TipManager.h"

#include "blocks/FocusManager.h"
#include "engine/c_PipelineManager.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

namespace Blocks
{

static UILib::UITextFormat TipFormat()
{
    UILib::UITextFormat f;
    f.fonts = {{0, 1.0f, 0x224052}};
    f.alignX = f.alignY = 0;
    f.underline = false;
    // Character wrapping lets a long word break inside a narrowed box.
    f.wrap = UILib::UITextWrap_Char;
    f.selectionColor = 0xCCE1F1;
    f.caretColor = 0;
    return f;
}

TipManager::TipManager()
    : startTime(UILib::UINow()),
      textFormat(TipFormat()),
      textMap(UILib::UITextMap::ReadOnly, "", textFormat, ImRect(0, 0, 0, 0))
{
    // The text is display only: it takes no mouse selection, no scrolling and no focus.
    textMap.noMouseSelect = true;
    textMap.noScroll = true;
    textMap.manageFocus = false;
}

void TipManager::Poll(bool on)
{
    // The setPoll hook wins. Without it the pipeline manager is used, and with neither, polling is
    // not requested.
    if (setPoll)
        setPoll("ToolTip", on);
    else if (AppCore::PMPTR)
        AppCore::PMPTR->SetPoll("ToolTip", on);
}

void TipManager::SetToolTip(const std::string& k, const std::string& t, const glm::vec2& p, const ImRect& r)
{
    // A component re-registers every frame, and returning early keeps startTime unchanged, so the
    // 0.3 s delay can build up.
    if (kind != -1 && key == k) return;
    Clear();
    key = k;
    position = p;
    hoverRect = r;
    text = t;
    kind = 0;
    startTime = UILib::UINow();
    Poll(true);
}

void TipManager::SetFuncTip(const std::string& k, std::function<void(const glm::vec2&)>&& draw,
                            const glm::vec2& p, const ImRect& r)
{
    if (kind != -1 && key == k) return;
    Clear();
    key = k;
    position = p;
    hoverRect = r;
    ToolTipFunc = std::move(draw);
    kind = 1;
    startTime = UILib::UINow();
    Poll(true);
}

void TipManager::Clear()
{
    key.clear();
    text.clear();
    kind = -1;
    position = glm::vec2(0, 0);
    // An empty callable is replaced by a no-op, so a later call of ToolTipFunc has something to
    // invoke.
    ToolTipFunc = [](const glm::vec2&) {};
    Poll(false);
}

void TipManager::ClearTip(const std::string& k)
{
    if (kind != -1 && key == k) Clear();
}

void TipManager::PlaceBox(Layout& l, glm::vec2 p, ImVec2 display)
{
    ImRect bounds(2, 2, display.x - 2, display.y - 2);
    // The box is 18 wider and 8 taller than the text. textRect sits 9 in from the left and 3 down
    // from the top.
    l.box = ImRect(p.x, p.y, p.x + l.w + 18, p.y + l.h + 8);
    UILib::FitBBinBB(l.box, bounds);
    // A box larger than the display starts at its top-left corner, so the text's start shows.
    l.box.Translate(
        ImVec2(std::max(0.0f, bounds.Min.x - l.box.Min.x), std::max(0.0f, bounds.Min.y - l.box.Min.y)));
    l.textRect = UILib::GetBB(l.box.Min.x + 9, l.box.Min.y + 3, l.w + 9, l.h + 4);
}

TipManager::Layout TipManager::Place(glm::vec2 p, float tw, float th, ImVec2 display)
{
    Layout l;
    // With a 1000x600 display and 400x50 text: w = min(400, 300) = 300 and remeasure is set. For
    // text 300 tall, 300 > 240, so h = 0.5 * 600 = 300.
    l.w = std::min(tw, 0.3f * display.x);
    l.h = th;
    l.remeasure = tw > 0.3f * display.x;
    if (th > 0.4f * display.y)
    {
        l.h = 0.5f * display.y;
        l.remeasure = true;
    }
    PlaceBox(l, p, display);
    return l;
}

void TipManager::Draw()
{
    if (kind == -1) return;
    // Without input state, the mouse is placed at -FLT_MAX. That lies outside any rectangle, so
    // the tip clears.
    ImVec2 mouse = UILib::UILibIS ? UILib::GetGlobalMousePos() : ImVec2(-FLT_MAX, -FLT_MAX);
    bool inside = UILib::VecInBB(glm::vec2(mouse.x, mouse.y), hoverRect);
    if (!inside || (focusManager && !focusManager->AnyClickOK(WeightPane)))
    {
        Clear();
        return;
    }
    double age =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(UILib::UINow() - startTime).count()) /
        1e9;
    // A young tip is kept but not drawn yet.
    if (age < 0.3) return;
    if (kind == 1)
    {
        if (ToolTipFunc) ToolTipFunc(position);
        return;
    }
    if (text.empty()) return;
    glm::vec2 dim = UILib::UIGetTextDim(text, 0);
    // The display size comes from the first available source: the hook, the application data, the
    // UI library, and otherwise (0, 0).
    ImVec2 display = displaySize ? displaySize()
                     : AppCore::PMPTR && AppCore::PMPTR->GetAppData()
                         ? AppCore::PMPTR->GetAppData()->displaySize
                     : UILib::UILibDS ? UILib::UILibDS->DisplaySize
                                      : ImVec2(0, 0);
    Layout l = Place(position, dim.x, dim.y, display);
    textMap.Set(text, l.textRect, textFormat);
    // The text map measures the wrapped text inside the narrowed rectangle. When that needs more
    // room, the box is rebuilt around the measured content.
    if (l.remeasure && (textMap.contentWidth > l.w || textMap.contentHeight > l.h))
    {
        l.w = textMap.contentWidth;
        l.h = textMap.contentHeight;
        PlaceBox(l, position, display);
    }
    // Drawing order is shadow, then fill, then outline, then text, so the text stays on top.
    UILib::UIDropShadow(l.box, 5, 0.14f, 15, 15, 0x222222, 0, 0);
    UILib::UIDrawBB(l.box, 0xFBFBFC);
    UILib::UIDrawBBOutline(l.box, 0x849CAD, 1);
    textMap.Draw(l.textRect, l.textRect);
}

}  // namespace Blocks
