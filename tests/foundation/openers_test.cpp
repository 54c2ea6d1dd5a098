/*
 * Tests the link and file openers by putting recording scripts named xdg-open and open first on
 * PATH, then comparing the argument vectors they log with what each call should have run. SetUp
 * builds a scratch directory holding the scripts and the shared log and prepends its bin directory
 * to PATH. TearDown restores PATH and the working directory before deleting the scratch directory.
 * ReadCalls parses the log once the calls under test have returned. The file also checks
 * SplitRange, GetBinaryFileContents, the 12-digit time stamp and the two sort weight tables.
 */
#include "foundation/FileLib.h"
#include "foundation/ch_Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Calls = std::vector<std::vector<std::string>>;

namespace
{

// Puts fake "xdg-open" and "open" programs first on PATH. Each records its name and arguments
// (NUL-separated, one record per line feed) after a short pause, so a caller that does not wait
// for the program would find the record missing.
class OpenerTest : public ::testing::Test
{
protected:
    // Scratch directory made by mkdtemp; it holds bin/ with the two scripts and the calls.log they
    // append to.
    fs::path dir;
    // PATH as it was before SetUp, or a fallback when it was unset, so TearDown can put it back.
    std::string oldPath;
    // Saved because LeadingDashIsNeverAnOption moves into dir, which TearDown later deletes.
    fs::path oldCwd;

    void SetUp() override
    {
        char tmpl[] = "/tmp/dpv_openers_XXXXXX";
        // mkdtemp fills in the XXXXXX inside tmpl itself and returns null on failure; the ASSERT
        // ends SetUp so no test runs without a directory.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "bin");
        for (const char* name : {"xdg-open", "open"})
        {
            fs::path script = dir / "bin" / name;
            // Each script appends to ../calls.log relative to its own location, so both fakes
            // share one log. NUL separators cannot occur inside an argv entry, so spaces, quotes
            // and semicolons come through unaltered. printf '%s' keeps % and backslashes in
            // arguments from being interpreted.
            std::ofstream(script)
                << "#!/bin/sh\n"
                   "sleep 0.1\n"
                   "{ printf '%s' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '\\0%s' \"$a\"; done;"
                   " printf '\\n'; } >> \"$(dirname \"$0\")/../calls.log\"\n";
            // owner_all includes execute, so the kernel can start the script through its #! line.
            fs::permissions(script, fs::perms::owner_all);
        }
        const char* p = getenv("PATH");
        oldPath = p ? p : "/usr/bin:/bin";
        // Prepending makes these scripts win over any real xdg-open or open later on PATH.
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
        oldCwd = fs::current_path();
    }

    void TearDown() override
    {
        // Moves out of dir before it is removed, so the process is not left in a deleted
        // directory.
        fs::current_path(oldCwd);
        setenv("PATH", oldPath.c_str(), 1);
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ec);
    }

    // Splits the log on line feeds into records, then splits each record on NUL; the first element
    // is the script's basename. For example, "xdg-open\0a b\n" gives {{"xdg-open", "a b"}}. A
    // missing log reads as empty and gives no calls.
    Calls ReadCalls()
    {
        std::ifstream f(dir / "calls.log", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        Calls calls;
        size_t start = 0;
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        {
            std::vector<std::string> argv;
            std::string record = all.substr(start, end - start);
            size_t a = 0;
            for (size_t z; (z = record.find('\0', a)) != std::string::npos; a = z + 1)
                argv.push_back(record.substr(a, z - a));
            // The text after the last NUL, or the whole record when there is none, is the final
            // element, so a call with no arguments still yields the program name.
            argv.push_back(record.substr(a));
            calls.push_back(argv);
        }
        return calls;
    }
};

TEST_F(OpenerTest, LinkArrivesAsOneArgumentWithoutShell)
{
    // If a shell parsed this string, the quotes, semicolon, $(...), backticks and pipe would run
    // touch and create the two marker files.
    const std::string url = "https://example.org/a b?q=\"x\"&y='z'; touch " + (dir / "pwned").string() +
                            " $(touch " + (dir / "pwned2").string() + ") `id`|cat";
    AppCore::Tools::OpenWebLink(url);
    // The script sleeps before it logs, so the record is only present if OpenWebLink waited for
    // the child, and it must equal the URL as a single argument.
    EXPECT_EQ(ReadCalls(), (Calls{{"xdg-open", url}}))
        << "the caller waits for the program and passes one argument";
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned2"));
}

TEST_F(OpenerTest, FileLibLinkOpenersUseXdgOpen)
{
    // Each FLib link opener must run xdg-open with its string unchanged, and the records must
    // appear in call order.
    FLib::FLOpenTextLink("notes.txt");
    FLib::FLOpenWebLink("https://example.org/?a=1&b=2");
    FLib::FLOpenPythonLink("script.py");
    EXPECT_EQ(ReadCalls(), (Calls{{"xdg-open", "notes.txt"},
                                  {"xdg-open", "https://example.org/?a=1&b=2"},
                                  {"xdg-open", "script.py"}}));
}

TEST_F(OpenerTest, LeadingDashIsNeverAnOption)
{
    // Makes the relative name "-report.txt" resolve inside the scratch directory.
    fs::current_path(dir);
    std::ofstream("-report.txt") << "x";
    AppCore::Tools::OpenWebLink("-x");           // not a path: refused
    FLib::FLOpenTextLink("--help");              // likewise
    AppCore::Tools::OpenWebLink("-report.txt");  // an existing relative path: made explicit
    EXPECT_TRUE(FLib::FLOpenFile("-report.txt"));
    // Only the two openings of the existing file are logged, each prefixed with "./" so xdg-open
    // cannot read the name as an option; "-x" and "--help" launch nothing.
    EXPECT_EQ(ReadCalls(), (Calls{{"xdg-open", "./-report.txt"}, {"xdg-open", "./-report.txt"}}));
}

TEST_F(OpenerTest, OpenFileChecksTheTargetAndUsesXdgOpen)
{
    // A missing path returns false and launches nothing.
    EXPECT_FALSE(FLib::FLOpenFile((dir / "missing.dat").string()));
    EXPECT_TRUE(ReadCalls().empty()) << "nothing runs for a missing path";

    // A directory is an accepted target; it and a file name with a space and a semicolon each
    // arrive as one argument.
    EXPECT_TRUE(FLib::FLOpenFile(dir.string()));
    fs::path file = dir / "my file;1.dp";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FLib::FLOpenFile(file.string()));
    EXPECT_EQ(ReadCalls(), (Calls{{"xdg-open", dir.string()}, {"xdg-open", file.string()}}))
        << "\"open\" is a console tool on Linux and must not be run";
}

