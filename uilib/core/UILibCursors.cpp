/*
 * Applies the window's mouse cursor through GLFW and keeps the registry of custom cursors built
 * from RGBA images. The context records the applied type, name and handle. A standard type gets a
 * GLFW cursor that the context owns and destroys when the type changes. A custom type borrows its
 * registry entry's handle, so replacing or removing an entry also updates the context when that
 * cursor is the applied one. The setting and registry calls dereference UILibCTX and need a
 * current context; without a window handle only the recorded state changes.
 */
#include "uilib/UILibCursors.h"

#include "uilib/UILibContext.h"
#include "uilib/UILibImages.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <vector>

// Shapes GLFW 3.4 added; older GLFW refuses them, so they fall back to the arrow there.
#ifndef GLFW_RESIZE_NWSE_CURSOR
#define DPV_GLFW_LACKS_34_SHAPES 1
#endif

namespace UILib
{

int UIStandardCursorShape(int32_t type)
{
    // UICursorArrow, UICursorHidden, UICursorCustom and any unlisted number all map to the arrow
    // here.
    switch (type)
    {
        case UICursorHand:
            return GLFW_HAND_CURSOR;
        case UICursorIBeam:
            return GLFW_IBEAM_CURSOR;
        case UICursorCrosshair:
            return GLFW_CROSSHAIR_CURSOR;
        case UICursorResizeH:
            return GLFW_HRESIZE_CURSOR;
        case UICursorResizeV:
            return GLFW_VRESIZE_CURSOR;
#ifdef DPV_GLFW_LACKS_34_SHAPES
        case UICursorResizeTLBR:
        case UICursorResizeTRBL:
        case UICursorMove:
            return GLFW_ARROW_CURSOR;
#else
        case UICursorResizeTLBR:
            return GLFW_RESIZE_NWSE_CURSOR;
        case UICursorResizeTRBL:
            return GLFW_RESIZE_NESW_CURSOR;
        case UICursorMove:
            return GLFW_RESIZE_ALL_CURSOR;
#endif
        default:
            return GLFW_ARROW_CURSOR;
    }
}

static void ApplyCursor(UILibContext* ctx)
{
    GLFWwindow* window = (GLFWwindow*)UILibWindowHandle;
    if (!window) return;
    // The normal mode is restored first, so a cursor hidden by UISetCursor shows again when
    // another one is applied.
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    glfwSetCursor(window, ctx->CursorHandle);
}

static void DropStandardCursor(UILibContext* ctx)
{
    // Only a standard cursor's handle is the context's to destroy; a custom handle belongs to its
    // registry entry and is just forgotten. This must run before CursorType changes, because the
    // check reads the old type.
    if (ctx->CursorType != UICursorCustom && ctx->CursorHandle) glfwDestroyCursor(ctx->CursorHandle);
    ctx->CursorHandle = nullptr;
}

void UISetCursor(int32_t type, const std::string& name)
{
    UILibContext* ctx = UILibCTX;
    if (type == UICursorCustom)
    {
        // Asking again for the custom cursor already applied does nothing, and does not reapply it
        // either.
        if (ctx->CursorType == UICursorCustom && ctx->CursorName == name) return;
        UICursor* entry = UIGetCursor(name);
        if (!entry) return;
        DropStandardCursor(ctx);
        ctx->CursorType = UICursorCustom;
        // The name is copied from the entry because later registry updates find the applied cursor
        // by matching this name.
        ctx->CursorName = entry->Name;
        ctx->CursorHandle = entry->Handle;
    }
    else
    {
        if (type == ctx->CursorType) return;
        // Hidden only switches the window's input mode; CursorType and the handle stay as they
        // were.
        if (type == UICursorHidden)
        {
            if (UILibWindowHandle)
                glfwSetInputMode((GLFWwindow*)UILibWindowHandle, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
            return;
        }
        if (type == UICursorMove)
        {
            std::printf("Set Cursor Type: GLFW_RESIZE_ALL_CURSOR\n");
            std::fflush(stdout);
        }
        DropStandardCursor(ctx);
        ctx->CursorType = type;
        // A fresh standard cursor is created on each type change and destroyed at the next one.
        ctx->CursorHandle = glfwCreateStandardCursor(UIStandardCursorShape(type));
        ctx->CursorName.clear();
    }
    ApplyCursor(ctx);
}

bool UIAddCustomCursor(const std::string& name, const std::string& imagePath, int32_t hotX, int32_t hotY)
{
    std::vector<unsigned char> pixels;
    int32_t w = 0, h = 0;
    // The loader yields w x h RGBA8 pixels, the layout GLFWimage takes.
    if (!UILoadImageRGBA(imagePath, pixels, w, h))
    {
        std::printf("Could not load cursor image: %s\n", imagePath.c_str());
        return false;
    }
    GLFWimage image{w, h, pixels.data()};
    GLFWcursor* handle = glfwCreateCursor(&image, hotX, hotY);
    if (!handle)
    {
        std::printf("Could not create cursor: %s\n", name.c_str());
        return false;
    }
    // An existing name keeps its entry and gets the new handle, with the old one destroyed, so the
    // registry holds one entry per name.
    if (UICursor* entry = UIGetCursor(name))
    {
        if (entry->Handle) glfwDestroyCursor(entry->Handle);
        entry->Handle = handle;
        // The applied cursor keeps pointing at the live object.
        if (UILibCTX->CursorType == UICursorCustom && UILibCTX->CursorName == name)
            UILibCTX->CursorHandle = handle;
    }
    else
    {
        UILibCTX->Cursors.push_back(UICursor{UICursorCustom, name, handle});
    }
    return true;
}

void UIRemoveCustomCursor(const std::string& name)
{
    UILibContext* ctx = UILibCTX;
    for (auto it = ctx->Cursors.begin(); it != ctx->Cursors.end(); ++it)
    {
        if (it->Name != name) continue;
        // The window and the context let go of the handle before it is destroyed below, so neither
        // is left pointing at a destroyed cursor.
        if (ctx->CursorType == UICursorCustom && ctx->CursorName == name)
        {
            // Removing the applied cursor: back to the window's default arrow.
            if (UILibWindowHandle) glfwSetCursor((GLFWwindow*)UILibWindowHandle, nullptr);
            ctx->CursorType = 0;
            ctx->CursorName.clear();
            ctx->CursorHandle = nullptr;
        }
        if (it->Handle) glfwDestroyCursor(it->Handle);
        ctx->Cursors.erase(it);
        // Names are unique, so the first match is the only one; the erase has also invalidated the
        // iterator.
        return;
    }
}

UICursor* UIGetCursor(const std::string& name)
{
    // Linear search by name. The returned pointer stays valid only until Cursors next grows or
    // shrinks, since push_back and erase may move the entries.
    for (UICursor& c : UILibCTX->Cursors)
        if (c.Name == name) return &c;
    return nullptr;
}

}  // namespace UILib
