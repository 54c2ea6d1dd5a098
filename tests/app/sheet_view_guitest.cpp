// End to end on Xvfb with lavapipe: a file with a table is dropped on the viewer, shown as a
// grid, switched between the Text and Table views, and copied from with the keyboard; the
// clipboard is read back with xclip as another program would paste it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "datapack/Datapack.h"
#include "foundation/Conversion.h"
#include "tables/MiniFrad.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/vulkan_validation.h"

namespace fs = std::filesystem;

namespace
{

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Columns id INT, name TEXT, ratio FLOAT, big BIG INT, when DATETIME; row 2 (label 3) has
// NULL numbers and date, row 3 (label 4) NULL everything after its id.
MiniFrad FixtureTable()
{
    std::vector<int32_t> types = {ck_Int, ck_Text, ck_Float, ck_BigInt, ck_DateTime};
    std::vector<std::vector<std::string>> rows = {
        {"1", "alpha", "0.5", "9000000000", "2024-03-05 07:08:09"},
        {"2", "beta", "1.25", "-7", "1999-12-31 23:59:59"},
        {"", "gamma", "", "", ""},
        {"4"},
        {"5", "epsilon", "-3.75", "42", "1970-01-01 00:00:00"},
        {"6", "zeta", "100", "0", "2000-02-29 12:00:00"},
    };
    return MiniFrad::GenMiniFrad("Fixture", types, rows, {"id", "name", "ratio", "big", "when"});
}

std::string WriteFixture(const fs::path& dir, const std::string& name)
{
    Datapack dp(false);
    dp.AddString("title", "sheet fixture " + name);
    dp.AddInt32("count", 6);
    EXPECT_TRUE(FixtureTable().AddToDatapack(dp));
    std::string path = (dir / name).string();
    EXPECT_TRUE(dp.Save(path));
    return path;
}

// The exact text the grid shows for each cell of the fixture, row by row.
std::vector<std::vector<std::string>> FixtureTexts()
{
    return {
        {"1", "alpha", "0.5", "9000000000", "2024-03-05 07:08:09.000000"},
        {"2", "beta", "1.25", "-7", "1999-12-31 23:59:59.000000"},
        {"NULL", "gamma", "NULL", "NULL", "NULL"},
        {"4", "NULL", "NULL", "NULL", "NULL"},
        {"5", "epsilon", "-3.75", "42", "1970-01-01 00:00:00.000000"},
        {"6", "zeta", "100", "0", "2000-02-29 12:00:00.000000"},
    };
}

// The running viewer, its window and its console.
struct Viewer
{
    pid_t pid = -1;
    fs::path dir;
    fs::path log;
    std::string window;
    int width = 0, height = 0, originX = 0, originY = 0;

