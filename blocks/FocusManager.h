#pragma once
// Decides which pane, page or widget may act on this frame's mouse and keyboard input.
// A claim is a (focus type, name) pair; each type has a weight, and a claim only replaces one
// of lower or equal weight. Two independent claims are kept: the focus (clicks, drags, keys)
// and the mouse focus (hover and its cursor).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

namespace Blocks
{

// Focus types. Hover and drag kinds come in pairs (drag = hover + 12 for the grab, border and
// corner kinds); types not listed do not exist.
enum FocusType : int
{
    FocusNone = 0,
    FocusSheetPane = 1,  // the data sheet pane, named after the pane
    FocusOtherPane = 2,  // a second pane kind; unclaimed
    FocusPage = 5,       // a property page, "PPG" followed by the page index
    FocusInput = 6,      // a page's text field is being edited
    FocusContextMenu = 8,
    FocusDropper = 13,  // the colour dropper of the select-colour page
    FocusHoverGrab = 14,
    FocusHoverVBorder = 15,
    FocusHoverHBorder = 16,
    FocusHoverCornerTLBR = 17,  // corner resized along the top-left to bottom-right diagonal
    FocusHoverCornerTRBL = 18,  // corner resized along the top-right to bottom-left diagonal
    FocusHoverPlus = 19,
    FocusHoverMove = 20,
    FocusHoverScrollbar = 22,
    FocusHoverUnused = 23,
    FocusDragColor = 25,  // drag inside the HSV colour selector
    FocusDragGrab = 26,
    FocusDragVBorder = 27,
    FocusDragHBorder = 28,
    FocusDragCornerTLBR = 29,
    FocusDragCornerTRBL = 30,
    FocusDragSelection = 31,  // selection drag in the data sheet
    FocusDragUnused = 32,
    FocusDragScrollbar = 33,
    FocusDragPlus = 34,
    FocusDragMove = 35,
    FocusEscape = 37,  // Escape pressed in this frame; set and cleared by the manager

    FocusCursorFirst = FocusDropper,  // types that pick a mouse cursor
    FocusCursorLast = FocusHoverMove,
    FocusDragFirst = FocusDragColor,
    FocusDragLast = FocusDragMove,
};

// Claim weights, in bands: a claim replaces one of lower or equal weight.
enum FocusWeight : int
{
    WeightNone = 0,
    WeightPane = 10,  // panes, pages and text editing
    WeightHover = 80,
    WeightDrag = 85,
    WeightMenu = 90,  // context menu and colour dropper
    WeightEscape = 99,
};

struct FocusInfo
{
    int type;
    int weight;
    int poll;  // 1: continuous event polling while this type holds the focus
    int pane;  // 1: the focus belongs to a pane and is remembered as the last pane focus
};

// clang-format off
inline constexpr std::array<FocusInfo, 28> FocusTypeTable = {{
    {FocusNone, WeightNone, 0, 1},
    {FocusSheetPane, WeightPane, 0, 1},
    {FocusOtherPane, WeightPane, 0, 1},
    {FocusPage, WeightPane, 0, 0},
    {FocusInput, WeightPane, 1, 0},
    {FocusContextMenu, WeightMenu, 0, 0},
    {FocusDropper, WeightMenu, 0, 0},
    {FocusHoverGrab, WeightHover, 0, 0},
    {FocusHoverVBorder, WeightHover, 0, 0},
    {FocusHoverHBorder, WeightHover, 0, 0},
    {FocusHoverCornerTLBR, WeightHover, 0, 0},
    {FocusHoverCornerTRBL, WeightHover, 0, 0},
    {FocusHoverPlus, WeightHover, 0, 0},
    {FocusHoverMove, WeightHover, 0, 0},
    {FocusHoverScrollbar, WeightHover, 0, 0},
    {FocusHoverUnused, WeightHover, 0, 0},
    {FocusDragColor, WeightDrag, 0, 0},
    {FocusDragGrab, WeightDrag, 0, 0},
    {FocusDragVBorder, WeightDrag, 0, 0},
    {FocusDragHBorder, WeightDrag, 0, 0},
    {FocusDragCornerTLBR, WeightDrag, 0, 0},
    {FocusDragCornerTRBL, WeightDrag, 0, 0},
    {FocusDragSelection, WeightDrag, 0, 0},
    {FocusDragUnused, WeightDrag, 0, 0},
    {FocusDragScrollbar, WeightDrag, 0, 0},
    {FocusDragPlus, WeightDrag, 0, 0},
    {FocusDragMove, WeightDrag, 1, 0},
    {FocusEscape, WeightEscape, 0, 0},
}};
// clang-format on

class FocusManager
{
public:
    // Hooks to the property-page manager and the frame loop; the application state points them
    // at its own objects. The page defaults behave as if no page were open.
    std::function<bool()> avoidPPG = [] { return false; };             // a page is under the mouse
    std::function<bool(int)> mouseHitPPG = [](int) { return false; };  // that page is under the mouse
    // Poll requests; empty: AppCore::PMPTR->SetPoll.
    std::function<void(const std::string&, bool)> setPoll;
    ImRect* contextMenuRect = nullptr;  // written by the open context menu each frame

