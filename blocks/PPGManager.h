#pragma once
// Everything about the page list except the pages themselves: the hit test and the page under
// the mouse, the page being moved or resized, and the raise, lower and close requests that are
// applied at the end of the frame (after which every stored page index is renumbered).
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "blocks/PropertyPage.h"
#include "foundation/ch_ThreadPool.h"

namespace Blocks
{

class FocusManager;

struct PageMessage
{
    std::string message;
    std::vector<std::string> args;
};

// Alt + key on the top page.
enum PageKey : int
{
    PageKeyCollapse = 45,  // "-": collapse every collapser of its form
    PageKeyExpand = 61,    // "=": expand them
    PageKeyCloseAll = 88,  // "X"
};

class PPGManager
{
public:
    // Hooks to the application: its page list and focus manager, the window's size and sprite
    // sheet, the rectangle of a named pane (false when there is none), poll requests and posted
    // messages (empty: the pipeline manager and the thread pool), and the clock.
    std::vector<PropertyPage>* pages = nullptr;
    FocusManager* focus = nullptr;
    std::function<ImVec2()> displaySize;  // empty: the UI library's
    std::function<int()> spriteImage = [] { return 0; };
    ImVec2 spriteSheetSize = ImVec2(1024, 256);
    std::function<bool(const std::string&, ImRect&)> paneRect = [](const std::string&, ImRect&)
    { return false; };
    std::function<void(const std::string&, bool)> setPoll;
    std::function<void(AppCore::AppMessage)> postMessage;
    std::function<int64_t()> now;  // nanoseconds; empty: the system clock

    float hitMargin = 10;
    std::vector<ImRect> hitRects;
    int hoverPage = -1;
    int dragPage = -1;
    int activePage = -1;
    std::string activeAction;
    ImVec2 grabOffset = ImVec2(0, 0);
    std::vector<int> toTop;
    std::vector<int> toBottom;
    std::vector<int> deleteList;
    std::vector<int> pendingDeletes;
    std::vector<int> addedList;
    bool addedThisFrame = false;
    bool closeAllRequest = false;
    bool closeFloatingRequest = false;
    bool inFrame = false;
    std::deque<PageMessage> messages;

    PropertyPage* AddPPG(std::string name, bool pinned, glm::vec2 pos, glm::vec2 size);
    PropertyPage* AddPPG(const PropertyPage& page);
    void RemovePPG(int i);
    void RemoveExistingPPGs();
    void RemoveAllPPGs() { closeAllRequest = true; }
    void RemoveFloatingPPGs() { closeFloatingRequest = true; }
    void MovePPGToTop(int i);
    void MovePPGToBottom(int i);
    void SetActivePPG(int i, std::string action);
    std::pair<int, std::string> GetActivePPG() const { return {activePage, activeAction}; }
    ImVec2 GetActivePPGOffset() const { return grabOffset; }
    bool MouseHit(int i) const { return i == hoverPage; }
    bool AvoidPPG() const { return hoverPage == -1; }
    bool IsTop(int i) const { return i == Count() - 1; }
    bool IsTopNextFrame(int i) const;
    bool DragFromPPG() const { return dragPage >= 0; }
    int DragFromPPGIndex() const { return dragPage; }
    bool InOpenListList(int i) const;
    bool InDeleteList(int i);
    int GetPpgIndex(const std::string& name) const;                 // -1 when no page has the name
    std::vector<int> GetPpgIndexes(const std::string& name) const;  // every page with the name
    void FitPPGs();
    void BuildHitRects();
    void PreRenderSetup();
    void PostRenderSetup();

    // End of frame (PPGReorder.cpp).
    void SortTopAndBottom();
    void ReorderPPGs();
    void RemapLists(std::vector<int> table);
    void RemapChildren(std::vector<int> table);
    void CloseDeleteListPPGs();
    void CloseUnPinnedPPGs();
    void CloseAllPPGs();

    // Page messages.
    void SendPPGMessage(std::string message, std::vector<std::string> args);
    void QueuePPGMessage(std::string message, std::vector<std::string> args);
    void ProcessQueuedMessages();

    int Count() const { return pages ? (int)pages->size() : 0; }
    PropertyPage& Page(int i) { return (*pages)[i]; }
    ImVec2 Display() const;
    int64_t Now() const;
    void SetPoll(const std::string& name, bool on);
    void PostPollRelease(const std::string& name);

private:
    void QueueClose(int i);
    void CloseFloatingStep();
    void ClosePages(std::vector<bool> close);
};

// The application's page manager; set once at start-up.
extern PPGManager* PPGMPTR;
void SetPPGMPTR(PPGManager* manager);

}  // namespace Blocks
