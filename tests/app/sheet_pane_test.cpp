// The data sheet pane drawn headless into Dear ImGui frames: it opens with its file, answers
// presses, keys, the wheel and Ctrl+C, and draws the selection in its colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/TUI_DataSheet.h"
#include "blocks/FontManager.h"
#include "foundation/ch_ThreadPool.h"
#include "support/AppFixture.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibText.h"

namespace
{

struct SheetApp : DrawApp
{
    std::string clip;
    AppCore::DataSheet* sheet = nullptr;

    // padding: bytes of a buffer record stored before the table.
    explicit SheetApp(int rows = 30, size_t padding = 0)
    {
        UILib::UISetClipboardBackend({[this] { return clip.c_str(); }, [this](const char* t) { clip = t; }});
        std::vector<std::vector<std::string>> cells;
        for (int r = 0; r < rows; r++)
            cells.push_back({std::to_string(r), "t" + std::to_string(r), std::to_string(r) + ".5"});
        Datapack dp(false);
        if (padding) dp.AddBuffer("padding", std::vector<unsigned char>(padding, 7).data(), padding);
        EXPECT_TRUE(MiniFrad::GenMiniFrad("T", {ck_Int, ck_Text, ck_BigFloat}, cells, {"n", "t", "f"})
                        .AddToDatapack(dp));
        EXPECT_TRUE(dp.Save(dir.File("t.dp")));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(appData.OpenDP(dir.File("t.dp")));
        testing::internal::GetCapturedStdout();
        sheet = dynamic_cast<AppCore::DataSheet*>(layout.GetPTM()->GetTUI("DF1"));
        Frame();
    }
    // A table filled directly: a large one costs no text to build.
    explicit SheetApp(const MiniFrad& table)
    {
        sheet = OpenTable("t.dp", table);
        Frame();
    }
    ~SheetApp() { UILib::UISetClipboardBackend({}); }
    UILib::InputStateData& In() { return *pipelineManager.GetInputState(); }
    void Frame(ImVec2 mouse = ImVec2(-100, -100), bool down = false)
    {
        In().MousePos = {mouse.x, mouse.y};
        In().Buttons[0].Down = down;
        UILib::UIInputUpdate();
        appData.PreRenderSetup();
        DrawPanes();
        appData.PostRenderSetup();
    }
    void Click(ImVec2 at, bool shift = false)
    {
        In().Shift = shift;
        Frame(at, true);
        Frame(at, false);
        In().Shift = false;
    }
    void Key(int key, bool ctrl = false, bool shift = false)
    {
        In().Ctrl = ctrl;
        In().Shift = shift;
        In().KeyEvents.push_back({1, key});
        In().KeyEvents.push_back({2, key});
        Frame(ImVec2(600, 400));
        Frame(ImVec2(600, 400));
        In().Ctrl = In().Shift = false;
    }
    // Centre of a cell on screen: the pane sits below the 25 px tab bar.
    ImVec2 CellAt(int col, int row)
    {
        return ImVec2(35 + 150.0f * col + 75, 25 + 30 + 26 + 20.0f * row + 10);
    }
    bool DrawsColour(unsigned int rgb) { return ::DrawsColour("DF1", rgb); }
};

}  // namespace

