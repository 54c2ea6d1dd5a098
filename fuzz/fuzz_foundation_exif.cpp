// Hostile bytes through the EXIF orientation reader.

#include "foundation/ExifOrientation.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int v = FLib::ExifOrientation(data, size);
    if (v < 1 || v > 8) abort();
    return 0;
}
