#pragma once
// Reads what the X server shows (the root window) as 8-bit RGB, through ImageMagick's import, and
// runs the other X tools the GUI tests drive the display with.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace PipelineTest
{

struct Screen
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Valid() const { return width > 0 && height > 0; }
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// What the shell command writes on its standard output.
inline std::string CommandOutput(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

inline Screen CaptureScreen()
{
    Screen s;
    FILE* p = popen("import -window root -depth 8 ppm:- 2>/dev/null", "r");
    if (!p) return s;
    int maxval = 0;
    if (fscanf(p, "P6 %d %d %d", &s.width, &s.height, &maxval) == 3 && maxval == 255)
    {
        fgetc(p);
        s.rgb.resize(size_t(s.width) * s.height * 3);
        if (fread(s.rgb.data(), 1, s.rgb.size(), p) != s.rgb.size()) s.width = s.height = 0;
    }
    pclose(p);
    return s;
}

inline bool Near(const unsigned char* px, int r, int g, int b, int tolerance = 10)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

}  // namespace PipelineTest
