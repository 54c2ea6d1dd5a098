// Pre-allocated layouts and in-place writing inside an image.

#include "support/DatapackTestUtil.h"

#include <gtest/gtest.h>

TEST(DatapackAlloc, LayoutSizes)
{
    // An empty layout is just the 8-byte count plus the single end position: 16 bytes.
    EXPECT_EQ(Datapack::GetPreAllocateSize({}), 16u);
    // The requested size 100 is ignored for a fixed-width type: 16 + 8 for one more position + a
    // 14-byte record (1 code byte, 8 key-length bytes, the 1-byte key, 4 value bytes) = 38.
    EXPECT_EQ(Datapack::GetPreAllocateSize({{"a", dt_int32, 100}}), 38u);
    // An empty key, dt_none, dt_last and a zero-sized buffer are all left out, so the layout is
    // that of an empty image.
    EXPECT_EQ(Datapack::GetPreAllocateSize(
                  {{"", dt_int32, 4}, {"x", dt_none, 4}, {"y", dt_last, 4}, {"b", dt_buffer, 0}}),
              16u);

    std::vector<std::string> keys;
    std::vector<DatapackDataType> codes;
    std::vector<uint64_t> sizes, pos;
    // A repeated key keeps its first slot but takes the later entry's type and size, so "k"
    // becomes a 10-byte string.
    uint64_t total = Datapack::GetPreAllocateDetails(
        {{"k", dt_int8, 0}, {"z", dt_uint16, 0}, {"k", dt_string, 10}}, keys, codes, sizes, pos);
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "z"}));
    EXPECT_EQ(codes, (std::vector<DatapackDataType>{dt_string, dt_uint16}));
    // Record sizes are 1 + 8 + 1 + value: 20 for the 10-byte string, 12 for the 2-byte value.
    EXPECT_EQ(sizes, (std::vector<uint64_t>{20, 12}));
    // The header is 8 + 3 positions × 8 = 32 bytes, so records start at 32, then 32 + 20 = 52, and
    // the end is 52 + 12 = 64.
    EXPECT_EQ(pos, (std::vector<uint64_t>{32, 52, 64}));
    EXPECT_EQ(total, 64u);

    // A size that cannot be laid out fails instead of wrapping.
    Datapack dp;
    EXPECT_FALSE(dp.PreAllocate({{"a", dt_buffer, UINT64_MAX - 3}}, std::string()));
    Bytes mem(64);
    uint64_t len = mem.size();
    // With caller memory the same overflowing size fails, even when it is not the only entry.
    EXPECT_FALSE(dp.PreAllocate({{"a", dt_buffer, UINT64_MAX - 3}, {"b", dt_buffer, 100}}, mem.data(), len));
}

TEST(DatapackAlloc, CallerMemoryMustHoldTheWholeImage)
{
    std::vector<DatapackAllocEntry> entries = {{"a", dt_int32, 0}, {"b", dt_double_vector, 24}};
    uint64_t total = Datapack::GetPreAllocateSize(entries);
    Bytes mem(total);
    uint64_t shortLen = total - 1;
    Datapack dp;
    dp.AddInt8("old", 1);
    // One byte short is refused, and the failed call still drops the record added before it.
    EXPECT_FALSE(dp.PreAllocate(entries, mem.data(), shortLen));
    EXPECT_EQ(dp.records.size(), 0u);
    uint64_t len = total;
    EXPECT_TRUE(dp.PreAllocate(entries, mem.data(), len));
    // The prepared memory already holds a complete image, and the container's image size matches
    // it.
    EXPECT_TRUE(Datapack::ValidateStream(mem.data(), mem.size()));
    EXPECT_EQ(dp.GetStreamSize(), total);
}

