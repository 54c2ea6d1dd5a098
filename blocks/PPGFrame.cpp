/*
 * Draws the frame of every page and applies frame interaction before the page's own draw hook.
 * DrawPPGs walks the pages in order. For each framed page, DrawBasePPG runs the init hook on frame
 * 0, docks the page to its pane or keeps its title inside the window, draws the body, the title
 * strip and the back, close and pin icons, and then tests the resize and drag handles. A handle
 * press stores the page and an action string in the manager, and while the button stays down later
 * frames apply that action to position and size. OpenSubPPG places a child page beside its parent
 * and records it in the parent's children.
 */
#include "blocks/PPGFrame.h"

#include <algorithm>

#include "blocks/FocusManager.h"
#include "blocks/FontManager.h"
#include "blocks/PPGManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibImages.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

namespace Blocks
{

// Height of the title strip, which is also the band KeepTitleInside keeps inside the window.
constexpr float kTitleHeight = 20;
constexpr float kBodyMinHeight = 25;  // at or below it a page shows only its title strip
// Click weights passed to PPGClickOK, one for the page body and one for its handles.
constexpr int kClickWeight = WeightPane;
constexpr int kHandleWeight = WeightHover;

// Sprite rectangles on the base sprite sheet.
constexpr float kBackSprite[4] = {60.496f, 2.133f, 32, 32};
constexpr float kCloseSprite[4] = {55.455f, 41.395f, 32, 32};
constexpr float kPinnedSprite[4] = {6.272f, 43.781f, 48, 32};
constexpr float kUnpinnedSprite[4] = {6.272f, 3.183f, 48, 32};

// Order matters: TL/BR, TR/BL, L/R and T/B are adjacent pairs that share a hover kind, which the
// clearing loop in Handles reads as k and k + 1. HandleTitle comes last, so filling up to it
// enables every handle except the title.
enum Handle : int
{
    HandleTL,
    HandleBR,
    HandleTR,
    HandleBL,
    HandleL,
    HandleR,
    HandleT,
    HandleB,
    HandleTitle,
    HandleCount
};

// For each handle: the focus set while it is hovered, the focus set on a press, and the action
// string that ApplyFrameAction matches.
struct HandleKind
{
    int hover;
    int press;
    const char* action;
};

static const HandleKind kHandles[HandleCount] = {
    {FocusHoverCornerTLBR, FocusDragCornerTLBR, "ResizeTL"},
    {FocusHoverCornerTLBR, FocusDragCornerTLBR, "ResizeBR"},
    {FocusHoverCornerTRBL, FocusDragCornerTRBL, "ResizeTR"},
    {FocusHoverCornerTRBL, FocusDragCornerTRBL, "ResizeBL"},
    {FocusHoverVBorder, FocusDragVBorder, "ResizeL"},
    {FocusHoverVBorder, FocusDragVBorder, "ResizeR"},
    {FocusHoverHBorder, FocusDragHBorder, "ResizeT"},
    {FocusHoverHBorder, FocusDragHBorder, "ResizeB"},
    {FocusHoverGrab, FocusDragGrab, "Drag"},
};

static bool MouseIn(const ImRect& r)
{
    const ImVec2 m = UILib::GetGlobalMousePos();
    return UILib::VecInBB(glm::vec2(m.x, m.y), r);
}

// True when action equals any of the names, compared as strings.
static bool Is(const std::string& action, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (action == n) return true;
    return false;
}

// One edge of a resize along one axis: `lo`/`len` are the page's start and length, `m` the
// mouse and `d` its movement. The edge follows only while the mouse is on the side it moves to.
// A fast mouse could otherwise carry the edge past the minimum in one frame.
static void MoveLowEdge(float& lo, float& len, float m, float d, float minLen)
{
    // With lo 100, len 300, minLen 200 and the mouse at 180 moving d = 150, the step is capped at
    // 100, leaving lo 200 and len 200; with the mouse at 250 the edge does not move.
    const bool side = (d < 0 && m <= lo) || (d > 0 && m >= lo);
    if (side && m <= lo + len - minLen)
    {
        const float step = std::min(d, len - minLen);
        lo += step;
        len -= step;
    }
    // A low edge pulled past 0 is clamped there and the length shrinks by the overshoot, so the
    // high edge stays put.
    if (lo < 0)
    {
        len += lo;
        lo = 0;
    }
}

static void MoveHighEdge(float lo, float& len, float m, float d, float minLen, float limit)
{
    const bool side = (d > 0 && m >= lo + len) || (d < 0 && m <= lo + len);
    // For example, lo 100, len 200, minLen 150 and d = -80 with the mouse at 280 give len =
    // max(120, 150) = 150.
    if (side && m >= lo + minLen) len = std::max(len + d, minLen);
    // Clipped so the high edge never passes the display size.
    if (lo + len > limit) len = limit - lo;
}

static void ApplyFrameAction(PPGManager& m, PropertyPage& p, ImVec2 display)
{
    const std::string& a = m.activeAction;
    const ImVec2 mouse = UILib::GetGlobalMousePos(), d = UILib::GetMouseDelta();
    // Corner actions appear in two lists, so a corner moves both axes in one call.
    if (Is(a, {"ResizeL", "ResizeTL", "ResizeBL"})) MoveLowEdge(p.pos.x, p.size.x, mouse.x, d.x, p.minSize.x);
    if (Is(a, {"ResizeR", "ResizeTR", "ResizeBR"}))
        MoveHighEdge(p.pos.x, p.size.x, mouse.x, d.x, p.minSize.x, display.x);
    if (Is(a, {"ResizeT", "ResizeTL", "ResizeTR"})) MoveLowEdge(p.pos.y, p.size.y, mouse.y, d.y, p.minSize.y);
    if (Is(a, {"ResizeB", "ResizeBL", "ResizeBR"}))
        MoveHighEdge(p.pos.y, p.size.y, mouse.y, d.y, p.minSize.y, display.y);
    if (a == "Drag")
    {
        // The grabbed point stays in a band of the window, measured from where it was grabbed
        // so that the page does not lag behind a fast mouse.
        const ImVec2 grab = m.GetActivePPGOffset();
        p.pos.x = std::clamp(mouse.x - grab.x, -grab.x, display.x - grab.x);
        p.pos.y = std::clamp(mouse.y - grab.y, 15 - grab.y, display.y - 20 - grab.y);
    }
    p.UpdateBaseDim();
}

// A floating page keeps its whole title strip inside the window, whether it was dragged or
// resized past an edge or the window shrank, so that it can always be grabbed and closed.
static void KeepTitleInside(PropertyPage& p, ImVec2 display)
{
    // Skipped while the display has no area, which would otherwise squeeze pages to their minimum
    // width and pin them at 0.
    if (display.x <= 0 || display.y <= 0) return;
    // fitWidth is the width the page was squeezed to and ownWidth its width before that. A page
    // still at the squeezed width gets its own width back, so it regrows once the window widens,
    // while a page resized since then keeps its new width.
    if (p.fitWidth > 0 && p.size.x == p.fitWidth) p.size.x = p.ownWidth;
    p.fitWidth = 0;
    // Never below minSize.x. For example, ownWidth 800 in a 600-wide window is squeezed to 600
    // each frame until the window is wider than 800.
    const float fit = std::max(display.x, p.minSize.x);
    if (p.size.x > fit)
    {
        p.ownWidth = p.size.x;
        p.size.x = p.fitWidth = fit;
    }
    // The inner min keeps the right edge inside the window; the outer max wins when the page is
    // wider than the display and pins it at 0.
    p.pos.x = std::max(0.0f, std::min(p.pos.x, display.x - p.size.x));
    // Vertically only the title strip, not the body, must stay in view.
    p.pos.y = std::max(0.0f, std::min(p.pos.y, display.y - kTitleHeight));
}

// Places a docked page from its pane; returns the handles it keeps.
static void Dock(PPGManager& m, PropertyPage& p, bool handles[HandleCount], bool& shadow, bool& docked)
{
    docked = false;
    ImRect pane;
    // Floating pages, pages with no pane name and pages whose pane the manager cannot find keep
    // their own place and all their handles.
    if (p.mode == PageFloating || p.paneName.empty() || !m.paneRect(p.paneName, pane)) return;
    docked = true;
    // Docked pages draw no shadow.
    shadow = false;
    const float px = pane.Min.x, py = pane.Min.y, pw = pane.GetWidth(), ph = pane.GetHeight();
    // Cleared first, so a docked page has no title drag handle and only the edges set below;
    // PageFill gets none.
    std::fill(handles, handles + HandleCount, false);
    auto edges = [&](bool l, bool r, bool t, bool b)
    {
        handles[HandleL] = l;
        handles[HandleR] = r;
        handles[HandleT] = t;
        handles[HandleB] = b;
    };
    switch (p.mode)
    {
        case PageFill:
            p.pos = {px, py};
            p.size = {pw, ph};
            break;
        case PageUnderTop:
        case PageOverTop:
            p.pos = {px, py};
            p.size.x = pw;
            edges(true, true, false, true);
            break;
        case PageUnderRight:
        case PageOverRight:
            // Pinned to the pane's right, the page keeps its own width, takes the pane's height
            // and leaves its left edge open for resizing.
            p.pos = {px + pw - p.size.x, py};
            p.size.y = ph;
            edges(true, false, true, true);
            break;
        case PageUnderBottom:
        case PageOverBottom:
            p.pos = {px, py + ph - p.size.y};
            p.size.x = pw;
            edges(true, true, true, false);
            break;
        case PageUnderLeft:
        case PageOverLeft:
            p.pos = {px, py};
            p.size.y = ph;
            edges(false, true, true, true);
            break;
        default:
            // Other docked modes keep every edge and corner handle but still lose the title drag.
            std::fill(handles, handles + HandleTitle, true);
            break;
    }
}

static void DrawBody(const PropertyPage& p, const ImRect& P, const ImRect& T, bool shadow)
{
    // At or below 25 pixels high nothing of the body is drawn, not even the collapsed title
    // background.
    if (p.size.y <= kBodyMinHeight) return;
    // A collapsed page shows only its title background; a collapsed page without a title draws
    // nothing here.
    if (p.showTitle && p.collapsed)
    {
        if (shadow) UILib::UIDropShadow(T, 7, 0.18f, 15, 15, 0x222222, 2, 2);
        UILib::UIDrawBB(T, 0xFFFFFF);
    }
    else if (!p.collapsed)
    {
        if (shadow) UILib::UIDropShadow(P, 13, 0.18f, 15, 15, 0x222222, 1, 1);
        UILib::UIDrawBB(P, 0xFFFFFF);
    }
}

// An icon of the title strip; true when pressed this frame while the page takes clicks.
static bool Icon(PPGManager& m, const ImRect& r, const float sprite[4], bool blocked)
{
    glm::vec2 sheet(m.spriteSheetSize.x, m.spriteSheetSize.y);
    UILib::UIImage(r, m.spriteImage(), UILib::GetUV(sprite[0], sprite[1], sprite[2], sprite[3], sheet));
    if (!MouseIn(r)) return false;
    UILib::UIDrawAlphaBB(r, 0x000000, 0.1f);
    // Reports only a press begun over the icon; a blocked page still shows the hover shading.
    return UILib::DragStart() && !blocked;
}

static void Handles(PPGManager& m, PropertyPage& p, int i, const bool on[HandleCount])
{
    FocusManager& f = *m.focus;
    // Handles are skipped when the manager finds the mouse is not over page i, or when the focus
    // manager refuses a click at handle weight.
    if (!m.MouseHit(i) || !f.PPGClickOK(i, kHandleWeight)) return;
    // s is the handle thickness and t how far it reaches inward. With hitMargin 10, a corner
    // handle is 12 by 12, starting 10 pixels outside the page and reaching 2 inside.
    const float mg = m.hitMargin, s = 1.2f * mg, t = 0.2f * mg;
    const float x = p.pos.x, y = p.pos.y, w = p.size.x, h = p.size.y;
    const ImRect r[HandleCount] = {
        UILib::GetBB(x - mg, y - mg, s, s),
        UILib::GetBB(x + w - t, y + h - t, s, s),
        UILib::GetBB(x + w - t, y - mg, s, s),
        UILib::GetBB(x - mg, y + h - t, s, s),
        UILib::GetBB(x - mg, y + t, s, h - 0.4f * mg),
        UILib::GetBB(x + w - t, y + t, s, h - 0.4f * mg),
        UILib::GetBB(x + t, y - mg, w - 0.4f * mg, s),
        UILib::GetBB(x + t, y + h - t, w - 0.4f * mg, s),
        UILib::GetBB(x + mg, y, w - 47, kTitleHeight),
    };
    bool in[HandleCount];
    for (int k = 0; k < HandleCount; k++)
    {
        in[k] = on[k] && MouseIn(r[k]);
        if (!in[k]) continue;
        // A press makes this page the active one with the handle's action, which DrawBasePPG
        // applies while the button stays down, and pins the page.
        if (UILib::DragStart())
        {
            f.SetFocus(kHandles[k].press, "PPG");
            m.SetActivePPG(i, kHandles[k].action);
            p.pinned = true;
        }
        else
            f.SetMFocus(kHandles[k].hover, "PPG");
    }
    for (int k : {HandleTL, HandleTR, HandleL, HandleT})
        if (!in[k] && !in[k + 1]) f.ClearMFocus(kHandles[k].hover, "PPG");
    if (!in[HandleTitle]) f.ClearMFocus(kHandles[HandleTitle].hover, "PPG");
    UILib::InputStateData* is = UILib::UILibIS;
    if (in[HandleTitle] && !UILib::DragStart() && is->DoubleClick)
    {
        p.collapsed = !p.collapsed;
        p.pinned = true;
        // Consumed so no other handler sees the same double-click.
        is->DoubleClick = false;
    }
}

bool DrawBasePPG(PropertyPage& page, int i, bool drawTitle)
{
    PPGManager& m = *PPGMPTR;
    // frameCount 0 marks a page that has not been drawn yet; DrawPPGs never sets it back to 0.
    const bool first = page.frameCount == 0;
    if (first)
    {
        // Called on a copy: pages the hook adds may move this page, its hook with it.
        const std::function<void(PropertyPage&)> init = page.InitFunction;
        init(page);
    }
    PropertyPage& p = m.Page(i);  // the init hook may have added pages, moving this one
    if (first) p.UpdateBaseDim();
    bool handles[HandleCount];
    // All handles start enabled, and Dock narrows them for docked pages.
    std::fill(handles, handles + HandleCount, true);
    bool shadow = p.dropShadow, docked = false;
    Dock(m, p, handles, shadow, docked);

    const ImVec2 display = m.Display();
    // A resize or drag is applied only to the active page while the button stays down.
    if (m.activePage == i && UILib::MouseDown()) ApplyFrameAction(m, p, display);
    // Docked pages take their place from the pane each frame, so only floating ones are kept
    // inside the window.
    if (!docked) KeepTitleInside(p, display);

    FocusManager& f = *m.focus;
    // Recomputed every frame; a press that the focus manager allows also raises the page and
    // clears the block.
    p.clickBlocked = !f.PPGClickOK(i, kClickWeight);
    if (UILib::DragStart() && f.PPGClickOK(i, kClickWeight))
    {
        m.MovePPGToTop(i);
        p.clickBlocked = false;
    }

    const float x = p.pos.x, y = p.pos.y, w = p.size.x;
    const ImRect P(x, y, x + w, y + p.size.y), T(x, y, x + w, y + kTitleHeight);
    DrawBody(p, P, T, shadow);

    if (p.showTitle)
    {
        UILib::UIDrawBB(T, 0xEBEEEF);
        if (!p.backLink.empty() && Icon(m, UILib::GetBB(x + 1, y + 1, 18, 18), kBackSprite, p.clickBlocked))
        {
            p.UpdateFunction(p, "BackLink", {p.backLink});
            // Returning false makes DrawPPGs skip this page's draw hook, frame count and auto-hide
            // for this frame.
            return false;
        }
        if (drawTitle)
        {
            // An explicit title wins; otherwise the name plus suffix is shown, shifted right when
            // a back icon takes the corner.
            const std::string text = p.title.empty() ? p.name + p.nameSuffix : p.title;
            UILib::UIAddTextWithFont(x + (p.backLink.empty() ? 7 : 22), y, w - 20, kTitleHeight, text,
                                     0x000000, GetGeneralFont("default"), glm::vec2(0, 0.5f));
        }
        const ImRect close = UILib::GetBB(x + w - 19, y + 1, 18, 18);
        if (Icon(m, close, kCloseSprite, p.clickBlocked))
        {
            m.RemovePPG(i);
            m.Page(i).UpdateFunction(m.Page(i), "Close", {"DrawBasePPG"});
            return false;
        }
        // The pin icon sits just left of the close icon and toggles pinned.
        if (Icon(m, UILib::GetBB(close.Min.x - 27, y + 1, 27, 18), p.pinned ? kPinnedSprite : kUnpinnedSprite,
                 p.clickBlocked))
            p.pinned = !p.pinned;
    }

    Handles(m, p, i, handles);

    // Outlines are drawn last so they sit over the title strip and body fills.
    if (p.showTitle) UILib::UIDrawBBOutline(T, 0xDBDBDB, 1);
    if (!p.collapsed) UILib::UIDrawBBOutline(P, 0xCCCCCC, 1);
    return true;
}

void DrawPPGs(float w, float h)
{
    PPGManager* m = PPGMPTR;
    if (!m) return;
    // Count is re-read on each pass because hooks may add or remove pages.
    for (int i = 0; i < m->Count(); i++)
    {
        // Pages without a frame go straight to their draw hook; a frame that reports a back or
        // close click skips the rest.
        if (m->Page(i).drawFrame && !DrawBasePPG(m->Page(i), i, true)) continue;
        if (m->Page(i).closing) continue;
        // Collapsed pages skip their draw hook but still count frames and run auto-hide.
        if (!m->Page(i).collapsed) m->Page(i).DrawFunction(m->Page(i), w, h);
        // Fetched again, since the draw hook may have added pages and moved this one.
        PropertyPage& p = m->Page(i);
        // Wraps to 1 rather than 0, so the init hook, keyed on frame 0, never runs twice.
        p.frameCount = p.frameCount >= 0x7ffffffe ? 1 : p.frameCount + 1;
        p.UpdateAutoHide();
    }
}

PropertyPage* OpenSubPPG(PropertyPage& parent, std::string name, glm::vec2 size, int openerTag, float w,
                         float h, glm::vec2 anchor)
{
    PPGManager& m = *PPGMPTR;
    parent.pinned = true;
    // The index is kept because adding the child may move the parent, which is looked up again
    // below.
    const int parentIndex = parent.index;
    // An anchor y of 0 or less means no anchor, and the child aligns with the parent's top.
    const float y = anchor.y > 0 ? anchor.y : parent.pos.y;
    // The child opens on the side with more room. With w = 1000 and a parent at x 100 that is 270
    // wide, the parent's centre 235 is left of 500, so the child starts at 380; otherwise the
    // child ends 10 pixels left of the parent.
    const float x = 0.5f * w > parent.pos.x + 0.5f * parent.size.x ? parent.pos.x + parent.size.x + 10
                                                                   : parent.pos.x - 10 - size.x;
    // The box is then shifted to fit inside the w by h display.
    ImRect box = UILib::FitBoxinBB(UILib::GetBB(x, y, size.x, size.y), UILib::GetGlobalBB(0, 0, w, h));
    PropertyPage* child = m.AddPPG(std::move(name), false, glm::vec2(box.Min.x, box.Min.y), size);
    child->openerTag = openerTag;
    const int childIndex = child->index;
    // Recorded in the parent's children, which the parent's Close handling can walk to remove
    // them.
    m.Page(parentIndex).children.push_back(childIndex);
    m.MovePPGToTop(parentIndex);
    return &m.Page(childIndex);
}

}  // namespace Blocks
