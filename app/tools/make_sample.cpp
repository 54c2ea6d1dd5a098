// Writes a sample Datapack file: dpv_make_sample <path> [records]
// Without a count it writes one record of each kind the viewer lists and a small table; with a
// count it writes that many string records of about 100 bytes each (for load measurements).
// dpv_make_sample <path> media <rows> <image>... writes a table of image, file, 3-D object and
// text cells whose image cells name the given files in turn.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "blocks/ObjectCodes.h"
#include "datapack/Datapack.h"
#include "tables/MiniFrad.h"

// Values sit at the edges of their types, such as -1 in an Int8 and 18446744073709551615 (the
// largest uint64), so that their display can be checked.
static void AddSampleRecords(Datapack& dp)
{
    dp.AddString("title", "Datapack viewer sample");
    dp.AddInt32("count", 5);
    dp.AddInt8("negative", -1);
    dp.AddUInt64("big", 18446744073709551615ull);
    dp.AddFloat("ratio", 1.5f);
    dp.AddDouble("pi", 3.141592653589793);
    dp.AddInt32Vector("primes", {2, 3, 5, 7, 11, 13});
    dp.AddStringVector("names", {"Ada", "Grace", "Edsger"});
    dp.AddDoubleVector2D("matrix", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const unsigned char bytes[] = {0x0A, 0xFF, 0x10, 0x00, 0x7F};
    dp.AddBuffer("bytes", bytes, sizeof(bytes));

    // Added below as one record, "place", whose value is a whole Datapack holding its own two
    // records.
    Datapack inner(false);
    inner.AddString("city", "Lisbon");
    inner.AddFloatVector("position", {38.72f, -9.14f});
    dp.AddStream("place", inner);

    // Two sub-packs, indexed 0 and 1, become the single record "items".
    std::vector<Datapack> items;
    for (int i = 0; i < 2; i++)
    {
        Datapack item(false);
        item.AddInt32("index", i);
        item.AddString("label", "item " + std::to_string(i));
        items.push_back(std::move(item));
    }
    dp.AddStreamVector("items", items);

    std::vector<int32_t> kinds = {ck_Text, ck_Int, ck_Float, ck_BigInt, ck_DateTime};
    // Each row has one cell per entry of kinds and of the column names, five in all; Earth's empty
    // date shows a blank cell in a date-time column.
    std::vector<std::vector<std::string>> rows = {
        {"Mercury", "0", "0.387", "57909050", "1974-03-29 20:47:00"},
        {"Venus", "0", "0.723", "108208000", "1962-12-14 19:59:28"},
        {"Earth", "1", "1.0", "149598023", ""},
        {"Mars", "2", "1.524", "227939200", "1965-07-15 01:00:57"},
        {"Jupiter", "95", "5.204", "778570000", "1973-12-04 02:25:00"},
        {"Saturn", "146", "9.583", "1433530000", "1979-09-01 16:29:00"},
        {"Uranus", "28", "19.19", "2870972000", "1986-01-24 17:59:47"},
        {"Neptune", "16", "30.07", "4500000000", "1989-08-25 03:56:36"},
    };
    MiniFrad planets =
        MiniFrad::GenMiniFrad("Planets", kinds, rows, {"name", "moons", "au", "km", "first flyby"});
    planets.AddToDatapack(dp);
}

// Returns false as soon as an image path does not fit its code, and then no table is added.
static bool AddMediaTable(Datapack& dp, long rows, const std::vector<std::string>& images)
{
    std::vector<std::string> codes;
    for (const std::string& path : images)
    {
        Blocks::ImageCodeData d;
        d.id = 1, d.x1 = 1, d.y1 = 1, d.width = 1, d.height = 1;
        d.path = path;
        // Sized to the header plus the path and one more byte, pre-filled with spaces, for
        // WriteMetadata and WritePath to fill.
        std::string code(Blocks::ImageCodeHeaderSize + path.size() + 1, ' ');
        if (!d.WriteMetadata(code.data()) || !d.WritePath(code.data())) return false;
        codes.push_back(code);
    }
    std::vector<std::vector<std::string>> cells;
    // Row r names image r mod the number of images; with two images, rows 0, 2 and 4 use the
    // first.
    for (long r = 0; r < rows; r++)
        cells.push_back({codes[size_t(r) % codes.size()], "/docs/report" + std::to_string(r) + ".pdf",
                         Blocks::MakeObjCode("mesh.obj", "", ""), "row " + std::to_string(r)});
    return MiniFrad::GenMiniFrad("Media", {ck_Image, ck_File, ck_3DObject, ck_Text}, cells,
                                 {"image", "file", "object", "note"})
        .AddToDatapack(dp);
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <path> [records]\n", argv[0]);
        return 2;
    }
    Datapack dp(false);
    // The media form needs at least one image; with fewer arguments, "media" is read as a record
    // count.
    if (argc > 4 && std::string(argv[2]) == "media")
    {
        if (!AddMediaTable(dp, std::strtol(argv[3], nullptr, 10),
                           std::vector<std::string>(argv + 4, argv + argc)))
        {
            fprintf(stderr, "an image path does not fit an image code\n");
            return 1;
        }
    }
    else if (argc > 2)
    {
        // A count that is not a number gives 0, so an empty file is written.
        long n = std::strtol(argv[2], nullptr, 10);
        const std::string filler(64, 'x');
        for (long i = 0; i < n; i++)
        {
            char key[32];
            // Keys are zero-padded to eight digits, so they sort in index order up to 99999999.
            snprintf(key, sizeof(key), "record_%08ld", i);
            dp.AddString(key, filler + std::to_string(i));
        }
    }
    else
    {
        AddSampleRecords(dp);
    }
    // A failed save leaves exit code 1, the same code as a bad image path; the usage error returns
    // 2.
    if (!dp.Save(argv[1]))
    {
        fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
