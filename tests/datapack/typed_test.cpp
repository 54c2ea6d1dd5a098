// Every typed value round-trips in every storage mode, and through a saved and reloaded image.

#include "support/DatapackTestUtil.h"

#include <cmath>

#include <gtest/gtest.h>

// The four ways SetUp can back the Datapack under test.
enum class Mode
{
    Owned,
    Buffer,
    File,
    CallerMemory
};

struct ModeName
{
    std::string operator()(const testing::TestParamInfo<Mode>& i) const
    {
        // The array is indexed by the enum's integer value, so its order must match the
        // declaration order of Mode.
        const char* names[] = {"Owned", "Buffer", "File", "CallerMemory"};
        return names[(int)i.param];
    }
};

class DatapackTyped : public testing::TestWithParam<Mode>
{
protected:
    // dir supplies the backing file for Mode::File, and memory is the 4096-byte block for
    // Mode::CallerMemory. Members are destroyed in reverse order, so dp goes before either of
    // them.
    TempDir dir;
    Bytes memory = Bytes(4096);
    Datapack dp;

    // Owned leaves dp with no pre-allocation. The other modes pre-allocate three records: in an
    // internal buffer when given an empty path, in a file, or in the caller's block. The later
    // adds to "i32", "s" and "v" then replace them with other sizes. An ASSERT failure here ends
    // the test before its body runs.
    void SetUp() override
    {
        // A pre-allocated record of each kind that the adds below then overwrite or resize.
        std::vector<DatapackAllocEntry> entries = {
            {"i32", dt_int32, 0}, {"s", dt_string, 2}, {"v", dt_int16_vector, 8}};
        uint64_t len = memory.size();
        switch (GetParam())
        {
            case Mode::Owned:
                break;
            case Mode::Buffer:
                ASSERT_TRUE(dp.PreAllocate(entries, std::string()));
                break;
            case Mode::File:
                ASSERT_TRUE(dp.PreAllocate(entries, dir.File("t.dp")));
                break;
            case Mode::CallerMemory:
                ASSERT_TRUE(dp.PreAllocate(entries, memory.data(), len));
                break;
        }
    }

    // The image the container serializes to, loaded again (by view) for checking.
    Datapack Reloaded(Bytes& keep)
    {
        keep = ImageOf(dp);
        EXPECT_TRUE(Datapack::ValidateStream(keep.data(), keep.size()));
        Datapack back(true);
        EXPECT_TRUE(back.LoadStream(keep.data(), keep.size()));
        return back;
    }
};

// Runs each TEST_P once per mode, and ModeName turns the mode into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Modes, DatapackTyped,
                         testing::Values(Mode::Owned, Mode::Buffer, Mode::File, Mode::CallerMemory),
                         ModeName());

