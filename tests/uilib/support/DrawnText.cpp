#include "support/DrawnText.h"

namespace UITest
{

std::string DrawnText(UIHeadless& ui, int first, int font)
{
    const ImFont* f = ImGui::GetIO().Fonts->Fonts[font];
    std::string text;
    for (int i = first; i + 3 < ui.VtxCount(); i++)
    {
        const ImVec2 a = ui.Vtx(i).uv, c = ui.Vtx(i + 2).uv;
        for (const ImFontGlyph& g : f->Glyphs)
        {
            // A glyph cut on its right or bottom by a tight box keeps its top-left corner.
            if (g.Codepoint >= 128 || g.U0 != a.x || g.V0 != a.y || c.x > g.U1 || c.y > g.V1) continue;
            text += (char)g.Codepoint;
            i += 3;
            break;
        }
    }
    return text;
}

}  // namespace UITest
