/*
 * Exercises the FS file helpers inside the scratch directory `dir` from the TempDirTest fixture.
 * Each test writes inputs with WriteFile, calls one helper, and checks three things: the return
 * value, the resulting contents read back with ReadFile, and the exact directory listing from
 * Names, so leftover temporaries are caught. Errors the helpers print are checked by capturing
 * stdout and searching for "FileSystem Error: " or the rename message. FileSizeLimit forces write
 * failures through RLIMIT_FSIZE. Cross-device tests place a second directory on /dev/shm, which
 * RemoveOnExit deletes when the test scope ends.
 */
#include "foundation/ch_FileSystem.h"

#include "support/FileTestUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace fs = std::filesystem;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
using FileSystemTest = TempDirTest;

// Writes larger than `bytes` fail with EFBIG while this lives: a stand-in for a full disk.
struct FileSizeLimit
{
    // Limits in force before construction, kept so the destructor can put them back and later
    // tests can write freely.
    rlimit old{};
    FileSizeLimit(rlim_t bytes)
    {
        // Exceeding RLIMIT_FSIZE normally raises SIGXFSZ, which would kill the whole test process;
        // ignored, the write instead fails with EFBIG and the helper can report it.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit is lowered and the hard limit is kept, so the destructor is allowed
        // to raise the soft limit back.
        rlimit lim = old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};
}  // namespace

// ---- FSCopyFile ------------------------------------------------------------------------------

TEST_F(FileSystemTest, CopyFileCreatesMissingDirectoryChain)
{
    // The target needs three missing parent directories, so success here means the copy created
    // them; FSCopyRefuse is enough because nothing exists at the target yet.
    WriteFile(dir / "src.txt", "hello");
    fs::path target = dir / "a" / "b" / "c" / "out.txt";
    EXPECT_TRUE(FSCopyFile(dir / "src.txt", target, FSCopyRefuse));
    EXPECT_EQ(ReadFile(target), "hello");
}

TEST_F(FileSystemTest, CopyFileToBareNameLandsInCurrentDirectory)
{
    WriteFile(dir / "src.txt", "hello");
    // The working directory is process-wide state, so it is restored straight after the call,
    // before the checks, and later tests do not run inside dir.
    fs::path old = fs::current_path();
    fs::current_path(dir);
    // A relative name with an empty parent path; the copy is expected to write it into the current
    // directory, which was just set to dir.
    fs::path target = "bare.txt";
    bool ok = FSCopyFile(dir / "src.txt", target, FSCopyRefuse);
    fs::current_path(old);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFile(dir / "bare.txt"), "hello");
}

