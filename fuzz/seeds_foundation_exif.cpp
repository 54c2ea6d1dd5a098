// Writes the seed corpus of fuzz_foundation_exif into the folder given as the first argument:
// EXIF blocks in both byte orders, with the orientation first, after another tag, or absent.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

static void Put(std::vector<unsigned char>& b, uint32_t v, int bytes, bool little)
{
    for (int i = 0; i < bytes; i++) b.push_back((unsigned char)(v >> (little ? 8 * i : 8 * (bytes - 1 - i))));
}

// tags: pairs of (tag, value), each a SHORT of count 1.
static std::vector<unsigned char> Exif(bool little, const std::vector<std::pair<uint16_t, uint16_t>>& tags)
{
    std::vector<unsigned char> b = {'E', 'x', 'i', 'f', 0, 0};
    b.push_back(little ? 'I' : 'M');
    b.push_back(little ? 'I' : 'M');
    Put(b, 42, 2, little);
    Put(b, 8, 4, little);
    Put(b, uint32_t(tags.size()), 2, little);
    for (auto [tag, value] : tags)
    {
        Put(b, tag, 2, little);
        Put(b, 3, 2, little);
        Put(b, 1, 4, little);
        Put(b, value, 2, little);
        Put(b, 0, 2, little);
    }
    Put(b, 0, 4, little);
    return b;
}

static void Write(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    std::string dir = argv[1];
    Write(dir, "little_6", Exif(true, {{0x0112, 6}}));
    Write(dir, "big_8_after_width", Exif(false, {{0x0100, 640}, {0x0112, 8}}));
    Write(dir, "no_orientation", Exif(true, {{0x0100, 640}, {0x0101, 480}}));
    return 0;
}
