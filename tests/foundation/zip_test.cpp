/*
 * Tests the zip and unzip helpers against archives that are read and written directly with libzip.
 * ReadArchive lists an archive's entries in stored order, with their bytes and compression method.
 * MakeArchive builds archives with exact, uncompressed entries, including climbing or
 * backslash-separated names, so each direction can be checked without the other. Each test runs in
 * the fixture's temporary directory `dir`. Several tests capture stdout to check that a failure
 * prints one specific error line, or prints nothing.
 */
#include "foundation/ch_Zip.h"

#include "support/FileTestUtil.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
// One archive entry as read back: its stored name, its uncompressed bytes and the compression
// method libzip reports for it.
struct Entry
{
    std::string name;
    std::string data;
    // Holds the entry's comp_method, so a test can tell a deflated file from a stored one.
    zip_int32_t method;
};

// Opens the archive read-only and returns its entries in index order. If the open fails, the test
// records a failure and the function returns an empty list.
std::vector<Entry> ReadArchive(const fs::path& archive)
{
    std::vector<Entry> out;
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    EXPECT_NE(za, nullptr);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); i++)
    {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        // The data string is sized from the stat before reading so that zip_fread can fill it in
        // place. Directories and empty files have size 0 and are never opened.
        Entry e{st.name, std::string(st.size, '\0'), (zip_int32_t)st.comp_method};
        if (st.size > 0)
        {
            zip_file_t* f = zip_fopen_index(za, i, 0);
            // A read that returns fewer bytes than the stat size fails this expectation, and the
            // entry is still kept in the list.
            EXPECT_EQ(zip_fread(f, e.data.data(), st.size), (zip_int64_t)st.size);
            zip_fclose(f);
        }
        out.push_back(e);
    }
    // zip_discard closes the archive without writing anything, because it was only read.
    zip_discard(za);
    return out;
}

// An archive with exactly these entries, in this order ("…/" names are directories).
void MakeArchive(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE makes each call start from an empty archive, even when a file already exists at
    // that path.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries)
    {
        // Only a trailing '/' makes a directory entry. A name ending in '\' is added as an empty
        // file, which lets tests see how backslashes are read on unzip.
        if (!name.empty() && name.back() == '/')
        {
            // With ZIP_FL_ENC_RAW, names are stored byte for byte, so names such as "../evil.txt"
            // or backslash forms reach the archive unchanged.
            ASSERT_GE(zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW), 0);
            continue;
        }
        // With freep 0 the source reads from `data` without taking ownership. The strings in
        // `entries` outlive zip_close, which is where libzip reads them.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0);
        // Storing without compression leaves each payload's bytes visible in the file.
        // CorruptDataIsRejectedAndNotLeftBehind relies on this to find a byte and flip it.
        zip_set_file_compression(za, idx, ZIP_CM_STORE, 0);
    }
    // Entries are written only by zip_close, so its result is the real success check for the whole
    // archive.
    ASSERT_EQ(zip_close(za), 0);
}

using ZipTest = TempDirTest;
}  // namespace

TEST_F(ZipTest, ZipWritesDirectoryEntriesBeforeTheirFiles)
{
    WriteFile(dir / "src" / "a.txt", "alpha");
    WriteFile(dir / "src" / "sub" / "b.txt", std::string(1000, 'b'));
    int calls = 0;
    // The callback runs three times for the three entries: a.txt, sub/ and sub/b.txt.
    EXPECT_TRUE(FSZipDirectory(dir / "src", dir / "out.zip", [&] { calls++; }));
    EXPECT_EQ(calls, 3);

    std::vector<Entry> entries = ReadArchive(dir / "out.zip");
    ASSERT_EQ(entries.size(), 3u);
    // Returns the named entry's index, or entries.size() (3) when the entry is absent. The
    // ASSERT_LT checks below turn an absent entry into a failure before it is used as an index.
    auto pos = [&](const std::string& n)
    {
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == n; }) -
               entries.begin();
    };
    ASSERT_LT(pos("sub/"), 3);
    ASSERT_LT(pos("sub/b.txt"), 3);
    ASSERT_LT(pos("a.txt"), 3);
    // Order among siblings is not fixed, so the test requires only that a folder comes before the
    // files inside it.
    EXPECT_LT(pos("sub/"), pos("sub/b.txt"));
    EXPECT_EQ(entries[pos("sub/")].data, "");
    EXPECT_EQ(entries[pos("sub/b.txt")].data, std::string(1000, 'b'));
    // A thousand identical bytes compress well, so the zipper is expected to deflate this file
    // rather than store it.
    EXPECT_EQ(entries[pos("sub/b.txt")].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[pos("a.txt")].data, "alpha");
}

