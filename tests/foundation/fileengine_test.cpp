/*
 * Tests of FileEngine, each parameterized test run once against the memory-mapped engine and once
 * against the stdio one in a fresh temporary directory. The helpers look through the public
 * members data, mmFile and basicFile to read the active engine's size and bytes, so the same
 * expectations hold for both. The cases cover byte-order mark skipping, partial views, resizing
 * and write-back, access changes, moves, and failure paths. Failure paths use unwritable paths,
 * /dev/full and a small disk that can be filled.
 */
#include "foundation/FileEngine.h"

#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using AppCore::FileEngine;

namespace
{

using Bytes = std::vector<unsigned char>;

// The parameter true selects the memory-mapped engine, false the stdio one.
class FileEngineTest : public ::testing::TestWithParam<bool>
{
protected:
    fs::path dir;

    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template must be a writable array; if it fails
        // the test stops before dir is set.
        char tmpl[] = "/tmp/dpv_fileengine_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        // Owner permissions come back first because one test leaves a read-only directory whose
        // contents remove_all could not delete; errors go to ec and are ignored.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    bool MemoryMapped() const { return GetParam(); }

    // The stream is closed when the function returns, so the bytes are on disk before the caller
    // opens the path.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        std::string p = (dir / name).string();
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    static Bytes Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Size and View read whichever engine useMemoryMap selects; View gives an empty vector when
    // data is null.
    static uint64_t Size(const FileEngine& e)
    {
        return e.useMemoryMap ? e.mmFile.fileSize : e.basicFile.fileSize;
    }

    static Bytes View(const FileEngine& e)
    {
        if (!e.data) return {};
        return Bytes(e.data, e.data + Size(e));
    }
};

std::string EngineName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "MemoryMapped" : "Stdio";
}

struct MarkCase
{
    Bytes file;
    // How many leading bytes the engine should hide as a byte-order mark.
    size_t skipped;
};

TEST_P(FileEngineTest, SkipsByteOrderMarks)
{
    // For example FF FE 00 00 41 42 has six bytes, so it counts as a UTF-32 LE mark and 4 are
    // skipped; with only five bytes the same start counts as UTF-16 LE and 2 are skipped.
    const MarkCase cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41, 0x42}, 3},
        {{0xEF, 0xBB, 0xBF}, 3},              // only the mark: nothing left
        {{0xEF, 0xBB}, 0},                    // too short for UTF-8
        {{0xFE, 0xFF, 0x41}, 2},              // UTF-16 BE
        {{0xFF, 0xFE, 0x41, 0x00}, 2},        // UTF-16 LE
        {{0xFF, 0xFE, 0x00, 0x00}, 2},        // 4 bytes: UTF-32 needs at least 6
        {{0xFF, 0xFE, 0x00, 0x00, 0x41}, 2},  // 5 bytes likewise
        {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x42}, 4},
        {{0x00, 0x00, 0xFE, 0xFF, 0x41}, 4},  // UTF-32 BE
        {{0x00, 0x00, 0xFE, 0xFF}, 4},
        {{0x00, 0x00, 0xFE}, 0},
        {{0x00, 0x01, 0xFE, 0xFF}, 0},
        {{0x41, 0xEF, 0xBB, 0xBF}, 0},
    };
    for (size_t i = 0; i < std::size(cases); i++)
    {
        const MarkCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        std::string p = Write("mark" + std::to_string(i), c.file);
        FileEngine e(MemoryMapped());
        ASSERT_TRUE(e.OpenFile(p, "r"));
        EXPECT_EQ(Size(e), c.file.size() - c.skipped);
        // When the whole file is a mark the size is 0 and there are no bytes to compare.
        if (c.file.size() > c.skipped)
        {
            EXPECT_EQ(View(e), Bytes(c.file.begin() + long(c.skipped), c.file.end()));
        }
    }
}

// With false as the third argument no leading bytes are skipped, even though these start like a
// UTF-16 BE mark.
TEST_P(FileEngineTest, KeepFirstBytesOpenReadsFromByteZero)
{
    // A Datapack of 65534 records starts with what looks like a UTF-16 BE mark.
    Bytes image = {0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0xEF, 0xBB};
    std::string p = Write("dp", image);
    for (std::string access : {"r", "w"})
    {
        FileEngine e(MemoryMapped());
        ASSERT_TRUE(e.OpenFile(p, access, false));
        EXPECT_EQ(Size(e), image.size());
        EXPECT_EQ(View(e), image);
        // A reopen keeps the same choice.
        ASSERT_TRUE(e.ChangeAccess(access == "r" ? "w" : "r"));
        EXPECT_EQ(View(e), image);
    }
}