TEST(DatapackAlloc, PreAllocatedFileReadsBackWithZeroValues)
{
    TempDir dir;
    Datapack dp;
    // An empty path lays the image out in a buffer; a path lays it out in that file.
    ASSERT_TRUE(dp.PreAllocate({{"a", dt_int32, 0}, {"v", dt_int32_vector, 8}}, dir.File("p.dp")));
    EXPECT_EQ(dp.storageMode, ImageInFile);
    EXPECT_TRUE(Datapack::Validate(dir.File("p.dp")));
    Datapack rd(true);
    ASSERT_TRUE(rd.Read(dir.File("p.dp")));
    int32_t a = 5;
    EXPECT_TRUE(rd.GetInt32("a", a));
    // Reserved values are zero-filled: the int32 reads as 0, and the vector's 8 reserved bytes
    // read back as an empty vector.
    EXPECT_EQ(a, 0);
    std::vector<int32_t> v = {1};
    EXPECT_TRUE(rd.GetInt32Vector("v", v));
    EXPECT_TRUE(v.empty());
}

TEST(DatapackAlloc, NewRecordInBufferShiftsPositions)
{
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"a", dt_int32, 0}, {"b", dt_string, 3}}, std::string()));
    dp.AddInt32("a", 11);
    dp.AddString("b", "xyz");
    std::vector<uint64_t> old;
    dp.GetPosList(old);
    uint64_t oldSize = dp.GetStreamSize();

    // A new key adds a position, so the header grows by 8 and every stored position moves by 8.
    dp.AddInt16("c", 7);
    const char* s = dp.imageBuffer.data;
    EXPECT_EQ(DPReadU64(s), 3u);
    EXPECT_EQ(DPReadU64(s + 8), old[0] + 8);
    EXPECT_EQ(DPReadU64(s + 16), old[1] + 8);
    // The new record starts where the old image ended, shifted by that same 8.
    EXPECT_EQ(DPReadU64(s + 24), oldSize + 8);
    // The new record is 1 + 8 + 1 + 2 = 12 bytes, plus its 8-byte position.
    EXPECT_EQ(dp.GetStreamSize(), oldSize + 12 + 8);
    EXPECT_EQ(dp.imageBuffer.size, dp.GetStreamSize());
    int32_t a = 0;
    std::string b;
    EXPECT_TRUE(dp.GetInt32("a", a) && a == 11);
    EXPECT_TRUE(dp.GetString("b", b) && b == "xyz");
    EXPECT_TRUE(Datapack::ValidateStream(dp.imageBuffer.data, dp.imageBuffer.size));
    EXPECT_EQ(Bytes(s, s + dp.imageBuffer.size), ImageOf(dp));
}

TEST(DatapackAlloc, GrowingRecordZeroMovesTheRestInFile)
{
    TempDir dir;
    std::string path = dir.File("g.dp");
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"a", dt_string, 2}, {"b", dt_int64, 0}, {"c", dt_string, 3}}, path));
    dp.AddString("a", "12");
    dp.AddInt64("b", -9);
    dp.AddString("c", "xyz");
    std::vector<uint64_t> before;
    dp.GetPosList(before);
    uint64_t fileBefore = ReadFile(path).size();

    // Growing the first record leaves its own position alone and moves each later position,
    // including the end, by the 5 extra bytes.
    dp.AddString("a", "1234567");  // 5 bytes longer
    Bytes file = ReadFile(path);
    EXPECT_EQ(file.size(), fileBefore + 5);
    EXPECT_EQ(GetU64(file, 0), 3u);
    EXPECT_EQ(GetU64(file, 8), before[0]);
    EXPECT_EQ(GetU64(file, 16), before[1] + 5);
    EXPECT_EQ(GetU64(file, 24), before[2] + 5);
    EXPECT_EQ(GetU64(file, 32), before[3] + 5);
    int64_t b = 0;
    std::string c;
    EXPECT_TRUE(dp.GetInt64("b", b) && b == -9);
    EXPECT_TRUE(dp.GetString("c", c) && c == "xyz");
    EXPECT_EQ(file, ImageOf(dp));

    // Shrinking back to empty moves the rest the other way; the file still matches a freshly
    // written image.
    dp.AddString("a", "");  // and shrinking
    EXPECT_EQ(ReadFile(path), ImageOf(dp));
    EXPECT_TRUE(dp.GetString("c", c) && c == "xyz");
}

