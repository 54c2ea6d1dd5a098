// Texture records, the texture-request comparison and the pure decisions of the UI pipeline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/c_TUI_PipelineBase.h"
#include "engine/ch_Texture.h"

using AppCore::ch_Texture;

namespace
{

// Paths resolve under the directory named by DPV_TEST_DATA_DIR.
std::string Data(const char* name) { return std::string(DPV_TEST_DATA_DIR) + "/" + name; }

// Only path and bit depth are set; every other field keeps its default.
ch_Texture Texture(const std::string& path, int bitDepth = 8)
{
    ch_Texture t;
    t.path = path;
    t.bitDepth = bitDepth;
    return t;
}

std::vector<ch_Texture> Textures(std::vector<std::string> paths)
{
    std::vector<ch_Texture> out;
    for (auto& p : paths) out.push_back(Texture(p));
    return out;
}

}  // namespace

TEST(Texture, DecodesWithTheRequestedChannelsAndDepth)
{
    struct Case
    {
        int bitDepth, channels;
        size_t bytesPerPixel;
    };
    // Bytes per pixel are channels times bytes per channel: 8 bit gives 1, 16 gives 2 and 32 gives
    // 4, and channels 0 falls back to the file's 4; size is that times the 6 pixels of the 2x3
    // image.
    for (Case c : {Case{8, 4, 4}, Case{8, 0, 4}, Case{8, 3, 3}, Case{16, 4, 8}, Case{32, 4, 16}})
    {
        SCOPED_TRACE(testing::Message() << "bitDepth " << c.bitDepth << " channels " << c.channels);
        int w = 0, h = 0, n = 0;
        size_t size = 0;
        testing::internal::CaptureStdout();
        void* px = Texture(Data("tiny_2x3.png"), c.bitDepth).GetImageData(c.channels, &w, &h, &n, &size);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(n, 4);  // as stored in the file
        EXPECT_EQ(size, 6 * c.bytesPerPixel);
        // Only the 32-bit request takes the HDR path and prints about it.
        EXPECT_EQ(out.find("Loading HDR Image: ") != std::string::npos, c.bitDepth == 32);
        if (c.bitDepth == 8 && c.channels == 4)
        {
            auto* p = static_cast<unsigned char*>(px);
            // pixel (1, 2): x * 100, y * 50, 7, 200
            EXPECT_EQ(p[(2 * 2 + 1) * 4 + 0], 100);
            EXPECT_EQ(p[(2 * 2 + 1) * 4 + 1], 100);
            EXPECT_EQ(p[(2 * 2 + 1) * 4 + 3], 200);
        }
        // The caller owns the returned buffer and releases it with free.
        free(px);
    }
    // Null outputs are allowed.
    void* px = Texture(Data("tiny_2x3.png")).GetImageData(4, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(px, nullptr);
    free(px);
}

TEST(Texture, EmptyPathGivesNullSilently)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Texture("").GetImageData(4, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Texture, FailuresAndTheFallback)
{
    const std::string missing = Data("no_such_image.png");
    // Turns a throwing decode into its message; an empty string means nothing was thrown.
    auto message = [](const ch_Texture& t) -> std::string
    {
        try
        {
            free(t.GetImageData(4, nullptr, nullptr, nullptr, nullptr));
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "";
    };
    // fallbackTexture is static and shared by every texture, so each case sets it, and the test
    // clears it again at the end.
    ch_Texture::fallbackTexture = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(message(Texture(missing)), "Could not open texture image file! (no fallback specififed)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::EndsWith("Could not open image file " + missing + ". "));
    // The file exists but cannot be decoded, which throws a different message.
    EXPECT_EQ(message(Texture(Data("not_an_image.png"))), "Could not get image data!");

    ch_Texture::fallbackTexture = Data("tiny_2x3.png");
    testing::internal::CaptureStdout();
    int w = 0;
    // With a fallback set, a missing file yields the fallback's pixels, so the width is that of
    // the 2x3 image.
    void* px = Texture(missing).GetImageData(4, &w, nullptr, nullptr, nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::EndsWith("Could not open image file " + missing +
                                  ". Falling back on placeholder texture.\n"));
    EXPECT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    free(px);

    ch_Texture::fallbackTexture = Data("also_missing.png");
    testing::internal::CaptureStdout();
    EXPECT_EQ(message(Texture(missing)), "Could not open fallback texture image file!");
    testing::internal::GetCapturedStdout();
    ch_Texture::fallbackTexture = "";
}

TEST(Texture, EqualityComparesEveryField)
{
    ch_Texture a = Texture("a.png"), b = Texture("a.png");
    EXPECT_TRUE(a == b);
    b.bitDepth = 16;
    EXPECT_TRUE(a != b);
    b = a;
    b.path = "b.png";
    EXPECT_FALSE(a == b);
    b = a;
    b.maxAnisotropy = NAN;
    a.maxAnisotropy = NAN;
    EXPECT_FALSE(a == b);  // a NaN never compares equal
}

TEST(Texture, SamplerTakesTheRecordsModes)
{
    ch_Texture t = Texture("a.png");
    t.addressMode = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    t.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    // Both filters are expected to be linear, and maxLod 0 restricts sampling to the base level.
    vk::SamplerCreateInfo info = t.GetSamplerCreateInfo();
    EXPECT_EQ(info.magFilter, vk::Filter::eLinear);
    EXPECT_EQ(info.minFilter, vk::Filter::eLinear);
    EXPECT_EQ(info.mipmapMode, vk::SamplerMipmapMode::eLinear);
    EXPECT_EQ(info.addressModeU, vk::SamplerAddressMode::eRepeat);
    EXPECT_EQ(info.addressModeW, vk::SamplerAddressMode::eRepeat);
    EXPECT_EQ(info.maxLod, 0.0f);
    EXPECT_EQ(info.compareOp, vk::CompareOp::eAlways);
    EXPECT_EQ(info.borderColor, vk::BorderColor::eFloatOpaqueBlack);
    EXPECT_FALSE(info.unnormalizedCoordinates);
}

TEST(TextureRequests, ReloadOnlyWhenTheListNoLongerServes)
{
    struct Case
    {
        std::vector<std::string> loaded, requested;
        bool serves;
    };
    // A list serves when the requested names match the loaded ones position by position from the
    // start; extra loaded entries are allowed, but missing or reordered ones are not.
    const Case cases[] = {
        {{}, {}, true},
        {{"A", "B"}, {}, true},  // an empty request list keeps what is loaded
        {{"A", "B", "C"}, {"A", "B"}, true},
        {{"A", "B"}, {"A", "B"}, true},
        {{"A", "B"}, {"A", "X"}, false},
        {{"A"}, {"A", "B"}, false},
        {{"B", "A"}, {"A", "B"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppCore::TextureListServes(Textures(c.loaded), c.requested), c.serves)
            << testing::PrintToString(c.loaded) << " vs " << testing::PrintToString(c.requested);
}

TEST(TextureRequests, DecodedPixelsAreMatchedByTheirBufferNotTheirName)
{
    auto a = std::make_shared<const UILib::UIImagePixels>();
    auto b = std::make_shared<const UILib::UIImagePixels>();
    std::vector<ch_Texture> loaded = Textures({"x", "x"});
    loaded[0].pixels = a;
    // The third list gives each request's decoded pixels; a request matches a loaded entry only
    // when both name and buffer pointer agree, and an entry without pixels matches only a record
    // loaded from the file.
    EXPECT_TRUE(AppCore::TextureListServes(loaded, {"x", "x"}, {a, nullptr}));
    EXPECT_TRUE(AppCore::TextureListServes(loaded, {"x"}, {a}));
    EXPECT_FALSE(AppCore::TextureListServes(loaded, {"x"}, {b}));  // same name, new pixels
    EXPECT_FALSE(AppCore::TextureListServes(loaded, {"x"}, {}));   // the file, not the pixels
    EXPECT_FALSE(AppCore::TextureListServes(loaded, {"x", "x"}, {a, b}));
}

TEST(UIPipeline, TextureSlotCount)
{
    // The expectations round down a division by the second argument and stop at 100: 16 / 3 gives
    // 5, 200 / 3 gives 66, 1048576 / 3 gives 100, and 16 / 1 gives 16.
    EXPECT_EQ(AppCore::TextureSlotCount(16, 3), 5u);
    EXPECT_EQ(AppCore::TextureSlotCount(200, 3), 66u);
    EXPECT_EQ(AppCore::TextureSlotCount(1048576, 3), 100u);
    EXPECT_EQ(AppCore::TextureSlotCount(16, 1), 16u);
}

TEST(UIPipeline, ScissorStaysInsideTheFramebuffer)
{
    struct Case
    {
        ImVec4 clip;
        int32_t x, y;
        uint32_t w, h;
    };
    const vk::Extent2D fb(800, 600);
    // Edges are clamped into 0..800 and 0..600 first. Width and height are the clamped far edge
    // minus the clamped near edge, floored at zero, and fractional edges truncate: 10.7 and 30.9
    // become 10 and 30, so the width is 20.
    const Case cases[] = {
        {{10, 20, 110, 220}, 10, 20, 100, 200},
        {{-10, 0, 100, 50}, 0, 0, 100, 50},          // negative start clamped, width from the clamped edge
        {{700, 500, 900, 700}, 700, 500, 100, 100},  // past the far edges
        {{900, 0, 1000, 50}, 800, 0, 0, 50},         // wholly outside: empty
        {{50, 50, 40, 60}, 50, 50, 0, 10},           // inverted: empty
        {{10.7f, 20.2f, 30.9f, 40.5f}, 10, 20, 20, 20},
    };
    for (const Case& c : cases)
    {
        vk::Rect2D r = AppCore::ClampScissor(c.clip, fb);
        EXPECT_EQ(r.offset.x, c.x) << c.clip.x;
        EXPECT_EQ(r.offset.y, c.y) << c.clip.x;
        EXPECT_EQ(r.extent.width, c.w) << c.clip.x;
        EXPECT_EQ(r.extent.height, c.h) << c.clip.x;
        // Whatever the clip rectangle, offset plus extent must never pass the framebuffer.
        EXPECT_LE(uint32_t(r.offset.x) + r.extent.width, fb.width);
        EXPECT_LE(uint32_t(r.offset.y) + r.extent.height, fb.height);
    }
}
