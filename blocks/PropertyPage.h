#pragma once
// A property page: a small framed panel over the panes that hosts one form. Pages live by value
// in the application's page list; a page's identity is its position there, which is also its
// z-order (0 at the bottom). Its own code reaches it through the four hooks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace UILib
{
class UIForm;
}

namespace Blocks
{

// Placement modes: floating, or docked to the pane `paneName` beneath the floating pages
// (underlay) or above them (overlay, with auto-hide).
enum PageMode : int32_t
{
    PageFloating = 0,
    PageFill = 1,
    PageUnderTop = 2,
    PageUnderRight = 3,
    PageUnderBottom = 4,
    PageUnderLeft = 5,
    PageOverTop = 6,
    PageOverRight = 7,
    PageOverBottom = 8,
    PageOverLeft = 9,
};

// Auto-hide states of an overlay page.
enum AutoHideState : int32_t
{
    AutoHidden = 0,
    AutoHover = 1,
    AutoOpening = 2,
    AutoShown = 3,
    AutoLeaveDelay = 4,
    AutoClosing = 5,
};

// Answer of an UpdateFunction that keeps a message from the pages after it.
constexpr int PageMessageClaimed = 2;

class PropertyPage
{
public:
    std::string name;
    std::string nameSuffix;
    std::string title;
    std::string backLink;
    bool pinned = false;
    bool collapsed = false;
    bool showTitle = true;
    bool dropShadow = true;
    bool drawFrame = true;
    glm::vec2 pos = glm::vec2(0, 0);
    glm::vec2 size = glm::vec2(0, 0);
    glm::vec2 minSize = glm::vec2(50, 25);
    int32_t index = 0;
    int32_t openerTag = -1;
    int32_t frameCount = 0;
    bool clickBlocked = false;
    bool closing = false;
    std::vector<int32_t> children;
    std::string openerName;
    std::vector<int32_t> intList;
    std::vector<std::string> stringList;
    std::vector<int32_t> intList2;
    std::vector<void*> data;  // freed by the page's own exit hook, never by the framework
    UILib::UIForm* form = nullptr;
    std::function<void(PropertyPage&)> InitFunction;
    std::function<void(PropertyPage&)> ExitFunction;
    std::function<void(PropertyPage&, float, float)> DrawFunction;
    std::function<int(PropertyPage&, std::string, std::vector<std::string>)> UpdateFunction;
    std::string paneName;
    glm::vec2 baseSize = glm::vec2(0, 0);
    int64_t autoHideStart = 0;  // system clock, nanoseconds
    double autoHideOffset = 0;  // seconds
    int32_t autoHideState = AutoShown;
    int32_t mode = PageFloating;
    // A floating page wider than the window is narrowed to fit it: its own width, and the width
    // it was given, so that it gets its own back once the window has room, unless it was resized.
    float ownWidth = 0;
    float fitWidth = 0;

    PropertyPage();

    UILib::UIForm* MakeNewForm(int formType);
    void DeletePPGForm();
    static bool IsOverlayMode(int m) { return m >= PageOverTop && m <= PageOverLeft; }
    static bool IsUnderlayMode(int m) { return m >= PageFill && m <= PageUnderLeft; }
    int GetMode() const { return mode; }
    void SetMode(int m);
    void UpdateBaseDim() { baseSize = size; }
    bool FormIsFocused() const;
    void UpdateAutoHide();
};

}  // namespace Blocks
