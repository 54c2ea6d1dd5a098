// Small images are decoded one after another by reused decoder processes. Nothing one decode
// leaves can be read by the next; a decode that fails there is decoded again in a process of its
// own, whose verdict stands; a decoder that kept memory, has decoded its share or sits idle ends;
// large images each get a process of their own.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_DecoderProgram.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "ThumbTestFiles.h"

#include <stb_image_write.h>

namespace fs = std::filesystem;
using AppCore::DecodeOutcome;

namespace
{

struct ReusedDecoder : testing::Test
{
    fs::path dir;

    void SetUp() override
    {
#ifdef DPV_NO_ADDRESS_LIMIT
        GTEST_SKIP() << "sanitizer builds reuse no decoder";
#endif
        dir = fs::temp_directory_path() / ("dpv_decoder_reuse_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        AppCore::StopDecoderServers();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // A greyscale image whose pixels name what the faulty decoder is to do; width sets its size.
    std::string Faulty(const std::string& name, const std::string& fault, const std::string& arg = "",
                       size_t side = 0)
    {
        return WriteFaultyPgm((dir / name).string(), fault, arg, side);
    }
    static DecodeOutcome Decode(const std::string& path, UILib::UIImagePixels& out,
                                std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        AppCore::ImageFile file;
        if (!AppCore::OpenImageFile(path, AppCore::ThumbnailLimits(), file))
            return DecodeOutcome::MachineFault;
        AppCore::DecodeRun run{DPV_FAULTY_DECODER, deadline, 512};
        return AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
    }
    // The spy's answer: whether it found needle in its process, how many decodes that process had
    // been given, its own included, and whether it was a reused decoder.
    struct Spied
    {
        bool found = false;
        int decodes = 0;
        bool reused = false;
    };
    static Spied SpiedIn(const UILib::UIImagePixels& out)
    {
        if (out.rgba.size() != 4) return {};
        return {out.rgba[0] != 0, out.rgba[1], out.rgba[2] != 0};
    }
    // fileBytes, when set, is the file's size: zeros after its pixels, which no plan reads.
    Spied Spy(const std::string& name, const std::string& needle = "", size_t side = 0,
              uint64_t fileBytes = 0)
    {
        const std::string path = Faulty(name, "spy", needle, side);
        if (fileBytes) fs::resize_file(path, fileBytes);
        UILib::UIImagePixels out;
        EXPECT_EQ(Decode(path, out), DecodeOutcome::Decoded);
        return SpiedIn(out);
    }
};

std::string Hex(const unsigned char* bytes, size_t n)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < n; i++)
    {
        snprintf(two, sizeof two, "%02x", bytes[i]);
        s += two;
    }
    return s;
}

}  // namespace

// Each format's decoder leaves its pixels in memory it frees, on its stack and in its buffers: the
// next decode in the same process, searching all of its heap and its stack, finds none of them.
TEST_F(ReusedDecoder, NothingOfAFileIsLeftForTheNextDecode)
{
    struct Row
    {
        const char* name;
        int side;
        int (*write)(const char*, int, int, const void*);
    };
    auto png = [](const char* p, int w, int h, const void* d)
    { return stbi_write_png(p, w, h, 4, d, w * 4); };
    const Row rows[] = {
        {"noise.png", 64, png},
        {"noise.jpg", 64,
         [](const char* p, int w, int h, const void* d) { return stbi_write_jpg(p, w, h, 4, d, 100); }},
        {"noise.bmp", 64,
         [](const char* p, int w, int h, const void* d) { return stbi_write_bmp(p, w, h, 4, d); }},
        // Over a megabyte: mapped rather than read into the heap.
        {"large_noise.png", 720, png},
    };
    std::mt19937 random(42);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> noise(size_t(row.side) * size_t(row.side) * 4);
        for (unsigned char& b : noise) b = (unsigned char)random();
        const std::string path = (dir / row.name).string();
        ASSERT_TRUE(row.write(path.c_str(), row.side, row.side, noise.data()));
        UILib::UIImagePixels image;
        ASSERT_EQ(Decode(path, image), DecodeOutcome::Decoded);
        ASSERT_FALSE(image.rgba.empty());
        // 24 bytes from the middle of the decoded picture and of the file: no other memory holds
        // them by chance.
        std::ifstream in(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string needles =
            Hex(image.rgba.data() + image.rgba.size() / 2, 24) + "," +
            Hex(reinterpret_cast<const unsigned char*>(file.data()) + file.size() / 2, 24);
        Spied spied = Spy(std::string("spy_") + row.name + ".pgm", needles);
        EXPECT_GE(spied.decodes, 2) << "not decoded in the same process";
        EXPECT_FALSE(spied.found);
    }
}