TEST_F(FileSystemTest, CopyFileWhenTargetExists)
{
    struct Case
    {
        const char* name;                 // existing target
        std::vector<const char*> others;  // further existing files
        FSCopyTypes type;
        bool result;
        const char* finalTarget;  // caller's target afterwards
    };
    // FSCopyNewName inserts _N before the last extension and takes the first free N. With
    // out_1.txt already present the copy lands in out_2.txt. report.tar.gz becomes report.tar_1.gz
    // because only the final extension is split off, and notes and .bashrc, which have no
    // extension, take the suffix at the end. A cast mode value fails like FSCopyRefuse.
    const Case cases[] = {
        {"out.txt", {}, FSCopyRefuse, false, "out.txt"},
        {"out.txt", {}, (FSCopyTypes)7, false, "out.txt"},
        {"out.txt", {}, FSCopyOverwrite, true, "out.txt"},
        {"out.txt", {}, FSCopyNewName, true, "out_1.txt"},
        {"out.txt", {"out_1.txt"}, FSCopyNewName, true, "out_2.txt"},
        {"notes", {}, FSCopyNewName, true, "notes_1"},
        {"report.tar.gz", {}, FSCopyNewName, true, "report.tar_1.gz"},
        {".bashrc", {}, FSCopyNewName, true, ".bashrc_1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
        // Each case starts from an empty dir, so files left by an earlier case cannot make a name
        // look taken.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFile(dir / "src", "new");
        WriteFile(dir / c.name, "old");
        for (const char* o : c.others) WriteFile(dir / o, "other");
        // target is passed by reference and is expected to come back as the name actually written,
        // which the next check compares.
        fs::path target = dir / c.name;
        EXPECT_EQ(FSCopyFile(dir / "src", target, c.type), c.result);
        EXPECT_EQ(target, dir / c.finalTarget);
        // On success the final target holds the source text; on refusal the existing file must
        // still hold its old text.
        EXPECT_EQ(ReadFile(target), c.result ? "new" : "old");
        // A renamed copy must leave the originally named file untouched.
        if (c.type == FSCopyNewName)
        {
            EXPECT_EQ(ReadFile(dir / c.name), "old");
        }
        for (const char* o : c.others) EXPECT_EQ(ReadFile(dir / o), "other");
    }
}

TEST_F(FileSystemTest, CopyFileRefusesNonFilesSilently)
{
    fs::create_directories(dir / "sub");
    // A directory and a missing path must both be rejected quietly, with false, no output and no
    // target created.
    for (fs::path src : {dir / "sub", dir / "missing"})
    {
        fs::path target = dir / "t";
        CaptureStdout();
        EXPECT_FALSE(FSCopyFile(src, target, FSCopyOverwrite));
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(FileSystemTest, CopyFileOverwriteOntoItselfKeepsFile)
{
    WriteFile(dir / "f.txt", "keep");
    fs::create_symlink(dir / "f.txt", dir / "link.txt");
    // Three spellings of the same file: the path itself, a symlink to it and a path with a '.'
    // component. Each must be recognised as the source, so the overwrite is refused and the
    // content survives.
    for (fs::path target : {dir / "f.txt", dir / "link.txt", dir / "." / "f.txt"})
    {
        EXPECT_FALSE(FSCopyFile(dir / "f.txt", target, FSCopyOverwrite));
        EXPECT_EQ(ReadFile(dir / "f.txt"), "keep");
    }
}

TEST_F(FileSystemTest, FailingOverwriteKeepsOldTarget)
{
    // A 64 KiB source against a 1024-byte size limit, so writing the copy must fail partway.
    WriteFile(dir / "big", std::string(64 * 1024, 'x'));
    WriteFile(dir / "target", "precious");
    fs::path target = dir / "target";
    bool ok;
    CaptureStdout();
    {
        // The limit lives only for the copy; leaving the block restores it before the checks and
        // later tests.
        FileSizeLimit limit(1024);
        ok = FSCopyFile(dir / "big", target, FSCopyOverwrite);
    }
    std::string out = GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("FileSystem Error: "), std::string::npos);
    // The old target must be intact, so the overwrite cannot have truncated it before the new data
    // was fully written.
    EXPECT_EQ(ReadFile(target), "precious");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"big", "target"}));  // no temporary left behind
}

