/*
 * Implements a single record buffer and the value encodings that are read and written through it.
 * A record is one byte block: a type code byte, the key length as a u64, the key bytes and then
 * the value. The block is either owned and freed here or a view into memory owned elsewhere, such
 * as a container image. Numeric vectors store a count and packed elements. String vectors store an
 * item table of count, count + 1 offsets and characters. 2-D values store a row count and row
 * lengths before their elements or string table. Writers first resize the block to the exact
 * encoding, and readers check every table against the value size, returning null, 0 or false when
 * something does not fit.
 */
#include "datapack/DatapackBuffer.h"

#include <new>
#include <type_traits>

// Name of each type code, indexed by the code itself; the extra entry lets dt_last be named too.
const char* const DatapackDataStrings[dt_last + 1] = {
    "dt_none",
    "dt_int8",
    "dt_uint8",
    "dt_int16",
    "dt_uint16",
    "dt_int32",
    "dt_uint32",
    "dt_int64",
    "dt_uint64",
    "dt_float",
    "dt_double",
    "dt_string",
    "dt_vec2",
    "dt_vec3",
    "dt_vec4",
    "dt_mat2",
    "dt_mat3",
    "dt_mat4",
    "dt_int8_vector",
    "dt_uint8_vector",
    "dt_int16_vector",
    "dt_uint16_vector",
    "dt_int32_vector",
    "dt_uint32_vector",
    "dt_int64_vector",
    "dt_uint64_vector",
    "dt_float_vector",
    "dt_double_vector",
    "dt_string_vector",
    "dt_vec2_vector",
    "dt_vec3_vector",
    "dt_vec4_vector",
    "dt_mat2_vector",
    "dt_mat3_vector",
    "dt_mat4_vector",
    "dt_int8_vector2D",
    "dt_uint8_vector2D",
    "dt_int16_vector2D",
    "dt_uint16_vector2D",
    "dt_int32_vector2D",
    "dt_uint32_vector2D",
    "dt_int64_vector2D",
    "dt_uint64_vector2D",
    "dt_float_vector2D",
    "dt_double_vector2D",
    "dt_string_vector2D",
    "dt_vec2_vector2D",
    "dt_vec3_vector2D",
    "dt_vec4_vector2D",
    "dt_mat2_vector2D",
    "dt_mat3_vector2D",
    "dt_mat4_vector2D",
    "dt_buffer",
    "dt_stream",
    "dt_stream_vector",
    "dt_buffer_vector",
    "dt_table",
    "dt_json",
    "dt_last",
};

// Byte width of each scalar code from dt_none through dt_double, with dt_none given width 0.
const uint64_t PODSize[dt_double + 1] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};

//-----------------------------------------------------------------------------
// Construction and ownership
//-----------------------------------------------------------------------------

DatapackBuffer::DatapackBuffer(bool view) : owns(!view) {}

// Writes the header that comes before the value. at must have room for DatapackRecordHeader +
// key.size() bytes, and the value bytes are left untouched.
static void WriteHeader(char* at, const std::string& key, DatapackDataType code)
{
    at[0] = (char)code;
    DPWriteU64(at + 1, key.size());
    DPCopy(at + DatapackRecordHeader, key.data(), key.size());
}

// The value bytes come from malloc and are not initialised. Too large a size or a failed malloc
// throws std::bad_alloc instead of leaving an empty record.
DatapackBuffer::DatapackBuffer(const std::string& key, DatapackDataType code, uint64_t valueSize)
{
    uint64_t head = DatapackRecordHeader + key.size();
    if (valueSize > UINT64_MAX - head) throw std::bad_alloc();
    data = (char*)malloc(head + valueSize);
    if (!data) throw std::bad_alloc();
    size = head + valueSize;
    owns = true;
    WriteHeader(data, key, code);
}

// Writes the header into memory that the caller keeps owning, so this record never frees it.
DatapackBuffer::DatapackBuffer(const std::string& key, DatapackDataType code, char* memory,
                               uint64_t recordSize)
{
    data = memory;
    size = recordSize;
    owns = false;
    // A view too small for its own header stays an empty view rather than writing past it.
    if (!memory || recordSize < DatapackRecordHeader || key.size() > recordSize - DatapackRecordHeader)
    {
        data = nullptr;
        size = 0;
        return;
    }
    WriteHeader(data, key, code);
}

// The source is left empty and non-owning, so its destructor frees nothing and the block keeps
// exactly one owner.
DatapackBuffer::DatapackBuffer(DatapackBuffer&& other) noexcept
    : data(other.data), size(other.size), owns(other.owns)
{
    other.data = nullptr;
    other.size = 0;
    other.owns = false;
}