// The same for bytes a decode leaves on its stack, near its top and deep down, in a block it freed,
// in the part of a block it gave back by shrinking it, in the old place of a block that grew, and
// in the vector registers this CPU has.
TEST_F(ReusedDecoder, NothingADecodeLeavesOnItsStackInMemoryItGaveBackOrInItsRegistersIsLeft)
{
    struct Row
    {
        const char* where;
        bool cpuHasIt;
    };
    const Row rows[] = {
        {"onstack", true},
        {"deepstack", true},
        {"freed", true},
        {"shrunk", true},
        {"grown", true},
        {"ymm", __builtin_cpu_supports("avx") != 0},
        {"zmm", __builtin_cpu_supports("avx512f") != 0},
    };
    std::mt19937 random(7);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.where);
        if (!row.cpuHasIt)
        {
            printf("[  SKIPPED ] the %s row: this CPU has no such registers\n", row.where);
            continue;
        }
        unsigned char bytes[24];
        for (unsigned char& b : bytes) b = (unsigned char)random();
        const std::string needle = Hex(bytes, sizeof bytes);
        UILib::UIImagePixels out;
        ASSERT_EQ(Decode(Faulty(std::string(row.where) + ".pgm", row.where, needle), out),
                  DecodeOutcome::Decoded);
        Spied spied = Spy(std::string("spy_") + row.where + ".pgm", needle);
        EXPECT_GE(spied.decodes, 2) << "not decoded in the same process";
        EXPECT_FALSE(spied.found);
    }
}

// A decode that fails in a decoder that decoded another file first may have been made to fail by
// that file: it is decoded again in a new process, and only that verdict stands.
TEST_F(ReusedDecoder, WhatFailsInAReusedDecoderIsDecodedAgainInAProcessOfItsOwn)
{
    UILib::UIImagePixels out;
    ASSERT_EQ(Decode(Faulty("first.pgm", ""), out), DecodeOutcome::Decoded);
    // Crashes whenever its process decoded something before it.
    out = {};
    EXPECT_EQ(Decode(Faulty("second.pgm", "crashshared"), out), DecodeOutcome::Decoded);
    EXPECT_EQ(out.width, 64);
    ASSERT_EQ(Decode(Faulty("third.pgm", ""), out), DecodeOutcome::Decoded);
    // Fails in any process: the file's fault, after the second try.
    EXPECT_EQ(Decode(Faulty("fourth.pgm", "crash"), out), DecodeOutcome::FileFault);
    // The second try is in a process of its own even while a reused decoder is idle.
    ASSERT_EQ(Decode(Faulty("fifth.pgm", ""), out), DecodeOutcome::Decoded);
    ASSERT_EQ(Decode(Faulty("sixth.pgm", ""), out), DecodeOutcome::Decoded);
    out = {};
    ASSERT_EQ(Decode(Faulty("seventh.pgm", "crashshared", ";fault:spy"), out), DecodeOutcome::Decoded);
    Spied retried = SpiedIn(out);
    EXPECT_EQ(retried.decodes, 1);
    EXPECT_FALSE(retried.reused) << "tried again in a reused decoder";
}

