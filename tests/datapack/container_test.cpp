// Record buffers and the container's records, key index and copies.

#include "support/DatapackTestUtil.h"
#include "foundation/ch_ThreadPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

TEST(DatapackBuffer, ViewsNeverResizeOrFree)
{
    char mem[15] = {};
    DatapackBuffer v("ab", dt_int32, mem, sizeof(mem));
    EXPECT_EQ(v.data, mem);
    EXPECT_FALSE(v.owns);
    EXPECT_EQ(v.GetValueSize(), 4u);
    EXPECT_EQ(v.GetKey(), "ab");
    EXPECT_TRUE(v.Resize(15));
    EXPECT_FALSE(v.Resize(16));
    EXPECT_FALSE(v.Resize(0));
    v.Clear();
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(mem[0], dt_int32);  // still there: nothing was freed or cleared

    // A view too small for its header stays empty instead of writing past the memory.
    char tiny[10] = {};
    DatapackBuffer t("ab", dt_int32, tiny, sizeof(tiny));
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(tiny[0], 0);
}

TEST(DatapackBuffer, OwnedResizeAndMove)
{
    DatapackBuffer b("k", dt_string, 3);
    EXPECT_TRUE(b.owns);
    EXPECT_EQ(b.size, 13u);
    EXPECT_TRUE(b.SetValue("xyz"));
    EXPECT_TRUE(b.Resize(0));
    EXPECT_EQ(b.data, nullptr);
    EXPECT_TRUE(b.owns);
    EXPECT_TRUE(b.Resize(20));
    EXPECT_NE(b.data, nullptr);

    DatapackBuffer c(false);
    c = std::move(b);
    EXPECT_EQ(c.size, 20u);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_FALSE(b.owns);
    DatapackBuffer d(std::move(c));
    EXPECT_EQ(d.size, 20u);
    EXPECT_EQ(c.size, 0u);
}

TEST(DatapackBuffer, ValidityAndSetValue)
{
    DatapackBuffer empty("", dt_string, 0);
    EXPECT_TRUE(empty.SetValue(nullptr));  // nothing to copy
    EXPECT_EQ(empty.GetValueSize(), 0u);

    DatapackBuffer bad("k", dt_int8, 1);
    bad.data[0] = 58;
    EXPECT_FALSE(bad.IsValid());
    EXPECT_TRUE(bad.IsWellFormed());
    EXPECT_FALSE(bad.SetValue("x"));

    // Key lengths that would wrap K + 9.
    DatapackBuffer wrap("k", dt_int8, 1);
    DPWriteU64(wrap.data + 1, UINT64_MAX - 8);
    EXPECT_FALSE(wrap.IsWellFormed());
    EXPECT_EQ(wrap.GetKey(), "");
    EXPECT_EQ(wrap.GetValue(), nullptr);
    EXPECT_EQ(wrap.GetValueSize(), 0u);
    EXPECT_FALSE(wrap.SetValue("x"));
}

TEST(DatapackContainer, NewContainer)
{
    Datapack dp;
    EXPECT_EQ(dp.GetStreamSize(), 16u);
    EXPECT_EQ(dp.GetRecord(0ul), nullptr);
    EXPECT_EQ(dp.GetRecord("x"), nullptr);
    EXPECT_EQ(dp.GetRecordIndex("x"), -1);
    EXPECT_EQ(dp.GetRecordKey(3), "");
    EXPECT_EQ(dp.GetRecordValueSize("x"), 0u);
    EXPECT_FALSE(dp.HasRecord("x"));
    EXPECT_EQ(dp.storageMode, OwnedRecords);
    EXPECT_EQ(Datapack(true).storageMode, ViewRecords);
}

