// Copying the selection to the clipboard as tab-separated text, when it forms a table.
#include <cstdio>

#include "app/Block_SheetState.h"
#include "foundation/MathLib.h"
#include "uilib/UIClipboard.h"

namespace AppCore
{

static void Say(const char* word)
{
    printf("%s\n", word);
    fflush(stdout);
}

static void TrimEnd(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\t')) text.pop_back();
}

static bool SameRows(const SheetRect& a, const SheetRect& b) { return a.r0 == b.r0 && a.r1 == b.r1; }
static bool SameCols(const SheetRect& a, const SheetRect& b) { return a.c0 == b.c0 && a.c1 == b.c1; }

// Whole columns (or rows) copy when every cell rectangle beside them lies inside them.
bool SheetStateBase::CopyRanges(const SheetAxis& a, const SheetCellText& cellText)
{
    // The axis's lo and hi members pick each cell rectangle's span on that axis, so a column copy
    // checks c0..c1 and a row copy checks r0..r1. With no cell rectangles the loop passes, and the
    // ranges copy at once.
    const bool columns = a.kind == SelColumns;
    for (const SheetRect& r : cellRects)
        if (!SD_RangeInRanges({r.*a.lo, r.*a.hi}, a.ranges))
        {
            Say(columns ? "EXIT COLUMN" : "EXIT ROW");
            return false;
        }
    // SD_RangeIndices turns the ranges into indices; SD_CopyColumns and SD_CopyRows then sort them
    // and drop repeats, so overlapping ranges copy each index once.
    Say(columns ? "COPY COLUMNS" : "COPY ROWS");
    if (columns)
        SD_CopyColumns(SD_RangeIndices(a.ranges), cellText);
    else
        SD_CopyRows(SD_RangeIndices(a.ranges), cellText);
    return true;
}

bool SheetStateBase::SD_CopySelection(const SheetCellText& cellText)
{
    // Column and row ranges held at the same time do not form one table, so nothing is copied and
    // false is returned.
    if (!columnRanges.empty() && !rowRanges.empty())
    {
        Say("EXIT MULTI COL & ROW");
        return false;
    }
    if (!columnRanges.empty()) return CopyRanges(ColumnAxis(), cellText);
    if (!rowRanges.empty()) return CopyRanges(RowAxis(), cellText);
    if (cellRects.empty()) return false;
    if (cellRects.size() == 1)
    {
        // With selectAll set, the single rectangle is copied as every column through
        // SD_CopyColumns, which also writes the header line of column names.
        if (selectAll)
        {
            Say("COPY ALL");
            std::vector<int64_t> cols;
            for (int64_t c = 0; c < columnCount; c++) cols.push_back(c);
            SD_CopyColumns(std::move(cols), cellText);
        }
        else
        {
            Say("COPY SINGLE RECT");
            SheetRect r = cellRects[0];
            // SD_CopyGrid loops from r0 to r1 and from c0 to c1, so the corners are ordered on
            // this copy first; otherwise a rectangle dragged up or left would copy nothing.
            SD_OrderRect(r);
            SD_CopyGrid({{r}}, cellText);
        }
        return true;
    }

    // The corners are ordered on a copy so the stored selection keeps its drag corners. Any pair
    // of overlapping rectangles stops the copy, because their shared cells would appear twice.
    std::vector<SheetRect> v = cellRects;
    for (SheetRect& r : v) SD_OrderRect(r);
    for (size_t i = 0; i < v.size(); i++)
        for (size_t j = i + 1; j < v.size(); j++)
            if (SD_HasOverlap(v[i], v[j]))
            {
                Say("EXIT OVERLAPPING");
                return false;
            }
    // The two permutation sorts order the rectangles first by top row and then by left column;
    // v[0] then serves as the corner piece that the grid is built from.
    MLib::MApplyPermutationInPlace(
        v, MLib::MSortPermutation(v, [](const SheetRect& a, const SheetRect& b) { return a.r0 < b.r0; }));
    MLib::MApplyPermutationInPlace(
        v, MLib::MSortPermutation(v, [](const SheetRect& a, const SheetRect& b) { return a.c0 < b.c0; }));

    // bands[0] takes every rectangle with the same rows as the first one. Each other rectangle
    // with the same columns as the first one starts a new band below it. Whatever is left must
    // fill the remaining grid slots.
    std::vector<std::vector<SheetRect>> bands(1);
    const SheetRect first = v[0];
    bands[0].push_back(first);
    std::vector<SheetRect> others;
    for (size_t i = 1; i < v.size(); i++)
    {
        if (SameRows(v[i], first))
            bands[0].push_back(v[i]);
        else
            others.push_back(v[i]);
    }
    std::vector<SheetRect> rest;
    for (const SheetRect& r : others)
    {
        if (SameCols(r, first))
            bands.push_back({r});
        else
            rest.push_back(r);
    }
    size_t width = bands[0].size();
    // Example: a grid of 2 bands of 3 rectangles leaves (3 - 1) * (2 - 1) = 2 rectangles in rest.
    // Any other count cannot fill the grid exactly.
    if ((width - 1) * (bands.size() - 1) != rest.size())
    {
        Say("EXIT MISMATCH SIZE FOR FILLING REMAINING GRID");
        return false;
    }
    // Each later band is filled left to right: slot k needs a rectangle on that band's rows and on
    // the columns of top-band entry k. Rectangles that do not match stay in rest for the following
    // bands.
    for (size_t g = 1; g < bands.size(); g++)
    {
        if (rest.size() < width - 1)
        {
            Say("EXIT NOT ENOUGH REMAINING ROW");
            return false;
        }
        size_t k = 1;
        std::vector<SheetRect> keep;
        for (const SheetRect& r : rest)
        {
            if (k < width && SameRows(r, bands[g][0]) && SameCols(r, bands[0][k]))
            {
                bands[g].push_back(r);
                k++;
            }
            else
            {
                keep.push_back(r);
            }
        }
        rest = std::move(keep);
        // A band shorter than the top band means one of its slots found no rectangle.
        if (bands[g].size() < width)
        {
            Say("EXIT ROW NOT FILLED");
            return false;
        }
    }
    Say("COPY MULTI RECTS");
    SD_CopyGrid(bands, cellText);
    return true;
}

// Each column appears once and in ascending order. A column index outside columnNames leaves an
// empty header field, but the tab before it is still written. Every row of the table follows the
// header line.
void SheetStateBase::SD_CopyColumns(std::vector<int64_t> columns, const SheetCellText& cellText)
{
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::string text;
    for (size_t i = 0; i < columns.size(); i++)
    {
        if (i) text += '\t';
        int64_t c = columns[i];
        if (c >= 0 && size_t(c) < columnNames.size()) text += columnNames[size_t(c)];
    }
    text += '\n';
    for (int64_t r = 0; r < rowCount; r++)
    {
        for (size_t i = 0; i < columns.size(); i++)
        {
            if (i) text += '\t';
            text += cellText(uint64_t(r), uint64_t(columns[i]));
        }
        text += '\n';
    }
    TrimEnd(text);
    UILib::UISetClipboard(text);
}

// Every column of each row is written. Trailing tabs from empty cells are cut line by line, and
// lineStart keeps that trimming inside the current line.
void SheetStateBase::SD_CopyRows(std::vector<int64_t> rows, const SheetCellText& cellText)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::string text;
    for (int64_t r : rows)
    {
        size_t lineStart = text.size();
        for (int64_t c = 0; c < columnCount; c++)
        {
            if (c) text += '\t';
            text += cellText(uint64_t(r), uint64_t(c));
        }
        while (text.size() > lineStart && text.back() == '\t') text.pop_back();
        text += '\n';
    }
    TrimEnd(text);
    UILib::UISetClipboard(text);
}

// Each band gives one line for each row of its first rectangle. The band's rectangles are laid
// side by side in band order, with a tab between every pair of cells, including across rectangle
// boundaries.
void SheetStateBase::SD_CopyGrid(const std::vector<std::vector<SheetRect>>& bands,
                                 const SheetCellText& cellText)
{
    std::string text;
    for (const std::vector<SheetRect>& band : bands)
    {
        // band[0] is read below, so an empty band is skipped.
        if (band.empty()) continue;
        for (int64_t r = band[0].r0; r <= band[0].r1; r++)
        {
            bool firstCell = true;
            for (const SheetRect& rect : band)
                for (int64_t c = rect.c0; c <= rect.c1; c++)
                {
                    if (!firstCell) text += '\t';
                    firstCell = false;
                    text += cellText(uint64_t(r), uint64_t(c));
                }
            text += '\n';
        }
    }
    TrimEnd(text);
    UILib::UISetClipboard(text);
}

}  // namespace AppCore
