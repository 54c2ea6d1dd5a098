// A top-level form drawn at the window's origin every frame, with scripted clicks, keys and
// typing, for tests of the form items that take the keyboard focus.
#pragma once

#include "support/UITestSupport.h"

#include "uilib/UILibForm.h"

#include <string>

namespace UITest
{

struct FormPage
{
    UIHeadless ui;
    UILib::UIForm form{"page", UILib::UIFormFlow_TopDown, 0};
    glm::vec2 size = {200, 200};

    // Items drawn, then their overlays, as a property page does.
    void Frame()
    {
        ui.Frame(
            [&]
            {
                form.UpdateDim(size.x, size.y);
                form.Draw(0, 0, false);
            });
    }
    // A frame with the button pressed at (x, y): the one frame in which items see the click.
    void PressAt(float x, float y, int button = 0)
    {
        ui.MouseMove(x, y);
        ui.MouseDown(button);
        Frame();
    }
    void Release(int button = 0)
    {
        ui.MouseUp(button);
        Frame();
    }
    void Click(float x, float y, int button = 0)
    {
        PressAt(x, y, button);
        Release(button);
    }
    void Press(int key)
    {
        ui.KeyPress(key);
        Frame();
        ui.KeyRelease(key);
        Frame();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            ui.TypeChar((unsigned char)c);
            Frame();
        }
        Frame();  // keys queued meanwhile are dropped by the frame after a typed character
    }
};

}  // namespace UITest
