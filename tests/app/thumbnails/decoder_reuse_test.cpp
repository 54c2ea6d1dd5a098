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
    static DecodeOutcome Decode(const std::string& path, UILib::UIImagePixels& out)
    {
        AppCore::ImageFile file;
        if (!AppCore::OpenImageFile(path, AppCore::ThumbnailLimits(), file))
            return DecodeOutcome::MachineFault;
        AppCore::DecodeRun run{DPV_FAULTY_DECODER, std::chrono::seconds(20), 512};
        return AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
    }
    // The spy's answer: whether it found needle in its process, and how many decodes that process
    // had been given, its own included.
    struct Spied
    {
        bool found = false;
        int decodes = 0;
    };
    Spied Spy(const std::string& name, const std::string& needle = "", size_t side = 0)
    {
        UILib::UIImagePixels out;
        EXPECT_EQ(Decode(Faulty(name, "spy", needle, side), out), DecodeOutcome::Decoded);
        if (out.rgba.size() != 4) return {};
        return {out.rgba[0] != 0, out.rgba[1]};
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
        int (*write)(const char*, int, int, const void*);
    };
    const Row rows[] = {
        {"noise.png",
         [](const char* p, int w, int h, const void* d) { return stbi_write_png(p, w, h, 4, d, w * 4); }},
        {"noise.jpg",
         [](const char* p, int w, int h, const void* d) { return stbi_write_jpg(p, w, h, 4, d, 100); }},
        {"noise.bmp",
         [](const char* p, int w, int h, const void* d) { return stbi_write_bmp(p, w, h, 4, d); }},
    };
    std::mt19937 random(42);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> noise(64 * 64 * 4);
        for (unsigned char& b : noise) b = (unsigned char)random();
        const std::string path = (dir / row.name).string();
        ASSERT_TRUE(row.write(path.c_str(), 64, 64, noise.data()));
        UILib::UIImagePixels image;
        ASSERT_EQ(Decode(path, image), DecodeOutcome::Decoded);
        ASSERT_EQ(image.rgba.size(), noise.size());
        // 24 bytes from the middle of the decoded picture: no other memory holds them by chance.
        const std::string needle = Hex(image.rgba.data() + image.rgba.size() / 2, 24);
        Spied spied = Spy(std::string("spy_") + row.name + ".pgm", needle);
        EXPECT_GE(spied.decodes, 2) << "not decoded in the same process";
        EXPECT_FALSE(spied.found);
    }
}

// The same for bytes a decode leaves on its stack, in a block it freed and in the part of a block it
// gave back by shrinking it.
TEST_F(ReusedDecoder, NothingADecodeLeavesOnItsStackOrInMemoryItGaveBackIsLeft)
{
    std::mt19937 random(7);
    for (const char* where : {"onstack", "freed", "shrunk"})
    {
        SCOPED_TRACE(where);
        unsigned char bytes[24];
        for (unsigned char& b : bytes) b = (unsigned char)random();
        const std::string needle = Hex(bytes, sizeof bytes);
        UILib::UIImagePixels out;
        ASSERT_EQ(Decode(Faulty(std::string(where) + ".pgm", where, needle), out), DecodeOutcome::Decoded);
        Spied spied = Spy(std::string("spy_") + where + ".pgm", needle);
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
}

// A decoder ends after a decode that kept memory, after a message that is no reply, after its share
// of decodes and once idle; large decodes never share a process.
TEST_F(ReusedDecoder, ADecoderEndsWhenItKeptMemoryHasDecodedItsShareOrIsIdle)
{
    EXPECT_EQ(Spy("a.pgm").decodes, 1);
    EXPECT_EQ(Spy("b.pgm").decodes, 2);
    UILib::UIImagePixels out;
    ASSERT_EQ(Decode(Faulty("leak.pgm", "leak"), out), DecodeOutcome::Decoded);
    EXPECT_EQ(Spy("c.pgm").decodes, 1) << "reused after a decode that kept a block";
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

    // 2000 x 2000 greyscale pixels decode to 16 MB: too large to share a process.
    EXPECT_EQ(Spy("large1.pgm", "", 2000).decodes, 1);
    EXPECT_EQ(Spy("large2.pgm", "", 2000).decodes, 1);
}
