/*
 * Checks UIDrawMiterPolyline by reading its index buffer back from a Sharp draw list as pieces
 * (quads or triangles with per-vertex alpha) and matching them within a small tolerance. At
 * thickness 10, the solid core reaches 5 - 0.6 = 4.4 from the centre line, and fringes fade to
 * zero alpha at 5 + 0.6 = 5.6. The last argument chooses between a miter and a bevel at corners,
 * as the right-angle tests with 0.5 and 1.0 show. Other tests cover caps, collinear and repeated
 * points, short legs and doubling back.
 */
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

using namespace UILib;

namespace
{

// One quad or triangle read back from the draw list, with its vertices' alphas (0..1).
struct Piece
{
    int n = 0;
    glm::vec2 p[4];
    float a[4];
};

// The index pattern a, b, c, a, c, d marks a quad; anything else is read as a triangle. A piece's
// vertices are assumed to follow its first index in order, and alpha comes from the top byte of
// the colour.
std::vector<Piece> Draw(const std::vector<glm::vec2>& points, float thickness, double limit)
{
    UITest::Sharp ui;
    const int v0 = ui.VtxCount(), i0 = ui.IdxCount();
    UIDrawMiterPolyline(points, 0x336699, 0.8f, thickness, limit);
    std::vector<Piece> out;
    for (int k = i0; k < ui.IdxCount();)
    {
        Piece piece;
        const bool quad = k + 3 < ui.IdxCount() && ui.Idx(k + 3) == ui.Idx(k);
        piece.n = quad ? 4 : 3;
        for (int j = 0; j < piece.n; j++)
        {
            const ImDrawVert& v = ui.Vtx(ui.Idx(k) + j);
            piece.p[j] = glm::vec2(v.pos.x, v.pos.y);
            piece.a[j] = (v.col >> 24) / 255.0f;
        }
        out.push_back(piece);
        k += quad ? 6 : 3;
    }
    if (ui.IdxCount() > i0)
    {
        // The first index names the first new vertex, so the stroke's indices start at the
        // vertices it added.
        EXPECT_EQ(ui.Idx(i0), (unsigned)v0);  // nothing else was drawn before
    }
    return out;
}

// Allows 2e-3 of float drift.
bool Near(glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 2e-3f; }

bool Same(const Piece& x, const Piece& y)
{
    if (x.n != y.n) return false;
    for (int j = 0; j < x.n; j++)
        if (!Near(x.p[j], y.p[j]) || std::fabs(x.a[j] - y.a[j]) > 0.01f) return false;
    return true;
}

// A piece with these points (in this order) and alphas, where 1 stands for the stroke's alpha.
Piece Make(std::vector<glm::vec2> points, std::vector<float> alphas)
{
    Piece p;
    p.n = (int)points.size();
    for (int j = 0; j < p.n; j++)
    {
        p.p[j] = points[j];
        // Alphas are scaled by the 0.8 stroke alpha passed in Draw.
        p.a[j] = alphas[j] * 0.8f;
    }
    return p;
}

bool Has(const std::vector<Piece>& pieces, const Piece& want)
{
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return Same(p, want); });
}

bool HasPoint(const std::vector<Piece>& pieces, glm::vec2 q)
{
    for (const Piece& p : pieces)
        for (int j = 0; j < p.n; j++)
            if (Near(p.p[j], q)) return true;
    return false;
}

int Count(const std::vector<Piece>& pieces, int n)
{
    return (int)std::count_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.n == n; });
}

// Fade puts full alpha on a fringe quad's inner edge and zero on its outer edge.
const std::vector<float> Solid = {1, 1, 1, 1}, Fade = {1, 1, 0, 0};

}  // namespace