// Adds one record per typed adder, using edge values: the integer extremes, negative zero, strings
// with an embedded NUL and a quote, empty vectors and rows, nested containers, and a null buffer
// pointer. In the image modes, "i32", "s" and "v" land on the pre-allocated records. "v" grows
// from 8 bytes to 8 + 3*2 = 14.
static void AddAll(Datapack& dp)
{
    dp.AddBool("b", true);
    dp.AddChar("c", 'q');
    dp.AddInt8("i8", -128);
    dp.AddUInt8("u8", 255);
    dp.AddInt16("i16", -32768);
    dp.AddUInt16("u16", 65535);
    dp.AddInt32("i32", INT32_MIN);
    dp.AddUInt32("u32", UINT32_MAX);
    dp.AddInt64("i64", INT64_MIN);
    dp.AddUInt64("u64", UINT64_MAX);
    dp.AddFloat("f", -0.1f);
    dp.AddDouble("d", 1e300);
    dp.AddString("s", std::string("x\0y\"", 4));
    dp.AddString("empty", "");
    dp.AddBuffer("buf", "\x01\x00\x02", 3);
    dp.AddInt8Vector("v8", {-1, 0, 1});
    dp.AddUInt8Vector("vu8", {});
    dp.AddInt16Vector("v", {1, -2, 3});
    dp.AddUInt16Vector("vu16", {65535});
    dp.AddInt32Vector("v32", {1, -2, 3});
    dp.AddUInt32Vector("vu32", {7, 8});
    dp.AddInt64Vector("v64", {INT64_MIN, INT64_MAX});
    dp.AddUInt64Vector("vu64", {UINT64_MAX});
    dp.AddFloatVector("vf", {1.5f, -0.f});
    dp.AddDoubleVector("vd", {2.25});
    dp.AddStringVector("vs", {"ab", "", std::string("c\0", 2)});
    dp.AddInt32Vector2D("m32", {{1, 2}, {}, {3}});
    dp.AddDoubleVector2D("md", {{0.5}});
    dp.AddUInt8Vector2D("mu8", {});
    dp.AddStringVector2D("ms", {{"a", "bc"}, {}, {"", "d"}});
    Datapack inner;
    inner.AddInt8("x", 5);
    dp.AddStream("nested", inner);
    // items[0] stays empty, so an empty nested container also round-trips.
    std::vector<Datapack> items(2);
    items[1].AddString("y", "z");
    dp.AddStreamVector("items", items);
    const char* p1 = "abc";
    // The sizes pair element by element with ptrs. The null pointer has size 0, and the last entry
    // stores only the first byte 'a' of "abc".
    std::vector<void*> ptrs = {(void*)p1, nullptr, (void*)p1};
    dp.AddBufferVector("bufs", ptrs, {3, 0, 1});
}