TEST(DatapackContainer, AddAndReplaceKeepPositionAndImageSize)
{
    Datapack dp;
    for (const char* k : {"a", "b", "c"})
    {
        DatapackBuffer r(k, dt_int32, 4);
        r.SetValue("\1\0\0\0");
        uint64_t before = dp.GetStreamSize();
        ASSERT_NE(dp.AddRecord(r), nullptr);
        EXPECT_EQ(dp.GetStreamSize(), before + 14 + 8);
        EXPECT_EQ(r.data, nullptr);
    }
    DatapackBuffer big("a", dt_string, 10);
    big.SetValue("0123456789");
    uint64_t before = dp.GetStreamSize();
    ASSERT_NE(dp.AddRecord(big), nullptr);
    EXPECT_EQ(dp.GetStreamSize(), before + 6);
    EXPECT_EQ(dp.GetRecordKey(0), "a");
    EXPECT_EQ(dp.GetRecord(0ul)->GetType(), dt_string);

    // Code 58 is refused for a new key but taken as a replacement.
    DatapackBuffer bad("z", dt_int8, 1);
    bad.data[0] = 58;
    before = dp.GetStreamSize();
    EXPECT_EQ(dp.AddRecord(bad), nullptr);
    EXPECT_NE(bad.data, nullptr);
    EXPECT_EQ(dp.GetStreamSize(), before);
    DatapackBuffer bad2("b", dt_int8, 1);
    bad2.data[0] = 58;
    EXPECT_NE(dp.AddRecord(bad2), nullptr);
    EXPECT_EQ(dp.GetRecord("b")->GetType(), 58);

    // A record whose key cannot be read is refused.
    DatapackBuffer wrap("q", dt_int8, 1);
    DPWriteU64(wrap.data + 1, 100);
    EXPECT_EQ(dp.AddRecord(wrap), nullptr);
}

TEST(DatapackContainer, ResetClearAllAndCopies)
{
    Datapack dp;
    dp.AddInt32("a", 1);
    dp.AddString("b", "x");
    Datapack copy = dp.GetCopy();
    EXPECT_EQ(ImageOf(copy), ImageOf(dp));
    EXPECT_TRUE(copy.GetRecord(0ul)->owns);
    dp.Reset();
    EXPECT_EQ(dp.records.size(), 0u);
    EXPECT_EQ(dp.GetStreamSize(), 16u);
    EXPECT_FALSE(dp.HasRecord("a"));
    EXPECT_TRUE(copy.HasRecord("a"));
    EXPECT_EQ(Datapack().GetCopy().GetStreamSize(), 16u);

    Datapack moved(std::move(copy));
    EXPECT_TRUE(moved.HasRecord("b"));
}