TEST_F(FileSystemTest, OverwriteOfNonEmptyDirectoryFailsAndKeepsIt)
{
    WriteFile(dir / "src", "new");
    // The target is a non-empty directory; replacing it with a file must fail and be reported,
    // leaving the directory and its content in place.
    WriteFile(dir / "target" / "inner.txt", "inner");
    fs::path target = dir / "target";
    CaptureStdout();
    EXPECT_FALSE(FSCopyFile(dir / "src", target, FSCopyOverwrite));
    EXPECT_NE(GetCapturedStdout().find("FileSystem Error: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "target" / "inner.txt"), "inner");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"src", "target"}));
}

// ---- FSCopyDirectory -------------------------------------------------------------------------

TEST_F(FileSystemTest, CopyDirectoryMergesIntoExistingTarget)
{
    // The source holds a file that clashes with dst, a nested file, and an empty directory; dst
    // holds the clashing a.txt plus extra.txt, which exists only there.
    WriteFile(dir / "src" / "a.txt", "A-new");
    WriteFile(dir / "src" / "sub" / "b.txt", "B");
    fs::create_directories(dir / "src" / "empty");
    WriteFile(dir / "dst" / "a.txt", "A-old");
    WriteFile(dir / "dst" / "extra.txt", "extra");
    // The trailing slash on the source must be accepted like the plain path.
    EXPECT_TRUE(FSCopyDirectory(dir / "src/", dir / "dst"));
    EXPECT_EQ(ReadFile(dir / "dst" / "a.txt"), "A-new");
    EXPECT_EQ(ReadFile(dir / "dst" / "sub" / "b.txt"), "B");
    EXPECT_EQ(ReadFile(dir / "dst" / "extra.txt"), "extra");
    EXPECT_TRUE(fs::is_directory(dir / "dst" / "empty"));
    // dst ends as the union of both trees, the clashing a.txt taking the source's content and
    // extra.txt surviving.
    EXPECT_EQ(Names(dir / "dst"), (std::vector<std::string>{"a.txt", "empty", "extra.txt", "sub"}));
}

TEST_F(FileSystemTest, CopyDirectoryIntoMissingTargetCreatesIt)
{
    WriteFile(dir / "src" / "x" / "y.txt", "Y");
    // Two missing levels of target are created before the copy.
    EXPECT_TRUE(FSCopyDirectory(dir / "src", dir / "new" / "deep"));
    EXPECT_EQ(ReadFile(dir / "new" / "deep" / "x" / "y.txt"), "Y");
}

TEST_F(FileSystemTest, CopyDirectoryIntoItselfIsRefused)
{
    WriteFile(dir / "src" / "a.txt", "A");
    // Targets equal to the source, inside it, and inside it only after '..' is resolved
    // (src/child/../c2 is src/c2). All must be refused without adding any entry to src.
    for (fs::path target : {dir / "src", dir / "src" / "child", dir / "src" / "child" / ".." / "c2"})
    {
        EXPECT_FALSE(FSCopyDirectory(dir / "src", target));
        EXPECT_EQ(Names(dir / "src"), (std::vector<std::string>{"a.txt"}));
    }
}

TEST_F(FileSystemTest, CopyDirectoryWithFileInPlaceOfSubdirectoryFails)
{
    WriteFile(dir / "src" / "sub" / "b.txt", "B");
    // dst/sub is a regular file where the copy needs a directory; the failure is reported and the
    // file is not replaced.
    WriteFile(dir / "dst" / "sub", "a file");
    CaptureStdout();
    EXPECT_FALSE(FSCopyDirectory(dir / "src", dir / "dst"));
    EXPECT_NE(GetCapturedStdout().find("FileSystem Error: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "dst" / "sub"), "a file");
}

TEST_F(FileSystemTest, CopyDirectoryOfFileIsRefused)
{
    WriteFile(dir / "f", "x");
    EXPECT_FALSE(FSCopyDirectory(dir / "f", dir / "dst"));
    EXPECT_FALSE(fs::exists(dir / "dst"));
}

// ---- Moving and removing ---------------------------------------------------------------------

TEST_F(FileSystemTest, MoveFileReplacesExistingTarget)
{
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    // The move replaces an existing regular file and removes the source.
    EXPECT_TRUE(FSMoveFile(dir / "a", dir / "b"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "b"), "A");

    fs::create_directories(dir / "d");
    EXPECT_FALSE(FSMoveFile(dir / "d", dir / "e"));  // not a regular file
    EXPECT_TRUE(fs::is_directory(dir / "d"));
}

TEST_F(FileSystemTest, RemoveDirectory)
{
    // A missing path counts as already removed and gives true.
    EXPECT_TRUE(FSRemoveDirectory(dir / "missing"));
    WriteFile(dir / "t" / "a" / "b.txt", "B");
    EXPECT_TRUE(FSRemoveDirectory(dir / "t"));
    EXPECT_FALSE(fs::exists(dir / "t"));
    WriteFile(dir / "file", "F");
    // A plain file is removed as well.
    EXPECT_TRUE(FSRemoveDirectory(dir / "file"));
    EXPECT_FALSE(fs::exists(dir / "file"));
}

TEST_F(FileSystemTest, MoveDirectoryOntoExistingReplacesIt)
{
    WriteFile(dir / "src" / "s.txt", "S");
    WriteFile(dir / "dst" / "old.txt", "old");
    // The existing dst is replaced as a whole, not merged, so old.txt must be gone.
    EXPECT_TRUE(FSMoveDirectory(dir / "src", dir / "dst"));
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_EQ(Names(dir / "dst"), (std::vector<std::string>{"s.txt"}));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"dst"}));  // nothing set aside is left over
}

TEST_F(FileSystemTest, MoveDirectoryRefusesOverlap)
{
    WriteFile(dir / "a" / "b" / "f.txt", "F");
    struct Case
    {
        fs::path source, target;
    };
    // Each pair overlaps: the target is the source itself, lies inside it, or is one of its
    // ancestors. Every move must fail before touching the tree.
    const Case cases[] = {
        {dir / "a", dir / "a"},          // onto itself
        {dir / "a", dir / "a" / "b"},    // into its own child
        {dir / "a", dir / "a" / "new"},  // into its own, new child
        {dir / "a" / "b", dir / "a"},    // onto its parent
        {dir / "a" / "b", dir},          // onto an ancestor
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source.string() + " -> " + c.target.string());
        EXPECT_FALSE(FSMoveDirectory(c.source, c.target));
        EXPECT_EQ(ReadFile(dir / "a" / "b" / "f.txt"), "F");
        // The refused move into a new child must not have created that child.
        EXPECT_FALSE(fs::exists(dir / "a" / "new"));
    }
    EXPECT_FALSE(FSMoveDirectory(dir / "a" / "b" / "f.txt", dir / "x"));  // not a directory
}

