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

struct FocusInfo
{
    int type;
    int weight;
    int poll;  // 1: continuous event polling while this type holds the focus
    int pane;  // 1: the focus belongs to a pane and is remembered as the last pane focus
};

inline constexpr std::array<FocusInfo, 28> FocusTypeTable = {{
    {0, 0, 0, 1},   {1, 10, 0, 1},  {2, 10, 0, 1},  {5, 10, 0, 0},  {6, 10, 1, 0},  {8, 90, 0, 0},
    {13, 90, 0, 0}, {14, 80, 0, 0}, {15, 80, 0, 0}, {16, 80, 0, 0}, {17, 80, 0, 0}, {18, 80, 0, 0},
    {19, 80, 0, 0}, {20, 80, 0, 0}, {22, 80, 0, 0}, {23, 80, 0, 0}, {25, 85, 0, 0}, {26, 85, 0, 0},
    {27, 85, 0, 0}, {28, 85, 0, 0}, {29, 85, 0, 0}, {30, 85, 0, 0}, {31, 85, 0, 0}, {32, 85, 0, 0},
    {33, 85, 0, 0}, {34, 85, 0, 0}, {35, 85, 1, 0}, {37, 99, 0, 0},
}};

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
