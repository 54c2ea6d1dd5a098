/*
 * Frees a named Dear ImGui window and its child windows from the current context. UIRemoveWindow
 * finds the window and refuses if it or a child is on the window stack. It then frees the
 * children, last first, and finally the window itself through FreeWindow. FreeWindow clears the
 * context fields listed in ForgetPointers, removes the window from the focus order, the window
 * list and the ID storage, and deletes it.
 */
#include "uilib/UILibWindows.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace UILib
{

static bool IsBeingDrawn(const ImGuiContext& g, const ImGuiWindow* window)
{
    // A match on RootWindow catches both the window itself and any child of it currently being
    // begun.
    for (const ImGuiWindowStackData& d : g.CurrentWindowStack)
        if (d.Window->RootWindow == window) return true;
    return false;
}

// Nothing in the context may point at a window once it is freed.
static void ForgetPointers(ImGuiContext& g, ImGuiWindow* window)
{
    // Cleared through ImGui so the rest of the active-ID state goes with it, not just the window
    // pointer.
    if (g.ActiveIdWindow == window) ImGui::ClearActiveID();
    ImGuiWindow** slots[] = {
        &g.CurrentWindow,      &g.HoveredWindow,          &g.HoveredWindowUnderMovingWindow, &g.MovingWindow,
        &g.WheelingWindow,     &g.ActiveIdWindow,         &g.ActiveIdPreviousFrameWindow,    &g.NavWindow,
        &g.NavWindowingTarget, &g.NavWindowingTargetAnim, &g.NavWindowingListWindow};
    for (ImGuiWindow** slot : slots)
        if (*slot == window) *slot = nullptr;
    ImGuiNavItemData* results[] = {&g.NavMoveResultLocal, &g.NavMoveResultLocalVisible, &g.NavMoveResultOther,
                                   &g.NavTabbingResultFirst};
    for (ImGuiNavItemData* r : results)
        if (r->Window == window) r->Clear();
    for (int i = 0; i < g.OpenPopupStack.Size; i++)
        if (g.OpenPopupStack[i].Window == window || g.OpenPopupStack[i].SourceWindow == window)
        {
            g.OpenPopupStack.resize(i);  // the popups above it were opened from it
            break;
        }
}

static void EraseById(ImGuiStorage& storage, ImGuiID id)
{
    auto& data = storage.Data;
    for (int i = 0; i < data.Size; i++)
        if (data[i].key == id)
        {
            // Erasing keeps the remaining pairs in key order, which ImGuiStorage's binary-search
            // lookups depend on.
            data.erase(data.Data + i);
            return;
        }
}

static void FreeWindow(ImGuiContext& g, ImGuiWindow* window)
{
    ForgetPointers(g, window);
    if (window->FocusOrder >= 0 && window->FocusOrder < g.WindowsFocusOrder.Size &&
        g.WindowsFocusOrder[window->FocusOrder] == window)
    {
        // Each later window moves down one place, so its FocusOrder keeps matching its index after
        // the erase.
        for (int n = window->FocusOrder + 1; n < g.WindowsFocusOrder.Size; n++)
            g.WindowsFocusOrder[n]->FocusOrder--;
        g.WindowsFocusOrder.erase(g.WindowsFocusOrder.Data + window->FocusOrder);
    }
    g.Windows.find_erase(window);
    EraseById(g.WindowsById, window->ID);
    IM_DELETE(window);
}

void UIRemoveWindow(const std::string& name)
{
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return;
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    // Nothing is freed while the window or a child is on this frame's window stack, since the code
    // drawing it is still using it.
    if (!window || IsBeingDrawn(*g, window)) return;
    // Windows begun inside it go first: they point at it.
    for (int i = g->Windows.Size - 1; i >= 0; i--)
        if (g->Windows[i] != window && g->Windows[i]->RootWindow == window) FreeWindow(*g, g->Windows[i]);
    FreeWindow(*g, window);
}

}  // namespace UILib
