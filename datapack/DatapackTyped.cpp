// Typed records: scalars, strings, buffers, nested containers, vectors and 2-D vectors.

#include "datapack/Datapack.h"

#include <algorithm>

// Stores a value of valueSize bytes under key: inside the image in modes 2 and 3, otherwise (or
// when that fails) as an owned record. fill writes the value into the record.
template <typename Fill>
void Datapack::AddValue(const std::string& key, DatapackDataType code, uint64_t valueSize, Fill fill)
{
    // A container with view set stores nothing, and since the call returns void the caller gets no
    // sign that the value was dropped.
    if (view) return;
    if (storageMode == ImageInBuffer || storageMode == ImageInFile)
    {
        // WriteAlloc gives the index of a slot reserved in the image, negative when it could not
        // reserve one; fill then writes into that slot, and either failure falls through to the
        // owned record below.
        int64_t i = WriteAlloc(key, code, valueSize);
        if (i >= 0 && fill(records[i])) return;
    }
    DatapackBuffer record(key, code, valueSize);
    if (fill(record)) AddRecord(record);  // a refused record is freed with it
}

//-----------------------------------------------------------------------------
// Scalars
//-----------------------------------------------------------------------------

template <typename T>
void Datapack::AddScalar(const std::string& key, DatapackDataType code, const T& value)
{
    // The record width is sizeof(T), the width GetScalar insists on, so the value reads back only
    // through a getter with the same code and width.
    AddValue(key, code, sizeof(T), [&](DatapackBuffer& r) { return r.SetValue(&value); });
}

// A stored value of another width is refused rather than copied in part.
template <typename T>
bool Datapack::GetScalar(const std::string& key, DatapackDataType code, T& out)
{
    // Fails without touching out when the key is missing under this code, the record is not well
    // formed, or its width differs; an 8-byte record asked for as 4 bytes returns false.
    DatapackBuffer* r = FindTyped(key, code);
    if (!r || !r->IsWellFormed() || r->GetValueSize() != sizeof(T)) return false;
    memcpy(&out, r->GetValue(), sizeof(T));
    return true;
}

void Datapack::AddBool(const std::string& key, const bool& value)
{
    // A bool is kept as a one-byte dt_uint8 record, so GetUInt8 reads it as 0 or 1 and GetBool
    // accepts any uint8 record.
    uint8_t byte = value ? 1 : 0;
    AddScalar(key, dt_uint8, byte);
}

bool Datapack::GetBool(const std::string& key, bool& out)
{
    uint8_t byte;
    if (!GetScalar(key, dt_uint8, byte)) return false;
    // Any nonzero byte reads as true, so a uint8 value of 7 stored with AddUInt8 gives true.
    out = byte != 0;
    return true;
}

// char shares dt_int8 with AddInt8, and both are one byte, so GetChar and GetInt8 read each
// other's records.
void Datapack::AddChar(const std::string& key, const char& value) { AddScalar(key, dt_int8, value); }
bool Datapack::GetChar(const std::string& key, char& out) { return GetScalar(key, dt_int8, out); }

// Each expansion defines an Add and Get pair that passes its own code and type to AddScalar and
// GetScalar.
#define DP_SCALAR(Name, T, code)                                                                      \
    void Datapack::Add##Name(const std::string& key, const T& value) { AddScalar(key, code, value); } \
    bool Datapack::Get##Name(const std::string& key, T& out) { return GetScalar(key, code, out); }

DP_SCALAR(Int8, int8_t, dt_int8)
DP_SCALAR(UInt8, uint8_t, dt_uint8)
DP_SCALAR(Int16, int16_t, dt_int16)
DP_SCALAR(UInt16, uint16_t, dt_uint16)
DP_SCALAR(Int32, int32_t, dt_int32)
DP_SCALAR(UInt32, uint32_t, dt_uint32)
DP_SCALAR(Int64, int64_t, dt_int64)
DP_SCALAR(UInt64, uint64_t, dt_uint64)
DP_SCALAR(Float, float, dt_float)
DP_SCALAR(Double, double, dt_double)

