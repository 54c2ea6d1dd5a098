#pragma once
// Inside the decoder program: what its server and its reused decoders share. Built into the
// decoder program only, never into the viewer.
#include <cstdint>

#include "thumbnails/c_DecodeProcess.h"

namespace AppCore
{

enum DecoderExit
{
    kDecoded = 0,
    kFailed = 1,
    kBadArguments = 2
};

// Room beside the plan's peak for what the decoders allocate besides their buffers: the
// thumbnail written back, the resizer's rows, the allocator's own bookkeeping.
inline constexpr uint64_t kAddressSlack = 32ull << 20;

// Decodes the request's file, standard input, and writes the thumbnail to standard output, with the
// trailer after it when confirm is set; kDecoded or kFailed. The input is let go when it returns.
int DecodeRequested(const DecodeRequest& r, ThumbDecoder decode, bool confirm);

// One request from socket: exactly the struct and count descriptors, or nothing (closed: the
// other end is gone or the socket failed). Waits for it when wait is set.
bool ReceiveRequest(int socket, DecodeRequest& r, int* fds, int count, bool wait, bool& closed);

// A reused decoder's reply once a decode has been written whole and its input and output closed.
struct WorkerReply
{
    int32_t decoded = 0;
    int32_t retiring = 0;  // not 0: it ends instead of taking another decode
};

// Decodes that may go to a reused decoder: small ones, for which starting a process costs more
// than decoding.
inline constexpr uint64_t kReusedDecodeBytes = 8ull << 20;

// A reused decoder takes at most this many decodes, so that one taken over by a file it decoded
// without failing holds on to no more than these. Starting one costs milliseconds here: fewer, and
// that cost would outweigh the decodes themselves.
inline constexpr int kDecodesPerWorker = 256;

// A reused decoder's socket to the server, by number: its standard input and output are each
// decode's file and pipe.
inline constexpr int kWorkerSocket = 3;

struct WorkerStart
{
    pid_t server = 0;
    uint64_t baseline = 0;              // the server's address space when it started
    const void* serverBreak = nullptr;  // its heap's end then
    ThumbDecoder decode = nullptr;
    int socket = -1;  // the worker's end of its socket to the server
};

// A reused decoder: confines itself once, then decodes one request after another from its socket,
// each within limits of its own, and wipes what the decode left before it takes the next. Ends on
// a failed decode, when its socket closes or when it has held too much.
[[noreturn]] void RunDecodeWorker(const WorkerStart& start);

// The stack a reused decoder runs its decodes on (empty in any other process), for the tests that
// look for what a decode left.
struct MemoryRange
{
    const unsigned char* begin = nullptr;
    size_t size = 0;
};
MemoryRange WorkerDecodeStack();

// Freed memory is overwritten before the allocator takes it back, from now on (c_ScrubbedHeap).
void ScrubFreedMemory();

}  // namespace AppCore