TEST(SheetPane, OpensShownAndSized)
{
    SheetApp app;
    ASSERT_NE(app.sheet, nullptr);
    EXPECT_EQ(app.ShownPane(), "DF1");
    EXPECT_EQ(app.sheet->rowCount, 30);
    EXPECT_FLOAT_EQ(app.sheet->cellsRect.Min.x, 35);
    EXPECT_FLOAT_EQ(app.sheet->cellsRect.Min.y, 25 + 30 + 26);
    EXPECT_DOUBLE_EQ(app.sheet->viewHeight, 720 - 25 - 30 - 26);
    EXPECT_EQ(app.sheet->firstVisibleRow, 0);
    EXPECT_EQ(app.sheet->endVisibleRow, 30);
    EXPECT_EQ(app.sheet->endVisibleColumn, 3);
    // Grab boxes on every border but the first.
    EXPECT_EQ(app.sheet->columnDragIndices, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(app.sheet->rowDragIndices.front(), 1);
}

// The row-label column is as wide as the largest row number needs in the sheet's font, and
// the cells, the headers and the presses move with its edge.
TEST(SheetPane, RowLabelsFitTheLargestRowNumber)
{
    struct Case
    {
        int64_t rows;
        const char* largest;
    } cases[] = {{30, "30"}, {99'999, "99999"}, {1'000'000, "1000000"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.rows);
        MiniFrad t;
        t.Set(k.rows, {"n", "m"}, {ck_Int, ck_Int}, {4, 4});
        SheetApp app(t);
        AppCore::DataSheet* sheet = app.sheet;
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->rowCount, k.rows);
        float text = UILib::UIGetTextWidth(k.largest, sheet->fontIndex, sheet->fontScale);
        // As many of the font's widest digit as the largest number has, 4 px on each side.
        float widest = 0;
        for (char d = '0'; d <= '9'; d++)
            widest = std::max(widest, UILib::UIGetTextWidth(std::string(strlen(k.largest), d),
                                                            sheet->fontIndex, sheet->fontScale));
        const double edge = sheet->rowLabelWidth;
        EXPECT_DOUBLE_EQ(edge, std::max(35.0, double(widest) + 2 * 4.0));
        EXPECT_GE(edge, text + 2 * 4.0);
        EXPECT_FLOAT_EQ(sheet->cellsRect.Min.x, float(edge));
        EXPECT_FLOAT_EQ(sheet->columnsRect.Min.x, float(edge));
        EXPECT_DOUBLE_EQ(sheet->viewWidth, 1280 - edge);

        auto click = [&](ImVec2 at)
        {
            app.Frame(at);  // the mouse arrives, then presses
            app.Click(at);
        };
        const float rowY = 25 + 30 + 26 + 20 * 2 + 10;
        click(ImVec2(float(edge) - 2, rowY));  // on the label: the whole row
        EXPECT_EQ(sheet->rowRanges, (std::vector<AppCore::SheetRange>{{2, 2}}));
        click(ImVec2(float(edge) + 2, rowY + 20));  // just right of it, a row down: the first cell
        EXPECT_EQ(sheet->cellRects, (std::vector<AppCore::SheetRect>{{0, 3, 0, 3}}));
        EXPECT_TRUE(sheet->rowRanges.empty());
        click(ImVec2(float(edge) + 6, 25 + 30 + 13));  // the header of the first column
        EXPECT_EQ(sheet->columnRanges, (std::vector<AppCore::SheetRange>{{0, 0}}));
    }
}

TEST(SheetPane, ClickShiftClickKeysAndCopy)
{
    SheetApp app;
    app.Click(app.CellAt(1, 2));
    EXPECT_EQ(app.sheet->activeCell, (AppCore::SheetCord{1, 2}));
    EXPECT_TRUE(app.DrawsColour(0x228BC5));  // one selection: the blue outline
    app.Key(67, true);
    EXPECT_EQ(app.clip, "t2");
    EXPECT_EQ(app.appData.clipboard.size, 2u);  // and the cell's bytes

    app.Click(app.CellAt(2, 4), true);
    EXPECT_EQ(app.sheet->cellRects, (std::vector<AppCore::SheetRect>{{1, 2, 2, 4}}));
    app.Key(88, true);  // Ctrl+X copies as well
    EXPECT_EQ(app.clip, "t2\t2.5\nt3\t3.5\nt4\t4.5");
    EXPECT_EQ(app.appData.clipboard.size, 0u);

    app.Key(264);  // Down from the active cell
    EXPECT_EQ(app.sheet->activeCell, (AppCore::SheetCord{1, 3}));
    app.Key(67);  // C alone does nothing
    EXPECT_EQ(app.clip, "t2\t2.5\nt3\t3.5\nt4\t4.5");
}

TEST(SheetPane, HeaderPressSelectsAColumnAndCtrlAddsAnother)
{
    SheetApp app;
    app.Click(ImVec2(35 + 75, 25 + 30 + 13));
    EXPECT_EQ(app.sheet->columnRanges, (std::vector<AppCore::SheetRange>{{0, 0}}));
    app.In().Ctrl = true;
    app.Click(ImVec2(35 + 300 + 75, 25 + 30 + 13));
    app.In().Ctrl = false;
    EXPECT_EQ(app.sheet->columnRanges.size(), 2u);
    EXPECT_TRUE(app.DrawsColour(0xA5A4A4));  // two selections: grey outlines
    testing::internal::CaptureStdout();
    app.Key(67, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "COPY COLUMNS\n");
    EXPECT_EQ(app.clip.substr(0, 12), "n\tf\n0\t0.5\n1\t");
}

TEST(SheetPane, WheelScrollsOnlyAnOverflowingAxis)
{
    SheetApp app(1000);
    app.Frame(ImVec2(600, 400));
    app.In().Scroll = -1;
    app.Frame(ImVec2(600, 400));
    EXPECT_NEAR(app.sheet->scrollFractionY, 60.0 / app.sheet->overflowY, 1e-12);
    app.Frame(ImVec2(600, 400));
    EXPECT_NEAR(app.sheet->scrollY, 60.0, 1e-9);
    EXPECT_EQ(app.sheet->firstVisibleRow, 3);
    // With Shift the wheel goes sideways, but the three columns fit: nothing moves.
    app.In().Shift = true;
    app.In().Scroll = -1;
    app.Frame(ImVec2(600, 400));
    app.In().Shift = false;
    EXPECT_DOUBLE_EQ(app.sheet->scrollFractionX, 0.0);
    // The mouse outside the pane scrolls nothing.
    app.In().Scroll = -1;
    app.Frame(ImVec2(600, 10));
    app.Frame(ImVec2(600, 10));
    EXPECT_NEAR(app.sheet->scrollY, 60.0, 1e-9);
}

TEST(SheetPane, EscapeClearsTheSelection)
{
    SheetApp app;
    app.Click(app.CellAt(0, 0));
    EXPECT_EQ(app.sheet->SD_GetSelCount(), 1);
    app.Key(256);
    EXPECT_EQ(app.sheet->SD_GetSelCount(), 0);
}

// Escape empties the selection while a drag is still shaping it: the drag ends with it, and the
// next press selects again.
TEST(SheetPane, EscapeDuringADragLeavesTheMouseWorking)
{
    SheetApp app;
    app.Frame(app.CellAt(0, 0), true);
    app.Frame(app.CellAt(1, 1), true);
    app.In().KeyEvents.push_back({1, 256});
    app.In().KeyEvents.push_back({2, 256});
    app.Frame(app.CellAt(1, 2), true);
    EXPECT_EQ(app.sheet->SD_GetSelCount(), 0);
    app.Frame(app.CellAt(1, 2), false);
    app.Frame(app.CellAt(1, 2), false);
    EXPECT_EQ(app.sheet->dragKind, -1);
    app.Click(app.CellAt(2, 3));
    EXPECT_EQ(app.sheet->activeCell, (AppCore::SheetCord{2, 3}));
    EXPECT_EQ(app.sheet->cellRects, (std::vector<AppCore::SheetRect>{{2, 3, 2, 3}}));

    // The same with a column drag on the headers.
    const ImVec2 header(35 + 75, 25 + 30 + 13);
    app.Frame(header, true);
    app.In().KeyEvents.push_back({1, 256});
    app.In().KeyEvents.push_back({2, 256});
    app.Frame(header, true);
    app.Frame(header, false);
    app.Frame(header, false);
    EXPECT_EQ(app.sheet->dragKind, -1);
    app.Click(app.CellAt(1, 4));
    EXPECT_EQ(app.sheet->cellRects, (std::vector<AppCore::SheetRect>{{1, 4, 1, 4}}));
}

// The file loses its table while a column border is being dragged: releasing the button still
// ends the resize and hands the focus back, so presses and drops work again.
TEST(SheetPane, AResizeEndsWhenTheTableGoesAwayUnderIt)
{
    SheetApp app;
    const ImVec2 border(35 + 150, 25 + 30 + 13);
    app.Frame(border, false);
    app.Frame(border, true);
    ASSERT_EQ(app.sheet->resizeColumn, 1);
    ASSERT_EQ(app.appData.focusManager.GetFocusType(), 27);

    Datapack plain(false);
    plain.AddString("note", "no table any more");
    ASSERT_TRUE(plain.Save(app.dir.File("t.dp")));
    app.Frame(border, true);
    ASSERT_EQ(app.sheet->columnCount, 0);
    app.Frame(border, false);
    EXPECT_EQ(app.sheet->resizeColumn, -1);
    EXPECT_NE(app.appData.focusManager.GetFocusType(), 27);

    // The same for a row border.
    Datapack table(false);
    ASSERT_TRUE(MiniFrad::GenMiniFrad("T", {ck_Int}, {{"1"}, {"2"}, {"3"}}, {"n"}).AddToDatapack(table));
    ASSERT_TRUE(table.Save(app.dir.File("t.dp")));
    app.Frame(ImVec2(600, 400));
    ASSERT_EQ(app.sheet->rowCount, 3);
    const ImVec2 rowBorder(17, 25 + 30 + 26 + 20);
    app.Frame(rowBorder, false);
    app.Frame(rowBorder, true);
    ASSERT_EQ(app.sheet->resizeRow, 1);
    ASSERT_TRUE(plain.Save(app.dir.File("t.dp")));
    app.Frame(rowBorder, true);
    ASSERT_EQ(app.sheet->rowCount, 0);
    app.Frame(rowBorder, false);
    EXPECT_EQ(app.sheet->resizeRow, -1);
    EXPECT_NE(app.appData.focusManager.GetFocusType(), 28);
}

// A press on the scroll bar in the very frame the mouse arrives there (no hover frame before
// it): releasing the button ends the drag and hands the focus back.
TEST(SheetPane, AScrollBarPressWithoutHoverEndsOnRelease)
{
    SheetApp app(1000);
    app.Frame(ImVec2(600, 400));
    const ImVec2 thumb(1280 - 6, 25 + 30 + 26 + 5);
    app.Frame(thumb, true);
    app.Frame(ImVec2(1280 - 6, 300), true);
    app.Frame(ImVec2(1280 - 6, 300), true);
    EXPECT_GT(app.sheet->scrollFractionY, 0.0);  // the thumb was taken
    app.Frame(ImVec2(1280 - 6, 300), false);
    app.Frame(ImVec2(1280 - 6, 300), false);
    EXPECT_NE(app.appData.focusManager.GetFocusType(), 33);
    EXPECT_FALSE(app.sheet->vScrollDrag);
}

// A pane so short that its cell area is no taller than a scroll bar: pressing and holding where
// the bar would be leaves the scroll position a number and ends the drag on release.
TEST(SheetPane, PressInACellAreaShorterThanAScrollBar)
{
    SheetApp app(1000);
    app.appData.displaySize = ImVec2(1280, 25 + 30 + 26 + 8);
    app.pipelineManager.GetDisplayState()->DisplaySize = app.appData.displaySize;
    ImGui::GetIO().DisplaySize = app.appData.displaySize;
    app.layout.UpdateCurrentDim();
    app.Frame(ImVec2(600, 85));
    const ImVec2 bar(1280 - 5, 25 + 30 + 26 + 4);
    app.Frame(bar);
    app.Frame(bar, true);
    app.Frame(bar, true);
    app.Frame(bar, true);
    EXPECT_FALSE(std::isnan(app.sheet->scrollFractionY));
    app.Frame(bar, false);
    EXPECT_FALSE(app.sheet->vScrollDrag);
    app.Frame(ImVec2(600, 85));
}

// A file large enough to be mapped is cut short by another program while the last rows of its
// table are on screen: the grid reads zeros instead of ending the program, the cut file is not
// taken, and a good rewrite is read again.
TEST(SheetPane, MappedFileTruncatedUnderTheLastRowsOnScreen)
{
    SheetApp app(400, AppCore::FileImage::kCopyBelow);
    AppCore::DPDetails& d = *app.appData.files[0];
    ASSERT_TRUE(d.image.Mapped());
    app.sheet->scrollFractionY = 1.0;  // the last rows
    app.Frame();
    ASSERT_GT(app.sheet->firstVisibleRow, 300);
    std::string text;
    int colour = 0;
    app.sheet->GetCellData(0, 399, text, colour);
    EXPECT_EQ(text, "399");
    const std::string path = app.dir.File("t.dp");
    ASSERT_EQ(truncate(path.c_str(), 4096), 0);

    for (int i = 0; i < 3; i++) app.Frame();
    ASSERT_EQ(app.appData.files.size(), 1u);
    EXPECT_EQ(d.version, 1u);
    EXPECT_EQ(app.sheet->rowCount, 400);
    app.sheet->GetCellData(0, 399, text, colour);
    EXPECT_EQ(text, "0");  // what was cut off reads as zeros

    WriteSample(path, {"back"});
    app.Frame();
    EXPECT_EQ(d.version, 2u);
    EXPECT_EQ(d.container.records.size(), 1u);
}

namespace
{

// The cells of the grid whose text the frame just drawn put in the cell area, as (column, row),
// read from the glyph quads of the pane's draw list in the cells' font.
std::set<std::pair<int64_t, int64_t>> CellsDrawn(const AppCore::DataSheet& s)
{
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[s.fontIndex];
    auto glyph = [&](const ImDrawVert& a, const ImDrawVert& c)
    {
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.U0 == a.uv.x && g.V0 == a.uv.y && g.U1 == c.uv.x && g.V1 == c.uv.y) return true;
        return false;
    };
    const ImVector<ImDrawVert>& v = ImGui::FindWindowByName("DF1")->DrawList->VtxBuffer;
    std::set<std::pair<int64_t, int64_t>> cells;
    for (int i = 0; i + 3 < v.Size; i++)
    {
        if (!glyph(v[i], v[i + 2])) continue;
        const ImVec2 c((v[i].pos.x + v[i + 2].pos.x) / 2, (v[i].pos.y + v[i + 2].pos.y) / 2);
        i += 3;
        if (!s.cellsRect.Contains(c)) continue;
        cells.insert({int64_t(std::floor((c.x - s.cellsRect.Min.x + s.scrollX) / 150)),
                      int64_t(std::floor((c.y - s.cellsRect.Min.y + s.scrollY) / s.rowHeight))});
    }
    return cells;
}

// The cells whose centre lies well inside the cell area at the sheet's scroll position.
std::set<std::pair<int64_t, int64_t>> CellsInView(const AppCore::DataSheet& s)
{
    const double margin = 3;
    std::set<std::pair<int64_t, int64_t>> cells;
    for (int64_t r = int64_t(s.scrollY / s.rowHeight); r < s.rowCount; r++)
    {
        const double y = (double(r) + 0.5) * s.rowHeight - s.scrollY;
        if (y > s.viewHeight - margin) break;
        if (y < margin) continue;
        for (int64_t c = 0; c < s.columnCount; c++)
        {
            const double x = (double(c) + 0.5) * 150 - s.scrollX;
            if (x >= margin && x <= s.viewWidth - margin) cells.insert({c, r});
        }
    }
    return cells;
}

size_t RowsOf(const std::set<std::pair<int64_t, int64_t>>& cells)
{
    std::set<int64_t> rows;
    for (const auto& c : cells) rows.insert(c.second);
    return rows.size();
}

// The UI clock stands still until moved, for as long as the object lives.
struct StillClock
{
    UILib::UIClock::time_point now = UILib::UIClock::now();
    StillClock()
    {
        UILib::UISetNowFunction([this] { return now; });
    }
    ~StillClock() { UILib::UISetNowFunction({}); }
};

}  // namespace