// A lone segment gives one core, four fringe quads (two sides, two end caps) and eight fan
// triangles, two at each corner of the core.
TEST(UIMiterPolyline, TwoPointsCoreFringesAndCaps)
{
    const std::vector<Piece> pieces = Draw({{0, 0}, {100, 0}}, 10, 0.5);
    ASSERT_EQ(pieces.size(), 13u);
    for (int i = 0; i < 5; i++) EXPECT_EQ(pieces[i].n, 4) << i;
    for (int i = 5; i < 13; i++) EXPECT_EQ(pieces[i].n, 3) << i;
    EXPECT_TRUE(Same(pieces[0], Make({{0, 4.4f}, {0, -4.4f}, {100, -4.4f}, {100, 4.4f}}, Solid)));
    EXPECT_TRUE(Same(pieces[1], Make({{0, 4.4f}, {100, 4.4f}, {100, 5.6f}, {0, 5.6f}}, Fade)));
    EXPECT_TRUE(Same(pieces[2], Make({{100, 4.4f}, {100, -4.4f}, {101.2f, -4.4f}, {101.2f, 4.4f}}, Fade)));
    EXPECT_TRUE(Same(pieces[3], Make({{100, -4.4f}, {0, -4.4f}, {0, -5.6f}, {100, -5.6f}}, Fade)));
    EXPECT_TRUE(Same(pieces[4], Make({{0, -4.4f}, {0, 4.4f}, {-1.2f, 4.4f}, {-1.2f, -4.4f}}, Fade)));
    // The fan at (0, 4.4) between the normal and the backward direction.
    EXPECT_TRUE(Same(pieces[5], Make({{0, 4.4f}, {0, 5.6f}, {-0.75f, 5.15f}}, {1, 0, 0})));
    EXPECT_TRUE(Same(pieces[6], Make({{0, 4.4f}, {-0.75f, 5.15f}, {-1.2f, 4.4f}}, {1, 0, 0})));
    EXPECT_TRUE(Same(pieces[12], Make({{100, 4.4f}, {100.75f, 5.15f}, {100, 5.6f}}, {1, 0, 0})));
}

TEST(UIMiterPolyline, CollinearPointsGiveTheSamePieces)
{
    const std::vector<Piece> two = Draw({{0, 0}, {100, 0}}, 10, 0.5);
    const std::vector<Piece> three = Draw({{0, 0}, {40, 0}, {100, 0}}, 10, 0.5);
    ASSERT_EQ(three.size(), two.size());
    for (const Piece& p : two) EXPECT_TRUE(Has(three, p));
    // In the order of the longer form: the start cap first.
    EXPECT_TRUE(Same(three[0], two[4]));
    // Repeated points and too few points.
    EXPECT_EQ(Draw({{0, 0}, {0, 0}, {100, 0}, {100, 0}}, 10, 0.5).size(), two.size());
    EXPECT_TRUE(Draw({{5, 5}}, 10, 0.5).empty());
    EXPECT_TRUE(Draw({{5, 5}, {5, 5}}, 10, 0.5).empty());
    EXPECT_TRUE(Draw({}, 10, 0.5).empty());
}

// With limit 0.5 the right angle is mitered: the outer point is 100 + 4.4 = 104.4 and the inner
// one 100 - 4.4 = 95.6.
TEST(UIMiterPolyline, RightAngleMiter)
{
    const std::vector<Piece> pieces = Draw({{0, 0}, {100, 0}, {100, 100}}, 10, 0.5);
    EXPECT_EQ(Count(pieces, 4), 8);
    EXPECT_EQ(Count(pieces, 3), 8);
    // The incoming run's core ends on the miter points; both runs share them.
    EXPECT_TRUE(Has(pieces, Make({{0, 4.4f}, {0, -4.4f}, {104.4f, -4.4f}, {95.6f, 4.4f}}, Solid)));
    EXPECT_TRUE(Has(pieces, Make({{0, 4.4f}, {95.6f, 4.4f}, {94.4f, 5.6f}, {0, 5.6f}}, Fade)));
    EXPECT_TRUE(Has(pieces, Make({{104.4f, -4.4f}, {0, -4.4f}, {0, -5.6f}, {105.6f, -5.6f}}, Fade)));
    EXPECT_TRUE(Has(pieces, Make({{95.6f, 4.4f}, {104.4f, -4.4f}, {104.4f, 100}, {95.6f, 100}}, Solid)));
}

// With limit 1.0 the corner is beveled, which adds a bevel triangle and its own fringe quad.
TEST(UIMiterPolyline, RightAngleBevel)
{
    const std::vector<Piece> pieces = Draw({{0, 0}, {100, 0}, {100, 100}}, 10, 1.0);
    EXPECT_EQ(Count(pieces, 4), 9);
    EXPECT_EQ(Count(pieces, 3), 13);
    // The cut points lie 4.4 / cos(pi / 4) from the corner along the cut line.
    const glm::vec2 Oin(95.6f, -4.4f), Oout(104.4f, 4.4f), Min(95.6f, 4.4f);
    // Worked: 4.4 / cos(pi / 4) is about 6.22, the distance from (100, 0) to (104.4, 4.4).
    EXPECT_NEAR(glm::length(Oout - glm::vec2(100, 0)), 4.4f / std::cos(M_PI / 4), 1e-4);
    EXPECT_TRUE(Has(pieces, Make({{0, 4.4f}, {0, -4.4f}, Oin, Min}, Solid)));
    EXPECT_TRUE(Has(pieces, Make({Min, Oin, Oout}, {1, 1, 1})));  // the bevel triangle
    const glm::vec2 b = glm::normalize(glm::vec2(-1, 1));
    EXPECT_TRUE(Has(pieces, Make({Oout, Oin, Oin - 1.2f * b, Oout - 1.2f * b}, Fade)));
    EXPECT_TRUE(Has(pieces, Make({Min, Oout, {104.4f, 100}, {95.6f, 100}}, Solid)));
}