//-----------------------------------------------------------------------------
// Strings, buffers, nested containers
//-----------------------------------------------------------------------------

void Datapack::AddString(const std::string& key, const std::string& value)
{
    // The value is the string's bytes with no terminator, so an empty string stores a zero-size
    // record.
    AddValue(key, dt_string, value.size(), [&](DatapackBuffer& r) { return r.SetValue(value.data()); });
}

bool Datapack::GetString(const std::string& key, std::string& out)
{
    DatapackBuffer* r = FindTyped(key, dt_string);
    if (!r || !r->IsWellFormed()) return false;
    // Assigning by pointer and size returns the stored bytes exactly, zero bytes included; a
    // zero-size record gives an empty string and true.
    out.assign(r->GetValue(), r->GetValueSize());
    return true;
}

void Datapack::AddBuffer(const std::string& key, const AppCore::CharBuffer& buffer)
{
    AddBuffer(key, buffer.data, buffer.size);
}

void Datapack::AddBuffer(const std::string& key, const void* bytes, uint64_t length)
{
    AddValue(key, dt_buffer, length, [&](DatapackBuffer& r) { return r.SetValue(bytes); });
}

char* Datapack::AddBuffer(const std::string& key, uint64_t size)
{
    // Null for a view container, so the result must be checked before writing through it.
    if (view) return nullptr;
    if (storageMode == ImageInBuffer || storageMode == ImageInFile)
    {
        // In image modes the caller gets a pointer straight into the reserved image bytes and
        // writes the value there itself.
        int64_t i = WriteAlloc(key, dt_buffer, size);
        if (i >= 0) return records[i].GetValue();
    }
    // The value's first bytes stay, as they do when the record is resized in place: a table
    // whose block is reserved again here keeps its cells when the image could not grow.
    DatapackBuffer record(key, dt_buffer, size);
    // The old record is found by key alone, whatever its type, and read before AddRecord stores
    // the new one; min keeps the copy inside both values, so old 100 and new 40 copies 40 bytes,
    // old 40 and new 100 copies 40.
    DatapackBuffer* old = FindRecord(key);
    if (old && old->IsWellFormed() && record.GetValue())
        DPCopy(record.GetValue(), old->GetValue(), std::min(old->GetValueSize(), size));
    DatapackBuffer* stored = AddRecord(record);
    return stored ? stored->GetValue() : nullptr;
}

bool Datapack::GetBuffer(const std::string& key, AppCore::CharBuffer& out)
{
    DatapackBuffer* r = FindTyped(key, dt_buffer);
    // A zero-size buffer record counts as absent here, unlike in GetString, and out is then left
    // unchanged.
    if (!r || r->GetValueSize() == 0) return false;
    out.Resize(r->GetValueSize());
    memcpy(out.data, r->GetValue(), out.size);
    return true;
}

bool Datapack::GetBuffer(const std::string& key, void* destination)
{
    DatapackBuffer* r = FindTyped(key, dt_buffer);
    if (!r || r->GetValueSize() == 0) return false;
    // destination must have room for the whole stored value, whose size this overload does not
    // report; GetBufferPtr gives it.
    memcpy(destination, r->GetValue(), r->GetValueSize());
    return true;
}

char* Datapack::GetBufferPtr(const std::string& key, uint64_t& length)
{
    // Cleared first so that every failure leaves length at 0.
    length = 0;
    DatapackBuffer* r = FindTyped(key, dt_buffer);
    if (!r || r->GetValueSize() == 0) return nullptr;
    length = r->GetValueSize();
    // The pointer is into the stored record itself, so writing through it changes the stored
    // value.
    return r->GetValue();
}

