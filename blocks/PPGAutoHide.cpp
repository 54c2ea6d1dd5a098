// Auto-hide of overlay pages: they shrink away when the mouse leaves and grow back when it comes
// near their place. Every path that switches the named poll on is followed by exactly one
// release once the page rests hidden or shown.
#include "blocks/FocusManager.h"
#include "blocks/PPGManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"

namespace Blocks
{

// Length in seconds of the grow and shrink animations; the size scales linearly across it.
constexpr double kAnimSeconds = 0.2;
// How long the page stays shown, once nothing keeps it, before it starts closing.
constexpr double kLeaveDelaySeconds = 0.5;
// Pixels added on every side of the page when testing whether the mouse is near.
constexpr float kNearMargin = 20;

void PropertyPage::UpdateAutoHide()
{
    PPGManager* m = PPGMPTR;
    if (!m || !IsOverlayMode(mode)) return;
    const ImVec2 mouse = UILib::GetGlobalMousePos();
    ImRect nearRect(pos.x - kNearMargin, pos.y - kNearMargin, pos.x + size.x + kNearMargin,
                    pos.y + size.y + kNearMargin);
    // A held button never counts as near, so a drag passing over a hidden page does not open it.
    const bool hover = UILib::VecInBB(glm::vec2(mouse.x, mouse.y), nearRect) && !UILib::MouseDown();
    const int64_t now = m->Now();
    // Now() ticks are divided by 1e9, so elapsed and the constants above are in seconds.
    const double elapsed = double(now - autoHideStart) / 1e9;
    const std::string poll = "PPGAutoHide_" + name;

    switch (autoHideState)
    {
        case AutoHidden:
            if (hover)
            {
                autoHideState = AutoHover;
                autoHideStart = now;
                m->SetPoll(poll, true);
            }
            break;
        case AutoHover:
            // Opening starts on the first check where time has moved on since the hover began.
            if (elapsed > 0)
            {
                autoHideState = AutoOpening;
                autoHideOffset = 0;
                autoHideStart = now;
            }
            else if (!hover)
            {
                autoHideState = AutoHidden;
                m->PostPollRelease(poll);
            }
            break;
        case AutoOpening:
        {
            // autoHideOffset carries progress over from an interrupted close, so the size does not
            // jump.
            const double t = elapsed + autoHideOffset;
            const float s = float(t / kAnimSeconds);
            size = baseSize * s;
            if (t > kAnimSeconds)
            {
                autoHideState = AutoShown;
                // Snapped to the full base size, since s overshoots 1 on the last frame.
                size = baseSize;
                m->PostPollRelease(poll);
            }
            else if (!hover)
            {
                autoHideState = AutoClosing;
                // Mirrors the current scale: at t = 0.15, s = 0.75 and the offset is 0.05, so
                // closing starts at 1 - 0.05 / 0.2 = 0.75.
                autoHideOffset = (1 - s) * kAnimSeconds;
                autoHideStart = now;
            }
            break;
        }
        case AutoShown:
        {
            const bool keep =
                FormIsFocused() || m->activePage == index ||
                (m->focus && m->focus->HasCursorFocus(std::string("PPG")) && m->hoverPage == index) || hover;
            if (!keep)
            {
                autoHideState = AutoLeaveDelay;
                autoHideStart = now;
                m->SetPoll(poll, true);
            }
            // Tracked on every shown frame, so a resize while shown becomes the size the next
            // close shrinks from and the next open grows back to.
            baseSize = size;
            break;
        }
        case AutoLeaveDelay:
            if (elapsed > kLeaveDelaySeconds)
            {
                autoHideState = AutoClosing;
                autoHideOffset = 0;
                autoHideStart = now;
            }
            else if (hover)
            {
                autoHideState = AutoShown;
                m->PostPollRelease(poll);
            }
            break;
        case AutoClosing:
        {
            const double t = elapsed + autoHideOffset;
            const float s = float(1 - t / kAnimSeconds);
            size = baseSize * s;
            if (t > kAnimSeconds)
            {
                autoHideState = AutoHidden;
                // The size is zero while hidden, but the near test still uses pos with the
                // 20-pixel margin.
                size = glm::vec2(0, 0);
                m->PostPollRelease(poll);
            }
            else if (hover)
            {
                autoHideState = AutoOpening;
                // For example, s = 0.4 gives an offset of 0.08, and opening resumes at 0.08 / 0.2
                // = 0.4.
                autoHideOffset = s * kAnimSeconds;
                autoHideStart = now;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace Blocks