DatapackBuffer& DatapackBuffer::operator=(DatapackBuffer&& other) noexcept
{
    if (this == &other) return *this;
    // The self check keeps a record from freeing its own data before taking it over. Otherwise any
    // block this record owned is freed before it takes the other's.
    if (owns && data) free(data);
    data = other.data;
    size = other.size;
    owns = other.owns;
    other.data = nullptr;
    other.size = 0;
    other.owns = false;
    return *this;
}

DatapackBuffer::~DatapackBuffer()
{
    if (owns && data) free(data);
}

void DatapackBuffer::SetView(char* bytes, uint64_t byteCount)
{
    // An owned block is freed before the view replaces it; the view memory itself is never freed
    // by this record.
    if (owns && data) free(data);
    data = bytes;
    size = byteCount;
    owns = false;
}

void DatapackBuffer::Clear()
{
    // owns is left as it was, so a cleared owning record can grow again through Resize, where
    // realloc of null allocates afresh.
    if (owns && data) free(data);
    data = nullptr;
    size = 0;
}

// An unchanged size succeeds without work, even for a view, but any real change to a view fails.
// realloc keeps the leading bytes up to the new size, so the header and key survive a growth, and
// on failure the old block stays in place.
bool DatapackBuffer::Resize(uint64_t newSize)
{
    if (newSize == size) return true;
    if (!owns) return false;
    if (newSize == 0)
    {
        free(data);
        data = nullptr;
        size = 0;
        return true;
    }
    char* moved = (char*)realloc(data, newSize);
    if (!moved) return false;
    data = moved;
    size = newSize;
    return true;
}

bool DatapackBuffer::SetValue(const void* source)
{
    if (!IsValid()) return false;
    // source must hold GetValueSize() bytes. The copy fills the whole value and never changes the
    // record's size.
    DPCopy(GetValue(), source, GetValueSize());
    return true;
}

std::string_view DatapackBuffer::GetKey() const
{
    if (!IsWellFormed()) return {};
    return std::string_view(data + DatapackRecordHeader, GetKeyLength());
}

char* DatapackBuffer::GetValue() const
{
    return IsWellFormed() ? data + DatapackRecordHeader + GetKeyLength() : nullptr;
}

uint64_t DatapackBuffer::GetValueSize() const
{
    return IsWellFormed() ? size - DatapackRecordHeader - GetKeyLength() : 0;
}

//-----------------------------------------------------------------------------
// Item tables
//-----------------------------------------------------------------------------

bool DatapackItemTable::Parse(const char* value, uint64_t valueSize)
{
    // Layout: the count at 0, count + 1 offsets from 8 on, then the item bytes at 16 + 8 * count.
    // Example: valueSize 40 allows a count of up to 3, which leaves zero item bytes.
    if (!value || valueSize < 16) return false;
    uint64_t n = DPReadU64(value);
    if (n > (valueSize - 16) / 8) return false;
    count = n;
    offsets = value + 8;
    items = value + 16 + 8 * n;
    itemBytes = valueSize - 16 - 8 * n;
    return true;
}

bool DatapackItemTable::OffsetsRise() const
{
    // Holds when each offset is no smaller than the one before and the last one, the end of the
    // final item, lies within itemBytes.
    uint64_t prev = Offset(0);
    for (uint64_t i = 1; i <= count; i++)
    {
        uint64_t next = Offset(i);
        if (next < prev) return false;
        prev = next;
    }
    return prev <= itemBytes;
}

//-----------------------------------------------------------------------------
// Vector writers
//-----------------------------------------------------------------------------

template <typename T>
bool DatapackBuffer::SetVectorValue(std::vector<T> values)
{
    if (!IsValid()) return false;
    uint64_t head = DatapackRecordHeader + GetKeyLength();
    uint64_t n = values.size();
    if constexpr (DPIsText<T>)
    {
        uint64_t total = 0;
        for (const std::string& s : values) total += s.size();
        // String vectors take 16 + 8 * n table bytes (the count and n + 1 offsets) plus the
        // characters. Since Resize refuses real changes on views, a view record only accepts an
        // encoding of exactly its current size.
        if (!Resize(head + 16 + 8 * n + total)) return false;
        DatapackItemTable::Write(
            data + head, n, [&](uint64_t i) { return uint64_t(values[i].size()); },
            [&](uint64_t i, char* at) { memcpy(at, values[i].data(), values[i].size()); });
    }
    else
    {
        // Numeric layout is the count followed by the raw bytes of the elements. Example: three
        // int16 values give 8 + 6 = 14 value bytes.
        if (!Resize(head + 8 + sizeof(T) * n)) return false;
        DPWriteU64(data + head, n);
        DPCopy(data + head + 8, values.data(), sizeof(T) * n);
    }
    return true;
}