// Reads every record written by AddAll back through the matching getter and compares. It runs on
// both the live container and the reloaded one.
static void CheckAll(Datapack& dp)
{
    bool b = false;
    EXPECT_TRUE(dp.GetBool("b", b) && b);
    uint8_t asByte = 0;
    // GetUInt8 also accepts the bool record and reads it as 1.
    EXPECT_TRUE(dp.GetUInt8("b", asByte));
    EXPECT_EQ(asByte, 1);
    char c = 0;
    EXPECT_TRUE(dp.GetChar("c", c) && c == 'q');
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    EXPECT_TRUE(dp.GetInt8("i8", i8) && i8 == -128);
    EXPECT_TRUE(dp.GetUInt8("u8", u8) && u8 == 255);
    EXPECT_TRUE(dp.GetInt16("i16", i16) && i16 == -32768);
    EXPECT_TRUE(dp.GetUInt16("u16", u16) && u16 == 65535);
    EXPECT_TRUE(dp.GetInt32("i32", i32) && i32 == INT32_MIN);
    EXPECT_TRUE(dp.GetUInt32("u32", u32) && u32 == UINT32_MAX);
    EXPECT_TRUE(dp.GetInt64("i64", i64) && i64 == INT64_MIN);
    EXPECT_TRUE(dp.GetUInt64("u64", u64) && u64 == UINT64_MAX);
    EXPECT_TRUE(dp.GetFloat("f", f) && f == -0.1f);
    EXPECT_TRUE(dp.GetDouble("d", d) && d == 1e300);
    std::string s;
    EXPECT_TRUE(dp.GetString("s", s));
    EXPECT_EQ(s, std::string("x\0y\"", 4));
    EXPECT_TRUE(dp.GetString("empty", s));
    EXPECT_EQ(s, "");
    AppCore::CharBuffer buf;
    EXPECT_TRUE(dp.GetBuffer("buf", buf));
    EXPECT_EQ(buf.size, 3u);
    EXPECT_EQ(memcmp(buf.data, "\x01\x00\x02", 3), 0);

    std::vector<int8_t> v8;
    // vu8 starts non-empty, so the check shows the getter clears the output for a stored empty
    // vector.
    std::vector<uint8_t> vu8 = {9};
    std::vector<int16_t> v16;
    std::vector<uint16_t> vu16;
    std::vector<int32_t> v32;
    std::vector<uint32_t> vu32;
    std::vector<int64_t> v64;
    std::vector<uint64_t> vu64;
    std::vector<float> vf;
    std::vector<double> vd;
    std::vector<std::string> vs;
    EXPECT_TRUE(dp.GetInt8Vector("v8", v8));
    EXPECT_EQ(v8, (std::vector<int8_t>{-1, 0, 1}));
    EXPECT_TRUE(dp.GetUInt8Vector("vu8", vu8));
    EXPECT_TRUE(vu8.empty());
    EXPECT_TRUE(dp.GetInt16Vector("v", v16));
    EXPECT_EQ(v16, (std::vector<int16_t>{1, -2, 3}));
    EXPECT_TRUE(dp.GetUInt16Vector("vu16", vu16));
    EXPECT_EQ(vu16, (std::vector<uint16_t>{65535}));
    EXPECT_TRUE(dp.GetInt32Vector("v32", v32));
    EXPECT_EQ(v32, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_TRUE(dp.GetUInt32Vector("vu32", vu32));
    EXPECT_EQ(vu32, (std::vector<uint32_t>{7, 8}));
    EXPECT_TRUE(dp.GetInt64Vector("v64", v64));
    EXPECT_EQ(v64, (std::vector<int64_t>{INT64_MIN, INT64_MAX}));
    EXPECT_TRUE(dp.GetUInt64Vector("vu64", vu64));
    EXPECT_EQ(vu64, (std::vector<uint64_t>{UINT64_MAX}));
    EXPECT_TRUE(dp.GetFloatVector("vf", vf));
    ASSERT_EQ(vf.size(), 2u);
    EXPECT_EQ(vf[0], 1.5f);
    EXPECT_TRUE(std::signbit(vf[1]));
    EXPECT_TRUE(dp.GetDoubleVector("vd", vd));
    EXPECT_EQ(vd, (std::vector<double>{2.25}));
    EXPECT_TRUE(dp.GetStringVector("vs", vs));
    EXPECT_EQ(vs, (std::vector<std::string>{"ab", "", std::string("c\0", 2)}));

    std::vector<std::vector<int32_t>> m32;
    std::vector<std::vector<double>> md;
    // Like vu8, the pre-filled mu8 shows a stored 2-D vector with no rows clears the output.
    std::vector<std::vector<uint8_t>> mu8 = {{1}};
    std::vector<std::vector<std::string>> ms;
    EXPECT_TRUE(dp.GetInt32Vector2D("m32", m32));
    EXPECT_EQ(m32, (std::vector<std::vector<int32_t>>{{1, 2}, {}, {3}}));
    EXPECT_TRUE(dp.GetDoubleVector2D("md", md));
    EXPECT_EQ(md, (std::vector<std::vector<double>>{{0.5}}));
    EXPECT_TRUE(dp.GetUInt8Vector2D("mu8", mu8));
    EXPECT_TRUE(mu8.empty());
    EXPECT_TRUE(dp.GetStringVector2D("ms", ms));
    EXPECT_EQ(ms, (std::vector<std::vector<std::string>>{{"a", "bc"}, {}, {"", "d"}}));

    Datapack inner;
    EXPECT_TRUE(dp.GetStream("nested", inner));
    EXPECT_TRUE(inner.GetInt8("x", i8) && i8 == 5);
    std::vector<Datapack> items;
    EXPECT_TRUE(dp.GetStreamVector("items", items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].records.size(), 0u);
    EXPECT_TRUE(items[1].GetString("y", s) && s == "z");
    std::vector<void*> ptrs;
    std::vector<uint64_t> sizes;
    // The pointer form returns one address and size per element, with null for the size-0 entry.
    // The CharBuffer form below returns copies.
    EXPECT_TRUE(dp.GetBufferVector("bufs", ptrs, sizes));
    EXPECT_EQ(sizes, (std::vector<uint64_t>{3, 0, 1}));
    ASSERT_EQ(ptrs.size(), 3u);
    EXPECT_EQ(ptrs[1], nullptr);
    EXPECT_EQ(memcmp(ptrs[0], "abc", 3), 0);
    std::vector<AppCore::CharBuffer> copies;
    EXPECT_TRUE(dp.GetBufferVector("bufs", copies));
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].size, 0u);
    EXPECT_EQ(copies[2].size, 1u);
    EXPECT_EQ(copies[2].data[0], 'a');
}

