// The image layout: worked examples byte for byte, and what the loader makes of damaged images.

#include "support/DatapackTestUtil.h"
#include "datapack/DatapackText.h"

#include <gtest/gtest.h>

// Builds a byte vector from int literals, each narrowed to char so values above 127 can be
// written.
static Bytes Hex(std::initializer_list<int> bytes)
{
    Bytes b;
    for (int x : bytes) b.push_back((char)x);
    return b;
}

// The exact image the container in WorkedExampleIs59Bytes must produce.
static const Bytes kExample59 = Hex({
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00,
    0x00, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73, 0x61, 0x62, 0x63,
});

TEST(DatapackImage, TypeNamesAndWidths)
{
    EXPECT_STREQ(DatapackDataStrings[0], "dt_none");
    EXPECT_STREQ(DatapackDataStrings[28], "dt_string_vector");
    EXPECT_STREQ(DatapackDataStrings[45], "dt_string_vector2D");
    EXPECT_STREQ(DatapackDataStrings[54], "dt_stream_vector");
    EXPECT_STREQ(DatapackDataStrings[58], "dt_last");
    // Element widths for ten consecutive numeric vector codes; the 2D codes at the same offsets
    // have the same widths.
    const uint64_t widths[] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    for (int i = 0; i < 10; i++)
    {
        EXPECT_EQ(DPElementWidth(dt_int8_vector + i), widths[i]);
        EXPECT_EQ(DPElementWidth(dt_int8_vector2D + i), widths[i]);
    }
}

TEST(DatapackImage, WorkedExampleIs59Bytes)
{
    Datapack dp;
    dp.AddInt32("n", 7);
    dp.AddString("s", "abc");
    // 8 for the count + 3 positions × 8 = 32 bytes of header, a 14-byte int32 record (1 + 8 + 1 +
    // 4) and a 13-byte string record (1 + 8 + 1 + 3): 59.
    EXPECT_EQ(dp.GetStreamSize(), 59u);
    EXPECT_EQ(ImageOf(dp), kExample59);
}

