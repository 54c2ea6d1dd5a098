// Scroll bars: one call per frame draws track, outline and thumb and turns presses and
// drags into a new scroll fraction (0..1) held by the caller.
#pragma once

#include "uilib/UILibContext.h"

namespace UILib
{

// Event codes written through `event`.
enum UIScrollEvent : int
{
    UIScrollNone = 0,
    UIScrollThumbPressed = 1,
    UIScrollDragged = 2,
    UIScrollPaged = 3,
    UIScrollDragEnded = 4,
    UIScrollHovered = 5,
};

// x, y, w, h are global; the horizontal bar runs along w, the vertical one along h.
// `content` is the scrolled length in track units; `event` may be null.
void UIAddScrollerH(float x, float y, float w, float h, float content, float* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked);
void UIAddScrollerV(float x, float y, float w, float h, float content, float* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked);
void UIAddScrollerH(float x, float y, float w, float h, float content, double* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked);
void UIAddScrollerV(float x, float y, float w, float h, float content, double* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked);

}  // namespace UILib
