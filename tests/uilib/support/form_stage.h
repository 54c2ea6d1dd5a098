// One form item drawn by itself in headless frames: laid out at a box in the pane window
// (which sits at the screen origin) and drawn with the mouse as a test scripts it.
#pragma once

#include "support/UITestSupport.h"

#include "uilib/UILibFormItem.h"

namespace UITest
{

struct ItemStage
{
    UIHeadless ui;
    bool hoverBlocked = false;
    std::vector<ImDrawVert> drawn;  // what the last Draw added

    void Draw(UILib::UIFormItem& item, ImRect box)
    {
        ui.Frame(
            [&]
            {
                item.pos = {box.Min.x, box.Min.y};
                item.UpdateDim(box.GetWidth(), box.GetHeight());
                const int first = ui.VtxCount();
                item.Draw(0, 0, hoverBlocked);
                drawn.assign(ui.DrawList()->VtxBuffer.Data + first,
                             ui.DrawList()->VtxBuffer.Data + ui.VtxCount());
            });
    }
    // The left button at (x, y): pressed in this frame when down, else released (or up).
    void Mouse(float x, float y, bool down)
    {
        ui.MouseMove(x, y);
        if (down)
            ui.MouseDown();
        else
            ui.MouseUp();
    }
    int CountColour(ImU32 colour) const
    {
        int n = 0;
        for (const ImDrawVert& v : drawn) n += v.col == colour;
        return n;
    }
};

}  // namespace UITest
