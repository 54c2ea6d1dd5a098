// Vector and 2-D vector values: layouts, element access and values whose counts lie.

#include "support/DatapackTestUtil.h"

#include <gtest/gtest.h>

// Elements inside records are not aligned.
template <typename T>
static T At(const void* p)
{
    T v;
    memcpy(&v, p, sizeof(T));
    return v;
}

static Bytes ValueOf(Datapack& dp, const std::string& key)
{
    // The record must exist, since the result of GetRecord is dereferenced unchecked. The copy
    // covers only the value, without code or key.
    DatapackBuffer* r = dp.GetRecord(key);
    return Bytes(r->GetValue(), r->GetValue() + r->GetValueSize());
}

TEST(DatapackVectors, Layouts)
{
    Datapack dp;
    dp.AddInt32Vector("v", {1, -2, 3});
    Bytes v = ValueOf(dp, "v");
    // The value is an 8-byte count plus 3 * 4 = 20 bytes. Bytes 12..15 are element 1, -2, stored
    // low byte first.
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(GetU64(v, 0), 3u);
    EXPECT_EQ(Bytes(v.begin() + 12, v.begin() + 16), (Bytes{(char)0xFE, (char)0xFF, (char)0xFF, (char)0xFF}));

    dp.AddInt32Vector("e", {});
    // An empty numeric vector is just its count.
    EXPECT_EQ(ValueOf(dp, "e").size(), 8u);
    dp.AddStringVector("se", {});
    // A string vector has count + 1 offsets, so the empty one is 8 + 8 zero bytes. Three empty
    // strings take 8 + 4*8 = 40.
    EXPECT_EQ(ValueOf(dp, "se"), Bytes(16, 0));
    dp.AddStringVector("s3", {"", "", ""});
    EXPECT_EQ(ValueOf(dp, "s3").size(), 40u);

    std::vector<Datapack> two(2);
    dp.AddStreamVector("st", two);
    Bytes st = ValueOf(dp, "st");
    // The value is the count (8), three offsets (24) and two 16-byte empty images, 64 bytes in
    // all. The offsets read 0, 16 and 32. The first image starts at byte 32, and its second word,
    // at byte 40, reads 16.
    ASSERT_EQ(st.size(), 64u);
    EXPECT_EQ(GetU64(st, 8), 0u);
    EXPECT_EQ(GetU64(st, 16), 16u);
    EXPECT_EQ(GetU64(st, 24), 32u);
    EXPECT_EQ(GetU64(st, 40), 16u);

    dp.AddInt32Vector2D("m", {{1, 2}, {3}});
    // A row count, one 8-byte length per row and the int32 elements: 8 + 16 + 3*4 = 36.
    EXPECT_EQ(ValueOf(dp, "m").size(), 36u);
    dp.AddInt32Vector2D("m0", {});
    EXPECT_EQ(ValueOf(dp, "m0").size(), 8u);
    dp.AddStringVector2D("ms0", {});
    EXPECT_EQ(ValueOf(dp, "ms0"), Bytes(16, 0));
    dp.AddStringVector2D("ms", {{"", ""}});
    Bytes ms = ValueOf(dp, "ms");
    // A row count (8), one row length (8), then 24 bytes for the row's two empty strings. The
    // getter below then rebuilds the row.
    EXPECT_EQ(ms.size(), 8u + 8 + 24);
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(dp.GetStringVector2D("ms", rows));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"", ""}}));
}

// Getters resize the output to the stored shape, whether it starts larger or empty. The 2-D output
// drops from three rows to two, and the second becomes empty.
TEST(DatapackVectors, OutputsAreReshaped)
{
    Datapack dp;
    dp.AddInt16Vector("v", {5, 6});
    std::vector<int16_t> more = {1, 2, 3, 4};
    EXPECT_TRUE(dp.GetInt16Vector("v", more));
    EXPECT_EQ(more, (std::vector<int16_t>{5, 6}));
    std::vector<int16_t> none;
    EXPECT_TRUE(dp.GetInt16Vector("v", none));
    EXPECT_EQ(none, (std::vector<int16_t>{5, 6}));

    dp.AddUInt64Vector2D("m", {{1}, {}});
    std::vector<std::vector<uint64_t>> rows = {{9, 9, 9}, {9}, {9}};
    EXPECT_TRUE(dp.GetUInt64Vector2D("m", rows));
    EXPECT_EQ(rows, (std::vector<std::vector<uint64_t>>{{1}, {}}));
}