TEST_P(DatapackTyped, EveryValueRoundTrips)
{
    AddAll(dp);
    CheckAll(dp);
    Bytes keep;
    Datapack back = Reloaded(keep);
    CheckAll(back);
    // The file's bytes equal the freshly serialized image and pass file validation. This means
    // each add has reached the file by the time it returns.
    if (GetParam() == Mode::File)
    {
        // The file itself always holds the current image.
        EXPECT_EQ(ReadFile(dir.File("t.dp")), keep);
        EXPECT_TRUE(Datapack::Validate(dir.File("t.dp")));
    }
    // Replacing with other sizes and codes keeps the image consistent.
    dp.AddString("i32", "now a string");
    dp.AddInt64Vector("v", {});
    dp.AddInt8("s", 1);
    std::string s;
    EXPECT_TRUE(dp.GetString("i32", s));
    EXPECT_EQ(s, "now a string");
    Datapack again = Reloaded(keep);
    int8_t i8 = 0;
    EXPECT_TRUE(again.GetInt8("s", i8) && i8 == 1);
}

// In caller memory, storageMode reports ImageInCallerMemory, and adds leave the caller's bytes
// untouched. The replaced "i32" keeps index 0 but now owns its bytes.
TEST(DatapackTypedRules, CallerMemoryIsNeverWrittenByAdds)
{
    Bytes memory(256);
    uint64_t len = memory.size();
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"i32", dt_int32, 0}, {"s", dt_string, 2}}, memory.data(), len));
    EXPECT_EQ(dp.storageMode, ImageInCallerMemory);
    Bytes before = memory;
    dp.AddInt32("i32", 42);
    dp.AddString("new", "x");
    EXPECT_EQ(memory, before);
    int32_t v = 0;
    EXPECT_TRUE(dp.GetInt32("i32", v) && v == 42);
    EXPECT_EQ(dp.GetRecordKey(0), "i32");  // replaced in its place
    EXPECT_TRUE(dp.GetRecord(0ul)->owns);
}

// A container built with true is a view, and every add is a no-op. AddBuffer returns null, no
// records appear, PreAllocate fails, and the stream size stays at 16, the size of an empty
// container.
TEST(DatapackTypedRules, ViewContainerAddsNothing)
{
    Datapack view(true);
    view.AddInt32("x", 1);
    view.AddString("s", "a");
    view.AddInt32Vector("v", {1});
    view.AddInt32Vector2D("m", {{1}});
    std::vector<Datapack> items(1);
    view.AddStreamVector("sv", items);
    EXPECT_EQ(view.AddBuffer("b", 4), nullptr);
    EXPECT_EQ(view.records.size(), 0u);
    EXPECT_EQ(view.GetStreamSize(), 16u);
    EXPECT_FALSE(view.PreAllocate({{"a", dt_int8, 1}}, std::string()));
    EXPECT_FALSE(view.HasRecord("x"));
}