// Cross-device moves need a second file system; /dev/shm is one on most Linux machines.
static fs::path OtherDeviceDir(const fs::path& than)
{
    struct stat a
    {
    }, b{};
    // st_dev differs only when the two paths are on different mounted file systems, so the move
    // cannot be a plain rename. An empty path is returned when this fails or /dev/shm is not
    // writable, and callers then skip.
    if (stat(than.c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev ||
        access("/dev/shm", W_OK) != 0)
        return {};
    return MakeTempDir("/dev/shm");
}

struct RemoveOnExit
{
    fs::path path;
    // Uses the error_code overload of remove_all so the destructor does not throw; an empty path
    // is left alone.
    ~RemoveOnExit()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

TEST_F(FileSystemTest, MoveDirectoryAcrossDevicesCopiesThenRemoves)
{
    fs::path other = OtherDeviceDir(dir);
    if (other.empty()) GTEST_SKIP() << "no second file system";
    // Declared after the skip check, so it only ever guards a directory that was really created.
    RemoveOnExit cleanup{other};
    WriteFile(dir / "src" / "a.txt", "A");
    WriteFile(dir / "src" / "sub" / "b.txt", "B");
    // A relative symlink must arrive on the other device as a symlink, not as a copy of a.txt.
    fs::create_symlink("a.txt", dir / "src" / "link");
    WriteFile(other / "dst" / "old.txt", "old");
    bool ok = FSMoveDirectory(dir / "src", other / "dst");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_EQ(ReadFile(other / "dst" / "sub" / "b.txt"), "B");
    EXPECT_TRUE(fs::is_symlink(other / "dst" / "link"));
    // The old target content is replaced, as in the same-device move.
    EXPECT_FALSE(fs::exists(other / "dst" / "old.txt"));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"dst"}));
}