TEST(DatapackImage, EmptyContainerIs16Bytes)
{
    Datapack dp;
    // An empty image is a count of 0 followed by a single end position of 16.
    Bytes expected = Hex({0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ImageOf(dp), expected);
    Datapack outer;
    outer.AddStream("e", dp);
    // Nested as a stream value, the empty container takes exactly those 16 bytes.
    EXPECT_EQ(outer.GetRecordValueSize("e"), 16u);
}

TEST(DatapackImage, WorkedValueExamples)
{
    Datapack dp;
    dp.AddStringVector("sv", {"ab", "", "c"});
    dp.AddInt16Vector2D("i2", {{1, 2}, {3}});
    dp.AddStringVector2D("s2", {{"a", "bc"}, {"d"}});

    Bytes sv;
    PutU64(sv, 3);
    // A string vector holds its count, count + 1 offsets into the text, then the joined
    // characters: 8 + 32 + 3 = 43.
    for (uint64_t o : {0, 2, 2, 3}) PutU64(sv, o);
    PutBytes(sv, "abc", 3);
    Bytes i2;
    PutU64(i2, 2);
    PutU64(i2, 2);
    // A 2D numeric vector holds its row count, one count per row, then the elements packed
    // together: 24 + 3 × 2 = 30.
    PutU64(i2, 1);
    for (int16_t v : {1, 2, 3}) PutPod(i2, v);
    Bytes s2;
    PutU64(s2, 2);
    PutU64(s2, 2);
    PutU64(s2, 1);
    // A 2D string vector holds its row count and row lengths, then one offset list over all 3
    // strings, then their text: 24 + 32 + 4 = 60.
    for (uint64_t o : {0, 1, 3, 4}) PutU64(s2, o);
    PutBytes(s2, "abcd", 4);
    ASSERT_EQ(sv.size(), 43u);
    ASSERT_EQ(i2.size(), 30u);
    ASSERT_EQ(s2.size(), 60u);

    for (auto& [key, expected] : {std::pair{"sv", sv}, std::pair{"i2", i2}, std::pair{"s2", s2}})
    {
        DatapackBuffer* r = dp.GetRecord(key);
        ASSERT_TRUE(r);
        EXPECT_EQ(Bytes(r->GetValue(), r->GetValue() + r->GetValueSize()), expected) << key;
    }
}

TEST(DatapackImage, LoadThenSaveReproducesTheFile)
{
    TempDir dir;
    Datapack src;
    src.AddInt32("n", 7);
    src.AddString("s", std::string("a\0b", 3));
    src.AddDoubleVector("d", {1.5, -2});
    src.AddStringVector2D("t", {{"x"}, {}});
    Datapack inner;
    inner.AddUInt8("u", 9);
    src.AddStream("inner", inner);
    Bytes image = ImageOf(src);
    WriteFile(dir.File("in.dp"), image);

    for (bool view : {true, false})
    {
        Datapack dp(view);
        ASSERT_TRUE(dp.Read(dir.File("in.dp")));
        ASSERT_TRUE(dp.Save(dir.File("out.dp")));
        EXPECT_EQ(ReadFile(dir.File("out.dp")), image);
    }
}

// The loader and the image check on damaged images: each row gives what the load returns, how
// many records it keeps and what the image check says.
TEST(DatapackImage, DamagedImages)
{
    Bytes a = MakeRecord(dt_int32, "a", {7, 0, 0, 0});
    Bytes b = MakeRecord(dt_string, "bb", {'x', 'y'});
    Bytes good = MakeImage({a, b});
    // Offset of the last position (the end of the image) in a two-record image: 8 for the count +
    // 2 × 8.
    uint64_t lastPos = 8 + 8 * 2;

    struct Case
    {
        const char* name;
        Bytes image;
        bool loads;
        size_t records;
        bool valid;
    };
    std::vector<Case> cases;
    cases.push_back({"intact", good, true, 2, true});
    Bytes shortOne(good.begin(), good.end() - 1);
    cases.push_back({"truncated by one byte", shortOne, false, 1, false});
    Bytes plus = good;
    DPWriteU64(plus.data() + lastPos, good.size() + 1);
    cases.push_back({"last position + 1", plus, false, 1, false});
    Bytes minus = good;
    DPWriteU64(minus.data() + lastPos, good.size() - 1);
    // An end one byte short still loads both records, but the image check fails.
    cases.push_back({"last position - 1", minus, true, 2, false});
    Bytes huge = good;
    DPWriteU64(huge.data(), uint64_t(1) << 61);
    cases.push_back({"N = 2^61", huge, false, 0, false});
    Bytes beyond = good;
    // Offset 16 holds the second position, where record "bb" starts.
    DPWriteU64(beyond.data() + 16, 1000);
    cases.push_back({"a position beyond the end", beyond, false, 0, true});
    Bytes equal = good;
    // Setting it to 32, where record "a" starts, leaves "a" empty, so it is skipped and only "bb"
    // is kept.
    DPWriteU64(equal.data() + 16, 32);
    cases.push_back({"equal positions", equal, true, 1, true});
    Bytes bigKey = MakeImage({MakeRecord(dt_int32, "k", {1, 0, 0, 0})});
    // The key length sits one byte past the type code of the only record, which starts at 24.
    DPWriteU64(bigKey.data() + 24 + 1, UINT64_MAX - 7);
    cases.push_back({"K = 2^64 - 8", bigKey, true, 0, true});
    Bytes five = MakeImage({Bytes{5, 1, 0, 0, 0}, a});
    cases.push_back({"a 5-byte record", five, true, 1, true});
    Bytes code200 = MakeImage({MakeRecord(200, "z", {1})});
    cases.push_back({"type code 200", code200, true, 1, true});
    Bytes seven(good.begin(), good.begin() + 7);
    cases.push_back({"seven bytes", seven, false, 0, false});
    Bytes count62;
    PutU64(count62, uint64_t(1) << 62);
    Bytes vec62 =
        MakeImage({MakeRecord(dt_int64_vector, "v", count62), MakeRecord(dt_string_vector, "s", count62)});
    // The vectors claim 2^62 elements but hold only the 8-byte count.
    cases.push_back({"a vector count of 2^62 in an 8-byte value", vec62, true, 2, true});
    Bytes fallingValue;
    PutU64(fallingValue, 2);
    // The item offsets fall from 2 to 1.
    for (uint64_t o : {0, 2, 1}) PutU64(fallingValue, o);
    PutBytes(fallingValue, "abc", 3);
    Bytes falling = MakeImage({MakeRecord(dt_string_vector, "s", fallingValue),
                               MakeRecord(dt_stream_vector, "t", fallingValue),
                               MakeRecord(dt_buffer_vector, "b", fallingValue)});
    cases.push_back({"falling item offsets", falling, true, 3, true});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes copy = c.image;
        Datapack dp(true);
        EXPECT_EQ(dp.LoadStream(copy.data(), copy.size()), c.loads);
        EXPECT_EQ(dp.records.size(), c.records);
        EXPECT_EQ(Datapack::ValidateStream(copy.data(), copy.size()), c.valid);
        uint64_t expectedSize = 16;
        for (const DatapackBuffer& r : dp.records) expectedSize += r.size + 8;
        // Each kept record adds its bytes plus one 8-byte position to the 16-byte base.
        EXPECT_EQ(dp.GetStreamSize(), expectedSize);
        for (uint64_t i = 0; i < dp.records.size(); i++)
            dp.GetRecordKey(i), DatapackValueText(*dp.GetRecord(i), 0);

        // Values whose counts or offsets lie are refused by every reader, at once.
        std::vector<int64_t> v64 = {1};
        std::vector<std::string> strs = {"x"};
        std::vector<Datapack> items;
        std::vector<void*> ptrs;
        std::vector<uint64_t> sizes;
        if (dp.HasRecord("v"))
        {
            EXPECT_FALSE(dp.GetInt64Vector("v", v64));
        }
        if (dp.HasRecord("s"))
        {
            EXPECT_FALSE(dp.GetStringVector("s", strs));
            EXPECT_TRUE(strs.empty());
        }
        if (dp.HasRecord("t"))
        {
            EXPECT_FALSE(dp.GetStreamVector("t", items));
        }
        if (dp.HasRecord("b"))
        {
            EXPECT_FALSE(dp.GetBufferVector("b", ptrs, sizes));
        }
    }
}

