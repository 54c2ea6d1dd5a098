// A headless frame without anti-aliasing, so that vertices sit exactly on the shapes.
#pragma once

#include "support/UITestSupport.h"

namespace UITest
{

struct Sharp : UIHeadless
{
    Sharp()
    {
        ImGui::GetStyle().AntiAliasedFill = false;
        ImGui::GetStyle().AntiAliasedLines = false;
        BeginFrame();
    }
    ~Sharp()
    {
        if (InFrame) EndFrame();
    }
    bool HasVertexAt(int first, float x, float y)
    {
        for (int i = first; i < VtxCount(); i++)
            if (Vtx(i).pos.x == x && Vtx(i).pos.y == y) return true;
        return false;
    }
    ImRect Bounds(int first)
    {
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = first; i < VtxCount(); i++) r.Add(Vtx(i).pos);
        return r;
    }
};

}  // namespace UITest