// A source that is a plain file or does not exist counts as success: the callback never runs and
// no archive is written.
TEST_F(ZipTest, ZipOfNonDirectoryDoesNothing)
{
    WriteFile(dir / "file", "x");
    int calls = 0;
    EXPECT_TRUE(FSZipDirectory(dir / "file", dir / "a.zip", [&] { calls++; }));
    EXPECT_TRUE(FSZipDirectory(dir / "missing", dir / "b.zip", [&] { calls++; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"file"}));
}

TEST_F(ZipTest, ZipIntoMissingDirectoryFailsQuietly)
{
    WriteFile(dir / "src" / "a.txt", "A");
    CaptureStdout();
    EXPECT_FALSE(FSZipDirectory(dir / "src", dir / "nowhere" / "out.zip", [] {}));
    EXPECT_EQ(GetCapturedStdout(), "");
    // The archive's missing parent folder must not be created as a side effect.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(ZipTest, FailedWalkLeavesNoArchiveAndKeepsExistingFile)
{
    WriteFile(dir / "src" / "d" / "inner.txt", "I");
    WriteFile(dir / "out.zip", "previous contents");
    // The first entry is the directory d; removing it before the walk descends breaks the walk.
    auto breakWalk = [&] { fs::remove_all(dir / "src" / "d"); };
    CaptureStdout();
    EXPECT_FALSE(FSZipDirectory(dir / "src", dir / "out.zip", breakWalk));
    EXPECT_NE(GetCapturedStdout().find("FileSystem Error: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "out.zip"), "previous contents");
    // Names(dir) lists only out.zip and src, so no partial or temporary archive is left beside the
    // kept file.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"out.zip", "src"}));
}

TEST_F(ZipTest, RoundTripReproducesTree)
{
    fs::path src = dir / "photos";
    WriteFile(src / "a.txt", "alpha\n");
    WriteFile(src / "empty.bin", "");
    std::string binary;
    // Over 70000 bytes of varied binary data in a nested folder, so the round trip also covers a
    // large file that is not text.
    for (int i = 0; i < 70000; i++) binary.push_back((char)((i * 7919) >> 3));
    WriteFile(src / "deep" / "er" / "bin.dat", binary);
    // (A '\' in a name comes back as a folder: see BackslashesSeparateSubPaths.)
    WriteFile(src / "sp ace" / "x.txt", "x");
    // The same visible name appears twice, once in UTF-8 and once as a single Latin-1 byte. Both
    // must come back as distinct files with the right contents.
    WriteFile(src / "caf\xc3\xa9.txt", "utf-8 name");
    WriteFile(src / "caf\xe9.txt", "latin-1 name bytes");
    // An empty folder has no files to imply it, so it must be recreated from its own entry.
    fs::create_directories(src / "emptydir");
    fs::path archive = dir / "photos.zip";
    ASSERT_TRUE(FSZipDirectory(src, archive, [] {}));
    // Moving the source away frees the name photos, so the first unzip lands in dir/photos and
    // diff compares it with the moved copy.
    fs::rename(src, dir / "original");

    float progress = 0.0f;
    std::string outDir;
    ASSERT_TRUE(FSUnzipDirectory(archive, progress, outDir));
    EXPECT_EQ(outDir, (dir / "photos").string());
    EXPECT_EQ(progress, 1.0f);
    // diff -r exits with 0 only when both trees hold the same names, folders and bytes.
    std::string cmd = "diff -r '" + (dir / "original").string() + "' '" + outDir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    // A second unzip goes to the first free numbered folder.
    ASSERT_TRUE(FSUnzipDirectory(archive, progress, outDir));
    EXPECT_EQ(outDir, (dir / "photos_1").string());
    cmd = "diff -r '" + (dir / "original").string() + "' '" + outDir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// The output folder is the archive name without its last extension. If that name is taken, _N with
// the smallest free N goes before the remaining extension, as in photos_1.2020. An archive with no
// extension, such as bundle, collides with its own file and so gets bundle_1.
TEST_F(ZipTest, OutputDirectoryNames)
{
    struct Case
    {
        const char* archive;
        std::vector<const char*> existing;
        const char* expected;
    };
    const Case cases[] = {
        {"photos.zip", {}, "photos"},
        {"photos.zip", {"photos", "photos_1"}, "photos_2"},
        {"photos.2020.zip", {}, "photos.2020"},
        {"photos.2020.zip", {"photos.2020"}, "photos_1.2020"},
        {"bundle", {}, "bundle_1"},  // finds itself
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.archive);
        // Each case starts from an empty dir, so folders left by one case cannot raise another
        // case's number.
        fs::remove_all(dir);
        fs::create_directories(dir);
        MakeArchive(dir / c.archive, {{"f.txt", "F"}});
        for (const char* e : c.existing) fs::create_directories(dir / e);
        float progress = 0;
        std::string outDir;
        EXPECT_TRUE(FSUnzipDirectory(dir / c.archive, progress, outDir));
        EXPECT_EQ(outDir, (dir / c.expected).string());
        EXPECT_EQ(ReadFile(dir / c.expected / "f.txt"), "F");
    }
}

TEST_F(ZipTest, EmptyDirectoryRoundTrip)
{
    fs::create_directories(dir / "empty");
    int calls = 0;
    EXPECT_TRUE(FSZipDirectory(dir / "empty", dir / "e.zip", [&] { calls++; }));
    // With no entries the callback never runs, yet a regular archive file is still written.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(fs::is_regular_file(dir / "e.zip"));
    EXPECT_TRUE(ReadArchive(dir / "e.zip").empty());

    float progress = -1.0f;
    std::string outDir;
    EXPECT_TRUE(FSUnzipDirectory(dir / "e.zip", progress, outDir));
    // Progress keeps its sentinel -1, so with no entries it is never written.
    EXPECT_EQ(progress, -1.0f);
    EXPECT_TRUE(fs::is_directory(dir / "e"));
    EXPECT_TRUE(fs::is_empty(dir / "e"));
}

// For a file that is not an archive, the output folder junk has already been chosen, created and
// reported in outDir. It is left empty, and nothing is printed.
TEST_F(ZipTest, UnzipOfNonArchive)
{
    WriteFile(dir / "junk.zip", "this is not a zip archive at all");
    float progress = -1.0f;
    std::string outDir = "unchanged";
    CaptureStdout();
    EXPECT_FALSE(FSUnzipDirectory(dir / "junk.zip", progress, outDir));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(outDir, (dir / "junk").string());
    EXPECT_TRUE(fs::is_empty(dir / "junk"));

    // Not a regular file: nothing happens at all.
    outDir = "unchanged";
    // A missing path or a directory returns true and leaves both outDir and progress untouched.
    EXPECT_TRUE(FSUnzipDirectory(dir / "missing.zip", progress, outDir));
    EXPECT_TRUE(FSUnzipDirectory(dir / "junk", progress, outDir));
    EXPECT_EQ(outDir, "unchanged");
    EXPECT_EQ(progress, -1.0f);
}

// Each archive holds sub/ and then one name that resolves outside the output folder. Extraction
// must stop at that second entry with the matching message, leaving progress at 1 of 2 = 0.5. Only
// t/sub may exist, and nothing may appear beside box in dir. The abs case uses an absolute path
// into dir itself.
TEST_F(ZipTest, EntriesClimbingOutAreRefused)
{
    fs::path sandbox = dir / "box";
    fs::create_directories(sandbox);
    std::string abs = (dir / "abs-evil.txt").string();
    struct Case
    {
        std::string name;
        const char* message;
    };
    const Case cases[] = {
        {"../evil.txt", "Unzip Error: Could not extract to file: "},
        {abs, "Unzip Error: Could not extract to file: "},
        {"..\\evil.txt", "Unzip Error: Could not extract to file: "},
        {"sub/../../evil.txt", "Unzip Error: Could not extract to file: "},
        {"a\\b/../../evil.txt", "Unzip Error: Could not extract to file: "},  // climbs as stored
        {"a/..\\..\\evil.txt", "Unzip Error: Could not extract to file: "},   // climbs with '\' read as '/'
        {"../evil/", "Unzip Error: Could not make directory: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sandbox is reset for each case, so the Names checks see only what that case made.
        fs::remove_all(sandbox);
        fs::create_directories(sandbox);
        MakeArchive(sandbox / "t.zip", {{"sub/", ""}, {c.name, "EVIL"}});
        float progress = 0;
        std::string outDir;
        CaptureStdout();
        EXPECT_FALSE(FSUnzipDirectory(sandbox / "t.zip", progress, outDir));
        EXPECT_NE(GetCapturedStdout().find(c.message), std::string::npos);
        EXPECT_EQ(progress, 0.5f);
        EXPECT_EQ(Names(sandbox), (std::vector<std::string>{"t", "t.zip"}));
        EXPECT_EQ(Names(sandbox / "t"), (std::vector<std::string>{"sub"}));
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"box"}));
    }
}

TEST_F(ZipTest, BackslashesSeparateSubPaths)
{
    // A '\' is read as '/': x\y.txt lands in folder x, a/..\b.txt resolves to b.txt at the top,
    // and c\, stored as an empty file, becomes a directory.
    MakeArchive(dir / "w.zip", {{"x\\y.txt", "sub"}, {"a/", ""}, {"a/..\\b.txt", "up"}, {"c\\", ""}});
    float progress = 0;
    std::string outDir;
    EXPECT_TRUE(FSUnzipDirectory(dir / "w.zip", progress, outDir));
    EXPECT_EQ(ReadFile(dir / "w" / "x" / "y.txt"), "sub");
    EXPECT_EQ(ReadFile(dir / "w" / "b.txt"), "up");
    EXPECT_TRUE(fs::is_directory(dir / "w" / "c"));
    EXPECT_EQ(Names(dir / "w"), (std::vector<std::string>{"a", "b.txt", "c", "x"}));
}

TEST_F(ZipTest, MissingDirectoryEntriesAreMadeInsideTheTarget)
{
    float progress = 0;
    std::string outDir;

    // As "zip -D" writes them: files only, folders implied by their names.
    MakeArchive(dir / "nodir.zip", {{"dir/f.txt", "F"}, {"a/b/c/g.txt", "G"}, {"e/", ""}, {"a/b/", ""}});
    EXPECT_TRUE(FSUnzipDirectory(dir / "nodir.zip", progress, outDir));
    EXPECT_EQ(ReadFile(dir / "nodir" / "dir" / "f.txt"), "F");
    EXPECT_EQ(ReadFile(dir / "nodir" / "a" / "b" / "c" / "g.txt"), "G");
    // Parent folders named only inside file entries are created, and the later a/b/ entry for a
    // folder already made this way is accepted. e exists even though it is empty.
    EXPECT_EQ(Names(dir / "nodir"), (std::vector<std::string>{"a", "dir", "e"}));
    // All four entries succeed, so progress reaches 1.
    EXPECT_EQ(progress, 1.0f);

    // A directory whose parent no entry made.
    MakeArchive(dir / "deep.zip", {{"a/b/", ""}});
    EXPECT_TRUE(FSUnzipDirectory(dir / "deep.zip", progress, outDir));
    EXPECT_TRUE(fs::is_directory(dir / "deep" / "a" / "b"));

    // A file where a folder is needed.
    MakeArchive(dir / "clash.zip", {{"f", "x"}, {"f/g.txt", "y"}});
    CaptureStdout();
    EXPECT_FALSE(FSUnzipDirectory(dir / "clash.zip", progress, outDir));
    EXPECT_EQ(GetCapturedStdout(),
              "Unzip Error: Could not extract to file: " + (dir / "clash" / "f" / "g.txt").string() + "\n");

    // A directory entry that names a directory its own entry made before.
    MakeArchive(dir / "twice.zip", {{"d/", ""}, {"d/./", ""}});
    CaptureStdout();
    EXPECT_FALSE(FSUnzipDirectory(dir / "twice.zip", progress, outDir));
    EXPECT_EQ(GetCapturedStdout(),
              "Unzip Error: Could not make directory: " + (dir / "twice" / "d/./").string() + "\n");
}

TEST_F(ZipTest, ProgressCountsSuccessfulEntries)
{
    // Entries a, b and c succeed, then a/y fails because a is a file. Extraction stops there, so d
    // is never written and progress stays at 3 successes out of 5 entries.
    MakeArchive(dir / "p.zip", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"a/y", "4"}, {"d", "5"}});
    float progress = 0;
    std::string outDir;
    CaptureStdout();
    EXPECT_FALSE(FSUnzipDirectory(dir / "p.zip", progress, outDir));
    // The error text is discarded; this test checks only progress and the files left.
    GetCapturedStdout();
    EXPECT_EQ(progress, 3.0f / 5.0f);
    EXPECT_EQ(Names(dir / "p"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ZipTest, CorruptDataIsRejectedAndNotLeftBehind)
{
    const std::string payload = "UNIQUE-PAYLOAD-0123456789";
    MakeArchive(dir / "c.zip", {{"ok.txt", "fine"}, {"bad.txt", payload}});
    std::string bytes = ReadFile(dir / "c.zip");
    // A unique payload makes the first match its stored bytes and not some other part of the
    // archive.
    size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] ^= 0x20;  // stored data no longer matches its CRC
    std::ofstream(dir / "c.zip", std::ios::binary) << bytes;

    float progress = 0;
    std::string outDir;
    CaptureStdout();
    EXPECT_FALSE(FSUnzipDirectory(dir / "c.zip", progress, outDir));
    EXPECT_EQ(GetCapturedStdout(),
              "Unzip Error: Could not extract to file: " + (dir / "c" / "bad.txt").string() + "\n");
    // The file for bad.txt is removed after the CRC failure, so only ok.txt remains.
    EXPECT_EQ(Names(dir / "c"), (std::vector<std::string>{"ok.txt"}));
}
