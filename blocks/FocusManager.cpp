/*
 * Keeps two claims from FocusTypeTable: the focus and the mouse focus. The focus also keeps a
 * one-step history (prev) and the last focus whose type is flagged as a pane. SetFocus accepts a
 * claim whose weight is at least the current one, stops polling for the outgoing type, and starts
 * it for the incoming one when the table says so. RevertFocus swaps with the previous claim, while
 * RevertToPane restores the last pane. PreRenderSetup and PostRenderSetup must bracket each frame:
 * they turn Escape into a one-frame claim, dismiss the context menu on an outside press, and count
 * the frames since the focus last changed.
 */
#include "blocks/FocusManager.h"

#include <cfloat>
#include <cstdio>

#include "engine/c_PipelineManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"

namespace Blocks
{

static const char* const kEscapeName = "FM ESCAPE";

static bool IsCursorType(int type) { return type >= FocusCursorFirst && type <= FocusCursorLast; }
static bool IsDragType(int type) { return type >= FocusDragFirst && type <= FocusDragLast; }

FocusManager::FocusManager()
{
    for (const FocusInfo& row : FocusTypeTable) focusMap[row.type] = {row.weight, row.poll, row.pane};
}

std::array<int, 3> FocusManager::GetFocusMap(int type) const
{
    auto it = focusMap.find(type);
    // Weight -1 means an unknown type cannot replace any claim of weight 0 or more.
    return it == focusMap.end() ? std::array<int, 3>{-1, -1, 0} : it->second;
}

void FocusManager::Poll(int type, bool on)
{
    // The poll name is "FocusManager" followed by the type, for example "FocusManager6" for text
    // input.
    std::string name = "FocusManager" + std::to_string(type);
    if (setPoll)
        setPoll(name, on);
    else if (AppCore::PMPTR)
        AppCore::PMPTR->SetPoll(name, on);
}

void FocusManager::KeepPrevious()
{
    prevName = focusName;
    prevType = focusType;
    prevWeight = focusWeight;
    prevPane = focusPane;
}

void FocusManager::RememberPane()
{
    // FocusNone is also flagged as a pane, so clearing the focus lets "no focus" become the last
    // pane focus.
    if (focusPane != 1) return;
    lastPaneType = focusType;
    lastPaneName = focusName;
}

// ---- claims and releases ----

bool FocusManager::SetFocus(int type, std::string name)
{
    // Re-claiming the current focus succeeds without resetting the frame count.
    if (focusType == type && focusName == name) return true;
    std::array<int, 3> info = GetFocusMap(type);
    // Equal weight wins, so a page (10) can take the focus from the sheet pane (10).
    if (info[0] < focusWeight) return false;
    Poll(focusType, false);
    if (info[1] == 1) Poll(type, true);
    // The outgoing claim must be saved into prev and the last pane before it is overwritten.
    KeepPrevious();
    RememberPane();
    focusName = std::move(name);
    focusType = type;
    focusWeight = info[0];
    focusPane = info[2];
    frameCount = 0;
    return true;
}

bool FocusManager::SetMFocus(int type, std::string name)
{
    if (mFocusType == type && mFocusName == name) return true;
    int weight = GetFocusMap(type)[0];
    // The mouse focus must also match the focus weight; for example, a hover (80) is refused while
    // a drag (85) holds the focus.
    if (weight < mFocusWeight || weight < focusWeight) return false;
    mFocusName = std::move(name);
    mFocusType = type;
    mFocusWeight = weight;
    return true;
}

void FocusManager::ClearFocus()
{
    Poll(focusType, false);
    KeepPrevious();
    RememberPane();
    focusName.clear();
    // A weight of 0 lets any known type claim next.
    focusType = focusWeight = focusPane = 0;
    frameCount = 0;
}

void FocusManager::ClearFocus(int type)
{
    if (focusType == type) ClearFocus();
}

void FocusManager::ClearFocus(int type, std::string name)
{
    if (focusType == type && focusName == name) ClearFocus();
}

void FocusManager::ClearMFocus()
{
    mFocusName.clear();
    mFocusType = mFocusWeight = 0;
}

void FocusManager::ClearMFocus(int type)
{
    if (mFocusType == type) ClearMFocus();
}

void FocusManager::ClearMFocus(int type, std::string name)
{
    if (mFocusType == type && mFocusName == name) ClearMFocus();
}

// Swapping means a second call returns to the starting claim; left is kept so its polling can be
// stopped after the swap.
void FocusManager::RevertFocus()
{
    RememberPane();
    int left = focusType;
    std::swap(focusName, prevName);
    std::swap(focusType, prevType);
    std::swap(focusWeight, prevWeight);
    std::swap(focusPane, prevPane);
    frameCount = 0;
    Poll(left, false);
    if (GetFocusMap(focusType)[1] == 1) Poll(focusType, true);
}

void FocusManager::RevertFocus(int type)
{
    if (focusType == type) RevertFocus();
}

void FocusManager::RevertFocus(int type, std::string name)
{
    if (focusType == type && focusName == name) RevertFocus();
}

// The outgoing claim becomes the previous one. If it was itself a pane, it becomes the new last
// pane, so repeated calls alternate between the two panes.
void FocusManager::RevertToPane()
{
    Poll(focusType, false);
    KeepPrevious();
    focusType = lastPaneType;
    focusName = lastPaneName;
    std::array<int, 3> info = GetFocusMap(focusType);
    focusWeight = info[0];
    focusPane = info[2];
    if (info[1] == 1) Poll(focusType, true);
    frameCount = 0;
    if (prevPane == 1)
    {
        lastPaneType = prevType;
        lastPaneName = prevName;
    }
}

void FocusManager::RevertToPane(int type)
{
    if (focusType == type) RevertToPane();
}

void FocusManager::RevertToPane(int type, std::string name)
{
    if (focusType == type && focusName == name) RevertToPane();
}

// Handle i answers to codes 2i and 2i + 1, so code 5 means the top-right to bottom-left corner; a
// code of 0 or less means no handle. While the mouse is held, the handle's hover is released and
// its drag is claimed. Otherwise the hover is claimed, and a drag of that kind under this name is
// returned to the pane.
void FocusManager::SetUITransformBBFocus(int handle, std::string name, bool resizeOff, bool moveOff)
{
    // Handles: move, then the four resize handles; handle i answers to the codes 2i and 2i + 1.
    static constexpr int hoverTypes[5] = {FocusHoverGrab, FocusHoverCornerTLBR, FocusHoverCornerTRBL,
                                          FocusHoverVBorder, FocusHoverHBorder};
    static constexpr int dragTypes[5] = {FocusDragGrab, FocusDragCornerTLBR, FocusDragCornerTRBL,
                                         FocusDragVBorder, FocusDragHBorder};
    if (handle <= 0)
    {
        // With no handle hit, a drag by this name ends; failing that, its cursor claim is
        // released.
        if (HasDragFocus() && focusName == name)
        {
            RevertToPane();
            return;
        }
        if (HasCursorFocus(name)) ClearMFocus();
        return;
    }
    // Without input state, the mouse counts as not held.
    bool held = UILib::UILibIS && UILib::MouseDown();
    for (int i = 0; i < 5; i++)
    {
        bool enabled = i == 0 ? !moveOff : !resizeOff;
        if (enabled && (handle == 2 * i || handle == 2 * i + 1))
        {
            if (held)
            {
                ClearMFocus(hoverTypes[i], name);
                SetFocus(dragTypes[i], name);
                continue;
            }
            SetMFocus(hoverTypes[i], name);
        }
        else
        {
            ClearMFocus(hoverTypes[i], name);
        }
        if (HasFocus(dragTypes[i], name)) RevertToPane();
    }
}

// ---- gates ----

bool FocusManager::ClickOK(int weight) { return weight >= focusWeight && !avoidPPG(); }
// A page click needs that page under the mouse, where ClickOK needs no page under it.
bool FocusManager::PPGClickOK(int page, int weight) { return weight >= focusWeight && mouseHitPPG(page); }
bool FocusManager::AnyClickOK(int weight) { return weight >= focusWeight; }
bool FocusManager::MouseOK(int weight)
{
    return weight >= mFocusWeight && weight >= focusWeight && !avoidPPG();
}
// This gate checks only the mouse-focus weight, not the focus weight.
bool FocusManager::PPGMouseOK(int page, int weight) { return weight >= mFocusWeight && mouseHitPPG(page); }
bool FocusManager::AnyMouseOK(int weight) { return weight >= mFocusWeight && weight >= focusWeight; }

// ---- queries ----

bool FocusManager::HasFocus(int type) { return focusType == type; }
bool FocusManager::HasFocus(int type, std::string name) { return focusType == type && focusName == name; }
bool FocusManager::HasFocusInRange(int low, int high) { return low <= focusType && focusType <= high; }
bool FocusManager::HasMFocus(int type) { return mFocusType == type; }
bool FocusManager::HasMFocus(int type, std::string name) { return mFocusType == type && mFocusName == name; }

bool FocusManager::HasCursorFocus()
{
    // Either claim may supply the cursor, but only while the mouse focus weighs at least as much
    // as the focus.
    return mFocusWeight >= focusWeight && (IsCursorType(mFocusType) || IsCursorType(focusType));
}

bool FocusManager::HasCursorFocus(int type)
{
    return mFocusWeight >= focusWeight && ((IsCursorType(mFocusType) && mFocusType == type) ||
                                           (IsCursorType(focusType) && focusType == type));
}

bool FocusManager::HasCursorFocus(std::string name)
{
    return mFocusWeight >= focusWeight && ((IsCursorType(mFocusType) && mFocusName == name) ||
                                           (IsCursorType(focusType) && focusName == name));
}

bool FocusManager::HasDragFocus() { return IsDragType(focusType); }
bool FocusManager::HasDragFocus(int type) { return IsDragType(focusType) && focusType == type; }
bool FocusManager::HasDragFocus(std::string name) { return IsDragType(focusType) && focusName == name; }
bool FocusManager::HasInputFocus() { return focusType == FocusInput; }
// True only when type is also FocusInput.
bool FocusManager::HasInputFocus(int type) { return focusType == FocusInput && type == FocusInput; }
bool FocusManager::HasInputFocus(std::string name) { return focusType == FocusInput && focusName == name; }

// ---- frame hooks ----

void FocusManager::PreRenderSetup()
{
    if (focusType == FocusInput) return;  // the edited text field handles Escape itself
    const UILib::InputStateData* input = UILib::UILibIS;
    if (!input) return;
    // Escape outweighs every table weight below it. PostRenderSetup then clears the focus rather
    // than restoring it, so Escape ends whatever claim was held.
    if (focusWeight < 100 && input->Key == UILib::KeyEscape && input->KeyState == UILib::InputPressed)
        SetFocus(FocusEscape, kEscapeName);
    if (focusType != FocusContextMenu) return;
    // A press outside the open context menu dismisses it; a press inside is the menu's own.
    ImVec2 mouse = UILib::GetGlobalMousePos();
    bool inside = contextMenuRect && UILib::VecInBB(glm::vec2(mouse.x, mouse.y), *contextMenuRect);
    // Only a fresh left or right press outside the menu dismisses it; hovering outside does
    // nothing.
    if (inside || !(UILib::DragStart() || UILib::RightDragStart())) return;
    RevertToPane();
    // An inverted empty box contains no point until the menu draws again.
    if (contextMenuRect) *contextMenuRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void FocusManager::PostRenderSetup()
{
    // The first frame after a change ends with the count at 0; each later PostRenderSetup adds
    // one.
    frameCount++;
    if (focusType == FocusEscape && focusName == kEscapeName) ClearFocus();
}

void FocusManager::LogFocus() const
{
    printf("CURRENT FocusType: %i, FocusName: %s, MFocusType: %i, MFocusName: %s\n", focusType,
           focusName.c_str(), mFocusType, mFocusName.c_str());
}

}  // namespace Blocks