TEST(DatapackTypedRules, GettersCheckCodeAndExactWidth)
{
    Datapack dp;
    dp.AddInt32("x", 1);
    // Adding the same key again replaces the record instead of adding one. Only one record is
    // counted in the expected stream size: 16 + 8 + 1 + 9 + 8 = 42.
    dp.AddDouble("x", 2.5);
    EXPECT_EQ(dp.records.size(), 1u);
    EXPECT_EQ(dp.GetRecord(0ul)->GetType(), dt_double);
    EXPECT_EQ(dp.GetStreamSize(), 16u + 8 + 1 + 9 + 8);

    int64_t i64 = 77;
    // A double record refuses GetInt64, and the output keeps its earlier 77.
    EXPECT_FALSE(dp.GetInt64("x", i64));
    EXPECT_EQ(i64, 77);

    // A code-5 record whose value holds 2 bytes: refused, not copied in part.
    DatapackBuffer two("short", dt_int32, 2);
    two.SetValue("\1\1");
    dp.AddRecord(two);
    int32_t i32 = -5;
    EXPECT_FALSE(dp.GetInt32("short", i32));
    EXPECT_EQ(i32, -5);
    // A uint8 record with an empty value: GetBool fails on it.
    DatapackBuffer none("flag", dt_uint8, 0);
    dp.AddRecord(none);
    bool b = true;
    EXPECT_FALSE(dp.GetBool("flag", b));

    std::vector<int32_t> out = {4};
    dp.AddUInt32Vector("u", {1});
    // A uint32 vector is not read as int32, and the output keeps its old contents. The 2-D getter
    // below likewise leaves the single old row.
    EXPECT_FALSE(dp.GetInt32Vector("u", out));
    EXPECT_EQ(out, std::vector<int32_t>{4});
    std::vector<std::vector<int32_t>> rows = {{4}};
    dp.AddUInt32Vector2D("u2", {{1}});
    EXPECT_FALSE(dp.GetInt32Vector2D("u2", rows));
    EXPECT_EQ(rows.size(), 1u);
}

TEST(DatapackTypedRules, BuffersAndReservedSpace)
{
    Datapack dp;
    // A zero-length buffer is stored, but reading it fails. GetBufferPtr returns null and sets len
    // to 0, and the starting value 99 shows len is written.
    dp.AddBuffer("e", nullptr, 0);
    AppCore::CharBuffer out;
    EXPECT_FALSE(dp.GetBuffer("e", out));
    uint64_t len = 99;
    EXPECT_EQ(dp.GetBufferPtr("e", len), nullptr);
    EXPECT_EQ(len, 0u);

    // Reserving zero bytes returns the record's end, data + size, which is where its value would
    // end.
    char* zero = dp.AddBuffer("z", 0);
    DatapackBuffer* r = dp.GetRecord("z");
    EXPECT_EQ(zero, r->data + r->size);

    // AddBuffer(key, n) reserves n bytes in the record and returns where to write them.
    // GetBufferPtr later returns that same address and length 5.
    char* at = dp.AddBuffer("big", 5);
    memcpy(at, "hello", 5);
    char dst[5];
    EXPECT_TRUE(dp.GetBuffer("big", dst));
    EXPECT_EQ(memcmp(dst, "hello", 5), 0);
    EXPECT_EQ(dp.GetBufferPtr("big", len), at);
    EXPECT_EQ(len, 5u);

    // Reserving in an image returns the address inside the image.
    Datapack img;
    // With an empty path, PreAllocate places records in imageBuffer, so the reserved 4 bytes lie
    // wholly inside it.
    ASSERT_TRUE(img.PreAllocate({}, std::string()));
    char* p = img.AddBuffer("blk", 4);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p, img.imageBuffer.data);
    EXPECT_LE(p + 4, img.imageBuffer.data + img.imageBuffer.size);
}

TEST(DatapackTypedRules, BufferVectorWithUnequalArraysStoresNothing)
{
    Datapack dp;
    const char* a = "ab";
    std::vector<void*> ptrs = {(void*)a};
    dp.AddBufferVector("k", ptrs, {2});
    std::vector<void*> two = {(void*)a, (void*)a};
    // Two pointers with three sizes store nothing, so the earlier single 2-byte buffer is what
    // remains.
    dp.AddBufferVector("k", two, {1, 1, 1});
    std::vector<uint64_t> sizes;
    std::vector<void*> out;
    EXPECT_TRUE(dp.GetBufferVector("k", out, sizes));
    EXPECT_EQ(sizes, std::vector<uint64_t>{2});
}
