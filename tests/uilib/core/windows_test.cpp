#include "support/UITestSupport.h"

#include "uilib/UILibWindows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::vector<std::string> Panes = {"pane 1", "pane 2", "pane 3", "pane 4"};

// One frame of every pane but the closed one, the named one taking the focus.
void DrawPanes(UITest::UIHeadless& ui, const std::string& closed = "", const std::string& focus = "")
{
    ui.Frame(
        [&]
        {
            for (const std::string& name : Panes)
            {
                if (name == closed) continue;
                if (name == focus) ImGui::SetNextWindowFocus();
                ImGui::Begin(name.c_str());
                ImGui::End();
            }
        });
}

// Every window of the focus list once, each at the place its FocusOrder names.
void ExpectFocusOrderConsistent(const char* when)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int n = 0; n < g.WindowsFocusOrder.Size; n++)
    {
        ImGuiWindow* w = g.WindowsFocusOrder[n];
        EXPECT_EQ(w->FocusOrder, n) << when << ": " << w->Name;
        EXPECT_TRUE(g.Windows.contains(w)) << when << ": a freed window is still listed";
        for (int k = n + 1; k < g.WindowsFocusOrder.Size; k++)
            EXPECT_NE(g.WindowsFocusOrder[k], w) << when << ": " << w->Name << " listed twice";
    }
}

}  // namespace

// A pane closed among several: its window goes, and the others keep a focus list that Dear ImGui
// can still walk and reorder when another pane takes the focus.
TEST(UIWindows, RemovingOnePaneKeepsTheFocusOrder)
{
    for (const std::string& closed : Panes)
    {
        UITest::UIHeadless ui;
        DrawPanes(ui);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const int listed = g.WindowsFocusOrder.Size;

        UILib::UIRemoveWindow(closed);
        EXPECT_EQ(ImGui::FindWindowByName(closed.c_str()), nullptr) << closed;
        EXPECT_EQ(g.WindowsFocusOrder.Size, listed - 1) << closed;
        ExpectFocusOrderConsistent(("closed " + closed).c_str());

        for (const std::string& name : Panes)
        {
            if (name == closed) continue;
            DrawPanes(ui, closed, name);
            ExpectFocusOrderConsistent(("closed " + closed + ", focused " + name).c_str());
        }
    }
}
