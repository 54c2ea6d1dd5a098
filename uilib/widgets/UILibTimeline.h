// A time ruler with major and minor ticks, labels and a playhead that the user presses or
// drags to a new time. Everything lives in the caller's UIDataTimeline.
#pragma once

#include "uilib/UILibDragState.h"

#include <cstdint>
#include <functional>
#include <string>

namespace UILib
{

struct UIDataTimeline
{
    double Start = 0;
    double End = 1;
    double Current = 0;
    double TickOrigin = 0;   // ticks at TickOrigin + i x step
    double MajorStep = 0.2;  // no major ticks when <= 0
    double MinorStep = 0.05;
    int32_t BackColor = 0xFFFFFF;  // also behind the playhead's label
    float BackAlpha = 1;           // no background when <= 0
    int32_t LineColor = 0x000000;
    float LineThickness = 1;  // <= 0: no lines, ticks or tick labels
    int32_t Font = 0;
    float FontScale = 1;
    float LabelOffsetX = 3;
    float LabelOffsetY = 0;
    bool HideEndLabel = true;
    float MajorTickLength = 10;
    float MinorTickLength = 5;
    int32_t PlayheadColor = 0xFF0000;
    float PlayheadWidth = 5;
    int32_t HoverColor = 0xFF0000;
    float HoverAlpha = 0.25f;
    int32_t State = UIDragIdle;
    std::function<std::string(double)> LabelFunc = [](double) { return std::string(); };  // "" = no label
};

// x, y window-local. blocked stops hovering and new presses; a running drag continues.
// End must differ from Start and w must be positive.
void UIAddTimelineSlider(float x, float y, float w, float h, bool& blocked, UIDataTimeline& timeline);

}  // namespace UILib