// Items read from a view parent are views too. Each record's bytes lie inside the parent's "sv"
// record, so they stay valid only while img lives.
TEST(DatapackVectors, ViewParentGivesViewItems)
{
    Datapack src;
    std::vector<Datapack> items(3);
    items[0].AddInt8("a", 1);
    items[2].AddString("b", "x");
    src.AddStreamVector("sv", items);
    Bytes img = ImageOf(src);
    Datapack view(true);
    ASSERT_TRUE(view.LoadStream(img.data(), img.size()));
    std::vector<Datapack> out;
    ASSERT_TRUE(view.GetStreamVector("sv", out));
    ASSERT_EQ(out.size(), 3u);
    DatapackBuffer* rec = view.GetRecord("sv");
    for (Datapack& d : out)
    {
        EXPECT_TRUE(d.view);
        for (DatapackBuffer& r : d.records)
        {
            EXPECT_GE(r.data, rec->data);
            EXPECT_LE(r.data + r.size, rec->data + rec->size);
        }
    }
    EXPECT_EQ(out[1].records.size(), 0u);
}

// With no argument, GetVectorSize gives the element or row count. With an index it gives that
// element's byte width or string length, or that row's length. Any index out of range gives 0. For
// 2-D, a single index to GetVectorElem and GetVectorElemCount work across rows in order, so flat
// index 2 of {{1,2},{},{3}} is 3. Two indexes pick row and column.
TEST(DatapackVectors, ElementAccess)
{
    Datapack dp;
    dp.AddInt32Vector("v", {10, 20, 30});
    dp.AddStringVector("s", {"ab", "", "c"});
    dp.AddInt16Vector2D("m", {{1, 2}, {}, {3}});
    dp.AddStringVector2D("ms", {{"a", "bc"}, {}, {"d"}});
    std::vector<Datapack> items(2);
    dp.AddStreamVector("st", items);
    dp.AddInt8("scalar", 1);

    DatapackBuffer& v = *dp.GetRecord("v");
    EXPECT_TRUE(v.IsVectorType());
    EXPECT_FALSE(v.IsVector2DType());
    EXPECT_EQ(v.GetVectorSize(), 3u);
    // An int32 element is 4 bytes wide, and index 3 is past the three elements.
    EXPECT_EQ(v.GetVectorSize(2), 4u);
    EXPECT_EQ(v.GetVectorSize(3), 0u);
    EXPECT_EQ(v.GetVectorElemCount(), 3u);
    EXPECT_EQ(At<int32_t>(v.GetVectorElem(1)), 20);
    EXPECT_EQ(v.GetVectorElem(3), nullptr);

    DatapackBuffer& s = *dp.GetRecord("s");
    EXPECT_EQ(s.GetVectorSize(0), 2u);
    EXPECT_EQ(s.GetVectorSize(1), 0u);
    EXPECT_EQ(*(char*)s.GetVectorElem(2), 'c');

    DatapackBuffer& m = *dp.GetRecord("m");
    EXPECT_FALSE(m.IsVectorType());
    EXPECT_TRUE(m.IsVector2DType());
    EXPECT_EQ(m.GetVectorSize(), 3u);
    EXPECT_EQ(m.GetVectorSize(0), 2u);
    EXPECT_EQ(m.GetVectorSize(1), 0u);
    // With two indexes, the size is the element's width: 2 bytes for int16.
    EXPECT_EQ(m.GetVectorSize(0, 1), 2u);
    EXPECT_EQ(m.GetVectorSize(1, 0), 0u);
    EXPECT_EQ(m.GetVectorElemCount(), 3u);
    EXPECT_EQ(At<int16_t>(m.GetVectorElem(2)), 3);
    EXPECT_EQ(At<int16_t>(m.GetVectorElem(0, 1)), 2);
    EXPECT_EQ(m.GetVectorElem(1), (char*)m.GetVectorElem(2));  // an empty row starts where the next does
    EXPECT_EQ(m.GetVectorElem(1, 0), nullptr);
    EXPECT_EQ(m.GetVectorElem(3), nullptr);

    DatapackBuffer& ms = *dp.GetRecord("ms");
    EXPECT_EQ(ms.GetVectorSize(0, 1), 2u);
    EXPECT_EQ(std::string((char*)ms.GetVectorElem(0, 1), 2), "bc");
    EXPECT_EQ(*(char*)ms.GetVectorElem(2), 'd');
    EXPECT_EQ(ms.GetVectorElemCount(), 3u);

    DatapackBuffer& st = *dp.GetRecord("st");
    EXPECT_TRUE(st.IsVectorType());
    EXPECT_EQ(st.GetVectorSize(), 2u);
    EXPECT_EQ(st.GetVectorSize(0), 0u);
    EXPECT_EQ(st.GetVectorElem(0), nullptr);

    DatapackBuffer& sc = *dp.GetRecord("scalar");
    EXPECT_EQ(sc.GetVectorSize(), 0u);
    EXPECT_EQ(sc.GetVectorElemCount(), 0u);
    EXPECT_EQ(sc.GetVectorElem(0), nullptr);
}

