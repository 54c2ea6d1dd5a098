#pragma once
// A small tmpfs mounted on a fresh directory, to run a file system out of space for real (a
// sparse file's pages are only claimed when written). Mounting needs privileges: where it is
// refused, `path` stays empty and the test skips.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct SmallDisk
{
    std::string path;
    std::string error;

    explicit SmallDisk(const char* size = "2m")
    {
        char dir[] = "/tmp/dpv-small-disk-XXXXXX";
        if (!mkdtemp(dir))
        {
            error = strerror(errno);
            return;
        }
        std::string options = std::string("size=") + size + ",mode=0777";
        if (mount("tmpfs", dir, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        {
            error = strerror(errno);
            rmdir(dir);
            return;
        }
        path = dir;
    }
    ~SmallDisk()
    {
        if (path.empty()) return;
        umount2(path.c_str(), MNT_DETACH);
        rmdir(path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    // Takes every free byte with a file of its own, then gives `keep` bytes back.
    void Fill(size_t keep = 0)
    {
        std::string filler = File(".filler");
        FILE* f = fopen(filler.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::vector<char> page(4096, 'F');
        setvbuf(f, nullptr, _IONBF, 0);
        while (fwrite(page.data(), 1, page.size(), f) == page.size())
        {
        }
        fclose(f);
        if (keep > 0)
        {
            long size = 0;
            if (FILE* g = fopen(filler.c_str(), "rb"))
            {
                fseek(g, 0, SEEK_END);
                size = ftell(g);
                fclose(g);
            }
            ASSERT_EQ(truncate(filler.c_str(), size > (long)keep ? size - (long)keep : 0), 0);
        }
    }
    // Gives all the space back.
    void Free() { std::remove(File(".filler").c_str()); }

    // Names in the directory other than the filler, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (e.path().filename() != ".filler") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

#define SKIP_WITHOUT_SMALL_DISK(disk) \
    if ((disk).path.empty()) GTEST_SKIP() << "no small tmpfs can be mounted here: " << (disk).error