TEST_F(OpenerTest, OpenFileReportsUndeterminableStatus)
{
    // A symbolic-link loop cannot be resolved by anyone, root included.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    // A status that cannot be determined, such as a link loop, surfaces as filesystem_error rather
    // than as a false "missing".
    EXPECT_THROW(FLib::FLOpenFile((dir / "loop-a").string()), fs::filesystem_error);
    // Root skips directory permission checks, so the locked-directory case only runs for other
    // users.
    if (geteuid() != 0)
    {
        fs::path locked = dir / "locked";
        fs::create_directory(locked);
        // With no permissions on locked, the status of locked/inner cannot be read at all, instead
        // of reading as not found.
        fs::permissions(locked, fs::perms::none);
        EXPECT_THROW(FLib::FLOpenFile((locked / "inner").string()), fs::filesystem_error);
        // Restores access so TearDown's remove_all can delete the directory.
        fs::permissions(locked, fs::perms::owner_all);
    }
    // Neither failed status check led to a launch.
    EXPECT_TRUE(ReadCalls().empty());
}

TEST_F(OpenerTest, MissingProgramIsIgnored)
{
    // No opener can be found on this PATH; each call must return without throwing, and FLOpenFile
    // still reports true for an existing target.
    setenv("PATH", (dir / "nothing-here").c_str(), 1);
    AppCore::Tools::OpenWebLink("https://example.org");
    FLib::FLOpenTextLink("x");
    EXPECT_TRUE(FLib::FLOpenFile(dir.string()));
    EXPECT_TRUE(ReadCalls().empty());
}

TEST_F(OpenerTest, PythonTerminalAndPreparePathDoNothing)
{
    setenv("PATH", ((dir / "bin").string() + ";/opt/Python3;/usr/bin").c_str(), 1);
    FLib::FLOpenPythonTerminal("a", "b");
    std::string p = "/some//path\\x";
    // PreparePath must leave doubled slashes and backslashes exactly as given.
    FLib::PreparePath(p);
    EXPECT_EQ(p, "/some//path\\x");
    EXPECT_TRUE(ReadCalls().empty());
}

TEST(Tools, SplitRange)
{
    using V = std::vector<uint64_t>;
    using AppCore::Tools::SplitRange;
    // Boundaries run from start to start + count, and the remainder goes to the first parts: 10
    // items over 3 parts gives sizes 4, 3, 3, hence 0, 4, 7, 10.
    EXPECT_EQ(SplitRange(0, 10, 3), (V{0, 4, 7, 10}));
    EXPECT_EQ(SplitRange(100, 5, 5), (V{100, 101, 102, 103, 104, 105}));
    // With more parts than items, the first three parts get one item each and the last two are
    // empty, so 103 repeats.
    EXPECT_EQ(SplitRange(100, 3, 5), (V{100, 101, 102, 103, 103, 103}));
    // The first argument is the start offset: 9 items from 7 in one part give 7, 16.
    EXPECT_EQ(SplitRange(7, 9, 1), (V{7, 16}));
    // The fourth argument is a minimum part size: with a minimum of 4, 10 items give 3 parts and 8
    // items give 2, fewer than the 8 requested.
    EXPECT_EQ(SplitRange(0, 10, 8, 4), (V{0, 4, 7, 10}));
    EXPECT_EQ(SplitRange(0, 10, 2, 4), (V{0, 5, 10}));
    EXPECT_EQ(SplitRange(0, 8, 8, 4), (V{0, 4, 8}));
    // 2^32 chunks of the minimum: a 32-bit count would wrap to 0 and divide by zero.
    const uint64_t big = uint64_t(1) << 33;
    EXPECT_EQ(SplitRange(0, big, 4, 2), (V{0, big / 4, big / 2, 3 * big / 4, big}));
    // Counts the callers never pass still give a usable single chunk.
    EXPECT_EQ(SplitRange(5, 10, 0), (V{5, 15}));
    // An empty range with a minimum still yields one part, empty, at the start.
    EXPECT_EQ(SplitRange(5, 0, 4, 1), (V{5, 5}));
}

