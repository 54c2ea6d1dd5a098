// Console dump of a container. Keys and strings come from the file: they are printed with their
// length and escaped, so that no byte can cut a line short or reach the terminal as a control.

#include "datapack/Datapack.h"
#include "datapack/DatapackText.h"

#include <cstdio>

static void Print(const std::string& text) { fwrite(text.data(), 1, text.size(), stdout); }

static void Spaces(int n)
{
    for (int i = 0; i < n; i++) putchar(' ');
}

static std::string EscapedKey(const DatapackBuffer& record)
{
    std::string key;
    std::string_view k = record.GetKey();
    DatapackAppendEscaped(key, k.data(), k.size());
    return key;
}

static void PrintInfoLine(const DatapackBuffer& record)
{
    uint8_t code = record.GetType();
    printf("Type: %s, Key: ", code <= dt_last ? DatapackDataStrings[code] : "invalid");
    Print(EscapedKey(record));
    printf(", Values Size: %lu, Entry Size %lu\n", (unsigned long)record.GetValueSize(),
           (unsigned long)record.size);
}

void Datapack::LogInfo()
{
    for (const DatapackBuffer& record : records) PrintInfoLine(record);
}

void Datapack::LogRecord(DatapackBuffer& record, int indent, bool compact)
{
    LogRecordAt(record, indent, compact, 0);
}

void Datapack::LogRecords(int indent, bool compact) { LogRecordsAt(indent, compact, 0); }

void Datapack::LogRecordsAt(int indent, bool compact, int depth)
{
    for (DatapackBuffer& record : records) LogRecordAt(record, indent, compact, depth);
}

void Datapack::LogRecordAt(DatapackBuffer& record, int indent, bool compact, int depth)
{
    if (!record.IsValid()) return;
    uint8_t code = record.GetType();
    if (indent > 0) Spaces(indent);
    if (compact)
    {
        Print(EscapedKey(record));
        printf(" (%s) --> ", DatapackDataStrings[code]);
    }
    else
        PrintInfoLine(record);

    if (code == dt_stream || code == dt_stream_vector)
    {
        if (compact) putchar('\n');
        // A crafted file can nest containers until the stack runs out.
        if (depth + 1 >= DatapackMaxNestingDepth)
        {
            Spaces(indent + 4);
            puts("[nesting too deep]");
            return;
        }
        // Nested values come from this record itself, not from the last record of its key.
        if (code == dt_stream)
        {
            Datapack nested(true);  // views into this record: nothing is copied for a dump
            if (GetStream(record, nested)) nested.LogRecordsAt(indent + 4, compact, depth + 1);
            return;
        }
        std::vector<Datapack> items;
        GetStreamVector(record, items);
        for (size_t i = 0; i < items.size(); i++)
        {
            if (indent > 0) Spaces(indent);
            printf("    ------------ [%i] ------------\n", (int)i);
            items[i].LogRecordsAt(indent + 4, compact, depth + 1);
        }
        return;
    }

    bool twoD = code >= dt_int8_vector2D && code <= dt_string_vector2D;
    if (!compact)
    {
        if (indent > 0) Spaces(indent);
        if (!twoD) Spaces(4);
    }
    if (code == dt_buffer)
        printf(" [Buffer of Size %lu]\n", (unsigned long)record.GetValueSize());
    else if ((code >= dt_int8 && code <= dt_string) || (code >= dt_int8_vector && code <= dt_string_vector) ||
             twoD)
    {
        Print(DatapackValueText(record, indent + 4, true));
        putchar('\n');
    }
}
