// Cutting a dragged block out of the cell selection: the pieces, their order and their cover
// match the cell-by-cell rule, and a whole large table is cut without visiting every cell.
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "app/Block_SheetState.h"

using AppCore::SheetCord;
using AppCore::SheetRect;

namespace
{

struct Sheet : AppCore::SheetStateBase
{
    Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1) {}
};

// The rule cell by cell: full-width bands of each old rectangle first, then the remaining
// cells row by row, each piece as wide and then as tall as it can be.
using Cells = std::set<std::pair<int64_t, int64_t>>;
SheetCord Crawl(int64_t col, int64_t row, int64_t maxCol, int64_t maxRow, Cells& s, bool force)
{
    int64_t c = col;
    while (c + 1 <= maxCol && !s.count({c + 1, row})) c++;
    if (!force && c != maxCol) return {-1, -1};
    int64_t last = row;
    for (int64_t r = row + 1; r <= maxRow; r++)
    {
        bool free = true;
        for (int64_t x = col; x <= c; x++) free = free && !s.count({x, r});
        if (!free) break;
        last = r;
    }
    for (int64_t x = col; x <= c; x++)
        for (int64_t r = row; r <= last; r++) s.insert({x, r});
    return {c, last};
}
std::vector<SheetRect> Reference(const std::vector<SheetRect>& rects, const SheetRect& d)
{
    Cells s;
    for (int64_t c = d.c0; c <= d.c1; c++)
        for (int64_t r = d.r0; r <= d.r1; r++) s.insert({c, r});
    std::vector<SheetRect> out;
    for (const SheetRect& R : rects)
    {
        for (int64_t i = R.r0; i <= R.r1; i++)
        {
            if (s.count({R.c0, i})) continue;
            SheetCord p = Crawl(R.c0, i, R.c1, R.r1, s, false);
            if (p.col != -1) out.push_back({R.c0, i, p.col, p.row});
        }
        for (int64_t j = R.r0; j <= R.r1; j++)
            for (int64_t k = R.c0; k <= R.c1; k++)
                if (!s.count({k, j}))
                {
                    SheetCord p = Crawl(k, j, R.c1, R.r1, s, true);
                    out.push_back({k, j, p.col, p.row});
                }
    }
    return {out.rbegin(), out.rend()};
}

SheetRect RandomRect(std::mt19937& rng, int size)
{
    std::uniform_int_distribution<int> at(0, size - 1);
    SheetRect r{at(rng), at(rng), at(rng), at(rng)};
    AppCore::SheetStateBase::SD_OrderRect(r);
    return r;
}

}  // namespace

TEST(SheetCutOut, MatchesTheCellByCellRule)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 400; round++)
    {
        Sheet s;
        s.columnCount = s.rowCount = 12;
        int n = 1 + round % 4;
        for (int i = 0; i < n; i++) s.cellRects.push_back(RandomRect(rng, 12));
        SheetRect d = RandomRect(rng, 12);
        std::vector<SheetRect> want = Reference(s.cellRects, d);
        s.cellRects.push_back(d);
        s.SD_DeselectDragRect();
        ASSERT_EQ(s.cellRects, want) << "round " << round;
    }
}

TEST(SheetCutOut, AHoleInAWholeLargeTable)
{
    Sheet s;
    s.columnCount = 5;
    s.rowCount = 10'000'000;
    s.cellRects = {{0, 0, 4, 9'999'999}, {1, 5'000'000, 2, 5'000'001}};
    s.SD_DeselectDragRect();
    std::vector<SheetRect> want = {{3, 5'000'000, 4, 5'000'001},
                                   {0, 5'000'000, 0, 5'000'001},
                                   {0, 5'000'002, 4, 9'999'999},
                                   {0, 0, 4, 4'999'999}};
    EXPECT_EQ(s.cellRects, want);
    EXPECT_EQ(s.activeCell, (SheetCord{0, 0}));
}
