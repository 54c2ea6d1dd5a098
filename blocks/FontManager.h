#pragma once
// The embedded font families and how a wanted family, style and pixel size, or a role name,
// becomes an index into the Dear ImGui font atlas (plus a scale for sizes without a font).
//
// Atlas layout (69 fonts, in the order InitFonts adds them):
//   0        UI Regular 17 px
//   1..32    UI family:   1 + 4 x bucket + style
//   33..64   code family: 33 + 4 x bucket + style
//   65..68   UI Regular 18, Bold 22, Bold 34, Bold 17.5 px
// Family 0 UI (Open Sans), 1 code (monospaced); style 0 Regular, 1 Bold, 2 Italic, 3 Bold Italic.
#include <string>

namespace Blocks
{

inline constexpr float FontBucketSizes[8] = {10, 15, 17, 20, 24, 30, 40, 60};
inline constexpr int FontCount = 69;

// Loads all faces into the current Dear ImGui context's atlas (not yet built) and sets the
// UI library's default font slots.
void InitFonts();

void GetFontIndAndScale(int family, float sizePx, int style, int& index, float& scale);
void GetFontIndAndScale(int family, float sizePx, bool bold, bool italic, int& index, float& scale);
int GetFontInd(int family, int style, int bucket);
float ConvertStandardFontSize(float points);
int GetCodeFont(const std::string& style);
int BaseFont();
int BaseFontB();
int GetGeneralFont(const std::string& role);

// One embedded face: the compressed bytes handed to the atlas.
struct EmbeddedFace
{
    const unsigned char* data;
    unsigned int size;
};
// Faces by family and style: [family * 4 + style].
const EmbeddedFace* GetEmbeddedFaces();

}  // namespace Blocks
