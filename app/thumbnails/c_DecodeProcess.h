#pragma once
// Thumbnail decodes apart from the viewer, so that a decoder's crash, endless loop or over-read
// ends only that decode. A process start per image costs far more than a small image's decode, so
// the viewer starts the decoder program once, as a server with none of the viewer's environment and
// a socket as its only descriptor, and sends it each decode: the image file, the plan it counted
// and the pipe for the thumbnail. Nothing is executed or loaded anew per image: the server forks a
// process per large decode, and gives small ones to reused decoders it forked, one decode at a
// time, each of which wipes what a decode left before it takes the next (c_DecodeWorker.cpp).
// Either limits the decode (address space from the plan, CPU time, no core dump) and is confined
// before it reads anything, then writes the thumbnail to the pipe. The server answers how the
// decode ended on a socket of that decode's own; a reused decoder's success is also marked in its
// output. A decode that failed in a decoder that had decoded other files is decoded again in a
// process of its own. The viewer keeps the wall-clock deadline: at it, or on any output but a
// thumbnail, it gives the decode up and the server kills the process.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstring>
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
// After the pixels, a reused decoder's output ends with this byte once its decode has succeeded:
// the viewer takes the thumbnail at the end of the output, without waiting for the server's answer.
inline constexpr unsigned char kDecodedTrailer = 0xD0;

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
// process has ended when it returns. Safe from several threads at once.
DecodeOutcome DecodeInOwnProcess(int fd, uint64_t size, const ImagePlan& plan, const DecodeRun& run,
                                 UILib::UIImagePixels& out);

// The decoder servers this process started, by program: the pid of program's (empty: the one
// beside the running program), 0 when none runs.
int DecoderServerPid(const std::string& program);
// Kills and reaps every decoder server, and with them any decode still running; the next decode
// starts a server anew.
void StopDecoderServers();

// ---- between the viewer and the decoder server

// A decode asked: sent with kRequestFds descriptors, the image file, the write end of the pipe
// for the thumbnail and the server's end of this decode's status socket.
struct DecodeRequest
{
    uint64_t size = 0;
    uint64_t cpuSeconds = 0;
    int32_t maxSide = 0;
    int32_t fresh = 0;  // not 0: in a process that has decoded nothing before
    ImagePlan plan;
};
inline constexpr int kRequestFds = 3;

// Sends r with the first count (at most kRequestFds) of fds in one message, without waiting; true
// when the whole message went.
inline bool SendRequest(int socket, const DecodeRequest& r, const int* fds, int count)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kRequestFds)] = {};
    iovec iov = {const_cast<DecodeRequest*>(&r), sizeof r};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * size_t(count));
    memcpy(CMSG_DATA(c), fds, sizeof(int) * size_t(count));
    return ::sendmsg(socket, &msg, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(sizeof r);
}

// The server's answer on the status socket once the decode's process has been reaped. The viewer
// gives a decode up by shutting its end down; the process is then killed, and the answer follows.
struct DecodeStatus
{
    int32_t forkError = 0;  // not 0: no process was started, for this errno
    int32_t waitStatus = 0;
    int64_t cpuMicroseconds = 0;  // user and system time the process used
    int32_t shared = 0;           // not 0: decoded by a process that had decoded other files before
    int32_t reserved = 0;
};

// The decoder program's side: serves the viewer whose pid is argv[1] on its standard input, each
// decode in a process of its own that limits itself, decodes the file with decode and writes the
// result. Returns the exit status once the viewer has closed its end.
using ThumbDecoder = bool (*)(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                              UILib::UIImagePixels& out);
int RunDecoderProgram(int argc, char** argv, ThumbDecoder decode);

}  // namespace AppCore