    Viewer()
    {
        dir = fs::temp_directory_path() / ("dpv-sheet-" + std::to_string(getpid()));
        fs::create_directories(dir);
        log = dir / "console.txt";
        PipelineTest::SwitchValidationOn();
        pid = fork();
        if (pid == 0)
        {
            FILE* out = freopen(log.c_str(), "w", stdout);
            (void)out;
            execl(DPV_RUNTIME_DIR "/dpviewer", "dpviewer", (char*)nullptr);
            _exit(127);
        }
        window = PipelineTest::CommandOutput(
            "timeout 60 xdotool search --sync --onlyvisible --name '^Tallix Datapack Viewer$' | head -n1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
        std::istringstream geo(PipelineTest::CommandOutput("xdotool getwindowgeometry --shell " + window));
        for (std::string line; std::getline(geo, line);)
        {
            if (line.rfind("X=", 0) == 0) originX = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) originY = std::stoi(line.substr(2));
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        WaitFor("ReInit Complete: TUI");
    }
    ~Viewer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        EXPECT_EQ(PipelineTest::ValidationErrorLines(Console()), 0) << Console();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Console()
    {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool WaitFor(const std::string& text, int ms = 20000)
    {
        for (int t = 0; t < ms; t += 100, Pause(100))
            if (Console().find(text) != std::string::npos) return true;
        return false;
    }
    bool Drop(const std::string& path)
    {
        std::string cmd =
            "/usr/bin/python3 " DPV_SOURCE_DIR "/tests/app/support/dpv_x11.py drop '" + path + "'";
        // The drop returns once the viewer has finished it.
        return system(cmd.c_str()) == 0;
    }
    void Click(int x, int y, const std::string& mods = "")
    {
        if (!mods.empty()) PipelineTest::CommandOutput("xdotool keydown " + mods);
        PipelineTest::CommandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                                    std::to_string(y) + " sleep 0.15 click 1");
        if (!mods.empty()) PipelineTest::CommandOutput("xdotool keyup " + mods);
        Pause(500);
    }
    // Each key as one quick chord, the way a person types it (xdotool key ctrl+c).
    void Key(const std::string& keys, const std::string& mods = "")
    {
        std::string cmd = "xdotool";
        std::istringstream list(keys);
        for (std::string k; list >> k;) cmd += " key " + (mods.empty() ? k : mods + "+" + k) + " sleep 0.4";
        PipelineTest::CommandOutput(cmd);
        Pause(300);
    }
    std::string Clipboard()
    {
        return PipelineTest::CommandOutput("timeout 10 xclip -selection clipboard -o");
    }
    // The clipboard's text as soon as it is want, else its text after ms.
    std::string ClipboardOnce(const std::string& want, int ms = 10000)
    {
        std::string text = Clipboard();
        for (int t = 0; text != want && t < ms; t += 100, Pause(100)) text = Clipboard();
        return text;
    }
    PipelineTest::Screen Shot(const std::string& saveAs)
    {
        PipelineTest::CommandOutput("import -window root '" DPV_RUNTIME_DIR "/../tests/" + saveAs +
                                    "' 2>/dev/null");
        return PipelineTest::CaptureScreen();
    }
};

// Window-local centre of a cell of the grid: the viewer slot starts below the 25 px tab bar;
// the sheet has a 30 px info header, a 26 px column header row and 35 px of row labels;
// columns are 150 px wide and rows 20 px high.
int CellX(int col) { return 35 + 150 * col + 75; }
int CellY(int row) { return 25 + 30 + 26 + 20 * row + 10; }

// The grid line of the row labels: shown in the Table view only.
bool HasGrid(const PipelineTest::Screen& s, const Viewer& v)
{
    return PipelineTest::Near(s.At(v.originX + 35, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12);
}

// Screens until ok holds on one, for up to ms; the last one, saved as saveAs when named.
PipelineTest::Screen ShotWhen(Viewer& v, const std::string& saveAs,
                              const std::function<bool(const PipelineTest::Screen&)>& ok, int ms = 10000)
{
    PipelineTest::Screen s = PipelineTest::CaptureScreen();
    for (int t = 0; t < ms && s.Valid() && !ok(s); t += 100)
    {
        Pause(100);
        s = PipelineTest::CaptureScreen();
    }
    return saveAs.empty() ? s : v.Shot(saveAs);
}

// The Table view (grid true) or the Text view (grid false) on screen.
PipelineTest::Screen ShotWhenGrid(Viewer& v, const std::string& saveAs, bool grid)
{
    return ShotWhen(v, saveAs, [&](const PipelineTest::Screen& s) { return HasGrid(s, v) == grid; });
}

// Darkest channel value in a window-local box of the screen.
int Darkest(const PipelineTest::Screen& s, const Viewer& v, int x0, int y0, int x1, int y1)
{
    int m = 255;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const unsigned char* p = s.At(v.originX + x, v.originY + y);
            m = std::min({m, int(p[0]), int(p[1]), int(p[2])});
        }
    return m;
}

bool HasNeutral(const PipelineTest::Screen& s, const Viewer& v, int x0, int y0, int x1, int y1, int lo,
                int hi)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const unsigned char* p = s.At(v.originX + x, v.originY + y);
            if (p[0] >= lo && p[0] <= hi && std::abs(p[0] - p[1]) < 6 && std::abs(p[1] - p[2]) < 6)
                return true;
        }
    return false;
}

}  // namespace

