// Console dump text of a table: sizes, per-column layout, and a framed listing of rows.
#include "tables/MiniFrad.h"

#include <cstring>

std::string Divider(uint64_t count, char fill) { return std::string(count, fill); }

// Centers text with one space on each side. Example: "Rows" at width 80 leaves pad 74, giving 37
// fill characters on each side and 80 in all. Text that cannot fit with room to spare gets one
// fill character on each side instead.
std::string HeaderDivider(const std::string& text, uint64_t width, char fill)
{
    uint64_t n = text.size();
    if (n + 4 >= width) return std::string(1, fill) + " " + text + " " + std::string(1, fill);
    uint64_t pad = width - n - 2;
    return std::string(pad / 2, fill) + " " + text + " " + std::string(pad - pad / 2, fill);
}

namespace
{
std::string Summary(const MiniFrad& t)
{
    return "Name: " + t.Name + ", NbCols: " + std::to_string(t.NbCols) +
           ", NbRows: " + std::to_string(t.NbRows) + ", cTileSize: " + std::to_string((uint64_t)t.cTileSize) +
           ", cMintSize: " + std::to_string((uint64_t)t.cMintSize) + "\n";
}

// Joins each item's text with ", ", with no separator before the first item.
template <typename List, typename Text>
std::string Join(const List& list, Text text)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i) out += ", ";
        out += text(list[i]);
    }
    return out;
}

// The label carries the opening brace; the closing brace and newline are added here.
std::string IntList(const char* label, const std::vector<int32_t>& values)
{
    return std::string(label) + Join(values, [](int32_t v) { return std::to_string(v); }) + " }\n";
}
}  // namespace

std::string MiniFrad::LogInfo() const
{
    return Summary(*this) + IntList("  ColTypes: { ", ColTypes) + IntList("  ColOffsets: { ", ColOffsets) +
           IntList("  ColSizes: { ", ColSizes) + IntList("  ColStride: { ", ColStride);
}

// Lists up to maxRows rows, or all rows when maxRows is negative, after the column names and kind
// names. Unknown kinds print as "?", failed cells as "ERROR" and text cells in quotes unless they
// are NULL. With showHeap each text cell after the first is preceded by its [offset,length].
std::string MiniFrad::LogRows(int32_t maxRows, const std::string& title, bool showHeap) const
{
    std::string out = HeaderDivider(title, 80, '-') + "\n" + Summary(*this);
    if (NbCols == 0 || NbRows == 0) return out;
    out += Join(ColNames, [](const std::string& s) { return s; }) + "\n";
    out += Join(ColTypes, [](int32_t k)
                { return IsValidColumnKind(k) ? column_types_lookup[k].name : std::string("?"); });
    out += "\n";

    // Example: maxRows 5 on a 3-row table shows 3 rows and no "..." line.
    int64_t shown = maxRows < 0 ? NbRows : std::min<int64_t>(maxRows, NbRows);
    std::string cell;
    for (int64_t r = 0; r < shown; ++r)
    {
        // The first column is printed as is, with no heap slot and no quotes.
        ToString(0, r, cell);
        out += cell;
        for (int64_t c = 1; c < NbCols; ++c)
        {
            out += ", ";
            bool text = StorageOf(c) == cs_Text;
            if (text && showHeap)
            {
                uint64_t offset = 0;
                uint16_t length = 0;
                const uint8_t* po = GetCTilePtr(r, c, 0);
                const uint8_t* pl = GetCTilePtr(r, c, 1);
                if (po) memcpy(&offset, po, 8);
                if (pl) memcpy(&length, pl, 2);
                out += "[" + std::to_string(offset) + "," + std::to_string(length) + "]";
            }
            if (!ToString(c, r, cell))
                out += "ERROR";
            else if (text && cell != "NULL")
                out += "\"" + cell + "\"";
            else
                out += cell;
        }
        out += "\n";
    }
    // "..." marks rows left out by maxRows.
    if (shown < NbRows) out += "...\n";
    out += Divider(80, '-') + "\n";
    return out;
}
