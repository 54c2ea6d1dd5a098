#pragma once
// What the thumbnail tests share: images written for them, and frames drawn until a cell settles.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "thumbnails/c_ThumbnailCache.h"

#include <stb_image_write.h>

// A w x h PNG of one colour.
inline std::string WriteFlatPng(const std::string& path, int w, int h, uint32_t abgr)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h), abgr);
    EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) << path;
    return path;
}

// A greyscale PGM whose pixels name what the faulty decoder is to do ("fault:NAME;ARG;"): one row of
// at least 64 pixels, or side x side.
inline std::string WriteFaultyPgm(const std::string& path, const std::string& fault,
                                  const std::string& arg = "", size_t side = 0)
{
    std::string pixels = fault.empty() ? std::string() : "fault:" + fault + ";" + arg + ";";
    size_t width = side ? side : std::max<size_t>(64, pixels.size()), height = side ? side : 1;
    pixels.resize(width * height, '\x80');
    std::ofstream(path, std::ios::binary) << "P5\n" << width << " " << height << "\n255\n" << pixels;
    return path;
}

// The process decoding file: the child of the decoder server whose input it is; 0 when there is
// none yet. The server's other children may be reused decoders, idle or between decodes, or a
// sanitizer's leak checker, which stops the server while it checks.
inline pid_t DecodingProcessOf(pid_t server, const std::string& file)
{
    std::ifstream children("/proc/" + std::to_string(server) + "/task/" + std::to_string(server) +
                           "/children");
    std::error_code error;
    for (pid_t pid = 0; children >> pid;)
        if (std::filesystem::equivalent("/proc/" + std::to_string(pid) + "/fd/0", file, error)) return pid;
    return 0;
}

// Frames until path is no longer pending, bounded by a wall-clock limit.
inline AppCore::ThumbnailCache::State SettleThumb(AppCore::ThumbnailCache& cache, const std::string& path,
                                                  AppCore::Thumbnail& thumb, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    AppCore::ThumbnailCache::State s = AppCore::ThumbnailCache::State::Pending;
    while ((s = cache.Get(path, thumb)) == AppCore::ThumbnailCache::State::Pending &&
           std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cache.BeginFrame();
    }
    return s;
}
