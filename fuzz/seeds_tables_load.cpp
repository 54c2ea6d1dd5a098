// Writes seed images for fuzz_tables_load: small tables of every column kind, a view, and the
// older format-code list.
#include "tables/MiniFrad.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Every column gets the name "c" plus its index, and its tile bytes are filled with a fixed
// pattern. Text columns also get an offset and a length pointing into one shared string heap.
MiniFrad Build(const std::vector<int32_t>& kinds, int64_t rows)
{
    MiniFrad t;
    t.Name = "seed";
    t.NbCols = (int64_t)kinds.size();
    t.NbRows = rows;
    t.ColTypes = kinds;
    for (size_t c = 0; c < kinds.size(); ++c) t.ColNames.push_back("c" + std::to_string(c));
    t.StorageKind = OwnBuffers;
    // ColFormat is indexed per column only after this first SyncMetadata; the second call follows
    // the format codes being set.
    t.SyncMetadata();
    for (size_t c = 0; c < kinds.size(); ++c)
        if (kinds[c] == ck_DateTime) t.ColFormat[c].Code = c % 2 ? "dd/mm/yy hh:mm ampm" : "";
    t.SyncMetadata();
    t.ResizeCTile((uint64_t)(rows * t.RowStride));
    // The byte pattern is i*37 truncated to 8 bits, e.g. i = 7 gives 259, stored as 3.
    for (int64_t i = 0; i < t.cTileSize; ++i) t.cTile[i] = (uint8_t)(i * 37);
    std::string heap;
    for (int64_t c = 0; c < t.NbCols; ++c)
    {
        if (t.StorageOf(c) != cs_Text) continue;
        for (int64_t r = 0; r < rows; ++r)
        {
            // Rows with r % 3 == 1 hold a single NUL byte; the others hold e.g. "text4" (5 bytes).
            std::string s = r % 3 == 1 ? std::string(1, '\0') : "text" + std::to_string(r);
            uint64_t off = heap.size();
            uint16_t len = (uint16_t)s.size();
            // Slot 0 takes the 8-byte heap offset and slot 1 the 2-byte length. Offsets keep
            // growing across columns: rows 0..2 give (0,5), (5,1), (6,5).
            memcpy(t.GetCTilePtr(r, c, 0), &off, 8);
            memcpy(t.GetCTilePtr(r, c, 1), &len, 2);
            heap += s;
        }
    }
    t.ResizeCMint(heap.size());
    // With no text columns the heap is empty and the copy is skipped.
    if (!heap.empty()) memcpy(t.cMint, heap.data(), heap.size());
    return t;
}

void Write(const std::string& dir, const std::string& name, const Datapack& dp)
{
    // Serialises with GetStreamSize and GetStream; a file that fails to open is skipped silently.
    std::vector<char> image(dp.GetStreamSize());
    dp.GetStream(image.data());
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(image.data(), 1, image.size(), f);
    fclose(f);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    std::string dir = argv[1];
    MiniFrad all = Build({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 3);
    Write(dir, "all_kinds", all.ToDatapack("", ""));
    Write(dir, "int_text_datetime", Build({ck_Int, ck_Text, ck_DateTime}, 5).ToDatapack("", ""));
    Write(dir, "view", all.GetViewDatapack(1, 3, "v"));
    Write(dir, "empty", Datapack(false));
    MiniFrad codes = Build({ck_DateTime, ck_Text}, 2);
    Datapack dp = codes.ToDatapack("", "");
    // The ColFormat string vector is added to the image after ToDatapack has built it.
    dp.AddStringVector("ColFormat", {"yyyy-mm-dd", ""});
    Write(dir, "format_codes", dp);
    return 0;
}
