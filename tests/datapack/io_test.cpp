// Files: validate, read, open, save (plain and compressed), nested containers, image windows.

#include "support/DatapackTestUtil.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

// Three records of different types, an int32, a string and a double vector, give the file tests a
// small image with mixed value layouts.
static Datapack Sample()
{
    Datapack dp;
    dp.AddInt32("n", 7);
    dp.AddString("s", "abc");
    dp.AddDoubleVector("v", {1, 2, 3});
    return dp;
}

TEST(DatapackFiles, ValidateChecksCountTableAndLastPosition)
{
    TempDir dir;
    Bytes img = ImageOf(Sample());
    WriteFile(dir.File("ok.dp"), img);
    EXPECT_TRUE(Datapack::Validate(dir.File("ok.dp")));

    // One extra byte makes the file length disagree with the last position in the table, which in
    // this format equals the image's total size, so Validate must reject it.
    Bytes longer = img;
    longer.push_back(0);
    WriteFile(dir.File("long.dp"), longer);
    EXPECT_FALSE(Datapack::Validate(dir.File("long.dp")));

    WriteFile(dir.File("empty.dp"), {});
    // Capturing before both calls collects both messages; an empty file reports the same open
    // failure as a missing one.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Datapack::Validate(dir.File("empty.dp")));
    EXPECT_FALSE(Datapack::Validate(dir.File("missing.dp")));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to open file: " + dir.File("missing.dp") + "\n"), std::string::npos);
    EXPECT_NE(out.find("Failed to open file: " + dir.File("empty.dp") + "\n"), std::string::npos);
}

TEST(DatapackFiles, ByteOrderMarkLookalikeIsReadFromTheFirstByte)
{
    // 65534 records start FE FF 00 00 ...: the count, not a byte-order mark.
    Datapack dp;
    for (int i = 0; i < 65534; i++) dp.AddUInt8("k" + std::to_string(i), (uint8_t)i);
    TempDir dir;
    Bytes img = ImageOf(dp);
    ASSERT_EQ((uint8_t)img[0], 0xFE);
    ASSERT_EQ((uint8_t)img[1], 0xFF);
    WriteFile(dir.File("bom.dp"), img);
    EXPECT_TRUE(Datapack::Validate(dir.File("bom.dp")));
    Datapack rd(true);
    EXPECT_TRUE(rd.Read(dir.File("bom.dp")));
    EXPECT_EQ(rd.records.size(), 65534u);
    uint8_t v = 0;
    EXPECT_TRUE(rd.GetUInt8("k300", v));
    // k300 was given (uint8_t)300, which is 300 - 256 = 44.
    EXPECT_EQ(v, 300 % 256);
}

