// Hostile bytes through the loader, the image check, every typed reader, the value texts and
// the console dump.

#include "datapack/Datapack.h"
#include "datapack/DatapackText.h"

#include <cstdio>
#include <cstdlib>

// abort makes the fuzzer record the input as a crash.
static void Check(bool ok)
{
    if (!ok) abort();
}

// Calls every typed getter on one key, whatever the record's real type. The results are dropped;
// only the reads themselves matter.
static void ReadTyped(Datapack& dp, const std::string& key)
{
    bool b;
    char c;
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    std::string s;
    dp.GetBool(key, b);
    dp.GetChar(key, c);
    dp.GetInt8(key, i8);
    dp.GetUInt8(key, u8);
    dp.GetInt16(key, i16);
    dp.GetUInt16(key, u16);
    dp.GetInt32(key, i32);
    dp.GetUInt32(key, u32);
    dp.GetInt64(key, i64);
    dp.GetUInt64(key, u64);
    dp.GetFloat(key, f);
    dp.GetDouble(key, d);
    dp.GetString(key, s);
    AppCore::CharBuffer buf;
    dp.GetBuffer(key, buf);
    uint64_t len;
    dp.GetBufferPtr(key, len);

    std::vector<int8_t> v8;
    std::vector<uint8_t> vu8;
    std::vector<int16_t> v16;
    std::vector<uint16_t> vu16;
    std::vector<int32_t> v32;
    std::vector<uint32_t> vu32;
    std::vector<int64_t> v64;
    std::vector<uint64_t> vu64;
    std::vector<float> vf;
    std::vector<double> vd;
    std::vector<std::string> vs;
    dp.GetInt8Vector(key, v8);
    dp.GetUInt8Vector(key, vu8);
    dp.GetInt16Vector(key, v16);
    dp.GetUInt16Vector(key, vu16);
    dp.GetInt32Vector(key, v32);
    dp.GetUInt32Vector(key, vu32);
    dp.GetInt64Vector(key, v64);
    dp.GetUInt64Vector(key, vu64);
    dp.GetFloatVector(key, vf);
    dp.GetDoubleVector(key, vd);
    dp.GetStringVector(key, vs);
    std::vector<void*> ptrs;
    std::vector<uint64_t> sizes;
    dp.GetBufferVector(key, ptrs, sizes);
    std::vector<AppCore::CharBuffer> bufs;
    dp.GetBufferVector(key, bufs);

    std::vector<std::vector<int8_t>> m8;
    std::vector<std::vector<uint8_t>> mu8;
    std::vector<std::vector<int16_t>> m16;
    std::vector<std::vector<uint16_t>> mu16;
    std::vector<std::vector<int32_t>> m32;
    std::vector<std::vector<uint32_t>> mu32;
    std::vector<std::vector<int64_t>> m64;
    std::vector<std::vector<uint64_t>> mu64;
    std::vector<std::vector<float>> mf;
    std::vector<std::vector<double>> md;
    std::vector<std::vector<std::string>> ms;
    dp.GetInt8Vector2D(key, m8);
    dp.GetUInt8Vector2D(key, mu8);
    dp.GetInt16Vector2D(key, m16);
    dp.GetUInt16Vector2D(key, mu16);
    dp.GetInt32Vector2D(key, m32);
    dp.GetUInt32Vector2D(key, mu32);
    dp.GetInt64Vector2D(key, m64);
    dp.GetUInt64Vector2D(key, mu64);
    dp.GetFloatVector2D(key, mf);
    dp.GetDoubleVector2D(key, md);
    dp.GetStringVector2D(key, ms);
}

// Probes indexes 0, 1 and 2 and the index n, one past the last element by the reported size, at
// each level with sub-indexes 0 to 2. This reaches both in-range and out-of-range reads.
static void ElementAccess(const DatapackBuffer& r)
{
    uint64_t n = r.GetVectorSize();
    r.GetVectorElemCount();
    for (uint64_t i = 0; i < 4; i++)
    {
        uint64_t at = i < 3 ? i : n;
        r.GetVectorSize(at);
        r.GetVectorElem(at);
        for (uint64_t j = 0; j < 3; j++)
        {
            r.GetVectorSize(at, j);
            r.GetVectorElem(at, j);
        }
    }
}

static void Walk(Datapack& dp, int depth)
{
    for (uint64_t i = 0; i < dp.records.size(); i++)
    {
        DatapackBuffer& r = *dp.GetRecord(i);
        // Renders each value twice, once with the arguments 4 and false and once with 0 and true.
        DatapackValueText(r, 4, false);
        DatapackValueText(r, 0, true);
        ElementAccess(r);
        std::string key = dp.GetRecordKey(i);
        // Typed reads run only for the first 16 records, which keeps wide inputs fast.
        if (i < 16) ReadTyped(dp, key);
        // Recursion stops at DatapackMaxNestingDepth, so deeply nested input cannot exhaust the
        // stack.
        if (depth >= DatapackMaxNestingDepth) continue;
        Datapack nested(true);
        // The record is tried both as one nested stream and as a vector of streams; either or both
        // may fail.
        if (dp.GetStream(r, nested)) Walk(nested, depth + 1);
        std::vector<Datapack> items;
        if (dp.GetStreamVector(r, items))
            for (Datapack& item : items) Walk(item, depth + 1);
    }
}

// Whatever was loaded serializes to a valid image that loads back to the same image.
static void Reserialize(const Datapack& dp)
{
    // The buffer is sized from GetStreamSize before GetStream fills it.
    std::vector<char> image(dp.GetStreamSize());
    dp.GetStream(image.data());
    Check(Datapack::ValidateStream(image.data(), image.size()));
    Datapack back(true);
    Check(back.LoadStream(image.data(), image.size()));
    Check(back.records.size() == dp.records.size());
    std::vector<char> again(back.GetStreamSize());
    back.GetStream(again.data());
    // A second round trip must give back exactly the same bytes.
    Check(again == image);
    if (image.size() > 8)
    {
        std::vector<char> window(17);
        // Asks for 17 bytes from a third of the way in. A 9-byte image gives offset 3 and an end
        // at 20, past the image's end.
        dp.GetStreamView(window.data(), image.size() / 3, window.size());
    }
}

// The compressed loader reports damage on standard output; keep the run quiet and fast.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The result only silences the warning; 0 is returned whether or not the redirect worked.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    // The result is ignored; validation only has to survive the input.
    Datapack::ValidateStream(bytes.data(), bytes.size());

    Datapack view(true);
    // The walk and logs below run even when the load fails, so they also see a partly loaded pack.
    view.LoadStream(bytes.data(), bytes.size());
    Walk(view, 0);
    Reserialize(view);
    view.LogInfo();
    view.LogRecords(0, true);
    view.LogRecords(2, false);

    Datapack owned(false);
    owned.LoadStream(bytes.data(), bytes.size());
    Reserialize(owned);
    // A copy must serialize to the same size as its source.
    Datapack copy = owned.GetCopy();
    Check(copy.GetStreamSize() == owned.GetStreamSize());

    Datapack packed(true);
    // The compressed loader reads the fuzzer's own bytes directly.
    if (packed.LoadCompressedStream(data, size)) Walk(packed, 0);

    // The input as the value of a record of every code.
    for (int code = 0; code <= dt_last; code++)
    {
        // Each type code gets a record of size bytes holding the raw input, so every type's text
        // and element code reads arbitrary bytes.
        DatapackBuffer r("k", (DatapackDataType)code, size);
        DPCopy(r.GetValue(), data, size);
        DatapackValueText(r, 2, false);
        ElementAccess(r);
    }
    return 0;
}
