#pragma once
// The column kinds of a table (`column_types_lookup`) and a column's display format.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Datapack;

// Storage classes of `ColumnTypes::storageType`: how a column's cells sit in the cell block.
enum ColumnStorage : int32_t
{
    cs_Null = 1,      // no cells (width 0)
    cs_Int = 2,       // int32
    cs_BigInt = 3,    // int64 (DATETIME too)
    cs_Float = 4,     // 32-bit IEEE
    cs_BigFloat = 5,  // 64-bit IEEE
    cs_Text = 6,      // uint64 heap offset + uint16 length
};

struct ColumnTypes
{
    std::string name;
    int32_t id;
    std::string storageName;
    int32_t storageType;
    int32_t byteSize;  // cell width; for text kinds the default and largest text length
    bool isNumeric;
    bool isFileLink;
    std::string suffix;
};

// Kind ids that code tests by number.
enum ColumnKind : int32_t
{
    ck_Drop = 0,
    ck_Null = 1,
    ck_Int = 2,
    ck_BigInt = 3,
    ck_Float = 4,
    ck_BigFloat = 5,
    ck_Text = 6,
    ck_Image = 7,
    ck_3DObject = 10,
    ck_File = 11,
    ck_DateTime = 20,
    ck_Count = 21,
};

inline const std::array<ColumnTypes, ck_Count> column_types_lookup = {{
    {"DROP", 0, "NULL", cs_Null, 0, false, false, ""},
    {"NULL", 1, "NULL", cs_Null, 0, false, false, ""},
    {"INT", 2, "INT", cs_Int, 4, true, false, ""},
    {"BIG INT", 3, "BIGINT", cs_BigInt, 8, true, false, ""},
    {"FLOAT", 4, "FLOAT", cs_Float, 4, true, false, ""},
    {"BIG FLOAT", 5, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"TEXT", 6, "TEXT", cs_Text, 65535, false, false, ""},
    {"IMAGE", 7, "TEXT", cs_Text, 1024, false, true, "_ImagePath"},
    {"LONGITUDE", 8, "BIGFLOAT", cs_BigFloat, 8, true, false, "_Longitude"},
    {"LATITUDE", 9, "BIGFLOAT", cs_BigFloat, 8, true, false, "_Latitude"},
    {"3DOBJECT", 10, "TEXT", cs_Text, 2048, false, true, ""},
    {"FILE", 11, "TEXT", cs_Text, 2048, false, true, "_File"},
    {"URL", 12, "TEXT", cs_Text, 2048, false, false, ""},
    {"XCORD", 13, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"YCORD", 14, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"ZCORD", 15, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"XPERC", 16, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"YPERC", 17, "BIGFLOAT", cs_BigFloat, 8, true, false, ""},
    {"NOTE3D", 18, "TEXT", cs_Text, 4096, false, false, ""},
    {"NOTE2D", 19, "TEXT", cs_Text, 4096, false, false, ""},
    {"DATETIME", 20, "BIGINT", cs_BigInt, 8, true, false, ""},
}};

inline bool IsValidColumnKind(int64_t id) { return id >= 0 && id < ck_Count; }

struct ColumnFormat
{
    std::string Code;  // date-time format code of a DATETIME column; empty means the default
    std::string Formula;
    std::vector<int32_t> Theme;
    std::string Reference;
    std::string DisplayName;  // header title shown instead of the column name when not empty

    // A new owning container with the records "Code", "Formula", "Theme", "Reference", "DisplayName".
    Datapack ToDatapack() const;
    // Byte size of the image of the container that ToDatapack builds.
    uint64_t ImageSize() const;
    // Fills the fields from such a container; a missing or mistyped record leaves its field as it was.
    void ReadFrom(Datapack& container);

    bool operator==(const ColumnFormat&) const = default;
};