TEST_F(FileSystemTest, FailedMoveAcrossDevicesLosesNothing)
{
    fs::path other = OtherDeviceDir(dir);
    if (other.empty()) GTEST_SKIP() << "no second file system";
    RemoveOnExit cleanup{other};
    WriteFile(dir / "src" / "a.txt", "A");
    // mkfifo returns 0 on success; ASSERT stops the test if the pipe cannot be made, since the
    // failure path below depends on it.
    ASSERT_EQ(mkfifo((dir / "src" / "pipe").c_str(), 0600), 0);  // cannot be copied
    WriteFile(other / "dst" / "old.txt", "old");
    CaptureStdout();
    bool ok = FSMoveDirectory(dir / "src", other / "dst");
    std::string out = GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("FileSystem Error: "), std::string::npos);
    // After the failure both sides look as before: the source still holds its file, and dst holds
    // only old.txt with nothing else on the other device.
    EXPECT_EQ(ReadFile(dir / "src" / "a.txt"), "A");
    EXPECT_EQ(Names(other / "dst"), (std::vector<std::string>{"old.txt"}));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"dst"}));
}

// ---- Bulk operations -------------------------------------------------------------------------

TEST_F(FileSystemTest, RenameFilesByFunc)
{
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b.csv", "B");
    WriteFile(dir / "sub" / "c.txt", "C");
    // The lambda receives stem and extension, so s + e rebuilds each name unchanged and the call
    // must succeed without altering anything.
    EXPECT_TRUE(FSRenameFilesByFunc(dir, [](const std::string& s, const std::string& e) { return s + e; }));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "b.csv", "sub"}));

    EXPECT_TRUE(
        FSRenameFilesByFunc(dir, [](const std::string& s, const std::string& e) { return "p_" + s + e; }));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"p_a.txt", "p_b.csv", "sub"}));
    // Only top-level regular files are renamed; sub and its content are untouched.
    EXPECT_EQ(Names(dir / "sub"), (std::vector<std::string>{"c.txt"}));
    // A file path in place of a directory gives false.
    EXPECT_FALSE(
        FSRenameFilesByFunc(dir / "p_a.txt", [](const std::string& s, const std::string&) { return s; }));
}

TEST_F(FileSystemTest, RenameFailureIsReportedAndWalkGoesOn)
{
    WriteFile(dir / "a.txt", "A");
    fs::create_directories(dir / "busy" / "a.txt" / "inner");  // a non-empty directory where a.txt goes
    WriteFile(dir / "b.txt", "B");
    CaptureStdout();
    // One rename fails (busy/a.txt is a non-empty directory), yet the walk goes on and still
    // returns true. The failure is printed, a.txt stays, and b.txt is moved into busy.
    EXPECT_TRUE(
        FSRenameFilesByFunc(dir, [](const std::string& s, const std::string& e) { return "busy/" + s + e; }));
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("Unable to rename file: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "busy" / "b.txt"), "B");
}

TEST_F(FileSystemTest, CopyFilesByFuncCopiesEachFileOnce)
{
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b", "B");
    EXPECT_TRUE(
        FSCopyFilesByFunc(dir, [](const std::string& s, const std::string& e) { return s + "_copy" + e; }));
    // Each file is copied exactly once; copies made during the walk are not copied again, or
    // a_copy_copy.txt would appear.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "a_copy.txt", "b", "b_copy"}));
    EXPECT_EQ(ReadFile(dir / "a_copy.txt"), "A");
}

TEST_F(FileSystemTest, RenameFilesStartingWith)
{
    // Each file's content is its own old name, so a renamed file can be traced back.
    for (const char* n : {"old_a.txt", "old_b", "x_old_a.txt", "a.txt"}) WriteFile(dir / n, n);
    EXPECT_TRUE(FSRenameFilesStartingWith(dir, "old_", "new_"));
    // x_old_a.txt contains old_ but does not start with it, so it keeps its name.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "new_a.txt", "new_b", "x_old_a.txt"}));
    EXPECT_EQ(ReadFile(dir / "new_a.txt"), "old_a.txt");

    // A new prefix that starts with the old one must not be applied twice.
    EXPECT_TRUE(FSRenameFilesStartingWith(dir, "new_", "new_new_"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "new_new_a.txt", "new_new_b", "x_old_a.txt"}));
}

