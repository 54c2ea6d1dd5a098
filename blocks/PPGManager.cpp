/*
 * Runs the page list from frame to frame: PreRenderSetup resets the per-frame request lists,
 * carries closes requested between frames into this frame's delete list, runs the hit test and
 * turns hover, drag and release into focus changes before the pages are drawn. While pages draw,
 * inFrame routes close requests straight into the delete list. PostRenderSetup then applies
 * close-all, the floating close, raise and lower, queued deletes and the closing of unpinned
 * pages. Each application hook that is left empty falls back to the UI library, the pipeline
 * manager, the thread pool or the system clock.
 */
#include "blocks/PPGManager.h"

#include <algorithm>
#include <chrono>

#include "blocks/FocusManager.h"
#include "engine/c_PipelineManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibGeometry.h"

namespace Blocks
{

PPGManager* PPGMPTR = nullptr;
void SetPPGMPTR(PPGManager* manager) { PPGMPTR = manager; }

// Removes only the first match and does nothing when the value is absent, so a page is listed at
// most once in toTop or toBottom.
static void EraseFirst(std::vector<int>& list, int value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

static bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Gives (0,0) when there is no hook and the UI library's data is not set.
ImVec2 PPGManager::Display() const
{
    if (displaySize) return displaySize();
    return UILib::UILibDS ? UILib::UILibDS->DisplaySize : ImVec2(0, 0);
}

int64_t PPGManager::Now() const
{
    if (now) return now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// With neither a hook nor a pipeline manager the request is dropped.
void PPGManager::SetPoll(const std::string& name, bool on)
{
    if (setPoll)
        setPoll(name, on);
    else if (AppCore::PMPTR)
        AppCore::PMPTR->SetPoll(name, on);
}

// Released through the message queue, so the frame loop drops the poll at the start of a later
// frame rather than in the middle of this one.
void PPGManager::PostPollRelease(const std::string& name)
{
    AppCore::AppMessage msg{"PM", "SetPoll", {name, "false"}};
    if (postMessage)
        postMessage(msg);
    else if (TPOOL)
        TPOOL->AddMsg(msg);
}

PropertyPage* PPGManager::AddPPG(std::string name, bool pinned, glm::vec2 pos, glm::vec2 size)
{
    PropertyPage page;
    page.name = std::move(name);
    page.pinned = pinned;
    page.pos = pos;
    page.size = size;
    // Count() before the push is the position the copy will take, so index matches its place in
    // the list.
    page.index = Count();
    page.autoHideStart = Now();
    return AddPPG(page);
}

// The returned pointer points into the vector and holds only until the list grows, is reordered or
// loses pages.
PropertyPage* PPGManager::AddPPG(const PropertyPage& page)
{
    pages->push_back(page);
    addedThisFrame = true;
    // Listing the index keeps the new page from being closed as unpinned at the end of this frame.
    addedList.push_back(pages->back().index);
    return &pages->back();
}

// Between frames the close goes to pendingDeletes, which PreRenderSetup turns into the next
// frame's deleteList.
void PPGManager::QueueClose(int i)
{
    (inFrame ? deleteList : pendingDeletes).push_back(i);
    Page(i).closing = true;
    if (i == activePage) SetActivePPG(-1, "");
}

// A sub-page may keep pointers into its parent's data: it is queued with its parent.
void PPGManager::RemovePPG(int i)
{
    // The closing flag stops a page that is reached both directly and as a child from being queued
    // twice.
    if (i < 0 || i >= Count() || Page(i).closing) return;
    QueueClose(i);
    for (int child : std::vector<int>(Page(i).children)) RemovePPG(child);
}

void PPGManager::RemoveExistingPPGs()
{
    for (int i = 0; i < Count(); i++) RemovePPG(i);
}

// A later request sits higher: with 5 pages and toTop {1,3}, page 1 ends at position 3 and page 3
// at 4.
void PPGManager::MovePPGToTop(int i)
{
    EraseFirst(toTop, i);
    EraseFirst(toBottom, i);
    toTop.push_back(i);
}

void PPGManager::MovePPGToBottom(int i)
{
    // Overlay pages are never lowered, and out-of-range indexes are ignored.
    if (i < 0 || i >= Count() || PropertyPage::IsOverlayMode(Page(i).mode)) return;
    EraseFirst(toTop, i);
    EraseFirst(toBottom, i);
    toBottom.push_back(i);
}

void PPGManager::SetActivePPG(int i, std::string action)
{
    activePage = i;
    activeAction = std::move(action);
    if (i < 0)
    {
        grabOffset = ImVec2(0, 0);
        return;
    }
    ImVec2 mouse = UILib::GetGlobalMousePos();
    // With the mouse at (120,80) and the page at (100,50), the offset is (20,30).
    grabOffset = ImVec2(mouse.x - Page(i).pos.x, mouse.y - Page(i).pos.y);
}

// True when the page is on top and nothing asked to be raised, or when it asked itself.
bool PPGManager::IsTopNextFrame(int i) const { return (IsTop(i) && toTop.empty()) || Contains(toTop, i); }

bool PPGManager::InOpenListList(int i) const { return Contains(addedList, i); }

// Removes the entry it finds, so a second call for the same page returns false.
bool PPGManager::InDeleteList(int i)
{
    auto it = std::find(deleteList.begin(), deleteList.end(), i);
    if (it == deleteList.end()) return false;
    deleteList.erase(it);
    return true;
}

int PPGManager::GetPpgIndex(const std::string& name) const
{
    for (int i = 0; i < Count(); i++)
        if ((*pages)[i].name == name) return i;
    return -1;
}

std::vector<int> PPGManager::GetPpgIndexes(const std::string& name) const
{
    std::vector<int> found;
    for (int i = 0; i < Count(); i++)
        if ((*pages)[i].name == name) found.push_back(i);
    return found;
}

// With an 800x600 display, a page 900 wide is placed at x 0 and cut to 800; a page that is too
// tall only has its height cut.
void PPGManager::FitPPGs()
{
    const ImVec2 d = Display();
    for (PropertyPage& p : *pages)
    {
        ImRect r(p.pos.x, p.pos.y, p.pos.x + p.size.x, p.pos.y + p.size.y);
        UILib::FitBBinBB(r, ImRect(0, 0, d.x, d.y));
        p.pos = glm::vec2(r.Min.x, r.Min.y);
        if (p.size.x > d.x)
        {
            p.pos.x = 0;
            p.size.x = d.x;
        }
        if (p.size.y > d.y) p.size.y = d.y;
    }
}

void PPGManager::BuildHitRects()
{
    const ImVec2 mouse = UILib::GetGlobalMousePos();
    const glm::vec2 m(mouse.x, mouse.y);
    hitRects.clear();
    for (int i = 0; i < Count(); i++)
    {
        const PropertyPage& p = Page(i);
        // A collapsed page is hit-tested on a 20-pixel strip.
        const float h = p.collapsed ? 20 : p.size.y;
        ImRect r(p.pos.x - hitMargin, p.pos.y - hitMargin, p.pos.x + p.size.x + hitMargin,
                 p.pos.y + h + hitMargin);
        hitRects.push_back(r);
        // Later pages overwrite hoverPage, so the topmost page under the mouse wins; a hit on its
        // form's overlay also counts.
        if (UILib::VecInBB(m, r) || (p.form && p.form->OverlayHit())) hoverPage = p.index;
    }
}

void PPGManager::PreRenderSetup()
{
    const int previousHover = hoverPage;
    hoverPage = -1;
    toTop.clear();
    toBottom.clear();
    // Pending deletes become this frame's delete list before the hit test and the input handling
    // run.
    deleteList = pendingDeletes;
    pendingDeletes.clear();
    closeAllRequest = false;
    addedThisFrame = false;
    addedList.clear();
    BuildHitRects();

    // A release ends any drag and clears the active page before a new drag can start in this same
    // frame.
    if (UILib::MouseRelease())
    {
        dragPage = -1;
        SetActivePPG(-1, "");
        if (focus->HasDragFocus(std::string("PPG")))
            focus->RevertToPane();
        else
            focus->RevertToPane(FocusPage);
    }
    if (UILib::DragStart() && hoverPage >= 0)
    {
        dragPage = hoverPage;
        focus->SetFocus(FocusPage, "PPG" + std::to_string(hoverPage));
    }
    if (hoverPage != previousHover && focus->HasCursorFocus(std::string("PPG"))) focus->ClearMFocus();
    if (hoverPage >= 0) focus->SetMFocus(FocusPage, "PPG" + std::to_string(hoverPage));

    UILib::InputStateData* is = UILib::UILibIS;
    // Alt keys act on the last page, which is the top one; close-all is only flagged here and
    // carried out in PostRenderSetup.
    if (Count() > 0 && is && is->KeyState == UILib::InputPressed && is->Alt)
    {
        UILib::UIForm* topForm = pages->back().form;
        if (is->Key == PageKeyCollapse && topForm)
            topForm->CollapseAll(true);
        else if (is->Key == PageKeyExpand && topForm)
            topForm->CollapseAll(false);
        else if (is->Key == PageKeyCloseAll)
            closeAllRequest = true;
    }
    // Stays set until PostRenderSetup, so closes requested while pages draw land in deleteList.
    inFrame = true;
}

void PPGManager::PostRenderSetup()
{
    // Outside the frame even with no page: a page added and closed before the next frame
    // must have its close request carried into that frame.
    inFrame = false;
    if (Count() == 0) return;
    if (closeAllRequest)
    {
        CloseAllPPGs();
        return;
    }
    if (closeFloatingRequest) CloseFloatingStep();
    // Reordering runs before the closes because it renumbers deleteList and addedList to the new
    // positions.
    ReorderPPGs();
    CloseDeleteListPPGs();
    CloseUnPinnedPPGs();
}

// Closes the floating pages (mode 0) with the rest of this frame's closes; the request is
// honoured once.
void PPGManager::CloseFloatingStep()
{
    closeFloatingRequest = false;
    const bool was = inFrame;
    // Forcing inFrame sends these closes to deleteList, which CloseDeleteListPPGs empties later in
    // this same PostRenderSetup.
    inFrame = true;
    for (int i = 0; i < Count(); i++)
        if (Page(i).mode == PageFloating) RemovePPG(i);
    inFrame = was;
}

void PPGManager::SendPPGMessage(std::string message, std::vector<std::string> args)
{
    const int count = Count();
    for (int i = 0; i < count && i < Count(); i++)
    {
        // Pages that have not been drawn yet are skipped; delivery goes bottom first and stops at
        // the first page that claims the message.
        if (Page(i).frameCount == 0) continue;
        int answer = Page(i).UpdateFunction(Page(i), message, args);
        if (answer == PageMessageClaimed) return;
    }
}

void PPGManager::QueuePPGMessage(std::string message, std::vector<std::string> args)
{
    messages.push_back({std::move(message), std::move(args)});
}

void PPGManager::ProcessQueuedMessages()
{
    // Messages queued while others are being handled are delivered in this same loop, oldest
    // first.
    while (!messages.empty())
    {
        PageMessage m = std::move(messages.front());
        messages.pop_front();
        SendPPGMessage(m.message, m.args);
    }
}

}  // namespace Blocks
