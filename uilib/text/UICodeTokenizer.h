// Token classes of Python-like code, written into the cells of a laid-out text for syntax
// colouring. Class numbers are the first eleven syntax entries of the colour schemes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace UILib
{

// One byte of a laid-out text (the text-map toolkit keeps one per byte plus an end cell).
struct CharCell
{
    int32_t textIndex = 0;
    int32_t layoutIndex = 0;
    char ch = 0;
    float x = 0.0f;  // left and top edge, relative to the text box
    float y = 0.0f;
    float width = 0.0f;
    int32_t kind = 0;        // CellKind
    uint32_t color = 0;      // 0xRRGGBB, or a TokenClass once tokenized
    int32_t insertMark = 0;  // InsertMark
    int32_t deleteMark = 0;  // 1: the rebuild after an edit drops this cell
};

enum CellKind : int32_t
{
    CellByte = 0,
    CellLineBreak = 1,
    CellEnd = 2
};

// Where the pending text of an edit goes relative to a cell.
enum InsertMark : int32_t
{
    InsertNone = 0,
    InsertBefore = 1,
    InsertAfter = 2,
    InsertAfterClosing = 3  // after it, followed by the closing bracket of a typed opening one
};

enum TokenClass : int32_t
{
    TokenUncast = 0,
    TokenOperator = 1,
    TokenDelimiter = 2,
    TokenInt = 3,
    TokenFloat = 4,
    TokenUnquoted = 5,
    TokenSingleQuoted = 6,
    TokenDoubleQuoted = 7,
    TokenComment = 8,
    TokenKeyword = 9,
    TokenType = 10,
    TokenClassCount = 11
};

extern const char* const TokenClassNames[TokenClassCount];

// Writes a TokenClass into `color` of every cell that belongs to a token; blanks keep theirs.
void ParsePythonSyntax(std::vector<CharCell>& cells, std::string& text, int unused);
// Makes cls TokenKeyword or TokenType when the token's word is a Python keyword or built-in
// type; `candidates` is scratch space.
void CastKT(int& cls, std::vector<int>& token, std::vector<CharCell>& cells,
            std::vector<std::string>& candidates, std::string& text);

}  // namespace UILib
