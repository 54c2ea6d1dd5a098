#pragma once
// Thumbnail decodes in a process of their own, so that a decoder's crash, endless loop or
// over-read ends only that decode and its memory goes back to the system when it exits. The
// viewer spawns the decoder program per decode with the image file as its standard input and
// the plan it counted, and no environment; the program limits itself before it reads anything
// (address space from the plan, CPU time, no core dump), confines itself (c_DecoderSandbox.h)
// and writes the thumbnail to its standard output. The viewer kills it at a wall-clock deadline
// and reads no more than a thumbnail's bytes.
#include <chrono>
#include <cstdint>
#include <string>

#include "thumbnails/c_ImageDecode.h"

namespace AppCore
{

// The decoder program, built beside the viewer.
inline constexpr const char* kThumbnailDecoderName = "dpv_thumbnail";

// What the program writes before the pixels: width * height * 4 bytes of RGBA follow.
struct DecodedHeader
{
    int32_t width = 0, height = 0;
};

struct DecodeRun
{
    std::string program;  // empty: the decoder program beside the running one
    std::chrono::milliseconds deadline{5000};
    int32_t maxSide = 512;
};

// How a decode ended. A failure the file causes (the decoder refused it or failed on it, crashed,
// overran its memory or CPU limit, or wrote anything but a thumbnail) stays until the file
// changes; one the machine causes (no decoder could start, the deadline passed while the decoder
// was kept from running) says nothing about the file and is worth another try.
enum class DecodeOutcome
{
    Decoded,
    FileFault,
    MachineFault
};

// Decodes the first size bytes of the regular file fd, planned as plan, in a new process. The
// process has ended when it returns.
DecodeOutcome DecodeInOwnProcess(int fd, uint64_t size, const ImagePlan& plan, const DecodeRun& run,
                                 UILib::UIImagePixels& out);

// The decoder program's side: limits itself, reads size bytes from its standard input, decodes
// them with decode and writes the result. argv as DecodeInOwnProcess passes it; returns the exit
// status.
using ThumbDecoder = bool (*)(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                              UILib::UIImagePixels& out);
int RunDecoderProgram(int argc, char** argv, ThumbDecoder decode);

}  // namespace AppCore