void Datapack::AddStream(const std::string& key, const Datapack& other)
{
    // Storing a container inside itself would change the image while it is written.
    if (&other == this)
    {
        // The copy is a distinct object, so the repeated call passes the self check and stores a
        // snapshot of this container.
        Datapack copy = GetCopy();
        AddStream(key, copy);
        return;
    }
    // The record is sized by GetStreamSize before GetStream writes into it, so both are taken from
    // the same unchanged container.
    AddValue(key, dt_stream, other.GetStreamSize(),
             [&](DatapackBuffer& r)
             {
                 // A record without usable value memory refuses the fill, so AddValue stores
                 // nothing.
                 if (!r.IsValid()) return false;
                 other.GetStream(r.GetValue());
                 return true;
             });
}

//-----------------------------------------------------------------------------
// Vectors
//-----------------------------------------------------------------------------

template <typename T>
void Datapack::AddVector(const std::string& key, DatapackDataType code, const std::vector<T>& values)
{
    // A numeric vector is an 8-byte count followed by the raw elements: 3 int32 values give 8 + 12
    // = 20 bytes.
    uint64_t size = 8 + sizeof(T) * values.size();
    if constexpr (DPIsText<T>)
    {
        // Text items take 16 bytes plus 8 per item plus their bytes: {"ab", "c"} gives 16 + 16 + 3
        // = 35.
        size = 16 + 8 * values.size();
        for (const std::string& s : values) size += s.size();
    }
    AddValue(key, code, size, [&](DatapackBuffer& r) { return r.SetVectorValue<T>(values); });
}

// A stored count larger than the value can hold is refused before anything is resized.
template <typename T>
bool Datapack::GetVector(const std::string& key, DatapackDataType code, std::vector<T>& out)
{
    DatapackBuffer* r = FindTyped(key, code);
    if (!r) return false;
    const char* v = r->GetValue();
    uint64_t vs = r->GetValueSize();
    if constexpr (DPIsText<T>)
    {
        DatapackItemTable t;
        // A table that fails to parse or whose offsets do not rise is refused; out is then
        // cleared, whereas the scalar getters leave it unchanged.
        if (!t.Parse(v, vs) || !t.OffsetsRise())
        {
            out.clear();
            return false;
        }
        out.resize(t.count);
        for (uint64_t i = 0; i < t.count; i++) out[i].assign(t.Item(i), t.ItemSize(i));
    }
    else
    {
        // The count is checked by division so count times width cannot overflow: a 20-byte value
        // holds (20 - 8) / 4 = 3 int32 elements, so a stored count of 4 is refused.
        if (!v || vs < 8 || DPReadU64(v) > (vs - 8) / sizeof(T))
        {
            out.clear();
            return false;
        }
        out.resize(DPReadU64(v));
        DPCopy(out.data(), v + 8, sizeof(T) * out.size());
    }
    return true;
}

#define DP_VECTOR(Name, T, code)                                                           \
    void Datapack::Add##Name##Vector(const std::string& key, const std::vector<T>& values) \
    {                                                                                      \
        AddVector(key, code, values);                                                      \
    }                                                                                      \
    bool Datapack::Get##Name##Vector(const std::string& key, std::vector<T>& out)          \
    {                                                                                      \
        return GetVector(key, code, out);                                                  \
    }

DP_VECTOR(Int8, int8_t, dt_int8_vector)
DP_VECTOR(UInt8, uint8_t, dt_uint8_vector)
DP_VECTOR(Int16, int16_t, dt_int16_vector)
DP_VECTOR(UInt16, uint16_t, dt_uint16_vector)
DP_VECTOR(Int32, int32_t, dt_int32_vector)
DP_VECTOR(UInt32, uint32_t, dt_uint32_vector)
DP_VECTOR(Int64, int64_t, dt_int64_vector)
DP_VECTOR(UInt64, uint64_t, dt_uint64_vector)
DP_VECTOR(Float, float, dt_float_vector)
DP_VECTOR(Double, double, dt_double_vector)
DP_VECTOR(String, std::string, dt_string_vector)