TEST(DatapackContainer, CopyEntry)
{
    Datapack src;
    src.AddInt32("k", 5);
    Datapack view(true);
    view.CopyEntry(src, "k");
    EXPECT_FALSE(view.HasRecord("k"));

    Datapack dst;
    dst.AddInt32("k", 1);
    DatapackBuffer* before = dst.GetRecord("k");
    char* oldData = before->data;
    dst.CopyEntry(src, "k");
    dst.CopyEntry(src, "missing");
    int32_t v = 0;
    EXPECT_TRUE(dst.GetInt32("k", v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(dst.GetRecord("k")->owns);
    EXPECT_NE(dst.GetRecord("k")->data, oldData);  // mode 1 always takes an owned copy
    EXPECT_EQ(dst.records.size(), 1u);

    // In mode 2 a same-sized record is overwritten in place.
    Datapack img;
    ASSERT_TRUE(img.PreAllocate({{"k", dt_int32, 4}}, std::string()));
    char* inImage = img.GetRecord("k")->data;
    img.CopyEntry(src, "k");
    EXPECT_EQ(img.GetRecord("k")->data, inImage);
    EXPECT_TRUE(img.GetInt32("k", v));
    EXPECT_EQ(v, 5);
}

TEST(DatapackContainer, LookupsRejectDamagedRecords)
{
    // Records too short for their key are skipped by the loader; lookups never see them.
    Bytes img = MakeImage({Bytes{1, 50, 0, 0, 0, 0, 0, 0, 0, 'a'}, MakeRecord(dt_int8, "ok", {3})});
    Datapack dp(true);
    EXPECT_TRUE(dp.LoadStream(img.data(), img.size()));
    ASSERT_EQ(dp.records.size(), 1u);
    EXPECT_EQ(dp.GetRecordKey(0), "ok");

    // A hand-made record in the list with a key longer than itself.
    dp.records.emplace_back(true);
    char raw[12] = {1, 100};
    dp.records.back().SetView(raw, sizeof(raw));
    EXPECT_EQ(dp.GetRecordKey(1), "");
    EXPECT_EQ(dp.GetRecord(1ul)->GetValueSize(), 0u);
}

// A loaded container answers its first look-ups by scanning, later ones from its key index:
// both find a key stored twice at its last record, and neither finds a missing key.
TEST(DatapackContainer, ScannedAndIndexedLookupsAgree)
{
    Bytes img = MakeImage(
        {MakeRecord(dt_int8, "a", {1}), MakeRecord(dt_int8, "b", {2}), MakeRecord(dt_int8, "a", {3})});
    Datapack dp(true);
    ASSERT_TRUE(dp.LoadStream(img.data(), img.size()));
    for (int round = 0; round < 40; round++)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(dp.GetRecordIndex("a"), 2);
        EXPECT_EQ(dp.GetRecordIndex("b"), 1);
        EXPECT_EQ(dp.GetRecordIndex("c"), -1);
        EXPECT_EQ(dp.GetRecord("a")->GetValueSize(), 1u);
    }
}

// A long scan runs in parts on the pool: a key stored in several parts is found at its last
// record, in the last part or in an earlier one, and a missing key in none.
TEST(DatapackContainer, ScansInPartsFindTheLastRecordOfAKey)
{
    const int n = 300000;  // several parts' worth of records
    std::vector<Bytes> recs;
    recs.reserve(n);
    for (int i = 0; i < n; i++) recs.push_back(MakeRecord(dt_int8, "k" + std::to_string(i % 1000), {1}));
    recs[10] = MakeRecord(dt_int8, "twice", {1});
    recs[n / 2] = MakeRecord(dt_int8, "twice", {2});
    recs[n - 1] = MakeRecord(dt_int8, "last", {3});
    recs[20] = MakeRecord(dt_int8, "early", {4});
    recs[n / 3] = MakeRecord(dt_int8, "early", {5});
    Bytes img = MakeImage(recs);
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(4);
    testing::internal::GetCapturedStdout();
    for (ch_ThreadPool* shared : {static_cast<ch_ThreadPool*>(nullptr), &pool})
    {
        SetTPOOL(shared);
        Datapack dp(true);
        ASSERT_TRUE(dp.LoadStream(img.data(), img.size()));
        EXPECT_EQ(dp.GetRecordIndex("twice"), n / 2);
        EXPECT_EQ(dp.GetRecordIndex("early"), n / 3);
        EXPECT_EQ(dp.GetRecordIndex("last"), n - 1);
        EXPECT_EQ(dp.GetRecordIndex("k999"), n - 1001);  // n - 1 holds "last"
        EXPECT_EQ(dp.GetRecordIndex("missing"), -1);
    }
    SetTPOOL(nullptr);
}

// The record list's room is reserved from the count the file claims, and its pages are taken
// only ahead of the records read: a file of a million records that are all skipped leaves the
// room untouched.
TEST(DatapackContainer, RoomForSkippedRecordsIsNotTouched)
{
    const uint64_t n = 1000000, first = 8 * n + 16;
    Bytes img(size_t(first + 9 * n), 0xFF);  // each 9-byte record claims a key longer than itself
    auto put = [&](uint64_t at, uint64_t v) { memcpy(img.data() + at, &v, 8); };
    put(0, n);
    for (uint64_t i = 0; i <= n; i++) put(8 + 8 * i, first + 9 * i);
    Datapack dp(true);
    ASSERT_TRUE(dp.LoadStream(img.data(), img.size()));
    EXPECT_EQ(dp.records.size(), 0u);
    ASSERT_GE(dp.records.capacity(), n);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(dp.records.data()) & ~(page - 1);
    const uintptr_t end = uintptr_t(dp.records.data() + dp.records.capacity());
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) GTEST_SKIP() << "no mincore";
    size_t resident = 0;
    for (unsigned char c : in) resident += c & 1;
    EXPECT_LT(resident, in.size() / 8);
}
