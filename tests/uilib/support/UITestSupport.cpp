/*
 * Implements the headless harness. The constructor makes a UI context and sets up the ImGui IO: no
 * ini or log file, a fixed display size and a 60 Hz frame time. It also attaches a font atlas
 * shared by every harness with the same font count. Each frame runs the input update, a new ImGui
 * frame and the fixed "Pane" window, then ends the window and calls UIRender. Scripted input is
 * written into UILibIS and read by the next BeginFrame.
 */
#include "support/UITestSupport.h"

#include <map>

namespace UITest
{

UIHeadless::UIHeadless(int fontCount, ImVec2 displaySize)
{
    ctx = UILib::UICreateContext();
    UILib::UISetCurrentContext(ctx);
    // ImGui's own context must be current before GetIO below.
    ImGui::SetCurrentContext(ctx->GuiContext);

    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DeltaTime = 1.0f / 60.0f;
    // Rasterising the atlas costs more than a test: each font count is built once and
    // shared (the context no longer owns it).
    struct Atlases
    {
        std::map<int, ImFontAtlas*> byCount;
        ~Atlases()
        {
            for (auto& [count, atlas] : byCount) IM_DELETE(atlas);
        }
    };
    // A static map keeps one atlas per font count for the whole process and deletes them all at
    // exit.
    static Atlases atlases;
    ImFontAtlas*& atlas = atlases.byCount[fontCount];
    if (!atlas)
    {
        atlas = IM_NEW(ImFontAtlas)();
        for (int i = 0; i < fontCount; i++)
        {
            ImFontConfig cfg;
            cfg.SizePixels = FontSize;
            atlas->AddFontDefault(&cfg);
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // This builds the atlas pixels on the CPU only; a constant texture id is then set on the
        // atlas.
        atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
        atlas->SetTexID((ImTextureID)1);
    }
    // The context's default atlas is deleted and replaced by the shared one.
    IM_DELETE(io.Fonts);
    io.Fonts = atlas;
    // Clearing ownership keeps UIDestroyContext from deleting the shared atlas.
    GImGui->FontAtlasOwnedByContext = false;

    UILib::UILibDS->DisplaySize = displaySize;
    UILib::UILibDS->WindowSize = displaySize;
    UILib::UILibDS->FramebufferSize = displaySize;
}

UIHeadless::~UIHeadless()
{
    // An open frame is ended first, so the context is never destroyed mid-frame.
    if (InFrame) EndFrame();
    UILib::UIDestroyContext(ctx);
}

void UIHeadless::BeginFrame()
{
    UILib::UIInputUpdate();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(WindowPos);
    ImGui::SetNextWindowSize(WindowSize);
    ImGui::Begin("Pane", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse);
    InFrame = true;
}

void UIHeadless::EndFrame()
{
    ImGui::End();
    UILib::UIRender(true);
    InFrame = false;
}

ImDrawList* UIHeadless::DrawList()
{
    ImGuiWindow* w = ImGui::FindWindowByName("Pane");
    // This is null until a frame has begun the "Pane" window.
    return w ? w->DrawList : nullptr;
}

int UIHeadless::VtxCount() { return DrawList()->VtxBuffer.Size; }
int UIHeadless::IdxCount() { return DrawList()->IdxBuffer.Size; }
const ImDrawVert& UIHeadless::Vtx(int i) { return DrawList()->VtxBuffer[i]; }
unsigned int UIHeadless::Idx(int i) { return DrawList()->IdxBuffer[i]; }

void UIHeadless::MouseMove(float x, float y) { UILib::UILibIS->MousePos = {x, y}; }

void UIHeadless::MouseDown(int button) { UILib::UILibIS->Buttons[button].Down = true; }
void UIHeadless::MouseUp(int button) { UILib::UILibIS->Buttons[button].Down = false; }
// Key events are queued with kind 1 for a press and 2 for a release.
void UIHeadless::KeyPress(int key) { UILib::UILibIS->KeyEvents.push_back({1, key}); }
void UIHeadless::KeyRelease(int key) { UILib::UILibIS->KeyEvents.push_back({2, key}); }
void UIHeadless::TypeChar(int c) { UILib::UILibIS->TypedChar = c; }
void UIHeadless::Wheel(float notches) { UILib::UILibIS->Scroll = notches; }

// Count runs from the mark to the current end of the vertex buffer.
VtxSpan Since(UIHeadless& ui, int mark) { return VtxSpan{mark, ui.VtxCount() - mark}; }

}  // namespace UITest