TEST(DatapackAlloc, SameSizeOnlyRewritesTheCode)
{
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"x", dt_int32, 0}}, std::string()));
    dp.AddInt32("x", 5);
    char* before = dp.GetRecord("x")->data;
    Bytes image(dp.imageBuffer.data, dp.imageBuffer.data + dp.imageBuffer.size);
    // int32 and float both take 4 bytes, so the record stays at the same address and only its
    // bytes change.
    dp.AddFloat("x", 1.0f);
    EXPECT_EQ(dp.GetRecord("x")->data, before);
    EXPECT_EQ(dp.GetRecord("x")->GetType(), dt_float);
    Bytes after(dp.imageBuffer.data, dp.imageBuffer.data + dp.imageBuffer.size);
    size_t diff = 0;
    for (size_t i = 0; i < image.size(); i++) diff += image[i] != after[i];
    // The loop assumes both images are the same length, and they are, since nothing moved.
    EXPECT_LE(diff, 5u);  // code byte and the four value bytes
    // Resizing by index to the same size likewise only changes the type code.
    EXPECT_TRUE(dp.ResizeAllocation(0, dt_uint32, 4));
    EXPECT_EQ(dp.GetRecord("x")->GetType(), dt_uint32);
}

TEST(DatapackAlloc, ClearAllStartsAFreshImageInBuffer)
{
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"x", dt_int32, 0}}, std::string()));
    // ClearAll on a buffer image keeps the buffer mode; the next add starts a new image in it.
    dp.ClearAll();
    EXPECT_EQ(dp.storageMode, ImageInBuffer);
    dp.AddInt8("y", 3);
    // The image is 16 bytes of header, 8 for the one position and an 11-byte record (1 + 8 + 1 +
    // 1).
    EXPECT_EQ(dp.imageBuffer.size, 16u + 8 + 11);
    EXPECT_EQ(DPReadU64(dp.imageBuffer.data), 1u);
    EXPECT_FALSE(dp.GetRecord("y")->owns);
    EXPECT_EQ(Bytes(dp.imageBuffer.data, dp.imageBuffer.data + dp.imageBuffer.size), ImageOf(dp));

    // Reset keeps the old image bytes but the records are gone: the next add starts over too.
    dp.Reset();
    dp.AddInt8("z", 4);
    EXPECT_EQ(DPReadU64(dp.imageBuffer.data), 1u);
    EXPECT_EQ(Bytes(dp.imageBuffer.data, dp.imageBuffer.data + dp.imageBuffer.size), ImageOf(dp));
}

TEST(DatapackAlloc, ClosedFileLeavesInPlaceModeAndSavesValidImage)
{
    TempDir dir;
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"a", dt_int32, 0}}, dir.File("f.dp")));
    dp.AddInt32("a", 1);
    // ClearAll closes the file but reports the file mode until something is added.
    dp.ClearAll();
    EXPECT_EQ(dp.storageMode, ImageInFile);
    dp.AddInt32("b", 2);  // no storage to write into: the container says so
    // With no open storage the add drops to owned records, and Save still writes a valid image.
    EXPECT_EQ(dp.storageMode, OwnedRecords);
    EXPECT_TRUE(dp.GetRecord("b")->owns);
    ASSERT_TRUE(dp.Save(dir.File("out.dp")));
    EXPECT_TRUE(Datapack::Validate(dir.File("out.dp")));
    EXPECT_EQ(ReadFile(dir.File("out.dp")), ImageOf(dp));
}