// Count, offsets and items of an item vector whose items are written by writeItem(i, at).
template <typename WriteItem>
static bool WriteItems(DatapackBuffer& r, uint64_t n, const std::vector<uint64_t>& sizes, WriteItem writeItem)
{
    if (!r.IsValid()) return false;
    DatapackItemTable::Write(
        r.GetValue(), n, [&](uint64_t i) { return sizes[i]; }, writeItem);
    return true;
}

void Datapack::AddStreamVector(const std::string& key, std::vector<Datapack>& containers)
{
    if (view) return;
    // If this container is one of the items, every item is copied and the call repeats on the
    // copies, none of which is this container.
    for (Datapack& c : containers)
        if (&c == this)
        {
            std::vector<Datapack> copies;
            for (Datapack& d : containers) copies.push_back(d.GetCopy());
            AddStreamVector(key, copies);
            return;
        }
    uint64_t n = containers.size();
    std::vector<uint64_t> sizes(n);
    // Each stream size is taken once, and the same list later sizes the item table: streams of 50
    // and 70 bytes give 16 + 16 + 120 = 152.
    uint64_t size = 16 + 8 * n;
    for (uint64_t i = 0; i < n; i++) size += sizes[i] = containers[i].GetStreamSize();
    AddValue(key, dt_stream_vector, size,
             [&](DatapackBuffer& r)
             { return WriteItems(r, n, sizes, [&](uint64_t i, char* at) { containers[i].GetStream(at); }); });
}

void Datapack::AddBufferVector(const std::string& key, std::vector<void*>& pointers,
                               std::vector<uint64_t> sizes)
{
    // Unequal list lengths store nothing; each pointer must be readable for its matching size.
    if (view || pointers.size() != sizes.size()) return;
    uint64_t n = sizes.size();
    uint64_t size = 16 + 8 * n;
    for (uint64_t s : sizes) size += s;
    AddValue(key, dt_buffer_vector, size,
             [&](DatapackBuffer& r) {
                 return WriteItems(r, n, sizes,
                                   [&](uint64_t i, char* at) { memcpy(at, pointers[i], sizes[i]); });
             });
}

// The item table of a record of the code, with offsets that rise and stay within its items.
static bool ItemsOf(const DatapackBuffer* r, DatapackItemTable& t)
{
    // A null record, as from a key FindTyped did not find, gives false before Parse is reached.
    return r && t.Parse(r->GetValue(), r->GetValueSize()) && t.OffsetsRise();
}

bool Datapack::GetStreamVector(const std::string& key, std::vector<Datapack>& out)
{
    DatapackBuffer* r = FindTyped(key, dt_stream_vector);
    return r && GetStreamVector(*r, out);
}

bool Datapack::GetStreamVector(const DatapackBuffer& record, std::vector<Datapack>& out)
{
    DatapackItemTable t;
    // This overload takes any record, so the type is checked here; out is cleared only once the
    // table is accepted.
    if (record.GetType() != dt_stream_vector || !ItemsOf(&record, t)) return false;
    out.clear();
    out.reserve(t.count);
    for (uint64_t i = 0; i < t.count; i++)
    {
        // Each item is built with this container's view value and loads its own bytes; a zero-size
        // item is pushed without loading.
        Datapack item(view);
        if (t.ItemSize(i)) item.LoadStream((char*)t.Item(i), t.ItemSize(i));
        out.push_back(std::move(item));
    }
    return true;
}

