#include "foundation/FileImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/FileTestUtil.h"

using AppCore::FileImage;

namespace
{

class FileImageTest : public TempDirTest
{
protected:
    std::string path;
    std::string content;
    int fd = -1;

    void SetUp() override
    {
        TempDirTest::SetUp();
        path = (dir / "image.bin").string();
        for (int i = 0; content.size() < 5 * 4096 + 100; ++i) content += char('A' + i % 26);
        WriteFile(path, content);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    // Files this large are mapped; the rest of it is a hole that reads as zeros.
    void MakeLarge() { ASSERT_EQ(::truncate(path.c_str(), off_t(kLarge)), 0); }
    static constexpr uint64_t kLarge = FileImage::kCopyBelow + 4096;
    void TearDown() override
    {
        if (fd >= 0) ::close(fd);
        TempDirTest::TearDown();
    }
};

}  // namespace

TEST_F(FileImageTest, LargeFilesAreMappedSmallOnesCopied)
{
    FileImage small;
    ASSERT_TRUE(small.Load(fd, content.size()));
    EXPECT_FALSE(small.Mapped());
    EXPECT_EQ(std::string(small.data, small.size), content);

    MakeLarge();
    FileImage image;
    ASSERT_TRUE(image.Load(fd, kLarge));
    EXPECT_TRUE(image.Mapped());
    ASSERT_EQ(image.size, kLarge);
    EXPECT_EQ(std::string(image.data, content.size()), content);
    EXPECT_EQ(image.data[kLarge - 1], 0);
    EXPECT_FALSE(image.TakeDamage());

    // Pages let go come back from the file when read.
    image.ReleasePagesBefore(image.data + 3 * 4096 + 10);
    EXPECT_EQ(std::string(image.data, content.size()), content);
    small.ReleasePagesBefore(small.data + small.size);  // a copy keeps its bytes
    EXPECT_EQ(std::string(small.data, small.size), content);

    FileImage moved = std::move(image);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(std::string(moved.data, content.size()), content);

    // A small copy outlives the file's contents.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(std::string(small.data, small.size), content);

    FileImage empty;
    EXPECT_FALSE(empty.Load(fd, 0));
}

// The bytes past the new end read as zeros instead of a bus error, and each lost range is
// reported once; the bytes before the end still read as the file's.
TEST_F(FileImageTest, TruncatedMappingReadsZerosAndReportsDamage)
{
    MakeLarge();
    FileImage image;
    ASSERT_TRUE(image.Load(fd, kLarge));
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);

    volatile const char* bytes = image.data;
    EXPECT_EQ(bytes[100], content[100]);
    EXPECT_EQ(bytes[3 * 4096 + 7], 0);
    EXPECT_EQ(bytes[kLarge - 1], 0);
    EXPECT_TRUE(image.TakeDamage());
    EXPECT_FALSE(image.TakeDamage());
    EXPECT_EQ(bytes[4096 + 1], 0);  // before the first lost page: lost as well
    EXPECT_TRUE(image.TakeDamage());
    EXPECT_EQ(bytes[2 * 4096], 0);  // already replaced
    EXPECT_FALSE(image.TakeDamage());
}

// Past the registry's capacity the file is copied instead; the copy does not change with it.
TEST_F(FileImageTest, ACopyServesWhenNoMoreMappingsCanBeRegistered)
{
    MakeLarge();
    std::vector<std::unique_ptr<FileImage>> held;
    for (int i = 0; i < FileImage::kMaxMappings; ++i)
    {
        held.push_back(std::make_unique<FileImage>());
        ASSERT_TRUE(held.back()->Load(fd, kLarge));
        ASSERT_TRUE(held.back()->Mapped());
    }
    FileImage copy;
    ASSERT_TRUE(copy.Load(fd, kLarge));
    EXPECT_FALSE(copy.Mapped());
    EXPECT_EQ(std::string(copy.data, content.size()), content);

    // A freed registration serves the next mapping.
    held.pop_back();
    FileImage mapped;
    ASSERT_TRUE(mapped.Load(fd, kLarge));
    EXPECT_TRUE(mapped.Mapped());
    held.clear();
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    EXPECT_EQ(std::string(copy.data, content.size()), content);
    EXPECT_FALSE(copy.TakeDamage());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Bus errors of mappings nobody registered still end the program.
TEST_F(FileImageTest, UnguardedBusErrorsStillEndTheProgram)
{
    if (kAddressSanitizer)
        GTEST_SKIP()
            << "AddressSanitizer's own SIGBUS handler ends the program with status 1, not the signal";
    MakeLarge();
    FileImage guard;
    ASSERT_TRUE(guard.Load(fd, kLarge));  // installs the handler
    EXPECT_EXIT(
        {
            void* p = mmap(nullptr, content.size(), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) _exit(3);
            if (::truncate(path.c_str(), 0) != 0) _exit(4);
            volatile const char* b = static_cast<const char*>(p);
            (void)b[3 * 4096];
            _exit(0);
        },
        testing::KilledBySignal(SIGBUS), "");
}