// Modes 2 and 3 keep their promise: whatever way a record comes in, the storage holds the image.
TEST(DatapackAlloc, RecordsHandedInJoinTheImage)
{
    TempDir dir;
    // The same steps run once against a buffer image and once against a file image.
    for (bool inFile : {false, true})
    {
        SCOPED_TRACE(inFile ? "file" : "buffer");
        std::string path = inFile ? dir.File("join.dp") : std::string();
        Datapack dp;
        ASSERT_TRUE(dp.PreAllocate({{"a", dt_int32, 0}, {"b", dt_string, 2}}, path));
        dp.AddInt32("a", 3);
        dp.AddString("b", "hi");
        DatapackBuffer extra("c", dt_double, 8);
        double d = 4.5;
        extra.SetValue(&d);
        ASSERT_NE(dp.AddRecord(extra), nullptr);
        EXPECT_EQ(extra.data, nullptr);  // taken over, as in mode 1
        Datapack source;
        source.AddString("b", "a longer text");
        // The copied value is longer than the reserved 2 bytes, so the record has to be resized
        // inside the storage.
        dp.CopyEntry(source, "b");  // another size
        dp.AddString("d", "later");

        EXPECT_EQ(dp.storageMode, inFile ? ImageInFile : ImageInBuffer);
        // No record owns its memory: each one points into the stored image.
        for (uint64_t i = 0; i < dp.records.size(); i++) EXPECT_FALSE(dp.GetRecord(i)->owns) << i;
        Bytes stored =
            inFile ? ReadFile(path) : Bytes(dp.imageBuffer.data, dp.imageBuffer.data + dp.imageBuffer.size);
        EXPECT_EQ(stored, ImageOf(dp));
        Datapack back(true);
        ASSERT_TRUE(back.LoadStream(stored.data(), stored.size()));
        int32_t a = 0;
        std::string b, dd;
        double c = 0;
        EXPECT_TRUE(back.GetInt32("a", a) && a == 3);
        EXPECT_TRUE(back.GetString("b", b) && b == "a longer text");
        EXPECT_TRUE(back.GetDouble("c", c) && c == 4.5);
        EXPECT_TRUE(back.GetString("d", dd) && dd == "later");
    }
}

TEST(DatapackAlloc, ViewAndBadIndicesNeverWrite)
{
    Bytes img = MakeImage({MakeRecord(dt_int32, "k", {1, 0, 0, 0})});
    Datapack view(true);
    ASSERT_TRUE(view.LoadStream(img.data(), img.size()));
    Bytes before = img;
    // A view container refuses to resize or add records and leaves the loaded bytes untouched.
    EXPECT_EQ(view.WriteAlloc("k", dt_float, 4), -1);
    EXPECT_FALSE(view.NewAllocation("n", dt_int8, 1));
    EXPECT_EQ(img, before);

    Datapack dp;
    // A negative index and an index past the end are both refused, even on an empty container.
    EXPECT_FALSE(dp.ResizeAllocation(-1, dt_int8, 1));
    EXPECT_FALSE(dp.ResizeAllocation(5, dt_int8, 1));
    EXPECT_TRUE(dp.NewAllocation("n", dt_int64, 1));
    // The size asked for is ignored for a fixed-width type: an int64 takes 8.
    EXPECT_EQ(dp.GetRecordValueSize("n"), 8u);
    // WriteAlloc returns the record's index, here 0; changing to a string gives a 3-byte value.
    EXPECT_EQ(dp.WriteAlloc("n", dt_string, 3), 0);
    EXPECT_EQ(dp.GetRecordValueSize("n"), 3u);
    // 16 bytes of header, 8 for the position and a 13-byte record (1 + 8 + 1 + 3).
    EXPECT_EQ(dp.GetStreamSize(), 16u + 8 + 10 + 3);
}

TEST(DatapackAlloc, ResetKeepsTheFileClearAllClosesIt)
{
    TempDir dir;
    Datapack dp;
    ASSERT_TRUE(dp.PreAllocate({{"a", dt_int32, 0}}, dir.File("r.dp")));
    dp.Reset();
    EXPECT_EQ(dp.storageMode, ImageInFile);
    // Reset drops the records but keeps the file open.
    EXPECT_GE(dp.fileEngine.mmFile.fd, 0);
    dp.AddInt8("b", 2);  // an empty container starts its image afresh in the same file
    EXPECT_EQ(ReadFile(dir.File("r.dp")), ImageOf(dp));
    dp.ClearAll();
    EXPECT_EQ(dp.storageMode, ImageInFile);
    // ClearAll closes the descriptor, so a later allocation has nowhere to write and fails.
    EXPECT_LT(dp.fileEngine.mmFile.fd, 0);
    EXPECT_FALSE(dp.NewAllocation("c", dt_int8, 1));
}
