// Hostile bytes through the thumbnail decoders: planned from memory and from a file, which must
// agree, and decoded when the plan is small enough for the fuzzer's memory: JPEG, PNG and the
// formats stb_image decodes.

#include "thumbnails/c_ImageDecode.h"

#include <cstdio>
#include <cstdlib>

static void Check(bool ok)
{
    if (!ok) abort();
}

static constexpr int32_t kMaxSide = 96;
static constexpr uint64_t kMaxPeakBytes = 64 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AppCore::ImagePlan plan, fromFile;
    bool planned = AppCore::PlanImageDecode(data, size, kMaxSide, plan);
    if (size > 0)
    {
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        Check(f != nullptr);
        Check(AppCore::PlanImageDecode(f, kMaxSide, fromFile) == planned);
        fclose(f);
        Check(!planned || fromFile == plan);
    }
    if (!planned || plan.peakBytes > kMaxPeakBytes) return 0;
    UILib::UIImagePixels out;
    if (AppCore::DecodeImageThumb(data, size, plan, kMaxSide, out))
        Check(out.width > 0 && out.height > 0 && out.width <= kMaxSide && out.height <= kMaxSide &&
              out.rgba.size() == size_t(out.width) * size_t(out.height) * 4);
    else
        Check(out.rgba.empty());
    return 0;
}
