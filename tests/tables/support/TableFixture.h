#pragma once
// Small tables built cell by cell for the table tests.
#include "tables/MiniFrad.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fixture
{

// An own-buffer table with the given columns and rows; cells zeroed, empty heap.
MiniFrad MakeTable(const std::vector<std::string>& names, const std::vector<int32_t>& kinds, int64_t rows,
                   const std::string& name = "T");

template <typename T>
void SetCell(MiniFrad& t, int64_t col, int64_t row, T value)
{
    memcpy(t.GetCTilePtr(row, col, 0), &value, sizeof value);
}

// Writes a text column's cells back to back at the end of the heap; nullopt is the NULL text.
void SetTexts(MiniFrad& t, int64_t col, const std::vector<std::optional<std::string>>& texts);

// Raw text cell slots.
void SetTextSlot(MiniFrad& t, int64_t col, int64_t row, uint64_t offset, uint16_t length);

// The 3-row INT, TEXT, DATETIME table: (1, "ab", 2024-05-20), (NULL, NULL, NULL), (-42, "", epoch).
MiniFrad MakeSample();

// A container holding `t` as its nine records.
Datapack ToContainer(const MiniFrad& t);

// A unique empty directory for file tests, removed by the destructor.
struct TempDir
{
    std::string path;
    TempDir();
    ~TempDir();
};

}  // namespace fixture
