// The text into which the viewer prints a container's records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/TUI_Viewer.h"
#include "datapack/Datapack.h"

using AppCore::DPViewer;

// Passes 0 as the second argument; with it, the expected texts start each top-level key line at
// column zero and indent its value by four spaces.
static std::string Print(Datapack& dp) { return DPViewer::PrintRecords(dp, 0); }

static void AddRaw(Datapack& dp, const std::string& key, DatapackDataType code, const std::string& value)
{
    // Builds the record from any type code and byte count, even when they disagree, so cases such
    // as a 3-byte dt_int64 or an all-zero dt_mat4 can be stored.
    DatapackBuffer record(key, code, value.size());
    // Copies only when there are bytes, so the empty-buffer case adds a zero-size record without a
    // copy.
    if (!value.empty()) memcpy(record.GetValue(), value.data(), value.size());
    dp.AddRecord(record);
}

TEST(ViewerText, ScalarsAndStrings)
{
    struct Case
    {
        const char* name;
        void (*add)(Datapack&);
        const char* text;
    } cases[] = {
        {"int32", [](Datapack& d) { d.AddInt32("count", 5); },
         "Key: \"count\", Type: dt_int32, Value Size: 4 bytes\n    5\n\n"},
        {"int8 FF", [](Datapack& d) { d.AddInt8("a", int8_t(-1)); },
         "Key: \"a\", Type: dt_int8, Value Size: 1 bytes\n    -1\n\n"},
        {"uint8 FF", [](Datapack& d) { d.AddUInt8("a", 255); },
         "Key: \"a\", Type: dt_uint8, Value Size: 1 bytes\n    255\n\n"},
        {"float", [](Datapack& d) { d.AddFloat("f", 1.5f); },
         "Key: \"f\", Type: dt_float, Value Size: 4 bytes\n    1.500000\n\n"},
        {"string", [](Datapack& d) { d.AddString("s", "hi there"); },
         "Key: \"s\", Type: dt_string, Value Size: 8 bytes\n    \"hi there\"\n\n"},
        {"vector",
         [](Datapack& d) {
             // The expected 14 bytes are three 2-byte elements plus 8 more; the empty double
             // vector below shows those 8 bytes alone.
             d.AddInt16Vector("v", {1, -2, 3});
         },
         "Key: \"v\", Type: dt_int16_vector, Value Size: 14 bytes\n    { 1, -2, 3 }\n\n"},
        {"empty vector", [](Datapack& d) { d.AddDoubleVector("v", {}); },
         "Key: \"v\", Type: dt_double_vector, Value Size: 8 bytes\n    {  }\n\n"},
        {"mat4 has no value text", [](Datapack& d) { AddRaw(d, "m", dt_mat4, std::string(64, '\0')); },
         "Key: \"m\", Type: dt_mat4, Value Size: 64 bytes\n    \n\n"},
        {"short scalar", [](Datapack& d) { AddRaw(d, "s", dt_int64, "abc"); },
         "Key: \"s\", Type: dt_int64, Value Size: 3 bytes\n    \n\n"},
        {"buffer", [](Datapack& d) { AddRaw(d, "b", dt_buffer, std::string("\x0A\xFF\x10", 3)); },
         "Key: \"b\", Type: dt_buffer, Value Size: 3 bytes\n    [Buffer of Size 3 ]:\n0A FF 10 \n\n\n"},
        {"empty buffer", [](Datapack& d) { AddRaw(d, "b", dt_buffer, ""); },
         "Key: \"b\", Type: dt_buffer, Value Size: 0 bytes\n    [Buffer of Size 0 ]:\n\n\n\n"},
    };
    // Each case gets a fresh container, so the printed text holds exactly that one record.
    for (const Case& c : cases)
    {
        Datapack dp(false);
        c.add(dp);
        EXPECT_EQ(Print(dp), c.text) << c.name;
    }
}

TEST(ViewerText, NestedContainersAndTwoDimensionalValues)
{
    Datapack inner(false);
    inner.AddInt32Vector2D("grid", {{1, 2}, {3}});
    Datapack outer(false);
    outer.AddStream("inner", inner);
    std::string text = Print(outer);
    // The nested record's key line is indented four spaces, one level deeper than the outer
    // record.
    EXPECT_THAT(text, testing::HasSubstr("\n    Key: \"grid\", Type: dt_int32_vector2D, Value Size: "));
    // Rows of the 2D value sit at twelve spaces, and the closing brace sits at eight.
    EXPECT_THAT(text, testing::EndsWith(" bytes\n"
                                        "            { \n"
                                        "            { 1, 2 }\n"
                                        "            { 3 }\n"
                                        "        }\n\n\n\n"));

    Datapack a(false), b(false);
    a.AddUInt8("x", 1);
    b.AddUInt8("y", 2);
    std::vector<Datapack> items;
    items.push_back(std::move(a));
    items.push_back(std::move(b));
    Datapack list(false);
    // Each element of a stream vector prints under a banner with its index, followed by its
    // records indented one level.
    list.AddStreamVector("items", items);
    std::string listed = Print(list);
    EXPECT_THAT(listed,
                testing::HasSubstr("\n\n    ------------ [0] ------------\n\n"
                                   "    Key: \"x\", Type: dt_uint8, Value Size: 1 bytes\n        1\n\n"
                                   "    ------------ [1] ------------\n\n"));
}