template <typename T>
bool DatapackBuffer::SetVector2DValue(std::vector<std::vector<T>> rows)
{
    if (!IsValid()) return false;
    uint64_t head = DatapackRecordHeader + GetKeyLength();
    uint64_t r = rows.size();
    uint64_t elems = 0;
    for (const std::vector<T>& row : rows) elems += row.size();
    if constexpr (DPIsText<T>)
    {
        uint64_t chars = 0;
        for (const std::vector<std::string>& row : rows)
            for (const std::string& s : row) chars += s.size();
        // The size is 8 for the row count, 8 * r for the row lengths, 8 * (elems + 1) for the
        // offsets, plus the characters, which sums to this expression.
        if (!Resize(head + 16 + 8 * r + 8 * elems + chars)) return false;
        char* v = data + head;
        char* offs = v + 8 + 8 * r;
        // Offsets number the strings across all rows, so s runs over every string and at is the
        // running character position.
        char* text = offs + 8 * (elems + 1);
        uint64_t at = 0, s = 0;
        DPWriteU64(v, r);
        for (uint64_t i = 0; i < r; i++)
        {
            DPWriteU64(v + 8 + 8 * i, rows[i].size());
            for (const std::string& str : rows[i])
            {
                DPWriteU64(offs + 8 * s++, at);
                DPCopy(text + at, str.data(), str.size());
                at += str.size();
            }
        }
        // The last slot holds the total character count, which marks the end of the final string.
        DPWriteU64(offs + 8 * s, at);
    }
    else
    {
        // Example: rows {1, 2} and {3} of int16 take 8 + 16 + 6 = 30 value bytes, with the rows
        // packed back to back and no gap between them.
        if (!Resize(head + 8 + 8 * r + sizeof(T) * elems)) return false;
        char* v = data + head;
        char* out = v + 8 + 8 * r;
        DPWriteU64(v, r);
        for (uint64_t i = 0; i < r; i++)
        {
            DPWriteU64(v + 8 + 8 * i, rows[i].size());
            DPCopy(out, rows[i].data(), sizeof(T) * rows[i].size());
            out += sizeof(T) * rows[i].size();
        }
    }
    return true;
}

//-----------------------------------------------------------------------------
// 2-D readers
//-----------------------------------------------------------------------------

// Row count and row-length table of a 2-D value, checked to fit.
struct Rows2D
{
    const char* lens = nullptr;
    const char* body = nullptr;  // first byte after the length table
    uint64_t rows = 0;
    uint64_t bodySize = 0;

    bool Parse(const char* value, uint64_t valueSize)
    {
        if (!value || valueSize < 8) return false;
        uint64_t r = DPReadU64(value);
        // The bound keeps the r row lengths inside the value before any of them is read.
        if (r > (valueSize - 8) / 8) return false;
        rows = r;
        lens = value + 8;
        body = lens + 8 * r;
        bodySize = valueSize - 8 - 8 * r;
        return true;
    }
    // Len does not check i, so callers keep i below rows.
    uint64_t Len(uint64_t i) const { return DPReadU64(lens + 8 * i); }
    // Sum of the lengths of rows [0, end); false on overflow.
    bool Prefix(uint64_t end, uint64_t& sum) const
    {
        sum = 0;
        for (uint64_t i = 0; i < end; i++)
        {
            uint64_t l = Len(i);
            if (l > UINT64_MAX - sum) return false;
            sum += l;
        }
        return true;
    }
};

// String 2-D values: the offset table of all strings follows the row lengths.
struct Strings2D
{
    Rows2D rows;
    DatapackItemTable strings;  // count = total strings, offsets, characters

    bool Parse(const char* value, uint64_t valueSize)
    {
        uint64_t total;
        if (!rows.Parse(value, valueSize) || !rows.Prefix(rows.rows, total)) return false;
        // The offset table counts every string across all rows, so it is sized from the sum of the
        // row lengths, and its total + 1 slots must fit in the body.
        if (rows.bodySize < 8 || total > (rows.bodySize - 8) / 8) return false;
        strings.count = total;
        strings.offsets = rows.body;
        strings.items = rows.body + 8 * (total + 1);
        strings.itemBytes = rows.bodySize - 8 * (total + 1);
        return true;
    }
};