// Values whose stored counts, lengths or offsets reach past the value: every reader fails at
// once without allocating for the stored count, and element access answers 0 / null.
TEST(DatapackVectors, LyingCountsAreRefused)
{
    // A count of 2^62 with nothing after it.
    Bytes count62;
    PutU64(count62, uint64_t(1) << 62);

    Bytes falling;
    PutU64(falling, 2);
    // Two strings with offsets 0, 3, 1: the second end falls below the first.
    for (uint64_t o : {0, 3, 1}) PutU64(falling, o);
    PutBytes(falling, "abc", 3);

    Bytes pastEnd;
    // One string whose end offset of 50 is past the two characters present.
    PutU64(pastEnd, 1);
    PutU64(pastEnd, 0);
    PutU64(pastEnd, 50);
    PutBytes(pastEnd, "ab", 2);

    Bytes rows62;
    // One row claiming 2^62 int32 elements, with only one present.
    PutU64(rows62, 1);
    PutU64(rows62, uint64_t(1) << 62);
    PutPod(rows62, int32_t(7));

    for (const Bytes& value : {count62, falling, pastEnd})
    {
        Datapack dp;
        // The same bytes under four codes. The keys below pair each getter with the record for its
        // code.
        for (uint8_t code : {dt_int32_vector, dt_string_vector, dt_stream_vector, dt_buffer_vector})
        {
            DatapackBuffer r("k" + std::to_string(code), (DatapackDataType)code, value.size());
            DPCopy(r.GetValue(), value.data(), value.size());
            dp.AddRecord(r);
        }
        std::vector<int32_t> i32 = {1};
        // Only count62 is a bad int32 vector. The other values hold enough bytes after the count
        // for their 2 or 1 int32 elements.
        if (value == count62)
        {
            EXPECT_FALSE(dp.GetInt32Vector("k22", i32));
            EXPECT_TRUE(i32.empty());
        }
        std::vector<std::string> strs = {"x"};
        EXPECT_FALSE(dp.GetStringVector("k28", strs));
        EXPECT_TRUE(strs.empty());
        std::vector<Datapack> items(1);
        // A failed stream-vector read leaves the output's size as it was. A failed string-vector
        // read empties its output.
        EXPECT_FALSE(dp.GetStreamVector("k54", items));
        EXPECT_EQ(items.size(), 1u);
        std::vector<void*> ptrs;
        std::vector<uint64_t> sizes;
        EXPECT_FALSE(dp.GetBufferVector("k55", ptrs, sizes));
        std::vector<AppCore::CharBuffer> bufs;
        EXPECT_FALSE(dp.GetBufferVector("k55", bufs));

        DatapackBuffer* s = dp.GetRecord("k28");
        for (uint64_t i : {0, 1, 2})
        {
            // Under falling, string 0 spans offsets 0..3 and is valid, so that one case is
            // skipped.
            if (value != falling || i != 0)
            {
                EXPECT_EQ(s->GetVectorSize(i), 0u);
                EXPECT_EQ(s->GetVectorElem(i), nullptr);
            }
        }
        DatapackBuffer* n = dp.GetRecord("k22");
        EXPECT_EQ(n->GetVectorElem(1000), nullptr);
        EXPECT_EQ(n->GetVectorSize(uint64_t(1) << 61), 0u);
    }

    Datapack dp;
    DatapackBuffer r2("m", dt_int32_vector2D, rows62.size());
    DPCopy(r2.GetValue(), rows62.data(), rows62.size());
    dp.AddRecord(r2);
    std::vector<std::vector<int32_t>> rows = {{1}};
    // The failed 2-D read empties the output. Element (0, 0) is the single int32 actually stored,
    // and the later columns of the same row give null.
    EXPECT_FALSE(dp.GetInt32Vector2D("m", rows));
    EXPECT_TRUE(rows.empty());
    DatapackBuffer* m = dp.GetRecord("m");
    EXPECT_EQ(m->GetVectorElem(0, 1), nullptr);
    EXPECT_NE(m->GetVectorElem(0, 0), nullptr);  // the one element that is there
    EXPECT_EQ(m->GetVectorElem(0, 5), nullptr);

    Bytes rowCount62;
    PutU64(rowCount62, uint64_t(1) << 62);
    DatapackBuffer r3("m2", dt_string_vector2D, rowCount62.size());
    DPCopy(r3.GetValue(), rowCount62.data(), rowCount62.size());
    dp.AddRecord(r3);
    std::vector<std::vector<std::string>> srows = {{"a"}};
    // 2^62 rows with no lengths after them: the read fails and clears, and the size queries answer
    // 0.
    EXPECT_FALSE(dp.GetStringVector2D("m2", srows));
    EXPECT_TRUE(srows.empty());
    EXPECT_EQ(dp.GetRecord("m2")->GetVectorElemCount(), 0u);
    EXPECT_EQ(dp.GetRecord("m2")->GetVectorSize(5), 0u);
}

