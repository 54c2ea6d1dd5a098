// Console dump of a container.

#include "support/DatapackTestUtil.h"

#include <gtest/gtest.h>

template <typename F>
static std::string Captured(F f)
{
    // Flushing first keeps earlier buffered output out of the capture; flushing after f makes sure
    // all of its output has reached the capture before it is read.
    fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

static Datapack Example()
{
    Datapack dp;
    dp.AddInt32("n", 7);
    dp.AddString("s", "abc");
    return dp;
}

TEST(DatapackLog, CompactAndFullForms)
{
    Datapack dp = Example();
    // Entry Size counts the type byte, the 8-byte key length, the key and the value: 1 + 8 + 1 + 4
    // = 14 for n and 1 + 8 + 1 + 3 = 13 for s; LogInfo prints only these header lines.
    EXPECT_EQ(Captured([&] { dp.LogRecords(0, true); }), "n (dt_int32) --> 7\ns (dt_string) --> \"abc\"\n");
    EXPECT_EQ(Captured([&] { dp.LogRecords(0, false); }),
              "Type: dt_int32, Key: n, Values Size: 4, Entry Size 14\n    7\n"
              "Type: dt_string, Key: s, Values Size: 3, Entry Size 13\n    \"abc\"\n");
    EXPECT_EQ(Captured([&] { dp.LogInfo(); }),
              "Type: dt_int32, Key: n, Values Size: 4, Entry Size 14\n"
              "Type: dt_string, Key: s, Values Size: 3, Entry Size 13\n");
}

TEST(DatapackLog, ValuesByCode)
{
    Datapack dp;
    dp.AddInt8("c", -1);
    dp.AddDouble("d", 0.5);
    dp.AddInt16Vector("v", {1, 2});
    dp.AddInt32Vector2D("m", {{1}});
    dp.AddBuffer("b", "xyz", 3);
    // The first argument indents each line by that many spaces; doubles print with six decimals,
    // and buffers show only their size.
    EXPECT_EQ(Captured([&] { dp.LogRecords(2, true); }),
              "  c (dt_int8) --> -1\n"
              "  d (dt_double) --> 0.500000\n"
              "  v (dt_int16_vector) --> { 1, 2 }\n"
              "  m (dt_int32_vector2D) -->       { \n          { 1 }\n      }\n"
              "  b (dt_buffer) -->  [Buffer of Size 3]\n");
    Datapack m;
    m.AddInt32Vector2D("m", {{1}});
    m.AddBuffer("b", "xyz", 3);
    // For m, Entry Size 30 is 1 + 8 + 1 + 20, the 20 value bytes holding the one-by-one matrix.
    EXPECT_EQ(Captured([&] { m.LogRecords(2, false); }),
              "  Type: dt_int32_vector2D, Key: m, Values Size: 20, Entry Size 30\n"
              "        { \n          { 1 }\n      }\n"
              "  Type: dt_buffer, Key: b, Values Size: 3, Entry Size 13\n"
              "       [Buffer of Size 3]\n");
}

TEST(DatapackLog, NamedOnlyCodesLeaveTheLineOpenAndInvalidPrintNothing)
{
    Datapack dp;
    DatapackBuffer vec2("v", dt_vec2, 8);
    memset(vec2.GetValue(), 0, 8);
    dp.AddRecord(vec2);
    dp.AddInt8("x", 1);
    // dt_vec2 is named but gets no value printed, so no newline follows its arrow and the next
    // record continues on the same line.
    EXPECT_EQ(Captured([&] { dp.LogRecords(0, true); }), "v (dt_vec2) --> x (dt_int8) --> 1\n");

    DatapackBuffer bad("q", dt_int8, 1);
    // Overwrites the type byte with a code the logger does not print; LogRecord then writes
    // nothing.
    bad.data[0] = 58;
    EXPECT_EQ(Captured([&] { dp.LogRecord(bad, 0, true); }), "");
    DatapackBuffer shortOne("q", dt_int8, 1);
    // Bytes 1 to 8 hold the key length; declaring 50 for a 1-byte key runs past the end of the
    // record, and nothing is printed.
    DPWriteU64(shortOne.data + 1, 50);
    EXPECT_EQ(Captured([&] { dp.LogRecord(shortOne, 0, false); }), "");
}

TEST(DatapackLog, NestedContainers)
{
    Datapack dp;
    dp.AddStream("e", Datapack());
    std::vector<Datapack> items(2);
    items[0].AddInt8("a", 1);
    items[1].AddInt8("b", 2);
    dp.AddStreamVector("sv", items);
    EXPECT_EQ(Captured([&] { dp.LogRecords(0, true); }),
              "e (dt_stream) --> \n"
              "sv (dt_stream_vector) --> \n"
              "    ------------ [0] ------------\n"
              "    a (dt_int8) --> 1\n"
              "    ------------ [1] ------------\n"
              "    b (dt_int8) --> 2\n");
}

TEST(DatapackLog, KeysAndStringsCannotCutLinesOrControlTheTerminal)
{
    Datapack dp;
    dp.AddString(std::string("k\0\n", 3), std::string("\x1b]0;x\x07\nfake line", 16));
    std::string out = Captured([&] { dp.LogRecords(0, true); });
    // Control bytes in keys and values are printed as \xHH with uppercase hex, so neither the
    // newline nor the escape sequence reaches the terminal raw.
    EXPECT_EQ(out, "k\\x00\\x0A (dt_string) --> \"\\x1B]0;x\\x07\\x0Afake line\"\n");
    std::string info = Captured([&] { dp.LogInfo(); });
    EXPECT_EQ(info, "Type: dt_string, Key: k\\x00\\x0A, Values Size: 16, Entry Size 28\n");
}

TEST(DatapackLog, DeepNestingStopsWithAMarker)
{
    Datapack inner;
    inner.AddInt8("leaf", 1);
    for (int i = 0; i < 200; i++)
    {
        Datapack outer;
        outer.AddStream("n", inner);
        // Each pass wraps the previous container one level deeper, giving 201 levels in all with
        // leaf at the bottom.
        inner = std::move(outer);
    }
    std::string out = Captured([&] { inner.LogRecords(0, true); });
    EXPECT_NE(out.find("[nesting too deep]\n"), std::string::npos);
    EXPECT_EQ(out.find("leaf"), std::string::npos);
}