TEST_P(FileEngineTest, EmptyAndMissingFiles)
{
    std::string empty = Write("empty", {});
    FileEngine e(MemoryMapped());
    // The engines differ on an empty file: the mapped one refuses and prints a message, the stdio
    // one opens with no data and size 0.
    if (MemoryMapped())
    {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(e.OpenFile(empty, "r"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "MMFile - File is empty: " + empty + "\n");
        EXPECT_EQ(e.mmFile.fd, -1);
    }
    else
    {
        ASSERT_TRUE(e.OpenFile(empty, "r"));
        EXPECT_EQ(e.data, nullptr);
        EXPECT_EQ(e.basicFile.fileSize, 0u);
    }

    // A missing file leaves every handle unset in either engine.
    FileEngine m(MemoryMapped());
    EXPECT_FALSE(m.OpenFile((dir / "missing").string(), "r"));
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(m.mmFile.fd, -1);
    EXPECT_EQ(m.basicFile.file, nullptr);
}

TEST_P(FileEngineTest, InvalidAccessKeepsWhatWasOpen)
{
    std::string p = Write("a", {'x', 'y', 'z'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "r"));
    // Only exactly "r" and "w" are accepted; the message has no trailing newline, and a refused
    // call keeps the file already open.
    for (const char* bad : {"rw", "", "R", "r+"})
    {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(e.OpenFile(p, bad));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Requested file access, \"") + bad +
                                                              "\" not valid. Valid options: \"r\", \"w\"");
        EXPECT_EQ(View(e), (Bytes{'x', 'y', 'z'}));
    }
}

TEST_P(FileEngineTest, NewFileCreatesWithUmaskedDefaultMode)
{
    // 0666 less the umask 027 gives 0640; the old umask is restored before any assertion can end
    // the test.
    mode_t old = umask(027);
    FileEngine e(MemoryMapped());
    std::string p = (dir / "new").string();
    // Size 0 still makes a file of one byte.
    bool ok = e.NewFile(p, 0);
    umask(old);
    ASSERT_TRUE(ok);
    struct stat st = {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "new files are 0666 less the umask, never executable";
    EXPECT_EQ(Size(e), 1u);
    // The mapped engine writes that byte at once, while the stdio engine holds it in memory until
    // FlushView.
    if (MemoryMapped())
        EXPECT_EQ(Read(p), Bytes{0});
    else
    {
        EXPECT_TRUE(Read(p).empty()) << "stdio writes nothing until the view is written back";
        e.data[0] = 'Q';
        ASSERT_TRUE(e.FlushView());
        EXPECT_EQ(Read(p), Bytes{'Q'});
    }
}

TEST_P(FileEngineTest, NewFileFailsWhereItCannotCreate)
{
    // A regular file used as a parent directory cannot hold a child, so creation fails for any
    // user.
    std::vector<std::string> targets = {Write("plain", {'1'}) + "/child"};  // parent is not a directory
    if (geteuid() != 0)
    {
        fs::path ro = dir / "ro";
        fs::create_directory(ro);
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
        targets.push_back((ro / "x").string());
    }
    else
        targets.push_back("/proc/dpv_cannot_create");  // root ignores directory modes; /proc refuses anyone
    for (const std::string& t : targets)
    {
        SCOPED_TRACE(t);
        FileEngine e(MemoryMapped());
        testing::internal::CaptureStdout();
        // Stdout is captured only to keep the failure messages out of the test log; with nothing
        // open, ResizeFile must also fail.
        EXPECT_FALSE(e.NewFile(t, 16));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(e.data, nullptr);
        EXPECT_EQ(e.mmFile.fd, -1);
        EXPECT_EQ(e.basicFile.file, nullptr);
        EXPECT_FALSE(e.ResizeFile(32));
    }
}

TEST_P(FileEngineTest, ResizeWritesBackAndKeepsBytes)
{
    std::string p = (dir / "grow").string();
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.NewFile(p, 4));
    memcpy(e.data, "abcd", 4);

    // Growing from 4 to 8 writes the old bytes back and zero-fills the new ones, both on disk and
    // in the view.
    ASSERT_TRUE(e.ResizeFile(8));
    EXPECT_EQ(Size(e), 8u);
    EXPECT_EQ(Read(p), (Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0}));
    EXPECT_EQ(memcmp(e.data, "abcd\0\0\0\0", 8), 0);

    ASSERT_TRUE(e.ResizeFile(8));  // same size: nothing to do
    ASSERT_TRUE(e.ResizeFile(2));
    EXPECT_EQ(Read(p), (Bytes{'a', 'b'}));
    EXPECT_EQ(memcmp(e.data, "ab", 2), 0);

    // After a resize to 0 the mapped file holds its one byte on disk, while the stdio file stays
    // empty until a write-back.
    ASSERT_TRUE(e.ResizeFile(0));  // recreated as one byte
    EXPECT_EQ(Size(e), 1u);
    EXPECT_EQ(Read(p).size(), MemoryMapped() ? 1u : 0u);
}