template <typename T>
bool DatapackBuffer::DecodeVector2D(std::vector<std::vector<T>>& out) const
{
    // On a partial failure the rows decoded so far stay in out, cut at the last row touched.
    out.clear();
    if (!IsValid()) return false;
    if constexpr (DPIsText<T>)
    {
        Strings2D s;
        if (!s.Parse(GetValue(), GetValueSize())) return false;
        out.resize(s.rows.rows);
        uint64_t at = 0;
        for (uint64_t i = 0; i < s.rows.rows; i++)
        {
            uint64_t len = s.rows.Len(i);
            std::vector<std::string>& row = out[i];
            row.resize(len);
            for (uint64_t j = 0; j < len; j++, at++)
            {
                if (!s.strings.ItemFits(at))
                {
                    row.resize(j);
                    out.resize(i + 1);
                    return false;
                }
                row[j].assign(s.strings.Item(at), s.strings.ItemSize(at));
            }
        }
    }
    else
    {
        Rows2D s;
        if (!s.Parse(GetValue(), GetValueSize())) return false;
        out.resize(s.rows);
        const char* elems = s.body;
        // The element width comes from sizeof(T), and avail counts the whole elements the body
        // holds, so a row longer than what is left is cut short.
        uint64_t avail = s.bodySize / sizeof(T);
        for (uint64_t i = 0; i < s.rows; i++)
        {
            uint64_t len = s.Len(i);
            uint64_t take = len < avail ? len : avail;
            out[i].resize(take);
            DPCopy(out[i].data(), elems, take * sizeof(T));
            elems += take * sizeof(T);
            avail -= take;
            if (take < len)
            {
                out.resize(i + 1);
                return false;
            }
        }
    }
    return true;
}

template <typename T>
bool DatapackBuffer::GetVector2DValue(std::vector<std::vector<T>>& out) const
{
    // Unlike DecodeVector2D, this wrapper leaves out empty when decoding fails.
    if (DecodeVector2D(out)) return true;
    out.clear();
    return false;
}

//-----------------------------------------------------------------------------
// Element access
//-----------------------------------------------------------------------------

bool DatapackBuffer::IsVectorType() const
{
    uint8_t c = GetType();
    return (c >= dt_int8_vector && c <= dt_mat4_vector) || c == dt_stream_vector || c == dt_buffer_vector;
}

bool DatapackBuffer::IsVector2DType() const
{
    uint8_t c = GetType();
    return c >= dt_int8_vector2D && c <= dt_mat4_vector2D;
}

uint64_t DatapackBuffer::GetVectorSize() const
{
    if (!IsValid() || !(IsVectorType() || IsVector2DType()) || GetValueSize() < 8) return 0;
    // The first value word is the element count for a vector and the row count for a 2-D value.
    return DPReadU64(GetValue());
}

// Address of element index of a numeric vector, or null when it does not lie inside the value.
static const char* NumericElem(const DatapackBuffer& b, uint64_t index)
{
    uint64_t w = DPElementWidth(b.GetType());
    uint64_t vs = b.GetValueSize();
    // index must be below both the stored count and the number of whole elements that fit after
    // the count word.
    if (vs < 8 || index >= DPReadU64(b.GetValue()) || index >= (vs - 8) / w) return nullptr;
    return b.GetValue() + 8 + index * w;
}

uint64_t DatapackBuffer::GetVectorSize(uint64_t index) const
{
    if (!IsValid()) return 0;
    // Gives the element width for numeric vectors, the string length for string vectors and the
    // row length for 2-D values. Other codes, including the vec and mat vectors, give 0.
    uint8_t c = GetType();
    if (c >= dt_int8_vector && c <= dt_double_vector)
        return NumericElem(*this, index) ? DPElementWidth(c) : 0;
    if (c == dt_string_vector)
    {
        DatapackItemTable t;
        if (!t.Parse(GetValue(), GetValueSize()) || index >= t.count || !t.ItemFits(index)) return 0;
        return t.ItemSize(index);
    }
    if (c >= dt_int8_vector2D && c <= dt_mat4_vector2D)
    {
        Rows2D r;
        if (!r.Parse(GetValue(), GetValueSize()) || index >= r.rows) return 0;
        return r.Len(index);
    }
    return 0;
}

