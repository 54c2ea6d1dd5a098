// The UI draw pipeline relies on our Dear ImGui build: 32-bit indices, a 24-byte vertex
// with an image index, and -1 in that index for everything ImGui itself draws.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <type_traits>

static_assert(std::is_same_v<ImDrawIdx, unsigned int>);

TEST(ImGuiBuild, VertexLayout)
{
    EXPECT_EQ(sizeof(ImDrawVert), 24u);
    EXPECT_EQ(offsetof(ImDrawVert, pos), 0u);
    EXPECT_EQ(offsetof(ImDrawVert, uv), 8u);
    EXPECT_EQ(offsetof(ImDrawVert, col), 16u);
    EXPECT_EQ(offsetof(ImDrawVert, imageIndex), 20u);
    EXPECT_EQ(sizeof(ImDrawIdx), 4u);
}

TEST(ImGuiBuild, ReservedVerticesCarryNoImage)
{
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();

    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Dirty the vertex storage first so a missing preset would show.
    dl->PrimReserve(6, 4);
    for (int i = 0; i < 4; i++) dl->_VtxWritePtr[i].imageIndex = 7;
    dl->PrimUnreserve(6, 4);

    int before = dl->VtxBuffer.Size;
    dl->AddRectFilled(ImVec2(10, 10), ImVec2(100, 50), IM_COL32(255, 0, 0, 255));
    dl->AddRectFilled(ImVec2(10, 60), ImVec2(100, 90), IM_COL32(0, 255, 0, 255), 6.0f);
    dl->AddText(ImVec2(5, 5), IM_COL32_WHITE, "Datapack");
    ASSERT_GT(dl->VtxBuffer.Size, before + 8);
    for (int i = before; i < dl->VtxBuffer.Size; i++)
        EXPECT_EQ(dl->VtxBuffer[i].imageIndex, -1) << "vertex " << i;

    ImGui::EndFrame();
    ImGui::DestroyContext(ctx);
}