// With read access, resizing, flushing and writing are all refused, and the view pointer, size and
// file stay as they were.
TEST_P(FileEngineTest, ResizeRefusedForReadAccess)
{
    std::string p = Write("ro", {'1', '2', '3'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "r"));
    char* before = e.data;
    EXPECT_FALSE(e.ResizeFile(10));
    EXPECT_FALSE(e.FlushView());
    uint8_t b = 0;
    EXPECT_FALSE(e.WriteToDisk(&b, 0, 1));
    EXPECT_EQ(Size(e), 3u);
    EXPECT_EQ(e.data, before);
    EXPECT_EQ(Read(p), (Bytes{'1', '2', '3'}));
}

TEST_P(FileEngineTest, WritesThroughTheViewReachTheFile)
{
    std::string p = Write("rw", {'a', 'b', 'c'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "w"));
    e.data[1] = 'Z';
    ASSERT_TRUE(e.FlushView());
    EXPECT_EQ(Read(p), (Bytes{'a', 'Z', 'c'}));
}

TEST_P(FileEngineTest, WriteToDiskSetsOrExtendsTheEnd)
{
    std::string p = Write("wd", Bytes(100, 'x'));
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "w"));
    const uint8_t block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_TRUE(e.WriteToDisk(block, 0, 10));
    // The mapped engine leaves the file ending at offset + size, 10 here, while stdio only extends
    // it: writing 10 bytes at 98 moves the end from 100 to 108.
    if (MemoryMapped())
    {
        EXPECT_EQ(Read(p), Bytes(block, block + 10)) << "the file ends exactly after the block";
        EXPECT_EQ(Size(e), 10u);
    }
    else
    {
        Bytes expect(100, 'x');
        memcpy(expect.data(), block, 10);
        EXPECT_EQ(Read(p), expect) << "stdio only ever grows the file";
        ASSERT_TRUE(e.WriteToDisk(block, 98, 10));
        EXPECT_EQ(Size(e), 108u);
        EXPECT_EQ(Read(p).size(), 108u);
    }
}

TEST_P(FileEngineTest, PartialViewsAreClampedAndReused)
{
    Bytes content(10000);
    // The byte at i is i * 7 mod 256, so a view at a wrong offset shows different bytes.
    for (size_t i = 0; i < content.size(); i++) content[i] = uint8_t(i * 7);
    std::string p = Write("big", content);
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "r"));

    // The size is cut to what lies past the offset: 10000 - 5000 = 5000.
    ASSERT_TRUE(e.SetView(5000, 1u << 30));  // far past the end: clamped
    uint64_t viewSize = MemoryMapped() ? e.mmFile.viewSize : e.basicFile.viewSize;
    EXPECT_EQ(viewSize, 5000u);
    EXPECT_EQ(memcmp(e.data, content.data() + 5000, 5000), 0);
    if (MemoryMapped())
    {
        // The mapping spans mapDelta bytes before the view plus the view itself, and nothing past
        // it.
        EXPECT_EQ(e.mmFile.mapLen, e.mmFile.mapDelta + e.mmFile.viewSize) << "maps only what the view covers";
    }

    char* before = e.data;
    ASSERT_TRUE(e.SetView(5000, 1u << 30));
    EXPECT_EQ(e.data, before) << "the same view again is not made anew";

    // A start at 4097 is not a multiple of 4096, so the view begins part way into the mapping.
    ASSERT_TRUE(e.SetView(4097, 3));
    EXPECT_EQ(memcmp(e.data, content.data() + 4097, 3), 0);

    // With no arguments the view covers the whole file again.
    ASSERT_TRUE(e.SetView());
    EXPECT_EQ(memcmp(e.data, content.data(), content.size()), 0);
}