// Element number e (counted over all rows) of a 2-D value of codes 35-45 at (row, column), or
// for column == the row length, where the row's next element would start. Null outside the value.
static const char* Elem2D(const DatapackBuffer& b, uint64_t row, uint64_t column, bool allowRowEnd,
                          uint64_t* sizeOut)
{
    uint8_t c = b.GetType();
    if (c < dt_int8_vector2D || c > dt_string_vector2D) return nullptr;
    Rows2D r;
    uint64_t before;
    if (!r.Parse(b.GetValue(), b.GetValueSize()) || row >= r.rows || !r.Prefix(row, before)) return nullptr;
    uint64_t len = r.Len(row);
    // before counts the elements of earlier rows. Example: row lengths 2 and 3 with row 1 and
    // column 1 give e = 3.
    if (column > len || (column == len && !allowRowEnd) || column > UINT64_MAX - before) return nullptr;
    uint64_t e = before + column;
    if (c == dt_string_vector2D)
    {
        Strings2D s;
        if (!s.Parse(b.GetValue(), b.GetValueSize()) || e > s.strings.count) return nullptr;
        // A real element reports its string size. The row-end position only needs its offset to
        // lie within the characters and leaves sizeOut untouched.
        if (e < s.strings.count && column < len)
        {
            if (!s.strings.ItemFits(e)) return nullptr;
            *sizeOut = s.strings.ItemSize(e);
        }
        else if (s.strings.Offset(e) > s.strings.itemBytes)
            return nullptr;
        return s.strings.Item(e);
    }
    uint64_t w = DPElementWidth(c);
    uint64_t avail = r.bodySize / w;
    // A row-end position may sit at avail, one past the last element, but a real element must lie
    // below it.
    if (e > avail || (column < len && e >= avail)) return nullptr;
    *sizeOut = w;
    return r.body + e * w;
}

uint64_t DatapackBuffer::GetVectorSize(uint64_t row, uint64_t column) const
{
    uint64_t n = 0;
    if (!IsValid() || !Elem2D(*this, row, column, false, &n)) return 0;
    return n;
}

uint64_t DatapackBuffer::GetVectorElemCount() const
{
    if (!IsValid()) return 0;
    if (IsVectorType()) return GetVectorSize();
    if (IsVector2DType())
    {
        Rows2D r;
        uint64_t sum;
        // A sum that overflows gives 0.
        if (!r.Parse(GetValue(), GetValueSize()) || !r.Prefix(r.rows, sum)) return 0;
        return sum;
    }
    return 0;
}

void* DatapackBuffer::GetVectorElem(uint64_t index) const
{
    if (!IsValid()) return nullptr;
    uint8_t c = GetType();
    if (c >= dt_int8_vector && c <= dt_double_vector) return (void*)NumericElem(*this, index);
    if (c == dt_string_vector)
    {
        DatapackItemTable t;
        if (!t.Parse(GetValue(), GetValueSize()) || index >= t.count || !t.ItemFits(index)) return nullptr;
        return (void*)t.Item(index);
    }
    uint64_t n = 0;
    // Every other code treats index as a row and returns where that row starts, which for an empty
    // row is where its next element would go. Codes outside Elem2D's range give null.
    return (void*)Elem2D(*this, index, 0, true, &n);
}

void* DatapackBuffer::GetVectorElem(uint64_t row, uint64_t column) const
{
    uint64_t n = 0;
    if (!IsValid()) return nullptr;
    // Here column must be below the row length, so row-end positions give null.
    return (void*)Elem2D(*this, row, column, false, &n);
}

//-----------------------------------------------------------------------------
// Instances
//-----------------------------------------------------------------------------

#define DP_BUFFER_INSTANCES(T)                                                             \
    template bool DatapackBuffer::SetVectorValue<T>(std::vector<T>);                       \
    template bool DatapackBuffer::SetVector2DValue<T>(std::vector<std::vector<T>>);        \
    template bool DatapackBuffer::GetVector2DValue<T>(std::vector<std::vector<T>>&) const; \
    template bool DatapackBuffer::DecodeVector2D<T>(std::vector<std::vector<T>>&) const;

// The templates defined in this file are instantiated only for these eleven element types.
DP_BUFFER_INSTANCES(int8_t)
DP_BUFFER_INSTANCES(uint8_t)
DP_BUFFER_INSTANCES(int16_t)
DP_BUFFER_INSTANCES(uint16_t)
DP_BUFFER_INSTANCES(int32_t)
DP_BUFFER_INSTANCES(uint32_t)
DP_BUFFER_INSTANCES(int64_t)
DP_BUFFER_INSTANCES(uint64_t)
DP_BUFFER_INSTANCES(float)
DP_BUFFER_INSTANCES(double)
DP_BUFFER_INSTANCES(std::string)
