// A decoder program gone wrong, for the tests of the viewer's side: it limits itself and reads
// the file as the real one does, then fails as the file asks. The file is a greyscale PNM whose
// pixels begin with the name of the fault; a file naming none is decoded as the real one would.
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "thumbnails/c_DecodeProcess.h"

namespace
{

bool Names(const unsigned char* data, size_t size, const char* fault)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    return s.find(std::string("fault:") + fault + ";") != std::string::npos;
}

// Only the file as standard input, the pipe as standard output and nothing as standard error;
// every other descriptor number is free (looked at with fstat alone, which a confined decode may
// call).
bool OnlyTheFileAndThePipe()
{
    struct stat in, out, err, other;
    if (fstat(STDIN_FILENO, &in) != 0 || fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0 ||
        !S_ISREG(in.st_mode) || !S_ISFIFO(out.st_mode) || !S_ISCHR(err.st_mode))
        return false;
    for (int fd = STDERR_FILENO + 1; fd < 4096; fd++)
        if (fstat(fd, &other) == 0 || errno != EBADF) return false;
    return true;
}

// Asleep without a call a confined decode is refused: a wait on a futex no one wakes.
void Doze(int milliseconds)
{
    static int never = 0;
    timespec t = {milliseconds / 1000, long(milliseconds % 1000) * 1000000};
    syscall(SYS_futex, &never, FUTEX_WAIT_PRIVATE, 0, &t, nullptr, 0);
}

void Write(const void* data, size_t size)
{
    if (::write(STDOUT_FILENO, data, size) != ssize_t(size)) _exit(3);
}

void WriteHeader(int32_t width, int32_t height)
{
    AppCore::DecodedHeader h{width, height};
    Write(&h, sizeof h);
}

bool Faulty(const unsigned char* data, size_t size, const AppCore::ImagePlan& plan, int32_t maxSide,
            UILib::UIImagePixels& out)
{
    const std::vector<unsigned char> row(4096, 0x7F);
    if (Names(data, size, "crash")) raise(SIGSEGV);
    if (Names(data, size, "abort")) abort();
    if (Names(data, size, "spin"))
    {
        volatile unsigned n = 0;
        for (;;) n = n + 1;
    }
    if (Names(data, size, "sleep"))
        for (;;) Doze(1000);
    if (Names(data, size, "allocate"))
    {
        // Half a gigabyte, touched: only the address-space limit stops it.
        std::vector<std::vector<unsigned char>> held;
        for (int i = 0; i < 8; i++) held.emplace_back(size_t(64) << 20, 1);
    }
    if (Names(data, size, "endless"))
    {
        WriteHeader(2, 2);
        for (;;) Write(row.data(), row.size());
    }
    if (Names(data, size, "toomuch"))
    {
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4 + 1);
        _exit(0);
    }
    if (Names(data, size, "toolittle"))
    {
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4 - 1);
        _exit(0);
    }
    if (Names(data, size, "huge"))
    {
        WriteHeader(1 << 30, 1 << 30);
        for (;;) Write(row.data(), row.size());
    }
    if (Names(data, size, "negative"))
    {
        WriteHeader(-2, 2);
        _exit(0);
    }
    if (Names(data, size, "wider"))
    {
        WriteHeader(maxSide + 1, 1);
        Write(row.data(), size_t(maxSide + 1) * 4);
        _exit(0);
    }
    if (Names(data, size, "taller"))
    {
        WriteHeader(1, maxSide + 1);
        Write(row.data(), size_t(maxSide + 1) * 4);
        _exit(0);
    }
    if (Names(data, size, "crashafter"))
    {
        // A whole thumbnail, then a crash on the way out.
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4);
        close(STDOUT_FILENO);
        raise(SIGSEGV);
    }
    if (Names(data, size, "trickle"))
    {
        // Never silent for long, never done.
        WriteHeader(512, 512);
        for (;;)
        {
            Doze(400);
            Write(row.data(), 1);
        }
    }
    if (Names(data, size, "nothing")) _exit(0);
    if (Names(data, size, "descriptors") && !OnlyTheFileAndThePipe()) return false;
    if (Names(data, size, "failstatus"))
    {
        WriteHeader(1, 1);
        Write(row.data(), 4);
        _exit(1);
    }
    if (Names(data, size, "lingers"))
    {
        WriteHeader(1, 1);
        Write(row.data(), 4);
        close(STDOUT_FILENO);
        for (;;) Doze(1000);
    }
    return AppCore::DecodeImageThumb(data, size, plan, maxSide, out);
}

}  // namespace

int main(int argc, char** argv) { return AppCore::RunDecoderProgram(argc, argv, Faulty); }
