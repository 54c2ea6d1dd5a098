#include "uilib/UILibContext.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <new>

namespace UILib
{

UILibContext* UILibCTX = nullptr;
void* UILibWindowHandle = nullptr;

// Dear ImGui writes through whatever its allocator returns (the font atlas's pixels, draw
// lists): an allocation that fails throws instead of handing it a null pointer.
static void* ImGuiAlloc(size_t size, void*)
{
    void* p = std::malloc(size);
    if (!p && size) throw std::bad_alloc();
    return p;
}

static void ImGuiFree(void* p, void*) { std::free(p); }

UILibContext* UICreateContext()
{
    ImGui::SetAllocatorFunctions(ImGuiAlloc, ImGuiFree);
    UILibContext* ctx = new UILibContext();
    if (!UILibCTX)
    {
        UILibCTX = ctx;
        UILibDS = &ctx->DefaultDisplayState;
        UILibIS = &ctx->DefaultInputState;
    }
    ctx->GuiContext = ImGui::CreateContext();
    // The scheme goes to the new context, also when another one is current.
    UIApplyScheme(ctx, "Default");
    return ctx;
}

void UIDestroyContext(UILibContext* ctx)
{
    if (!ctx) ctx = UILibCTX;
    if (!ctx) return;
    if (ctx == UILibCTX)
    {
        UILibCTX = nullptr;
        UILibDS = nullptr;
        UILibIS = nullptr;
    }
    // Its records may have been installed while another context was current: that one goes
    // back to its own.
    if (UILibDS == &ctx->DefaultDisplayState) UILibDS = UILibCTX ? &UILibCTX->DefaultDisplayState : nullptr;
    if (UILibIS == &ctx->DefaultInputState) UILibIS = UILibCTX ? &UILibCTX->DefaultInputState : nullptr;
    ImGui::DestroyContext(ctx->GuiContext);
    for (UIComboBox* combo : ctx->ComboBoxes) ctx->FreeComboBox(combo);
    ctx->ComboBoxes.clear();
    ctx->DropDownCombo = nullptr;
    // Standard cursors belong to the context, custom ones to their registry entries.
    if (ctx->CursorType != UICursorCustom && ctx->CursorHandle) glfwDestroyCursor(ctx->CursorHandle);
    for (UICursor& c : ctx->Cursors)
        if (c.Handle) glfwDestroyCursor(c.Handle);
    delete ctx;
}

void UISetCurrentContext(UILibContext* ctx)
{
    UILibCTX = ctx;
    UILibDS = ctx ? &ctx->DefaultDisplayState : nullptr;
    UILibIS = ctx ? &ctx->DefaultInputState : nullptr;
}

UILibContext* UIGetCurrentContext() { return UILibCTX; }

void UIRender(bool clearFrame)
{
    ImGui::Render();
    if (clearFrame) UIClearFrame();
}

void UIClearFrame()
{
    UILibCTX->FrameImages.clear();
    UILibCTX->FramePixels.clear();
    UIAtlasEndFrame(UILibCTX->Atlas);
    UILibCTX->InputKeyHandled = 0;
    if (UILibIS)
    {
        UILibIS->TypedChar = 0;
        UILibIS->Scroll = 0;
    }
}

void UISetWindowHandlePointer(void* window) { UILibWindowHandle = window; }

void* UIGetWindowHandle() { return UILibWindowHandle; }

void UISetWindowTitle(const std::string& title)
{
    if (UILibWindowHandle) glfwSetWindowTitle((GLFWwindow*)UILibWindowHandle, title.c_str());
}

void UISetDefaultScroller(UIFormatScroller format) { UILibCTX->DefaultScroller = format; }

void UISetDefaultFonts(int32_t a, int32_t b, int32_t c, int32_t d)
{
    int32_t* f = UILibCTX->DefaultFonts;
    f[0] = a;
    f[1] = b;
    f[2] = c;
    f[3] = d;
}

float UIGetFontIndAndScale(int32_t family, float size, int32_t style, int32_t& font, float& scale)
{
    static const float Buckets[8] = {10, 15, 17, 20, 24, 30, 40, 60};
    float s = UILibDS ? UILibDS->UIScale.y : 1.0f;
    if (s < 0.75f) size = size / s;
    int base = family == 1 ? 33 : 1;
    int bucket = 0;
    while (bucket < 7 && size > Buckets[bucket]) bucket++;
    font = base + 4 * bucket + style;
    scale = size / Buckets[bucket];
    if (s < 0.75f) scale = scale * s;
    return scale;
}

}  // namespace UILib
