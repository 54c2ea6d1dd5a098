#pragma once
// At most one tooltip at a time. A component registers its tip every frame the mouse rests on
// its item; the overlay draws it once the mouse has stayed 0.3 s inside the hover rectangle.
#include <cfloat>
#include <chrono>
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include "uilib/UITextMap.h"

namespace Blocks
{

class FocusManager;

class TipManager
{
public:
    std::string key;
    int kind = -1;  // -1 none, 0 text, 1 callback
    std::chrono::system_clock::time_point startTime;
    glm::vec2 position = glm::vec2(0, 0);
    ImRect hoverRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    std::string text;
    std::function<void(const glm::vec2&)> ToolTipFunc = [](const glm::vec2&) {};
    UILib::UITextFormat textFormat;
    UILib::UITextMap textMap;

    // Hooks to the application: the focus manager whose heavier claims hide the tip, poll
    // requests (empty: AppCore::PMPTR->SetPoll) and the display size (empty: the UI library's).
    FocusManager* focusManager = nullptr;
    std::function<void(const std::string&, bool)> setPoll;
    std::function<ImVec2()> displaySize;

    TipManager();

    void SetToolTip(const std::string& key, const std::string& text, const glm::vec2& position,
                    const ImRect& hoverRect);
    void SetFuncTip(const std::string& key, std::function<void(const glm::vec2&)>&& draw,
                    const glm::vec2& position, const ImRect& hoverRect);
    void ClearTip(const std::string& key);
    void Clear();
    void Draw();

    // The tip box and its text rectangle for a text of size (tw, th) on a display (W, H), before
    // any re-measure: what Draw lays out first.
    struct Layout
    {
        ImRect box;
        ImRect textRect;
        float w = 0, h = 0;
        bool remeasure = false;
    };
    static Layout Place(glm::vec2 position, float tw, float th, ImVec2 display);
    static void PlaceBox(Layout& l, glm::vec2 position, ImVec2 display);

private:
    void Poll(bool on);
};

}  // namespace Blocks