    FocusManager();

    // Claims and releases.
    bool SetFocus(int type, std::string name);
    bool SetMFocus(int type, std::string name);
    void ClearFocus();
    void ClearFocus(int type);
    void ClearFocus(int type, std::string name);
    void ClearMFocus();
    void ClearMFocus(int type);
    void ClearMFocus(int type, std::string name);
    void RevertFocus();
    void RevertFocus(int type);
    void RevertFocus(int type, std::string name);
    void RevertToPane();
    void RevertToPane(int type);
    void RevertToPane(int type, std::string name);
    void SetUITransformBBFocus(int handle, std::string name, bool resizeOff, bool moveOff);

    // Gates: may a component act at this weight?
    bool ClickOK(int weight);
    bool PPGClickOK(int page, int weight);
    bool AnyClickOK(int weight);
    bool MouseOK(int weight);
    bool PPGMouseOK(int page, int weight);
    bool AnyMouseOK(int weight);

    // Queries.
    bool HasFocus(int type);
    bool HasFocus(int type, std::string name);
    bool HasFocusInRange(int low, int high);
    bool HasMFocus(int type);
    bool HasMFocus(int type, std::string name);
    bool HasCursorFocus();
    bool HasCursorFocus(int type);
    bool HasCursorFocus(std::string name);
    bool HasDragFocus();
    bool HasDragFocus(int type);
    bool HasDragFocus(std::string name);
    bool HasInputFocus();
    bool HasInputFocus(int type);
    bool HasInputFocus(std::string name);

    int GetFocusType() const { return focusType; }
    std::string GetFocusName() const { return focusName; }
    int GetFocusWeight() const { return focusWeight; }
    int GetFocusFrameCount() const { return frameCount; }
    int GetMFocusType() const { return mFocusType; }
    std::string GetMFocusName() const { return mFocusName; }
    int GetMFocusWeight() const { return mFocusWeight; }
    int GetLastPaneType() const { return lastPaneType; }
    std::string GetLastPaneName() const { return lastPaneName; }
    std::array<int, 3> GetFocusMap(int type) const;  // {weight, poll, pane}; {-1, -1, 0} when unknown

    // Frame hooks, around the drawing of all panes.
    void PreRenderSetup();
    void PostRenderSetup();

    void LogFocus() const;

private:
    std::map<int, std::array<int, 3>> focusMap;

    std::string focusName;
    int focusType = 0;
    int focusWeight = 0;
    int focusPane = 0;
    int frameCount = 0;

    std::string prevName;
    int prevType = 0;
    int prevWeight = 0;
    int prevPane = 0;

    int lastPaneType = 0;
    std::string lastPaneName;

    std::string mFocusName;
    int mFocusType = 0;
    int mFocusWeight = 0;

    void Poll(int type, bool on);
    void KeepPrevious();
    void RememberPane();
};

}  // namespace Blocks