TEST(DatapackVectors, ShortRecordsEmptyOrKeepOutputs)
{
    Datapack dp;
    // Both values are 4 bytes, too short for the 8-byte count. The string read clears its output,
    // while the stream read keeps both items.
    DatapackBuffer sv("s", dt_string_vector, 4);
    dp.AddRecord(sv);
    DatapackBuffer st("t", dt_stream_vector, 4);
    dp.AddRecord(st);
    std::vector<std::string> strs = {"x"};
    EXPECT_FALSE(dp.GetStringVector("s", strs));
    EXPECT_TRUE(strs.empty());
    std::vector<Datapack> items(2);
    EXPECT_FALSE(dp.GetStreamVector("t", items));
    EXPECT_EQ(items.size(), 2u);
}

TEST(DatapackVectors, SetVectorValueOnViewsKeepsTheirSize)
{
    // This is 9 bytes of code and key length, 1 key byte, then a 16-byte value: a count plus two
    // int32 values. The record is built over mem, and its size stays fixed.
    char mem[9 + 1 + 8 + 8] = {};
    DatapackBuffer view("k", dt_int32_vector, mem, sizeof(mem));
    EXPECT_TRUE(view.SetVectorValue<int32_t>({1, 2}));
    // Three int32 values need 8 + 12 = 20 bytes, more than the 16 available. The write is refused
    // and the count stays 2. The 2-D value {{1}} also needs 20 bytes and is refused.
    EXPECT_FALSE(view.SetVectorValue<int32_t>({1, 2, 3}));
    EXPECT_EQ(view.GetVectorSize(), 2u);
    EXPECT_FALSE(view.SetVector2DValue<int32_t>({{1}}));
    DatapackBuffer empty(false);
    EXPECT_FALSE(empty.SetVectorValue<int8_t>({1}));
}