// Each decode in a reused decoder has the CPU time of its own deadline, however much the decodes
// before it used: decodes that each use a tenth of it, one after another, all decode there, and
// together use more than it.
TEST_F(ReusedDecoder, EachDecodeHasTheCpuTimeOfItsOwnDeadline)
{
    const auto deadline = std::chrono::seconds(3);
    for (int i = 1; i <= 12; i++)
    {
        UILib::UIImagePixels out;
        const std::string name = "burn" + std::to_string(i) + ".pgm";
        ASSERT_EQ(Decode(Faulty(name, "burn", "300;fault:spy"), out, deadline), DecodeOutcome::Decoded);
        Spied spied = SpiedIn(out);
        EXPECT_EQ(spied.decodes, i) << "not decoded in the decoder the decodes before it used";
        EXPECT_TRUE(spied.reused);
    }
}

// A decoder ends after a decode that kept memory, after a message that is no reply, after its share
// of decodes and once idle; large decodes never share a process.
TEST_F(ReusedDecoder, ADecoderEndsWhenItKeptMemoryHasDecodedItsShareOrIsIdle)
{
    EXPECT_EQ(Spy("a.pgm").decodes, 1);
    EXPECT_EQ(Spy("b.pgm").decodes, 2);
    UILib::UIImagePixels out;
    // A block from the heap, and one the allocator mapped on its own.
    for (const char* kept : {"leak", "leakmapped"})
    {
        ASSERT_EQ(Decode(Faulty(std::string(kept) + ".pgm", kept), out), DecodeOutcome::Decoded);
        EXPECT_EQ(Spy(std::string("after_") + kept + ".pgm").decodes, 1) << "reused after " << kept;
    }
    // Anything but its reply from a decoder is the end of it, whatever its decode comes to.
    Decode(Faulty("chatter.pgm", "chatter"), out);
    EXPECT_EQ(Spy("d.pgm").decodes, 1) << "reused after a message that was no reply";
    // Nor is a message that begins as a reply and runs on: that decode fails, though its output was
    // a whole thumbnail, and its decoder ends.
    EXPECT_EQ(Decode(Faulty("longreply.pgm", "longreply"), out), DecodeOutcome::FileFault);
    EXPECT_EQ(Spy("after_longreply.pgm").decodes, 1) << "reused after a message longer than a reply";

    // Its share, then a new one; the spy's count stops at 255.
    int restarts = 0, last = 1;
    for (int i = 1; i < AppCore::kDecodesPerWorker + 8; i++)
    {
        int decodes = Spy("share" + std::to_string(i) + ".pgm").decodes;
        if (decodes == 1)
        {
            restarts++;
            EXPECT_EQ(i, AppCore::kDecodesPerWorker) << "a new decoder after " << last << " decodes";
        }
        last = decodes;
    }
    EXPECT_EQ(restarts, 1);

    // Idle past its time: no process left, and the next decode starts one.
    const int server = AppCore::DecoderServerPid(DPV_FAULTY_DECODER);
    ASSERT_GT(server, 0);
    auto children = [&]
    {
        std::ifstream f("/proc/" + std::to_string(server) + "/task/" + std::to_string(server) + "/children");
        std::string list;
        std::getline(f, list);
        return list;
    };
    EXPECT_FALSE(children().empty());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!children().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(Spy("e.pgm").decodes, 1);

    // 2000 x 2000 greyscale pixels decode to 16 MB: too large to share a process; so is a file
    // over 8 MiB, whatever its picture. Each comes right after a small decode, whose decoder is
    // idle then.
    Spy("f.pgm");
    EXPECT_EQ(Spy("large1.pgm", "", 2000).decodes, 1);
    Spy("g.pgm");
    EXPECT_EQ(Spy("large2.pgm", "", 2000).decodes, 1);
    Spy("h.pgm");
    EXPECT_EQ(Spy("longfile.pgm", "", 0, (8u << 20) + 4096).decodes, 1)
        << "a file over 8 MiB shared a decoder";
}
