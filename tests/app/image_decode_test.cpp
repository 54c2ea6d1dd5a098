// Image files decoded straight to thumbnail size.
#include <gtest/gtest.h>

#include <vector>

#include "app/c_ImageDecode.h"

#include <stb_image_write.h>

using AppCore::ImagePlan;

namespace
{

// The write callback for stb's to-function writers: ctx is the vector passed at the call, and each
// chunk of size bytes is appended, so the vector ends up holding the whole encoded BMP.
void AppendBytes(void* ctx, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    out->insert(out->end(), (unsigned char*)data, (unsigned char*)data + size);
}

TEST(ImageDecode, OtherFormatsShrinkThroughStb)
{
    std::vector<unsigned char> px(size_t(300) * 200 * 3, 0), bmp;
    // Sets the first byte of every 3-byte pixel, so each pixel is red 200 with green and blue 0.
    for (size_t i = 0; i < px.size(); i += 3) px[i] = 200;
    ASSERT_TRUE(stbi_write_bmp_to_func(AppendBytes, &bmp, 300, 200, 3, px.data()));
    ImagePlan plan;
    ASSERT_TRUE(AppCore::PlanImageDecode(bmp.data(), bmp.size(), 64, plan));
    EXPECT_EQ(plan.kind, ImagePlan::Other);
    EXPECT_EQ(plan.width, 300);
    UILib::UIImagePixels out;
    ASSERT_TRUE(AppCore::DecodeImageThumb(bmp.data(), bmp.size(), plan, 64, out));
    EXPECT_EQ(out.width, 64);
    // The aspect ratio is kept: 200 × 64 / 300 is 42.67, and the test expects the fraction
    // dropped, giving 42.
    EXPECT_EQ(out.height, 42);
    EXPECT_EQ(out.rgba[0], 200);
}

}  // namespace