bool Datapack::GetBufferVector(const std::string& key, std::vector<void*>& pointers,
                               std::vector<uint64_t>& sizes)
{
    DatapackItemTable t;
    if (!ItemsOf(FindTyped(key, dt_buffer_vector), t)) return false;
    pointers.clear();
    sizes.clear();
    for (uint64_t i = 0; i < t.count; i++)
    {
        // The pointers point into the stored record rather than into copies; a zero-size item
        // gives nullptr with size 0.
        sizes.push_back(t.ItemSize(i));
        pointers.push_back(t.ItemSize(i) ? (void*)t.Item(i) : nullptr);
    }
    return true;
}

bool Datapack::GetBufferVector(const std::string& key, std::vector<AppCore::CharBuffer>& buffers)
{
    DatapackItemTable t;
    if (!ItemsOf(FindTyped(key, dt_buffer_vector), t)) return false;
    buffers.clear();
    for (uint64_t i = 0; i < t.count; i++)
    {
        AppCore::CharBuffer b;
        // Each item is copied into its own buffer, independent of the record; a zero-size item
        // stays a default buffer.
        if (t.ItemSize(i))
        {
            b.Resize(t.ItemSize(i));
            memcpy(b.data, t.Item(i), b.size);
        }
        buffers.push_back(std::move(b));
    }
    return true;
}

//-----------------------------------------------------------------------------
// Two-dimensional vectors
//-----------------------------------------------------------------------------

template <typename T>
void Datapack::AddVector2D(const std::string& key, DatapackDataType code,
                           const std::vector<std::vector<T>>& rows)
{
    // Size is 8 bytes plus 8 per row, then the elements: int16 rows {{1, 2}, {3}} give 8 + 16 + 2
    // * 3 = 30.
    uint64_t elems = 0;
    uint64_t size = 8 + 8 * rows.size();
    for (const std::vector<T>& row : rows) elems += row.size();
    if constexpr (DPIsText<T>)
    {
        // Text rows add 8 plus 8 per element and all string bytes: {{"a"}, {"bc", ""}} gives 8 +
        // 16 + 8 + 24 + 3 = 59.
        size += 8 + 8 * elems;
        for (const std::vector<T>& row : rows)
            for (const std::string& s : row) size += s.size();
    }
    else
        size += sizeof(T) * elems;
    AddValue(key, code, size, [&](DatapackBuffer& r) { return r.SetVector2DValue<T>(rows); });
}

template <typename T>
bool Datapack::GetVector2D(const std::string& key, DatapackDataType code, std::vector<std::vector<T>>& out)
{
    DatapackBuffer* r = FindTyped(key, code);
    // A missing record gives false; reading the rows and checking them is left to
    // GetVector2DValue.
    return r && r->GetVector2DValue(out);
}

#define DP_VECTOR2D(Name, T, code)                                                                      \
    void Datapack::Add##Name##Vector2D(const std::string& key, const std::vector<std::vector<T>>& rows) \
    {                                                                                                   \
        AddVector2D(key, code, rows);                                                                   \
    }                                                                                                   \
    bool Datapack::Get##Name##Vector2D(const std::string& key, std::vector<std::vector<T>>& out)        \
    {                                                                                                   \
        return GetVector2D(key, code, out);                                                             \
    }

DP_VECTOR2D(Int8, int8_t, dt_int8_vector2D)
DP_VECTOR2D(UInt8, uint8_t, dt_uint8_vector2D)
DP_VECTOR2D(Int16, int16_t, dt_int16_vector2D)
DP_VECTOR2D(UInt16, uint16_t, dt_uint16_vector2D)
DP_VECTOR2D(Int32, int32_t, dt_int32_vector2D)
DP_VECTOR2D(UInt32, uint32_t, dt_uint32_vector2D)
DP_VECTOR2D(Int64, int64_t, dt_int64_vector2D)
DP_VECTOR2D(UInt64, uint64_t, dt_uint64_vector2D)
DP_VECTOR2D(Float, float, dt_float_vector2D)
DP_VECTOR2D(Double, double, dt_double_vector2D)
DP_VECTOR2D(String, std::string, dt_string_vector2D)
