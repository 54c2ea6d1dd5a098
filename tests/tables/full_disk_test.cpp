// Tables written onto a file system with no room left: the writers fail, nothing dies, and what
// was on disk before stays.

#include "support/TableFixture.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace fixture;

namespace
{
std::string Contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(TableFullDisk, ToDatapackKeepsTheOldFile)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.File("t.dp");
    bool written = false;
    MiniFrad sample = MakeSample();
    sample.ToDatapack("", path, written);
    ASSERT_TRUE(written);
    std::string before = Contents(path);
    disk.Fill();

    MiniFrad big = MakeTable({"d"}, {ck_BigFloat}, 1 << 17);  // a 1 MiB cell block
    testing::internal::CaptureStderr();
    Datapack dp = big.ToDatapack("", path, written);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_EQ(dp.storageMode, OwnedRecords);
    MiniFrad back;
    EXPECT_TRUE(back.Load(&dp, true));
    EXPECT_EQ(back.NbRows, 1 << 17);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"t.dp"}));
}

// Empty values (an unnamed table, empty blocks) are laid out with the rest, so the file is
// reserved whole before anything is written into it.
TEST(TableFullDisk, EmptyValuesAreReservedWithTheRest)
{
    TempDir dir;
    std::string path = dir.path + "/empty.dp";
    MiniFrad empty;
    empty.New("");
    bool written = false;
    Datapack dp = empty.ToDatapack("", path, written);
    EXPECT_TRUE(written);
    EXPECT_EQ(dp.storageMode, ImageInFile);
    ASSERT_TRUE(Datapack::Validate(path));
    EXPECT_EQ(dp.GetRecordKey(0), "Name");
    EXPECT_EQ(dp.GetRecordValueSize("Name"), 0u);
    EXPECT_EQ(dp.GetRecordValueSize("cTile"), 0u);
}

TEST(TableFullDisk, TableFilesCannotGrowPastTheDisk)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    MiniFrad t;
    ASSERT_TRUE(t.New("T", disk.path));
    ASSERT_TRUE(t.ResizeCTile(4096));
    memset(t.cTile, 9, 4096);
    disk.Fill();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(t.ResizeCTile(1 << 20));
    EXPECT_FALSE(t.ResizeCMint(1 << 20));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(t.cTile, nullptr);
    EXPECT_EQ(t.cTileSize, 4096);
    EXPECT_EQ(t.cTile[4095], 9);
    EXPECT_EQ(Contents(disk.File("T.cTile")), std::string(4096, '\x09'));
}

// A table linked into an in-place file that cannot grow: the container leaves in-place mode
// and the table keeps its cells, in memory, while the file keeps the last image it held.
TEST(TableFullDisk, LinkedTableKeepsItsCellsWhenTheFileCannotGrow)
{
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.File("linked.dp");
    bool written = false;
    Datapack dp = MakeSample().ToDatapack("", path, written);
    ASSERT_TRUE(written);
    MiniFrad t;
    ASSERT_TRUE(t.Load(&dp, false));
    ASSERT_EQ(t.LinkedDatapack, &dp);
    auto cells = [&]
    {
        std::vector<std::string> texts;
        for (int64_t c = 0; c < t.NbCols; c++)
            for (int64_t r = 0; r < t.NbRows; r++)
            {
                std::string s;
                t.ToString(c, r, s);
                texts.push_back(s);
            }
        return texts;
    };
    std::vector<std::string> before = cells();
    std::string held = Contents(path);
    disk.Fill();

    testing::internal::CaptureStderr();
    EXPECT_TRUE(t.ResizeCTile((uint64_t)t.cTileSize + (1 << 20)));
    EXPECT_TRUE(t.ResizeCMint((uint64_t)t.cMintSize + 16));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dp.storageMode, OwnedRecords);
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(Contents(path), held);
}