// Min is the inner miter point, 4.4 / sin(h) from the corner along the bisector b.
TEST(UIMiterPolyline, SharpTurnClampsTheBevelFringe)
{
    // Segments 30 degrees apart: half-angle pi / 12.
    const double h = M_PI / 12;
    const glm::vec2 P(100, 0), d((float)-std::cos(2 * h), (float)std::sin(2 * h));
    const glm::vec2 b = glm::normalize(glm::vec2(-1, 0) + d);
    const glm::vec2 Min = P + float(4.4 / std::sin(h)) * b;

    const std::vector<Piece> bevel = Draw({{0, 0}, P, P + 100.0f * d}, 10, 0.5);
    // At limit 0.5 the fringe along b stops 2.4 past Min, not at the full 1.2 / sin(h).
    EXPECT_TRUE(HasPoint(bevel, Min));
    EXPECT_TRUE(HasPoint(bevel, Min + 2.4f * b));
    EXPECT_FALSE(HasPoint(bevel, Min + float(1.2 / std::sin(h)) * b));

    const std::vector<Piece> miter = Draw({{0, 0}, P, P + 100.0f * d}, 10, 0.1);
    EXPECT_NEAR(1.2 / std::sin(h), 4.64, 0.01);
    // At limit 0.1 the fringe runs the full 1.2 / sin(h), about 4.64, past Min.
    EXPECT_TRUE(HasPoint(miter, Min + float(1.2 / std::sin(h)) * b));
    EXPECT_FALSE(HasPoint(miter, Min + 2.4f * b));
}

// Legs of 3 are shorter than the half-width. The cut passes through the corner (3, 0), across the
// bisector: CA and CB lie 4.4 along each run's normal on either side.
TEST(UIMiterPolyline, ShortLegsCutThroughTheCorner)
{
    const std::vector<Piece> pieces = Draw({{0, 0}, {3, 0}, {3, 3}}, 10, 0.5);
    const glm::vec2 CA(7.4f, 4.4f), CB(-1.4f, -4.4f);
    const glm::vec2 b = glm::normalize(glm::vec2(-1, 1));
    EXPECT_TRUE(Has(pieces, Make({{0, 4.4f}, {0, -4.4f}, CB, CA}, Solid)));
    EXPECT_TRUE(Has(pieces, Make({CA, CB, CB - 1.2f * b, CA - 1.2f * b}, Fade)));
    // The outgoing run starts on the same cut: its edge A (x < 3) begins at CB.
    EXPECT_TRUE(Has(pieces, Make({CB, CA, {7.4f, 3}, {-1.4f, 3}}, Solid)));
}

TEST(UIMiterPolyline, DoublingBack)
{
    // A return shorter than the stretch before: that stretch ends square at the turn.
    const std::vector<Piece> shortReturn = Draw({{0, 0}, {100, 0}, {50, 0}}, 10, 0.5);
    // Returning 50 over a run of 100: the first run ends square at 100, with a cap fringe like a
    // two-point stroke's.
    EXPECT_EQ(Count(shortReturn, 4), 9);
    EXPECT_TRUE(Has(shortReturn, Make({{0, 4.4f}, {0, -4.4f}, {100, -4.4f}, {100, 4.4f}}, Solid)));
    EXPECT_TRUE(Has(shortReturn, Make({{100, 4.4f}, {100, -4.4f}, {101.2f, -4.4f}, {101.2f, 4.4f}}, Fade)));

    // A return at least as long: the stretch before is not drawn; the stroke restarts at the turn.
    const std::vector<Piece> longReturn = Draw({{0, 0}, {50, 0}, {-50, 0}}, 10, 0.5);
    // The counts match a lone segment: one core, four fringes and eight fan triangles, running
    // from 50 to -50.
    EXPECT_EQ(Count(longReturn, 4), 5);
    EXPECT_EQ(Count(longReturn, 3), 8);
    EXPECT_TRUE(Has(longReturn, Make({{50, -4.4f}, {50, 4.4f}, {-50, 4.4f}, {-50, -4.4f}}, Solid)));
}

// At thickness 0.5 the core has no width: both of its edges lie on the centre line.
TEST(UIMiterPolyline, ThinStrokeIsAllFringe)
{
    const std::vector<Piece> pieces = Draw({{0, 0}, {100, 0}}, 0.5f, 0.5);
    ASSERT_FALSE(pieces.empty());
    EXPECT_TRUE(Same(pieces[0], Make({{0, 0}, {0, 0}, {100, 0}, {100, 0}}, Solid)));
}
