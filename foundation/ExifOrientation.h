#pragma once
// The orientation a camera recorded in a JPEG's EXIF block. The bytes come from image files of
// unknown origin: every read is bounds-checked.
#include <cstddef>
#include <cstdint>

namespace FLib
{

// The TIFF orientation tag (1..8) of IFD0 in the payload of an APP1 segment ("Exif\0\0" and a
// TIFF header, either byte order); 1 when the payload is not EXIF, has no such tag or is damaged.
int ExifOrientation(const unsigned char* app1, size_t size);

}  // namespace FLib