TEST_P(FileEngineTest, ViewOffsetPastTheEndIsRefused)
{
    std::string p = Write("small", {'1', '2', '3', '4'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "r"));
    // An offset past the end fails and leaves no view.
    EXPECT_FALSE(e.SetView(100, 10));
    EXPECT_EQ(e.data, nullptr);
    EXPECT_FALSE(e.SetView(UINT64_MAX, UINT64_MAX));
    // 2 + UINT64_MAX wraps to 1, yet the size is still clamped to the 2 bytes that remain.
    ASSERT_TRUE(e.SetView(2, UINT64_MAX));  // offset + size overflows: still clamped
    EXPECT_EQ(memcmp(e.data, "34", 2), 0);
}

TEST_P(FileEngineTest, ChangeAccessReopensOnlyWhenDifferent)
{
    std::string p = Write("ca", {'m', 'n'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "r"));
    char* before = e.data;
    // The same access is a no-op, so the view pointer is unchanged; a different access reopens and
    // keeps the bytes.
    ASSERT_TRUE(e.ChangeAccess("r"));
    EXPECT_EQ(e.data, before);
    ASSERT_TRUE(e.ChangeAccess("w"));
    EXPECT_EQ(View(e), (Bytes{'m', 'n'}));
    e.data[0] = 'M';
    ASSERT_TRUE(e.FlushView());
    EXPECT_EQ(Read(p), (Bytes{'M', 'n'}));
}

// A moved-from engine has every handle, size, path and access cleared, so destroying it or moving
// it on closes nothing.
TEST_P(FileEngineTest, MovesLeaveTheSourceEmpty)
{
    std::string p = Write("mv", {'q', 'r', 's'});
    FileEngine a(MemoryMapped());
    ASSERT_TRUE(a.OpenFile(p, "r"));
    FileEngine b(std::move(a));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.mmFile.fd, -1);
    EXPECT_EQ(a.mmFile.view, nullptr);
    EXPECT_EQ(a.mmFile.fileSize, 0u);
    EXPECT_EQ(a.basicFile.file, nullptr);
    EXPECT_TRUE(a.mmFile.path.empty());
    EXPECT_TRUE(a.basicFile.access.empty() && a.mmFile.access.empty());
    {
        FileEngine gone(std::move(a));
    }  // destroying an emptied engine closes nothing
    EXPECT_EQ(View(b), (Bytes{'q', 'r', 's'}));

    FileEngine c(MemoryMapped());
    std::string p2 = Write("mv2", {'z'});
    ASSERT_TRUE(c.OpenFile(p2, "r"));
    // Move assignment drops c's own file and takes b's, leaving b empty.
    c = std::move(b);  // closes c's own file first
    EXPECT_EQ(View(c), (Bytes{'q', 'r', 's'}));
    EXPECT_EQ(b.data, nullptr);
}

TEST_P(FileEngineTest, ClearAllClosesTheActiveEngine)
{
    std::string p = Write("cl", {'1'});
    FileEngine e(MemoryMapped());
    ASSERT_TRUE(e.OpenFile(p, "w"));
    // ClearAll closes the active engine, after which FlushView has nothing to write and fails.
    e.ClearAll();
    EXPECT_EQ(e.data, nullptr);
    EXPECT_EQ(e.mmFile.fd, -1);
    EXPECT_EQ(e.basicFile.file, nullptr);
    EXPECT_FALSE(e.FlushView());
}

// Runs each parameterized test twice, named by EngineName as MemoryMapped and Stdio.
INSTANTIATE_TEST_SUITE_P(Engines, FileEngineTest, ::testing::Values(true, false), EngineName);

TEST(BasicFile, FailedWriteBackOnResizeIsReported)
{
    // /dev/full accepts the open but every write ends in ENOSPC.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not available";
    FileEngine e(false);
    ASSERT_TRUE(e.OpenFile("/dev/full", "w"));
    testing::internal::CaptureStdout();
    // Growing to 64 writes the view back, the write fails, the error is printed and the stream is
    // closed.
    EXPECT_FALSE(e.ResizeFile(64));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("BasicFile - Error writing file"), std::string::npos) << out;
    EXPECT_EQ(e.basicFile.file, nullptr) << "a failed write closes the stream";
    EXPECT_FALSE(e.FlushView()) << "no stream: refused quietly";
}

