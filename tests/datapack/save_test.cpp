// Saving onto what is already there: links, modes, owners, hard links, directories that take no
// new file, full disks, and the files of in-place containers.

#include "support/DatapackTestUtil.h"
#include "tests/support/SmallDisk.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{
Datapack Small()
{
    Datapack dp;
    dp.AddInt32("n", 7);
    dp.AddString("s", "abc");
    return dp;
}

// A container whose image needs about `bytes` of disk, compressed or not.
Datapack Large(size_t bytes)
{
    std::vector<uint8_t> noise(bytes);
    std::mt19937 random(7);
    for (uint8_t& b : noise) b = (uint8_t)random();
    Datapack dp;
    dp.AddBuffer("noise", noise.data(), noise.size());
    return dp;
}

struct stat StatOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs fn as an unprivileged user (in a child process when this one is root); its result.
bool Unprivileged(const std::function<bool()>& fn)
{
    if (geteuid() != 0) return fn();
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        bool ok = fn();
        fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "child status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

TEST(DatapackSave, LinksModeOwnerAndHardLinksAreKept)
{
    TempDir dir;
    std::string real = dir.File("real.dp");
    ASSERT_TRUE(Small().Save(real));
    fs::create_symlink("real.dp", dir.File("link.dp"));
    fs::create_symlink(dir.File("link.dp"), dir.File("link2.dp"));  // a chain, absolute this time
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    bool root = geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(chown(real.c_str(), 1234, 5678), 0);
    }

    Datapack dp = Small();
    dp.AddInt8("more", 1);
    ASSERT_TRUE(dp.Save(dir.File("link2.dp")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.dp")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link2.dp")));
    EXPECT_EQ(ReadFile(real), ImageOf(dp));
    struct stat st = StatOf(real);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root)
    {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }

    // Another name for the same file sees the new contents: the file is written in place.
    ASSERT_EQ(link(real.c_str(), dir.File("twin.dp").c_str()), 0);
    ino_t inode = st.st_ino;
    dp.AddInt8("again", 2);
    ASSERT_TRUE(dp.SaveCompressed(real));
    EXPECT_EQ(StatOf(real).st_ino, inode);
    EXPECT_EQ(StatOf(real).st_nlink, 2u);
    Datapack back;
    back.ReadCompressed(dir.File("twin.dp"));
    EXPECT_TRUE(back.HasRecord("again"));
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"link.dp", "link2.dp", "real.dp", "twin.dp"}));
}

// A writable file in a directory that takes no new file is written in place; a file that cannot
// be written stays as it was.
TEST(DatapackSave, ReadOnlyDirectoryIsWrittenInPlace)
{
    TempDir dir;
    std::string writable = dir.File("w.dp"), locked = dir.File("r.dp");
    ASSERT_TRUE(Small().Save(writable));
    ASSERT_TRUE(Small().Save(locked));
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    Bytes before = ReadFile(locked);
    Datapack dp = Small();
    dp.AddString("new", "value");

    EXPECT_TRUE(Unprivileged([&] { return dp.Save(writable); }));
    CaptureStdout();
    EXPECT_FALSE(Unprivileged([&] { return dp.Save(locked); }));
    EXPECT_EQ(GetCapturedStdout(), "Failed to create new file: " + locked + "\n");
    ASSERT_EQ(chmod(dir.path.c_str(), 0700), 0);

    EXPECT_EQ(ReadFile(writable), ImageOf(dp));
    EXPECT_EQ(ReadFile(locked), before);
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"r.dp", "w.dp"}));
}

// Writing a new file's pages on a full disk raised SIGBUS: the save now fails, and the old file
// and the directory are as they were.
TEST(DatapackSave, FullDiskFailsAndKeepsTheOldFile)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.File("old.dp");
    Datapack small = Small();
    ASSERT_TRUE(small.Save(path));
    ASSERT_EQ(link(path.c_str(), disk.File("twin.dp").c_str()), 0);
    Bytes before = ReadFile(path);
    disk.Fill();

    Datapack large = Large(1 << 20);
    for (const std::string& target : {path, disk.File("twin.dp"), disk.File("new.dp")})
    {
        SCOPED_TRACE(target);
        CaptureStderr();
        CaptureStdout();
        EXPECT_FALSE(large.Save(target));
        EXPECT_FALSE(large.SaveCompressed(target));
        EXPECT_EQ(GetCapturedStdout(), "Failed to create new file: " + target + "\n" +
                                           "Failed to create new file: " + target + "\n");
        GetCapturedStderr();
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(disk.Names(), (std::vector<std::string>{"old.dp", "twin.dp"}));
    }

    // What fits is saved, through a temporary file and in place.
    disk.Free();
    disk.Fill(64 << 10);
    small.AddInt8("x", 1);
    EXPECT_TRUE(small.Save(path));
    EXPECT_EQ(ReadFile(disk.File("twin.dp")), ImageOf(small));
}

// An in-place container whose file cannot grow leaves in-place mode, visibly; the file keeps the
// last image it held, and a later save onto it replaces no mapped file.
TEST(DatapackSave, InPlaceFileOnAFullDiskLeavesInPlaceMode)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.File("inplace.dp");
    Datapack dp;
    ASSERT_TRUE(dp.Open(path));
    dp.AddInt32("a", 1);
    dp.AddString("s", "text");
    Bytes held = ReadFile(path);
    disk.Fill();

    std::vector<uint8_t> big(1 << 20, 7);
    CaptureStderr();
    dp.AddBuffer("big", big.data(), big.size());
    GetCapturedStderr();
    EXPECT_EQ(dp.storageMode, OwnedRecords);
    EXPECT_LT(dp.fileEngine.mmFile.fd, 0);
    EXPECT_EQ(dp.GetRecordValueSize("big"), big.size());
    int32_t a = 0;
    EXPECT_TRUE(dp.GetInt32("a", a) && a == 1);
    EXPECT_EQ(ReadFile(path), held);
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"inplace.dp"}));

    disk.Free();
    ASSERT_TRUE(dp.Save(path));
    EXPECT_EQ(ReadFile(path), ImageOf(dp));
}

// A container whose records view the file it read is saved over it by replacing the file, so the
// views keep their bytes; where only writing in place would do, it refuses.
TEST(DatapackSave, FileUnderViewsIsOnlyReplaced)
{
    TempDir dir;
    std::string path = dir.File("v.dp");
    ASSERT_TRUE(Small().Save(path));
    Datapack view(true);
    ASSERT_TRUE(view.Read(path));
    ASSERT_TRUE(view.Save(path));
    std::string s;
    EXPECT_TRUE(view.GetString("s", s) && s == "abc");

    ASSERT_TRUE(view.Read(path));
    ASSERT_EQ(link(path.c_str(), dir.File("twin.dp").c_str()), 0);
    Bytes before = ReadFile(path);
    CaptureStdout();
    EXPECT_FALSE(view.Save(path));
    EXPECT_EQ(GetCapturedStdout(), "Failed to create new file: " + path + "\n");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(view.GetString("s", s) && s == "abc");
}