TEST(DatapackFiles, ReadReplacesRecordsAndFailureDropsViews)
{
    TempDir dir;
    WriteFile(dir.File("a.dp"), ImageOf(Sample()));
    // Passing true makes a view container: after Read its records refer into the read file instead
    // of holding copies, which the ViewRecords mode shows.
    Datapack dp(true);
    ASSERT_TRUE(dp.Read(dir.File("a.dp")));
    EXPECT_EQ(dp.records.size(), 3u);
    EXPECT_EQ(dp.storageMode, ViewRecords);

    Datapack other;
    other.AddInt8("only", 1);
    WriteFile(dir.File("b.dp"), ImageOf(other));
    ASSERT_TRUE(dp.Read(dir.File("b.dp")));
    EXPECT_EQ(dp.records.size(), 1u);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(dp.Read(dir.File("missing.dp")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to open file: " + dir.File("missing.dp") + "\n");
    EXPECT_EQ(dp.records.size(), 0u);

    // A file too short to be an image: the old views go with the old mapping.
    ASSERT_TRUE(dp.Read(dir.File("a.dp")));
    WriteFile(dir.File("short.dp"), {1, 2, 3});
    EXPECT_FALSE(dp.Read(dir.File("short.dp")));
    EXPECT_EQ(dp.records.size(), 0u);

    // An owning container keeps its copies.
    Datapack owned;
    ASSERT_TRUE(owned.Read(dir.File("a.dp")));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(owned.Read(dir.File("missing.dp")));
    testing::internal::GetCapturedStdout();
    // Unlike the view case, the owning container still holds a.dp's three records after the failed
    // Read.
    EXPECT_EQ(owned.records.size(), 3u);
    EXPECT_TRUE(owned.HasRecord("s"));
}

TEST(DatapackFiles, OpenCreatesOrMapsForWriting)
{
    TempDir dir;
    Datapack dp;
    // Open on a path that does not exist creates the file and puts the container in ImageInFile,
    // where its image lives in that file.
    ASSERT_TRUE(dp.Open(dir.File("new.dp")));
    EXPECT_EQ(dp.storageMode, ImageInFile);
    Bytes empty = ReadFile(dir.File("new.dp"));
    // An empty image is 16 bytes: a zero count and a single position, 16, which is both where
    // records would start and the end of the image.
    ASSERT_EQ(empty.size(), 16u);
    EXPECT_EQ(GetU64(empty, 0), 0u);
    EXPECT_EQ(GetU64(empty, 8), 16u);

    dp.AddInt32("n", 7);
    dp.AddString("s", "abc");
    Datapack check;
    check.AddInt32("n", 7);
    check.AddString("s", "abc");
    // No Save is called: each Add wrote into new.dp, which already matches the image an owning
    // container builds for the same records.
    EXPECT_EQ(ReadFile(dir.File("new.dp")), ImageOf(check));

    // Reopen: records are views into the file, and adds keep writing it.
    Datapack again;
    ASSERT_TRUE(again.Open(dir.File("new.dp")));
    EXPECT_EQ(again.storageMode, ImageInFile);
    again.AddInt32("n", 9);
    int32_t n = 0;
    Datapack reader(true);
    ASSERT_TRUE(reader.Read(dir.File("new.dp")));
    // Reading n back gives 9, the value added through the reopened container, so that add reached
    // the file.
    EXPECT_TRUE(reader.GetInt32("n", n));
    EXPECT_EQ(n, 9);

    // A view container only reads.
    Datapack view(true);
    EXPECT_TRUE(view.Open(dir.File("new.dp")));
    // A view container still opens the file, but stays in ViewRecords instead of writing in place.
    EXPECT_EQ(view.storageMode, ViewRecords);
}

TEST(DatapackFiles, OpenRefusesInPlaceWritingOnInconsistentPositions)
{
    TempDir dir;
    Bytes r = MakeRecord(dt_int8, "k", {1});
    Bytes img;
    // A header for two records takes 8 + 3 * 8 = 32 bytes and r is 1 + 8 + 1 + 1 = 11 bytes, so
    // the final position 43 matches the file length and only the per-record positions are out of
    // place.
    PutU64(img, 2);
    PutU64(img, 32);
    PutU64(img, 32);  // record 0 empty: the records do not sit where the table says
    PutU64(img, 32 + r.size());
    img.insert(img.end(), r.begin(), r.end());
    WriteFile(dir.File("odd.dp"), img);
    Datapack dp;
    EXPECT_FALSE(dp.Open(dir.File("odd.dp")));
    EXPECT_NE(dp.storageMode, ImageInFile);
    dp.AddInt8("x", 2);  // an owned record, never written into the file
    EXPECT_EQ(ReadFile(dir.File("odd.dp")), img);
}

TEST(DatapackFiles, SaveReplacesAtomicallyAndReportsFailure)
{
    TempDir dir;
    Datapack dp = Sample();
    std::string path = dir.File("s.dp");
    ASSERT_TRUE(dp.Save(path));
    EXPECT_EQ(ReadFile(path), ImageOf(dp));
    EXPECT_TRUE(Datapack::Validate(path));

    // Replacing a private file keeps it private.
    chmod(path.c_str(), 0600);
    dp.AddInt8("more", 1);
    ASSERT_TRUE(dp.Save(path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Masking with 0777 compares only permission bits; the replacement must carry the old 0600
    // mode, not a default one.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), ImageOf(dp));

    // A directory that cannot be written: failure reported, nothing left behind.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(dp.Save(dir.File("no/such/dir/x.dp")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to create new file: " + dir.File("no/such/dir/x.dp") + "\n");

    // The target is a directory: rename fails, the temporary file is removed.
    std::filesystem::create_directory(dir.File("adir"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(dp.Save(dir.File("adir")));
    testing::internal::GetCapturedStdout();
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        entries += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(entries, 0u);
}

// Saving an in-place container onto its own file, under any of its names, flushes it: the file
// it maps is never replaced, whatever way its records came in.
TEST(DatapackFiles, SaveOfOwnImageFileFlushesInPlace)
{
    TempDir dir;
    std::string path = dir.File("own.dp");
    Datapack dp;
    ASSERT_TRUE(dp.Open(path));
    dp.AddInt32("a", 1);
    DatapackBuffer owned("o", dt_int8, 1);
    ASSERT_NE(dp.AddRecord(owned), nullptr);
    Datapack other;
    other.AddString("a", "now a string");
    // CopyEntry brings in other's a, a string rather than an int32, and the container must still
    // be in ImageInFile afterward.
    dp.CopyEntry(other, "a");
    EXPECT_EQ(dp.storageMode, ImageInFile);
    std::filesystem::create_symlink("own.dp", dir.File("alias.dp"));
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(dp.Save(path));
    ASSERT_TRUE(dp.Save(dir.File("alias.dp")));
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // An unchanged inode after both saves shows the file was flushed where it was, not replaced by
    // a new file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    dp.AddInt32("b", 2);  // still writes into the saved file
    Datapack check(true);
    ASSERT_TRUE(check.Read(path));
    EXPECT_TRUE(check.HasRecord("b"));
    EXPECT_TRUE(check.HasRecord("o"));
    EXPECT_EQ(ReadFile(path), ImageOf(dp));
}

TEST(DatapackFiles, NestedContainersByKey)
{
    Datapack inner;
    inner.AddInt8("i", 3);
    Datapack dp;
    dp.AddStream("nested", inner);
    // The buffer holds a whole image as plain bytes, and GetStream below still loads it; the
    // temporary from ImageOf lives until the end of this statement, so data() stays valid during
    // the add.
    dp.AddBuffer("asImage", ImageOf(inner).data(), inner.GetStreamSize());
    dp.AddBuffer("bytes", "1234567", 7);
    DatapackBuffer three("short", dt_stream, 3);
    three.SetValue("abc");
    dp.AddRecord(three);
    dp.AddStream("empty", Datapack());

    for (bool view : {true, false})
    {
        Datapack out(view);
        EXPECT_TRUE(dp.GetStream("nested", out));
        EXPECT_TRUE(out.HasRecord("i"));
        // Records loaded into a view container do not own their bytes, while an owning container
        // takes copies, so owns is the inverse of view.
        EXPECT_EQ(out.GetRecord(0ul)->owns, !view);
        Datapack out2(view);
        EXPECT_TRUE(dp.GetStream("asImage", out2));
        EXPECT_TRUE(out2.HasRecord("i"));
    }
    Datapack untouched;
    untouched.AddInt8("keep", 1);
    // Each failure below leaves untouched as it was: a 7-byte buffer that is no image, a missing
    // key and a 3-byte stream record all fail.
    EXPECT_FALSE(dp.GetStream("bytes", untouched));
    EXPECT_FALSE(dp.GetStream("missing", untouched));
    EXPECT_FALSE(dp.GetStream("short", untouched));  // the nested load's own result
    EXPECT_TRUE(untouched.HasRecord("keep"));
    EXPECT_FALSE(dp.GetStream("nested", dp));
    Datapack e;
    EXPECT_TRUE(dp.GetStream("empty", e));
    EXPECT_EQ(e.records.size(), 0u);

    // Storing a container inside itself stores its image as it was.
    dp.AddStream("self", dp);
    Datapack self;
    ASSERT_TRUE(dp.GetStream("self", self));
    EXPECT_TRUE(self.HasRecord("nested"));
    EXPECT_FALSE(self.HasRecord("self"));
}

TEST(DatapackFiles, StreamViewWindows)
{
    Datapack dp = Sample();
    Bytes whole = ImageOf(dp);
    Bytes w(8, 'z');
    dp.GetStreamView(w.data(), 4, 8);
    EXPECT_EQ(Bytes(w.begin(), w.end()), Bytes(whole.begin() + 4, whole.begin() + 12));

    for (uint64_t off = 0; off < whole.size(); off += 5)
        for (uint64_t len : {1, 7, 13, 64})
        {
            Bytes part(len, 'z');
            dp.GetStreamView(part.data(), off, len);
            // A window running past the end copies only what is left: for a 100-byte image, off 95
            // and len 13 give n = 5, and bytes 5 through 12 must still be 'z'.
            uint64_t n = std::min<uint64_t>(len, whole.size() - off);
            EXPECT_EQ(Bytes(part.begin(), part.begin() + n),
                      Bytes(whole.begin() + off, whole.begin() + off + n));
            for (uint64_t i = n; i < len; i++) EXPECT_EQ(part[i], 'z');
        }
    Bytes all(whole.size());
    dp.GetStreamView(all.data(), 0, all.size());
    EXPECT_EQ(all, whole);
}

TEST(DatapackFiles, CompressedRoundTrip)
{
    Datapack dp = Sample();
    dp.AddString("long", std::string(5000, 'a'));
    Bytes packed(dp.GetCompressedSize());
    uint64_t n = dp.GetCompressedStream((uint8_t*)packed.data());
    // The stream opens with an 8-byte uncompressed size, read back by GetUncompressedSize, so n
    // above 8 means a payload follows; the 5000 repeated characters make it shorter than the plain
    // image.
    ASSERT_GT(n, 8u);
    EXPECT_LT(n, dp.GetStreamSize());
    EXPECT_EQ(Datapack::GetUncompressedSize((uint8_t*)packed.data()), dp.GetStreamSize());

    for (bool view : {true, false})
    {
        Datapack back(view);
        EXPECT_TRUE(back.LoadCompressedStream((uint8_t*)packed.data(), n));
        EXPECT_EQ(ImageOf(back), ImageOf(dp));
        // A second load replaces the image the first one's records viewed.
        EXPECT_TRUE(back.LoadCompressedStream((uint8_t*)packed.data(), n));
        EXPECT_EQ(ImageOf(back), ImageOf(dp));
    }

    TempDir dir;
    ASSERT_TRUE(dp.SaveCompressed(dir.File("c.dpz")));
    EXPECT_EQ(ReadFile(dir.File("c.dpz")).size(), n);
    Datapack rd(true);
    EXPECT_TRUE(rd.ReadCompressed(dir.File("c.dpz")));
    EXPECT_EQ(ImageOf(rd), ImageOf(dp));
}

TEST(DatapackFiles, DamagedCompressedImagesFailCleanly)
{
    Datapack dp = Sample();
    Bytes packed(dp.GetCompressedSize());
    uint64_t n = dp.GetCompressedStream((uint8_t*)packed.data());
    packed.resize(n);

    Datapack keep;
    keep.AddInt8("keep", 1);
    testing::internal::CaptureStdout();
    Bytes absurd = packed;
    // Three damaged copies follow: a declared size of 2^62, a stream cut short by 4 bytes, and a
    // declared size of 10, below the real image size.
    DPWriteU64(absurd.data(), uint64_t(1) << 62);
    EXPECT_FALSE(keep.LoadCompressedStream((uint8_t*)absurd.data(), absurd.size()));
    Bytes cut(packed.begin(), packed.end() - 4);
    EXPECT_FALSE(keep.LoadCompressedStream((uint8_t*)cut.data(), cut.size()));
    Bytes small = packed;
    DPWriteU64(small.data(), 10);
    EXPECT_FALSE(keep.LoadCompressedStream((uint8_t*)small.data(), small.size()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to uncompress Datapack with error: "), std::string::npos);
    EXPECT_FALSE(keep.LoadCompressedStream((uint8_t*)packed.data(), 7));
    // None of the failed loads disturbed keep's existing record.
    EXPECT_TRUE(keep.HasRecord("keep"));
}