// A key that moves the scroll, pressed or held (the sheet's own key repeat makes every frame of a
// hold such a frame): each frame draws every cell in view at the position it draws with, not the
// rows and columns that were in view before the key moved it.
TEST(SheetPane, AFrameInWhichAKeyScrollsDrawsEveryCellInView)
{
    enum
    {
        Right = 262,
        Down = 264,
        Up = 265,
        PageUp = 266,
        PageDown = 267,
        Home = 268,
        End = 269
    };
    struct Case
    {
        const char* name;
        int key;
        bool ctrl;
        int col, row;    // the cell clicked first
        bool toLastRow;  // then Ctrl+Down
        bool scrolls;
    } cases[] = {
        {"Page Down held", PageDown, false, 0, 5, false, true},
        {"Page Up held", PageUp, false, 0, 5, true, true},
        {"Ctrl+Down", Down, true, 0, 5, false, true},
        {"Ctrl+Home", Home, true, 0, 5, true, true},
        {"Ctrl+End, not bound: nothing moves", End, true, 0, 5, false, false},
        {"Down held on the last row in view", Down, false, 0, 30, false, true},
        {"Ctrl+Right", Right, true, 0, 5, false, true},
    };
    StillClock clock;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        MiniFrad t;
        std::vector<std::string> names;
        for (int c = 0; c < 12; c++) names.push_back("c" + std::to_string(c));
        ASSERT_TRUE(t.Set(60'000, names, std::vector<int32_t>(12, ck_Int), std::vector<int32_t>(12, 4)));
        SheetApp app(t);
        AppCore::DataSheet& s = *app.sheet;
        ASSERT_EQ(s.rowCount, 60'000);
        app.Frame(ImVec2(600, 400));
        app.Click(app.CellAt(k.col, k.row));
        if (k.toLastRow) app.Key(Down, true);
        const ImVec2 rest(600, 400);
        app.Frame(rest);
        ASSERT_EQ(CellsDrawn(s), CellsInView(s));  // a frame without a key draws the view

        app.In().Ctrl = k.ctrl;
        app.In().KeyEvents.push_back({1, k.key});
        for (int frame = 0; frame < 4; frame++)
        {
            SCOPED_TRACE(frame == 0 ? "pressed" : "repeated");
            const double x = s.scrollX, y = s.scrollY;
            app.Frame(rest);
            if (frame == 0)
            {
                EXPECT_EQ(x != s.scrollX || y != s.scrollY, k.scrolls);
            }
            const auto drawn = CellsDrawn(s), shown = CellsInView(s);
            EXPECT_GE(RowsOf(shown), size_t(s.viewHeight / s.rowHeight) - 1);
            EXPECT_EQ(drawn, shown) << RowsOf(drawn) << " rows drawn, " << RowsOf(shown) << " in view";
            clock.now += std::chrono::milliseconds(frame == 0 ? 250 : 40);  // the next frame repeats
        }
        app.In().KeyEvents.push_back({2, k.key});
        app.Frame(rest);
        app.In().Ctrl = false;
    }
}
