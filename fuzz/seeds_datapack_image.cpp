// Writes the seed corpus of fuzz_datapack_image into the folder given as the first argument:
// images made by the container's own writer, plain, compressed and lightly damaged.

#include "datapack/Datapack.h"

#include <cstdio>
#include <string>
#include <vector>

// Builds the path as dir/name; a file that cannot be opened is skipped without error, so the other
// seeds are still written.
static void Write(const std::string& dir, const std::string& name, const std::vector<char>& bytes)
{
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Sizes the buffer with GetStreamSize, then has GetStream fill it.
static std::vector<char> Image(const Datapack& dp)
{
    std::vector<char> b(dp.GetStreamSize());
    dp.GetStream(b.data());
    return b;
}

// Builds one entry for each scalar, string, buffer, vector and 2D vector adder, including an empty
// string, an empty inner row and a buffer that starts with a zero byte.
static Datapack Everything()
{
    Datapack dp;
    dp.AddBool("b", true);
    dp.AddInt8("i8", -5);
    dp.AddUInt16("u16", 600);
    dp.AddInt32("i32", -7);
    dp.AddUInt64("u64", 1ull << 40);
    dp.AddFloat("f", 0.25f);
    dp.AddDouble("d", -1.5);
    dp.AddString("s", "text");
    dp.AddBuffer("buf", "\x00\x01\x02", 3);
    dp.AddInt8Vector("v8", {1, -1});
    dp.AddUInt32Vector("vu32", {1, 2, 3});
    dp.AddDoubleVector("vd", {0.5, 2});
    dp.AddStringVector("vs", {"ab", "", "c"});
    dp.AddInt16Vector2D("m16", {{1, 2}, {}, {3}});
    dp.AddFloatVector2D("mf", {{1.5f}});
    dp.AddStringVector2D("ms", {{"a", "bc"}, {"d"}});
    return dp;
}

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    std::string dir = argv[1];

    // A default-constructed Datapack gives the image with no entries.
    Write(dir, "empty", Image(Datapack()));
    Datapack example;
    example.AddInt32("n", 7);
    example.AddString("s", "abc");
    Write(dir, "example", Image(example));

    Datapack all = Everything();
    Write(dir, "all_types", Image(all));

    Datapack nested;
    nested.AddStream("inner", all);
    std::vector<Datapack> items(3);
    items[0].AddInt8("a", 1);
    // items[1] stays empty, so the vector mixes filled and empty streams.
    items[2] = example.GetCopy();
    nested.AddStreamVector("items", items);
    const char* blocks = "xyz";
    // The second buffer is null with length 0, next to a 3-byte one.
    std::vector<void*> ptrs = {(void*)blocks, nullptr};
    nested.AddBufferVector("blocks", ptrs, {3, 0});
    // Stores a serialised image as opaque buffer bytes rather than as a nested stream.
    nested.AddBuffer("image", Image(example).data(), example.GetStreamSize());
    Datapack deeper;
    // Wraps nested once more, so 'all' ends up two stream levels deep.
    deeper.AddStream("level", nested);
    Write(dir, "nested", Image(deeper));

    std::vector<char> packed(all.GetCompressedSize());
    // The buffer is sized by GetCompressedSize, then shrunk to the byte count GetCompressedStream
    // returns.
    packed.resize(all.GetCompressedStream((uint8_t*)packed.data()));
    Write(dir, "compressed", packed);

    Datapack pre;
    pre.PreAllocate({{"a", dt_int32, 0}, {"blk", dt_buffer, 16}, {"v", dt_int64_vector, 24}}, std::string());
    pre.AddInt64Vector("v", {1, 2});
    Write(dir, "preallocated", Image(pre));

    std::vector<char> cut = Image(all);
    // Drops only the final byte.
    cut.resize(cut.size() - 1);
    Write(dir, "truncated", cut);
    std::vector<char> dup = Image(example);
    dup[32 + 9] = 's';  // both records keyed 's'
    Write(dir, "duplicate_keys", dup);
    return 0;
}