TEST(BasicFile, FailedWriteToDiskIsReported)
{
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not available";
    FileEngine e(false);
    ASSERT_TRUE(e.OpenFile("/dev/full", "w"));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e.WriteToDisk(bytes, 0, 4));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(e.basicFile.file, nullptr);
}

// SetEngine only changes which engine the facade uses; the stdio engine stays open, and the next
// OpenFile fills the mapped engine and data.
TEST(FileEngine, SetEngineOnlySwitchesTheFacade)
{
    char tmpl[] = "/tmp/dpv_fileengine_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string p = std::string(tmpl) + "/f";
    std::ofstream(p) << "hello";
    FileEngine e(false);
    ASSERT_TRUE(e.OpenFile(p.c_str(), "r"));
    e.SetEngine(true);
    ASSERT_TRUE(e.OpenFile(p, "r"));
    EXPECT_NE(e.basicFile.file, nullptr) << "the other engine stays open";
    EXPECT_EQ(std::string(e.data, e.mmFile.fileSize), "hello");
    fs::remove_all(tmpl);
}

}  // namespace

// A file sized by ftruncate has no pages yet: writing through its mapping on a full disk raised
// SIGBUS. Every writable size is reserved first; when it cannot be, the call fails and the file
// is as it was.
TEST(MMFile, FullDiskFailsAndKeepsTheOldFile)
{
    // The test skips where no small filesystem can be made.
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string old = disk.File("old"), fresh = disk.File("new");
    {
        std::ofstream f(old, std::ios::binary);
        f << std::string(8192, 'A');
    }
    // From here the disk has no free blocks.
    disk.Fill();
    auto untouched = [&]
    {
        std::ifstream f(old, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {}) == std::string(8192, 'A');
    };

    FileEngine e(true);
    testing::internal::CaptureStderr();
    // A 1 MiB file cannot be reserved, so NewFile fails, removes the file it created, and leaves
    // an existing file of that name untouched.
    EXPECT_FALSE(e.NewFile(fresh, 1 << 20));
    EXPECT_EQ(e.data, nullptr);
    EXPECT_FALSE(e.NewFile(old, 1 << 20));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"old"}));  // the file it made is gone

    ASSERT_TRUE(e.OpenFile(old, "w", false));
    // Growing an open file and writing past its end both need new blocks and fail with the
    // posix_fallocate message on stderr.
    EXPECT_FALSE(e.ResizeFile(1 << 20));
    EXPECT_FALSE(e.WriteToDisk((const uint8_t*)"x", 1 << 20, 1));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("MMFile - posix_fallocate failed with error"), std::string::npos);
    e.ClearAll();
    EXPECT_TRUE(untouched());
    EXPECT_EQ(fs::file_size(old), 8192u);

    // Overwriting a file in place needs no more than it already holds.
    ASSERT_TRUE(e.NewFile(old, 4096));
    EXPECT_EQ(Bytes(e.data, e.data + 4096), Bytes(4096, 0));
    memset(e.data, 'B', 4096);
    e.ClearAll();
    EXPECT_EQ(fs::file_size(old), 4096u);

    // With room again, growth works and its bytes can be written.
    disk.Free();
    ASSERT_TRUE(e.OpenFile(old, "w", false));
    ASSERT_TRUE(e.ResizeFile(1 << 20));
    memset(e.data, 'C', 1 << 20);
    ASSERT_TRUE(e.FlushView());
}

// A sparse file opened for writing has its holes filled before they can be written.
TEST(MMFile, WritableOpenReservesHoles)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string sparse = disk.File("sparse");
    int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 4 MiB of holes take no blocks but would need them once written; the writable open fails
    // because they cannot be filled, while a read-only open needs no room.
    ASSERT_EQ(ftruncate(fd, 4 << 20), 0);  // larger than the whole disk
    close(fd);
    FileEngine e(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(e.OpenFile(sparse, "w", false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.data, nullptr);
    EXPECT_TRUE(e.OpenFile(sparse, "r", false));  // reading needs no room
}
