#pragma once
// Type codes, element widths and byte helpers shared by every part of the Datapack code.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "Datapack images are little-endian and copied as raw bytes");

enum DatapackDataType : uint8_t
{
    dt_none = 0,
    dt_int8,
    dt_uint8,
    dt_int16,
    dt_uint16,
    dt_int32,
    dt_uint32,
    dt_int64,
    dt_uint64,
    dt_float,
    dt_double,
    dt_string,
    dt_vec2,
    dt_vec3,
    dt_vec4,
    dt_mat2,
    dt_mat3,
    dt_mat4,
    dt_int8_vector,
    dt_uint8_vector,
    dt_int16_vector,
    dt_uint16_vector,
    dt_int32_vector,
    dt_uint32_vector,
    dt_int64_vector,
    dt_uint64_vector,
    dt_float_vector,
    dt_double_vector,
    dt_string_vector,
    dt_vec2_vector,
    dt_vec3_vector,
    dt_vec4_vector,
    dt_mat2_vector,
    dt_mat3_vector,
    dt_mat4_vector,
    dt_int8_vector2D,
    dt_uint8_vector2D,
    dt_int16_vector2D,
    dt_uint16_vector2D,
    dt_int32_vector2D,
    dt_uint32_vector2D,
    dt_int64_vector2D,
    dt_uint64_vector2D,
    dt_float_vector2D,
    dt_double_vector2D,
    dt_string_vector2D,
    dt_vec2_vector2D,
    dt_vec3_vector2D,
    dt_vec4_vector2D,
    dt_mat2_vector2D,
    dt_mat3_vector2D,
    dt_mat4_vector2D,
    dt_buffer,
    dt_stream,
    dt_stream_vector,
    dt_buffer_vector,
    dt_table,
    dt_json,
    dt_last
};
static_assert(dt_string_vector == 28 && dt_string_vector2D == 45 && dt_buffer == 52 && dt_json == 57 &&
              dt_last == 58);

// Where a container's record bytes live.
enum DatapackStorageMode : int
{
    ViewRecords = 0,          // views into memory someone else keeps alive
    OwnedRecords = 1,         // each record in its own heap block
    ImageInBuffer = 2,        // views into one image held in the container's imageBuffer
    ImageInFile = 3,          // views into one image in the container's mapped file
    ImageInCallerMemory = 4,  // views into one image in memory the caller provides
};

// Names of the type codes, indexed by code (0 .. dt_last).
extern const char* const DatapackDataStrings[dt_last + 1];

// Width of the scalar kinds, indexed by code 0 .. dt_double.
extern const uint64_t PODSize[dt_double + 1];

// Record header: type code (1 byte) + key length (8 bytes), then the key.
constexpr uint64_t DatapackRecordHeader = 9;

// Nested containers are only followed this deep by the dump (and should be by any other
// recursive reader): a crafted file can nest far enough to exhaust the stack.
constexpr int DatapackMaxNestingDepth = 32;

inline uint64_t DPReadU64(const char* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

inline void DPWriteU64(char* p, uint64_t v) { memcpy(p, &v, 8); }

// Width of one element of a numeric vector (codes 18-27) or 2-D vector (codes 35-44); 0 otherwise.
inline uint64_t DPElementWidth(uint8_t code)
{
    if (code >= dt_int8_vector && code <= dt_double_vector) return PODSize[code - 17];
    if (code >= dt_int8_vector2D && code <= dt_double_vector2D) return PODSize[code - 34];
    return 0;
}
