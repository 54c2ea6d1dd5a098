// Loading and reloading the table pane of an open file, headless.
#include <gtest/gtest.h>

#include "app/TUI_DataSheet.h"
#include "support/AppFixture.h"

namespace
{

void WriteTable(const std::string& path, int columns, int rows)
{
    std::vector<int32_t> types;
    std::vector<std::string> names;
    for (int c = 0; c < columns; c++)
    {
        types.push_back(c % 2 ? ck_Text : ck_Int);
        names.push_back("col" + std::to_string(c));
    }
    // Every cell holds "7", so only the row count, the column count and the types differ between
    // versions of the file. Even columns are ck_Int and odd ones ck_Text.
    std::vector<std::vector<std::string>> cells(size_t(rows), std::vector<std::string>(size_t(columns), "7"));
    Datapack dp(false);
    // ASSERT_TRUE in a void helper returns only from this helper, not from the test, so a failed
    // write shows up later as wrong counts.
    ASSERT_TRUE(MiniFrad::GenMiniFrad("T", types, cells, names).AddToDatapack(dp));
    ASSERT_TRUE(dp.Save(path));
}

// The table's records without its cell block: the table no longer loads.
void WriteDamagedTable(const std::string& path)
{
    Datapack full(false);
    ASSERT_TRUE(MiniFrad::GenMiniFrad("T", {ck_Int}, {{"1"}, {"2"}}, {"a"}).AddToDatapack(full));
    Datapack dp(false);
    // Every record except the "cTile" one is copied over.
    for (auto& record : full.records)
        if (record.GetKey() != "cTile") dp.AddRecord(record);
    dp.AddString("padding", "so that the size differs from the good file");
    ASSERT_TRUE(dp.Save(path));
}

AppCore::DataSheet* SheetOf(HeadlessApp& app)
{
    // The pane's name is "DF" plus the first open file's id. dynamic_cast yields nullptr when that
    // pane is missing or is not a DataSheet, which the callers assert against.
    return dynamic_cast<AppCore::DataSheet*>(
        app.layout.GetPTM()->GetTUI("DF" + std::to_string(app.appData.files[0]->id)));
}

}  // namespace

TEST(SheetReload, LoadSetsCountsNamesAndWidths)
{
    HeadlessApp app;
    TempDir dir;
    WriteTable(dir.File("t.dp"), 3, 4);
    // The loader prints to stdout; capturing it keeps the test log quiet, and the captured text is
    // thrown away.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(app.appData.OpenDP(dir.File("t.dp")));
    testing::internal::GetCapturedStdout();
    AppCore::DataSheet* s = SheetOf(app);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(app.ShownPane(), "DF1");
    EXPECT_EQ(s->rowCount, 4);
    EXPECT_EQ(s->columnCount, 3);
    EXPECT_EQ(s->columnNames, (std::vector<std::string>{"col0", "col1", "col2"}));
    // There is one start per column plus the end of the last one: three default 150 px columns
    // give 0, 150, 300, 450.
    EXPECT_EQ(s->columnStarts, (std::vector<double>{0, 150, 300, 450}));
    EXPECT_EQ(s->path, dir.File("t.dp"));
    EXPECT_DOUBLE_EQ(s->rowHeight, 20.0);
}

TEST(SheetReload, ChangedColumnsKeepWidthsAndAFailedLoadEmptiesTheSheet)
{
    HeadlessApp app;
    TempDir dir;
    std::string path = dir.File("t.dp");
    WriteTable(path, 3, 4);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(app.appData.OpenDP(path));
    AppCore::DataSheet* s = SheetOf(app);
    ASSERT_NE(s, nullptr);
    // This state should survive reloads: a narrowed column 1, an active cell at column 2, row 3,
    // and a rectangle reaching column 2.
    s->columnWidths[1] = 60;
    s->SD_SetActiveCell({2, 3});
    s->cellRects = {{1, 1, 2, 3}};

    // More columns: the old widths stay, the new ones get the default.
    WriteTable(path, 5, 2);
    app.appData.ReloadChangedFiles();
    s->Load(app.appData.files[0].get());
    EXPECT_EQ(s->columnCount, 5);
    EXPECT_EQ(s->rowCount, 2);
    EXPECT_EQ(s->columnWidths, (std::vector<double>{150, 60, 150, 150, 150}));
    // The new table has 2 rows, so row 3 clamps to the last row, 1. Column 2 still exists and
    // stays.
    EXPECT_EQ(s->activeCell, (AppCore::SheetCord{2, 1}));

    // Fewer columns: the selection moves onto the last column.
    WriteTable(path, 2, 2);
    app.appData.ReloadChangedFiles();
    s->Load(app.appData.files[0].get());
    EXPECT_EQ(s->columnWidths, (std::vector<double>{150, 60}));
    // Column 2 is gone, so the rectangle's right column clamps from 2 to 1.
    EXPECT_EQ(s->cellRects[0].c1, 1);

    // A table that no longer loads: an empty sheet, nothing left to read.
    WriteDamagedTable(path);
    app.appData.ReloadChangedFiles();
    s->Load(app.appData.files[0].get());
    EXPECT_EQ(s->rowCount, 0);
    EXPECT_EQ(s->columnCount, 0);
    EXPECT_TRUE(s->columnNames.empty());
    EXPECT_FALSE(s->SD_HasActiveCell());
    EXPECT_EQ(s->SD_GetSelCount(), 0);
    // With no columns or rows, the visible ranges end at 0.
    s->UpdateViewDim();
    EXPECT_EQ(s->endVisibleColumn, 0);
    EXPECT_EQ(s->endVisibleRow, 0);
    std::string text;
    int colour = 0;
    EXPECT_FALSE(s->GetCellData(0, 0, text, colour));

    // Readable again: the widths kept from before come back.
    WriteTable(path, 2, 3);
    app.appData.ReloadChangedFiles();
    s->Load(app.appData.files[0].get());
    EXPECT_EQ(s->rowCount, 3);
    // The failed load emptied the sheet but kept the widths, so column 1 is 60 px again.
    EXPECT_EQ(s->columnWidths, (std::vector<double>{150, 60}));
    testing::internal::GetCapturedStdout();
}

TEST(SheetReload, NoFileOrNoTableShowsAnEmptySheet)
{
    HeadlessApp app;
    testing::internal::CaptureStdout();
    // No file has id 99, so this sheet has nothing behind it.
    auto* s = app.layout.GetPTM()->AddTUI<AppCore::DataSheet>("DF99");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(s, nullptr);
    s->Load(nullptr);
    EXPECT_EQ(s->details, nullptr);
    EXPECT_EQ(s->path, "");
    EXPECT_EQ(s->rowCount, 0);
    // A default DPDetails holds no table, so details stays nullptr as it did for a null file.
    AppCore::DPDetails plain;
    s->Load(&plain);
    EXPECT_EQ(s->details, nullptr);
}