TEST(Tools, GetBinaryFileContents)
{
    // A plain TEST gets no fixture, so it makes and removes its own scratch directory.
    char tmpl[] = "/tmp/dpv_tools_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    // A zero-length file must read back as an empty buffer, not as an error.
    std::ofstream(dir / "empty");
    // The length is given explicitly because the literal holds a NUL; the NUL, 0xff and CR LF
    // would be cut off or altered by C-string or text-mode handling.
    std::string bytes("ab\0\xff\r\n", 6);
    std::ofstream(dir / "bin", std::ios::binary) << bytes;

    EXPECT_TRUE(AppCore::Tools::GetBinaryFileContents((dir / "empty").string()).empty());
    auto got = AppCore::Tools::GetBinaryFileContents((dir / "bin").string());
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);

    std::string missing = (dir / "none.spv").string();
    try
    {
        AppCore::Tools::GetBinaryFileContents(missing);
        ADD_FAILURE() << "a missing file must raise";
    }
    catch (const std::runtime_error& e)
    {
        // The message must quote the requested path exactly.
        EXPECT_EQ(std::string(e.what()), "Could not open \"" + missing + "\" file!");
    }
    fs::remove_all(dir);
}

TEST(Tools, TimeStamp)
{
    time_t before = time(nullptr);
    std::string stamp = AppCore::Tools::GetStampYMDHMS();
    // The stamp is checked loosely: 12 digits, a two-digit year matching strftime %y for the local
    // time, a month in 1 to 12 and an hour of at most 23.
    ASSERT_EQ(stamp.size(), 12u);
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; }));
    struct tm local = {};
    localtime_r(&before, &local);
    char year[3];
    // A three-byte buffer holds the two year digits and the terminator.
    strftime(year, sizeof(year), "%y", &local);
    EXPECT_EQ(stamp.substr(0, 2), year);
    int month = std::stoi(stamp.substr(2, 2)), hour = std::stoi(stamp.substr(6, 2));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_LE(hour, 23);
}

TEST(Tools, SortWeightTables)
{
    const auto& withCase = AppCore::Tools::ascii_map_with_case;
    const auto& noCase = AppCore::Tools::ascii_map_no_case;
    // 256 distinct weights make the case-sensitive table a permutation of the byte values; the
    // case-insensitive table has only 197, because upper and lower forms share a weight.
    EXPECT_EQ(std::set<uint8_t>(withCase.begin(), withCase.end()).size(), 256u) << "a permutation";
    EXPECT_EQ(std::set<uint8_t>(noCase.begin(), noCase.end()).size(), 197u);
    // Control bytes 0 to 31 keep their own value in both tables.
    for (int b = 0; b < 32; b++)
    {
        EXPECT_EQ(withCase[b], b);
        EXPECT_EQ(noCase[b], b);
    }
    for (int c = 'a'; c <= 'z'; c++)
    {
        // With case, each lower-case letter sorts immediately after its upper-case form, and every
        // letter sorts after the digits; without case, both forms get one weight.
        EXPECT_EQ(withCase[c - 32] + 1, withCase[c]) << char(c);
        EXPECT_EQ(noCase[c - 32], noCase[c]) << char(c);
        EXPECT_GT(withCase[c], withCase['9']);
        if (c > 'a')
        {
            EXPECT_GT(withCase[c - 32], withCase[c - 1]) << "letters in alphabetical order";
        }
    }
    // Space sorts before '!', and punctuation up to '~' sorts before the digits.
    EXPECT_LT(withCase[' '], withCase['!']);
    EXPECT_LT(withCase['~'], withCase['0']);
    // Accented letters right after their base letter: 0x82 is e acute, 0x90 its upper case.
    EXPECT_GT(withCase[0x82], withCase['e']);
    EXPECT_LT(withCase[0x82], withCase['F']);
    EXPECT_EQ(withCase[0x90] + 1, withCase[0x82]);
    EXPECT_EQ(noCase[0x90], noCase[0x82]);
}

}  // namespace