TEST_F(FileSystemTest, PrefixTestsOfRemovalAndRenamingDiffer)
{
    WriteFile(dir / "a.txt", "A");
    EXPECT_TRUE(FSRemoveFilesStartingWith(dir, "a.t"));  // tests the stem "a"
    EXPECT_TRUE(fs::exists(dir / "a.txt"));
    EXPECT_TRUE(FSRenameFilesStartingWith(dir, "a.t", "b.t"));  // tests the whole name
    EXPECT_TRUE(fs::exists(dir / "b.txt"));
}

TEST_F(FileSystemTest, RemoveFiles)
{
    for (const char* n : {"log_1.txt", "log_2.csv", "keep.txt", "x.tmp"}) WriteFile(dir / n, n);
    WriteFile(dir / "log_dir" / "inner.txt", "in");
    // Only regular files starting with log_ are removed; the directory log_dir matches the prefix
    // but survives.
    EXPECT_TRUE(FSRemoveFilesStartingWith(dir, "log_"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"keep.txt", "log_dir", "x.tmp"}));

    CaptureStdout();
    EXPECT_TRUE(
        FSRemoveFilesByFunc(dir, [](const std::string&, const std::string& e) { return e == ".tmp"; }));
    // The predicate gets stem and extension, and each deleted path is printed on a "removed: "
    // line.
    EXPECT_EQ(GetCapturedStdout(), "removed: " + (dir / "x.tmp").string() + "\n");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"keep.txt", "log_dir"}));

    // An empty prefix matches every regular file.
    EXPECT_TRUE(FSRemoveFilesStartingWith(dir, ""));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"log_dir"}));
    // A missing directory gives false.
    EXPECT_FALSE(FSRemoveFilesStartingWith(dir / "missing", ""));
}

// ---- Listings, sizes, display ----------------------------------------------------------------

TEST_F(FileSystemTest, Listings)
{
    for (const char* n : {"report.txt", "report.csv", "report", "reports.txt", "other.txt"})
        WriteFile(dir / n, "x");
    fs::create_directories(dir / "report.d");
    fs::create_directories(dir / "data.2020");
    fs::create_directories(dir / ".cache");

    std::vector<std::string> found;
    // The stem must equal the name exactly: report, report.csv and report.txt match, while
    // reports.txt and the directory report.d do not.
    for (const fs::path& p : FSListFilesWithName(dir, "report")) found.push_back(p.filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"report", "report.csv", "report.txt"}));

    found.clear();
    // A prefix match on names of regular files, so reports.txt now joins.
    for (const fs::path& p : FSListFilesStartingWith(dir, "rep")) found.push_back(p.filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"report", "report.csv", "report.txt", "reports.txt"}));

    std::vector<std::string> folders = FSListDirectoryFolders(dir);
    std::sort(folders.begin(), folders.end());
    // Folder names come back as stems: report.d is listed as report and data.2020 as data. .cache
    // keeps its leading dot because it has no extension.
    EXPECT_EQ(folders, (std::vector<std::string>{".cache", "data", "report"}));

    // A file or a missing path in place of the directory yields an empty list.
    EXPECT_TRUE(FSListFilesWithName(dir / "report.txt", "report").empty());
    EXPECT_TRUE(FSListFilesStartingWith(dir / "missing", "").empty());
    EXPECT_TRUE(FSListDirectoryFolders(dir / "report.txt").empty());
}

TEST_F(FileSystemTest, FileSizeAndFormattedPath)
{
    WriteFile(dir / "f", "12345");
    EXPECT_EQ(FSFileSize(dir / "f"), 5u);
    // Directories and missing paths both give UINT64_MAX rather than 0, so they cannot be mistaken
    // for an empty file.
    EXPECT_EQ(FSFileSize(dir), UINT64_MAX);
    EXPECT_EQ(FSFileSize(dir / "missing"), UINT64_MAX);

    // Backslashes become forward slashes; a POSIX path, spaces and '..' included, comes back
    // unchanged.
    EXPECT_EQ(FSFormattedPath("C:\\data\\file.txt"), "C:/data/file.txt");
    EXPECT_EQ(FSFormattedPath("/home/u/a b/../c.txt"), "/home/u/a b/../c.txt");
}