TEST(ViewerText, InvalidRecordsPrintEmptyLines)
{
    // An image whose second record carries the type code 60, which no record type has.
    std::string good =
        std::string("\x05", 1) + std::string("\x02\0\0\0\0\0\0\0", 8) + "ok" + std::string("\x01\0\0\0", 4);
    // With the existing comment, only the good record is expected to print as a full record; the
    // bad one adds just an empty line.
    std::string bad = std::string("\x3C", 1) + std::string("\x01\0\0\0\0\0\0\0", 8) + "b" + "xyz";
    auto u64 = [](uint64_t v) { return std::string((const char*)&v, 8); };
    // The header is the count plus three 8-byte offsets, 32 bytes, so p0 = 32. The good record is
    // 1 + 8 + 2 + 4 = 15 bytes, so p1 = 47. The bad record is 1 + 8 + 1 + 3 = 13 bytes, so p2 =
    // 60, the end of the image.
    uint64_t p0 = 8 * 2 + 16, p1 = p0 + good.size(), p2 = p1 + bad.size();
    std::string image = u64(2) + u64(p0) + u64(p1) + u64(p2) + good + bad;
    Datapack dp(false);
    ASSERT_TRUE(dp.LoadStream(image.data(), image.size()));
    ASSERT_EQ(dp.records.size(), 2u);
    EXPECT_EQ(Print(dp), "Key: \"ok\", Type: dt_int32, Value Size: 4 bytes\n    1\n\n\n");
}

TEST(ViewerText, LargeBuffersAndDeepNestingAreCapped)
{
    Datapack dp(false);
    // Ten bytes past the cap, so the tail marker must report exactly 10.
    std::string big(DPViewer::kMaxHexBytes + 10, '\x01');
    AddRaw(dp, "big", dt_buffer, big);
    std::string text = Print(dp);
    EXPECT_THAT(text, testing::HasSubstr("01 ... [10 more bytes]\n"));
    // Each shown byte prints as three characters ("01 "), plus 200 characters of slack for the
    // header and marker.
    EXPECT_LT(text.size(), DPViewer::kMaxHexBytes * 3 + 200);

    Datapack nest(false);
    nest.AddInt32("leaf", 1);
    // Wraps the leaf kMaxDepth + 5 times, so it sits well past the depth cap and its key must
    // never reach the text.
    for (int i = 0; i < DPViewer::kMaxDepth + 5; i++)
    {
        Datapack up(false);
        up.AddStream("level", nest);
        // The wrapper becomes the outermost container for the next pass.
        nest = std::move(up);
    }
    std::string deep = Print(nest);
    EXPECT_THAT(deep, testing::HasSubstr("[nesting too deep]\n"));
    EXPECT_THAT(deep, testing::Not(testing::HasSubstr("leaf")));
}

// Wide numbers print hundreds of characters per stored byte: each value's text stops near the
// cap and counts what it left out, whatever the shape of the vector.
TEST(ViewerText, LongVectorsAreCappedWithACountOfTheRest)
{
    const double wide = 1.797e308;  // 316 characters as "%f"
    // Uncapped, the wide vector alone would print about 400000 × 316 ≈ 126 million characters.
    const size_t n = 400000;
    Datapack dp(false);
    dp.AddDoubleVector("wide", std::vector<double>(n, wide));
    dp.AddStringVector("names", std::vector<std::string>(n, "name"));
    dp.AddDoubleVector2D("row", {std::vector<double>(n, wide)});
    dp.AddInt8Vector2D("rows", std::vector<std::vector<int8_t>>(n, {1, 2}));
    dp.AddInt32Vector("short", {1, 2, 3});
    const struct
    {
        const char* key;
        const char* ending;
    } cases[] = {
        {"wide", " more elements] }"},
        {"names", " more elements] }"},
        {"row", " more elements] }\n    }"},
        {"rows", " more rows]\n    }"},
    };
    for (const auto& c : cases)
    {
        Datapack one(false);
        // Copies one record into its own container, so the cap marker and the counts below refer
        // to that value only.
        one.AddRecord(*dp.GetRecord(c.key));
        std::string text = Print(one);
        EXPECT_LT(text.size(), DPViewer::kMaxValueChars + 1000) << c.key;
        EXPECT_THAT(text, testing::HasSubstr(c.ending)) << c.key;
        // The count and the elements shown add up to the whole (the header line holds two commas).
        size_t open = text.rfind("... ["), close = text.find(' ', open + 5);
        ASSERT_NE(open, std::string::npos) << c.key;
        uint64_t left = std::stoull(text.substr(open + 5, close - open - 5));
        // The "rows" case counts printed lines, less the 5 newlines that are not rows; the other
        // cases count separators, less the header's two commas.
        uint64_t shown = c.key == std::string("rows") ? std::count(text.begin(), text.end(), '\n') - 5
                                                      : std::count(text.begin(), text.end(), ',') - 2;
        // Elements shown plus the reported remainder must equal all n elements, whatever the
        // vector's shape.
        EXPECT_EQ(shown + left, n) << c.key;
    }
    Datapack one(false);
    one.AddRecord(*dp.GetRecord("short"));
    // A vector well under the cap prints in full with no marker.
    EXPECT_THAT(Print(one), testing::HasSubstr("    { 1, 2, 3 }\n"));
}