TEST(DatapackImage, LoadKeepsRecordsBeforeDamageAndSkipsEmptyEntries)
{
    // N = 2, positions 32, 32, 52: record 0 is empty and skipped, record 1 is read from offset 32.
    Bytes r = MakeRecord(dt_string, "k", Bytes(10, 'q'));
    // 1 code byte + 8 key-length bytes + 1 key byte + 10 value bytes.
    ASSERT_EQ(r.size(), 20u);
    Bytes img;
    PutU64(img, 2);
    PutU64(img, 32);
    PutU64(img, 32);
    // The image needs 8 + 3 × 8 = 32 header bytes, so the record really starts at 32.
    PutU64(img, 52);
    img.insert(img.end(), r.begin(), r.end());
    Datapack dp(true);
    EXPECT_TRUE(dp.LoadStream(img.data(), img.size()));
    ASSERT_EQ(dp.records.size(), 1u);
    EXPECT_EQ(dp.GetRecordKey(0), "k");

    // Three records whose pos[2] lies beyond the data: record 0 only.
    Bytes three = MakeImage({r, r, r});
    // The header is 8 + 4 × 8 = 40 bytes, so this overwrites pos[2], the start of the third
    // record.
    DPWriteU64(three.data() + 8 + 16, 10000);
    Datapack dp3(false);
    // Record 1 would run past the data, so the load stops after record 0 and reports failure.
    EXPECT_FALSE(dp3.LoadStream(three.data(), three.size()));
    EXPECT_EQ(dp3.records.size(), 1u);

    // A count of 3 with 30 bytes of data leaves the container empty.
    Datapack dp4;
    dp4.AddInt8("x", 1);
    Bytes small(30, 0);
    // A count of 3 needs 40 header bytes, more than the 30 given.
    DPWriteU64(small.data(), 3);
    EXPECT_FALSE(dp4.LoadStream(small.data(), small.size()));
    EXPECT_EQ(dp4.records.size(), 0u);
    // This failed load still drops the earlier record "x".
    EXPECT_EQ(dp4.GetStreamSize(), 16u);
}

TEST(DatapackImage, TooShortInputKeepsThePreviousRecords)
{
    Datapack dp;
    dp.AddInt8("x", 1);
    char seven[7] = {};
    EXPECT_FALSE(dp.LoadStream(seven, 7));
    // Input shorter than 8 bytes and a null pointer both fail without touching the existing
    // records.
    EXPECT_FALSE(dp.LoadStream(nullptr, 100));
    EXPECT_TRUE(dp.HasRecord("x"));

    // Any block of 16 or more bytes whose count is 0 is an empty image.
    Bytes zeros(40, 0);
    EXPECT_TRUE(dp.LoadStream(zeros.data(), zeros.size()));
    EXPECT_EQ(dp.records.size(), 0u);
    EXPECT_EQ(dp.GetStreamSize(), 16u);
}

TEST(DatapackImage, DuplicateKeysLoadBothAndTheLaterWins)
{
    Bytes img = MakeImage({MakeRecord(dt_int8, "k", {1}), MakeRecord(dt_int8, "k", {2})});
    Datapack dp(true);
    ASSERT_TRUE(dp.LoadStream(img.data(), img.size()));
    EXPECT_EQ(dp.records.size(), 2u);
    // Both records are kept; look-ups by key find the later one.
    EXPECT_EQ(dp.GetRecordIndex("k"), 1);
    int8_t v = 0;
    EXPECT_TRUE(dp.GetInt8("k", v));
    EXPECT_EQ(v, 2);
    Datapack copy = dp.GetCopy();
    EXPECT_EQ(copy.records.size(), 2u);
    EXPECT_EQ(copy.GetRecordIndex("k"), 1);
    // The copy keeps both records in order, so its image is the same.
    EXPECT_EQ(ImageOf(copy), img);
}

TEST(DatapackImage, ViewContainerRecordsPointIntoTheData)
{
    Bytes img = kExample59;
    Datapack view(true);
    ASSERT_TRUE(view.LoadStream(img.data(), img.size()));
    EXPECT_EQ(view.storageMode, ViewRecords);
    // The first record starts right after the 32-byte header of a two-record image.
    EXPECT_EQ(view.GetRecord(0ul)->data, img.data() + 32);
    EXPECT_FALSE(view.GetRecord(0ul)->owns);

    Datapack owned(false);
    ASSERT_TRUE(owned.LoadStream(img.data(), img.size()));
    EXPECT_EQ(owned.storageMode, OwnedRecords);
    EXPECT_TRUE(owned.GetRecord(0ul)->owns);
    // The owned container holds its own copies, so zeroing the source leaves its values intact.
    img.assign(img.size(), 0);
    int32_t n = 0;
    EXPECT_TRUE(owned.GetInt32("n", n));
    EXPECT_EQ(n, 7);
}
