// Build-time tool: draws the program's own pictures (the base sprite sheet, the custom cursors
// and the window icons) with anti-aliased shapes and writes them as PNG files.
// Usage: draw_resources <Data folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "blocks/SpriteSheet.h"

namespace
{

struct V2
{
    float x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }

struct Color
{
    float r, g, b, a = 1.0f;
};
// Takes 0xRRGGBB; e.g. 0x228BC5 gives red 0x22/255, about 0.133.
Color Hex(unsigned rgb, float a = 1.0f)
{
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
const Color kInk = Hex(0x3C4650), kAccent = Hex(0x228BC5), kWhite = Hex(0xFFFFFF), kBlack = Hex(0x000000);
const Color kPale = Hex(0xC9D3DC), kNavy = Hex(0x225EA8);

// Signed distance: negative inside.
using Shape = std::function<float(V2)>;

float SegmentDistance(V2 p, V2 a, V2 b)
{
    V2 ab = b - a;
    // Projects p onto the segment and clamps t to [0,1], so the ends are round. The 1e-6 floor
    // makes a zero-length segment measure the distance to a.
    float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return Len(p - (a + ab * t));
}
Shape Circle(V2 c, float r)
{
    return [=](V2 p) { return Len(p - c) - r; };
}
// Subtracting r from the nearest-segment distance gives a round-capped stroke of radius r. With
// fewer than two points the distance stays 1e9 - r, so nothing is drawn.
Shape Polyline(std::vector<V2> pts, float r)
{
    return [=](V2 p)
    {
        float d = 1e9f;
        for (size_t i = 0; i + 1 < pts.size(); i++) d = std::min(d, SegmentDistance(p, pts[i], pts[i + 1]));
        return d - r;
    };
}
Shape Capsule(V2 a, V2 b, float r) { return Polyline({a, b}, r); }
Shape Box(V2 lo, V2 hi, float radius)
{
    return [=](V2 p)
    {
        V2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        // Shrinks the box by radius and adds it back outside, so corners are rounded while the
        // shape still spans lo to hi.
        float qx = std::abs(p.x - c.x) - half.x + radius, qy = std::abs(p.y - c.y) - half.y + radius;
        return Len({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
Shape Polygon(std::vector<V2> pts)
{
    return [=](V2 p)
    {
        float d = 1e9f;
        bool inside = false;
        // Takes the unsigned distance to the nearest edge and signs it with an even-odd
        // ray-crossing test.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        {
            d = std::min(d, SegmentDistance(p, pts[j], pts[i]));
            if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}
Shape Union(std::vector<Shape> parts)
{
    return [=](V2 p)
    {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}
Shape Grow(Shape s, float by)
{
    return [=](V2 p) { return s(p) - by; };
}
Shape Outline(Shape s, float halfWidth)
{
    // Gives a band 2*halfWidth wide, centred on the shape's edge.
    return [=](V2 p) { return std::abs(s(p)) - halfWidth; };
}

struct Canvas
{
    int w, h;
    std::vector<Color> px;
    // The canvas starts fully transparent.
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, Color{0, 0, 0, 0}) {}

    // Composites the shape over the canvas, only inside the clip box.
    void Fill(const Shape& s, Color c, V2 clipLo, V2 clipHi)
    {
        // Pixel bounds are the clip box rounded outward and limited to the canvas.
        int x0 = std::max(0, (int)std::floor(clipLo.x)), y0 = std::max(0, (int)std::floor(clipLo.y));
        int x1 = std::min(w, (int)std::ceil(clipHi.x)), y1 = std::min(h, (int)std::ceil(clipHi.y));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                // Pixels cut by the clip box count only their inside part.
                float fx =
                    std::clamp(std::min(x + 1.0f, clipHi.x) - std::max(float(x), clipLo.x), 0.0f, 1.0f);
                float fy =
                    std::clamp(std::min(y + 1.0f, clipHi.y) - std::max(float(y), clipLo.y), 0.0f, 1.0f);
                // Coverage ramps over one pixel around the edge: distance -0.5 gives full
                // coverage, +0.5 none, and 0.2 gives 0.3.
                float a = std::clamp(0.5f - s({x + 0.5f, y + 0.5f}), 0.0f, 1.0f) * c.a * fx * fy;
                if (a <= 0) continue;
                Color& d = px[size_t(y) * w + x];
                // Straight-alpha "over" compositing; outA is positive here because a is.
                float outA = a + d.a * (1 - a);
                d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
                d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
                d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
                d.a = outA;
            }
    }
    void Fill(const Shape& s, Color c) { Fill(s, c, {0, 0}, {float(w), float(h)}); }

    bool Write(const std::filesystem::path& path) const
    {
        std::vector<unsigned char> bytes(px.size() * 4);
        for (size_t i = 0; i < px.size(); i++)
        {
            const Color& c = px[i];
            // Channels are clamped to [0,1] and rounded to 8 bits; rows are w*4 bytes of RGBA.
            bytes[i * 4 + 0] = (unsigned char)std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255);
            bytes[i * 4 + 1] = (unsigned char)std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255);
            bytes[i * 4 + 2] = (unsigned char)std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255);
            bytes[i * 4 + 3] = (unsigned char)std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255);
        }
        return stbi_write_png(path.string().c_str(), w, h, 4, bytes.data(), w * 4) != 0;
    }
};

// An icon drawn in its sprite region, in unit coordinates of the region's centred square
// (or, with Stretch, of the region itself).
struct Region
{
    Canvas& canvas;
    Blocks::SpriteRect r;
    bool stretch = false;
    V2 At(float u, float v) const
    {
        if (stretch) return {r.x + u * r.w, r.y + v * r.h};
        float s = std::min(r.w, r.h);
        // For a 40 x 20 region at the origin, s = 20 and (0.5, 0.5) maps to (20, 10).
        return {r.x + (r.w - s) / 2 + u * s, r.y + (r.h - s) / 2 + v * s};
    }
    // Scales u by the region's shorter side.
    float Px(float u) const { return u * (stretch ? std::min(r.w, r.h) : std::min(r.w, r.h)); }
    // Clips to the sprite's rectangle so shapes cannot spill into neighbouring sprites.
    void Fill(const Shape& s, Color c) { canvas.Fill(s, c, {r.x, r.y}, {r.x + r.w, r.y + r.h}); }
};

void DrawHelp(Region g)
{
    g.Fill(Circle(g.At(0.5f, 0.5f), g.Px(0.47f)), kAccent);
    std::vector<V2> hook;
    const float pi = 3.14159265f;
    for (int i = 0; i <= 16; i++)
    {
        // 17 points on a half circle from 210 to 390 degrees around (0.5, 0.38), then down to a
        // short stem.
        float t = (210.0f + 180.0f * i / 16) * pi / 180;
        hook.push_back(g.At(0.5f + 0.15f * std::cos(t), 0.38f + 0.15f * std::sin(t)));
    }
    hook.push_back(g.At(0.5f, 0.56f));
    hook.push_back(g.At(0.5f, 0.62f));
    g.Fill(Polyline(hook, g.Px(0.045f)), kWhite);
    g.Fill(Circle(g.At(0.5f, 0.76f), g.Px(0.055f)), kWhite);
}

void DrawBack(Region g)
{
    float r = g.Px(0.055f);
    g.Fill(Union({Capsule(g.At(0.24f, 0.5f), g.At(0.78f, 0.5f), r),
                  Capsule(g.At(0.24f, 0.5f), g.At(0.47f, 0.27f), r),
                  Capsule(g.At(0.24f, 0.5f), g.At(0.47f, 0.73f), r)}),
           kInk);
}

void DrawClose(Region g)
{
    float r = g.Px(0.055f);
    g.Fill(Union({Capsule(g.At(0.27f, 0.27f), g.At(0.73f, 0.73f), r),
                  Capsule(g.At(0.73f, 0.27f), g.At(0.27f, 0.73f), r)}),
           kInk);
}

// A push pin; upright and coloured when pinned, lying on its side when not.
void DrawPin(Region g, bool pinned)
{
    // Pinned, 'along' runs top to bottom; unpinned, it runs right to left, so along 0.1 maps to u
    // = 0.9.
    auto at = [&](float along, float across)
    { return pinned ? g.At(0.5f + across, along) : g.At(1.0f - along, 0.5f + across); };
    // Twelve points trace the head with a narrower collar between along 0.2 and 0.46.
    Shape head = Polygon({at(0.1f, -0.2f), at(0.1f, 0.2f), at(0.2f, 0.2f), at(0.2f, 0.12f), at(0.46f, 0.12f),
                          at(0.46f, 0.2f), at(0.55f, 0.2f), at(0.55f, -0.2f), at(0.46f, -0.2f),
                          at(0.46f, -0.12f), at(0.2f, -0.12f), at(0.2f, -0.2f)});
    Color c = pinned ? kAccent : kInk;
    g.Fill(head, c);
    g.Fill(Capsule(at(0.55f, 0.0f), at(0.9f, 0.0f), g.Px(0.03f)), c);
}

// A pipette, tip at (0.15, 0.85), bulb at the upper right.
Shape Pipette(std::function<V2(float, float)> at, float unit)
{
    // The coordinate mapper is a parameter, so the same shape serves both the sprite and the
    // dropper cursor.
    return Union({Capsule(at(0.15f, 0.85f), at(0.3f, 0.7f), unit * 0.035f),
                  Capsule(at(0.3f, 0.7f), at(0.62f, 0.38f), unit * 0.08f),
                  Capsule(at(0.52f, 0.3f), at(0.7f, 0.48f), unit * 0.05f),
                  Circle(at(0.74f, 0.26f), unit * 0.14f)});
}

void DrawColorPicker(Region g)
{
    g.Fill(Pipette([&](float u, float v) { return g.At(u, v); }, g.Px(1.0f)), kInk);
    g.Fill(Circle(g.At(0.2f, 0.25f), g.Px(0.1f)), kAccent);
}

void DrawCube(Region g)
{
    V2 top = g.At(0.5f, 0.1f), left = g.At(0.12f, 0.3f), right = g.At(0.88f, 0.3f), mid = g.At(0.5f, 0.5f);
    V2 bl = g.At(0.12f, 0.72f), br = g.At(0.88f, 0.72f), bottom = g.At(0.5f, 0.92f);
    g.Fill(Polygon({top, right, mid, left}), Hex(0x7FCDBB));
    g.Fill(Polygon({left, mid, bottom, bl}), kNavy);
    g.Fill(Polygon({mid, right, br, bottom}), kAccent);
    // Half-width 1 gives a 2-pixel rim around the outer hexagon.
    g.Fill(Outline(Polygon({top, right, br, bottom, bl, left}), 1.0f), kInk);
}

void DrawFile(Region g)
{
    // Region is taken by value, so stretching affects only this drawing.
    g.stretch = true;
    Shape page = Polygon(
        {g.At(0.08f, 0.03f), g.At(0.66f, 0.03f), g.At(0.92f, 0.2f), g.At(0.92f, 0.97f), g.At(0.08f, 0.97f)});
    g.Fill(page, kWhite);
    g.Fill(Outline(page, 2.0f), kInk);
    g.Fill(Polygon({g.At(0.66f, 0.03f), g.At(0.66f, 0.2f), g.At(0.92f, 0.2f)}), kPale);
    g.Fill(Outline(Polygon({g.At(0.66f, 0.03f), g.At(0.66f, 0.2f), g.At(0.92f, 0.2f)}), 1.5f), kInk);
    for (float v : {0.38f, 0.5f, 0.62f, 0.74f})
        g.Fill(Capsule(g.At(0.22f, v), g.At(v == 0.74f ? 0.55f : 0.78f, v), 3.0f), kPale);
}

bool DrawSpriteSheet(const std::filesystem::path& file)
{
    // Each Draw call clips to its own rectangle on this one sheet.
    Canvas sheet(int(Blocks::SpriteSheetWidth), int(Blocks::SpriteSheetHeight));
    DrawHelp({sheet, Blocks::SpriteHelp});
    DrawBack({sheet, Blocks::SpriteBack});
    DrawClose({sheet, Blocks::SpriteClose});
    DrawPin({sheet, Blocks::SpritePinned}, true);
    DrawPin({sheet, Blocks::SpriteUnpinned}, false);
    DrawColorPicker({sheet, Blocks::SpriteColorPicker});
    DrawCube({sheet, Blocks::Sprite3DObject});
    DrawFile({sheet, Blocks::SpriteFile});
    return sheet.Write(file);
}

// Cursors: black shapes with a white rim, 18 x 18, hot spots as the layout registers them.
// A light cursor is white with a black rim; its details are drawn in the rim colour.
bool DrawCursor(const std::filesystem::path& file, const Shape& shape, bool light = false,
                const Shape& details = {})
{
    Canvas c(18, 18);
    // The shape grown by 1.2 px is painted first, then the core over it, leaving the rim.
    c.Fill(Grow(shape, 1.2f), light ? kBlack : kWhite);
    c.Fill(shape, light ? kWhite : kBlack);
    // An empty std::function means no details.
    if (details) c.Fill(details, light ? kBlack : kWhite);
    return c.Write(file);
}

Shape DoubleArrow(V2 a, V2 b)
{
    // d is the unit direction from a to b, and n is its normal.
    V2 d = (b - a) * (1.0f / Len(b - a)), n = {-d.y, d.x};
    auto head = [&](V2 tip, V2 dir) {
        // Each head is a triangle 5 px long and 7 px wide.
        return Polygon({tip, tip - dir * 5.0f + n * 3.5f, tip - dir * 5.0f - n * 3.5f});
    };
    // The shaft stops 3 px short of each tip.
    return Union({Capsule(a + d * 3.0f, b - d * 3.0f, 0.9f), head(a, d * -1.0f), head(b, d)});
}

bool DrawCursors(const std::filesystem::path& icons)
{
    // Maps unit coordinates to the 18 px canvas.
    auto at = [](float u, float v) { return V2{u * 18, v * 18}; };
    bool ok = DrawCursor(icons / "cursor_dropper_18px.png",
                         Pipette(
                             [&](float u, float v) {
                                 // Scales by 19 and puts the tip (0.15, 0.85) at (1.5, 16.5); the
                                 // bulb centre (0.74, 0.26) lands near (12.7, 5.3).
                                 return V2{1.5f + (u - 0.15f) * 19, 16.5f + (v - 0.85f) * 19};
                             },
                             19));
    // &= keeps going after a failure, so every cursor is still tried.
    ok &= DrawCursor(icons / "resizer_tlbr_18px.png", DoubleArrow({3, 3}, {15, 15}));
    ok &= DrawCursor(icons / "resizer_bltr_18px.png", DoubleArrow({3, 15}, {15, 3}));
    // A closed hand seen from the back: four knuckles over the palm, the thumb tucked in at the left.
    Shape fist = Union({Box(at(0.3f, 0.4f), at(0.82f, 0.84f), 2.5f), Circle(at(0.36f, 0.4f), 2.0f),
                        Circle(at(0.5f, 0.36f), 2.0f), Circle(at(0.64f, 0.36f), 2.0f),
                        Circle(at(0.77f, 0.4f), 2.0f), Capsule(at(0.2f, 0.5f), at(0.32f, 0.68f), 1.6f)});
    Shape gaps = Union({Capsule(at(0.43f, 0.3f), at(0.43f, 0.5f), 0.45f),
                        Capsule(at(0.57f, 0.28f), at(0.57f, 0.5f), 0.45f),
                        Capsule(at(0.71f, 0.3f), at(0.71f, 0.5f), 0.45f)});
    // A light cursor: a white fist with a black rim, and the finger gaps in black.
    ok &= DrawCursor(icons / "hand_grabber_18px.png", fist, true, gaps);
    ok &= DrawCursor(icons / "plus_drag_18px.png",
                     Union({Capsule({9, 3}, {9, 15}, 1.2f), Capsule({3, 9}, {15, 9}, 1.2f)}));
    return ok;
}

// The window icon: a list of records on a blue tile.
bool DrawWindowIcon(const std::filesystem::path& file, int size)
{
    Canvas c(size, size);
    float s = float(size);
    c.Fill(Box({0.04f * s, 0.04f * s}, {0.96f * s, 0.96f * s}, 0.2f * s), kNavy);
    for (float v : {0.3f, 0.5f, 0.7f})
    {
        c.Fill(Box({0.2f * s, (v - 0.06f) * s}, {0.32f * s, (v + 0.06f) * s}, 0.02f * s), Hex(0x7FCDBB));
        // The floor keeps lines visible on small icons: at size 16, 0.045*16 = 0.72 becomes 0.9.
        c.Fill(Capsule({0.42f * s, v * s}, {0.8f * s, v * s}, std::max(0.045f * s, 0.9f)), kWhite);
    }
    return c.Write(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s <Data folder>\n", argv[0]);
        // Exit code 2 is for wrong usage and 1 for a write failure.
        return 2;
    }
    std::filesystem::path data = argv[1], icons = data / "Icons";
    std::error_code ec;
    // Takes an error code instead of throwing; an existing folder is not an error.
    std::filesystem::create_directories(icons, ec);
    // Short-circuits: a failed sprite sheet skips the cursors, and the loop below stops at the
    // first failed icon.
    bool ok = !ec && DrawSpriteSheet(data / "BaseSprites.png") && DrawCursors(icons);
    for (int size : {16, 32, 48, 128})
        ok = ok && DrawWindowIcon(icons / ("dpviewer_icon_" + std::to_string(size) + ".png"), size);
    if (!ok)
    {
        fprintf(stderr, "draw_resources: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