TEST(SheetView, DropShowsTheGridAndTheToggleSwitchesPerTab)
{
    Viewer v;
    ASSERT_FALSE(v.window.empty()) << v.Console();
    std::string a = WriteFixture(v.dir, "a.dp");
    std::string b = WriteFixture(v.dir, "b.dp");
    ASSERT_TRUE(v.Drop(a));
    ASSERT_TRUE(v.WaitFor("Adding TUI: DF1")) << v.Console();
    EXPECT_NE(v.Console().find("Adding TUI: DP1"), std::string::npos);

    PipelineTest::Screen s = ShotWhenGrid(v, "sheet_view_table.png", true);
    ASSERT_TRUE(s.Valid());
    // "NULL" is grey, never black; an ordinary value is black.
    int nullInk = Darkest(s, v, CellX(0) - 40, CellY(2) - 8, CellX(0) + 40, CellY(2) + 8);
    int valueInk = Darkest(s, v, CellX(1) - 40, CellY(0) - 8, CellX(1) + 40, CellY(0) + 8);
    EXPECT_LT(nullInk, 235);
    EXPECT_GT(nullInk, 160);
    EXPECT_LT(valueInk, 90);
    // Header cells: a black title and a grey type label; row labels are drawn.
    EXPECT_LT(Darkest(s, v, 35 + 23, 55, 35 + 150, 81), 90);
    EXPECT_TRUE(HasNeutral(s, v, 35 + 23, 55, 35 + 150, 81, 0x80, 0x95));
    EXPECT_LT(Darkest(s, v, 0, CellY(0) - 8, 34, CellY(0) + 8), 120);
    // The row labels' grid line.
    const unsigned char* line = s.At(v.originX + 35, v.originY + CellY(1));
    EXPECT_TRUE(PipelineTest::Near(line, 0xC0, 0xC0, 0xC0, 12));

    // "Text" is the left button of the toggle at the right of the info header.
    v.Click(v.width - 100, 25 + 15);
    s = ShotWhenGrid(v, "sheet_view_text.png", false);
    EXPECT_FALSE(PipelineTest::Near(s.At(v.originX + 35, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));
    EXPECT_LT(Darkest(s, v, 10, 90, 400, 200), 90);  // the record listing

    // Another file comes up as a table; going back to the first finds it as it was left.
    ASSERT_TRUE(v.Drop(b));
    ASSERT_TRUE(v.WaitFor("Adding TUI: DF2"));
    s = ShotWhenGrid(v, "sheet_view_second.png", true);
    EXPECT_TRUE(PipelineTest::Near(s.At(v.originX + 35, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));
    ASSERT_TRUE(v.Drop(a));
    s = ShotWhenGrid(v, "sheet_view_back.png", false);
    EXPECT_FALSE(PipelineTest::Near(s.At(v.originX + 35, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));

    // "Table" brings the grid back.
    v.Click(v.width - 30, 25 + 15);
    s = ShotWhenGrid(v, "sheet_view_table_again.png", true);
    EXPECT_TRUE(PipelineTest::Near(s.At(v.originX + 35, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));

    // Dragging the border between columns 1 and 2 in the header 60 px right widens column 1.
    std::string w = " --window " + v.window + " ";
    PipelineTest::CommandOutput("xdotool mousemove" + w + "335 68 sleep 0.4 mousedown 1 sleep 0.4 mousemove" +
                                w + "365 68 sleep 0.4 mousemove" + w +
                                "395 68 sleep 0.4 mouseup 1 sleep 0.4 mousemove" + w + "600 400");
    s = ShotWhen(
        v, "sheet_view_resized.png",
        [&](const PipelineTest::Screen& shot)
        { return PipelineTest::Near(shot.At(v.originX + 395, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12); });
    EXPECT_TRUE(PipelineTest::Near(s.At(v.originX + 395, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));
    EXPECT_FALSE(PipelineTest::Near(s.At(v.originX + 335, v.originY + CellY(1)), 0xC0, 0xC0, 0xC0, 12));
}

TEST(SheetView, KeyboardSelectionAndCopyPasteExactly)
{
    Viewer v;
    ASSERT_FALSE(v.window.empty()) << v.Console();
    ASSERT_TRUE(v.Drop(WriteFixture(v.dir, "c.dp")));
    ASSERT_TRUE(v.WaitFor("Adding TUI: DF1")) << v.Console();
    ShotWhenGrid(v, "", true);
    auto texts = FixtureTexts();

    // One cell: exactly its text.
    v.Click(CellX(1), CellY(4));
    v.Key("c", "ctrl");
    EXPECT_EQ(v.ClipboardOnce(texts[4][1]), texts[4][1]);
    EXPECT_TRUE(v.WaitFor("COPY SINGLE RECT\n", 3000)) << v.Console();
    v.Click(CellX(4), CellY(0));
    v.Key("x", "ctrl");  // copies too
    EXPECT_EQ(v.ClipboardOnce(texts[0][4]), texts[0][4]);

    // Everything: the name line, then one line per row.
    v.Key("a c", "ctrl");
    std::string all = "id\tname\tratio\tbig\twhen";
    for (const auto& row : texts)
    {
        all += "\n";
        for (size_t c = 0; c < row.size(); c++) all += (c ? "\t" : "") + row[c];
    }
    EXPECT_EQ(v.ClipboardOnce(all), all);
    EXPECT_TRUE(v.WaitFor("COPY ALL\n", 3000));

    // Arrows move, Shift+arrows extend: a 2 x 3 block.
    v.Click(CellX(0), CellY(0));
    v.Key("Down Right");
    v.Key("Right Down Down", "shift");
    v.Key("c", "ctrl");
    std::string block;
    for (int r = 1; r <= 3; r++)
        block += (r > 1 ? "\n" : "") + texts[size_t(r)][1] + "\t" + texts[size_t(r)][2];
    EXPECT_EQ(v.ClipboardOnce(block), block);

    // A press on a column header selects the whole column: its name, then its cells.
    v.Click(CellX(1), 25 + 30 + 13);
    v.Key("c", "ctrl");
    std::string column = "name";
    for (const auto& row : texts) column += "\n" + row[1];
    EXPECT_EQ(v.ClipboardOnce(column), column);
    EXPECT_TRUE(v.WaitFor("COPY COLUMNS\n", 3000)) << v.Console();
    v.Click(CellX(1), CellY(2));

    // Ctrl+Down goes to the last row of the column.
    v.Key("Down c", "ctrl");
    EXPECT_EQ(v.ClipboardOnce(texts[5][1]), texts[5][1]);
    // Escape clears the selection: nothing to copy, the clipboard keeps its text.
    auto copies = [&]
    {
        std::string log = v.Console();
        size_t n = 0;
        for (size_t at = log.find("COPY "); at != std::string::npos; at = log.find("COPY ", at + 1)) n++;
        return n;
    };
    size_t before = copies();
    v.Key("Escape");
    v.Key("c", "ctrl");
    EXPECT_EQ(v.Clipboard(), texts[5][1]);
    EXPECT_EQ(copies(), before);
}
