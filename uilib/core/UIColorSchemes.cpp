/*
 * Turns a scheme name into the current context's colour tables. The four scheme names index the
 * colour columns of two static tables: one row per syntax token class and one row per editor
 * element. UIApplyScheme finds the column, then rebuilds the context's SyntaxInfo and EditorInfo
 * lists from it, so nothing from an earlier scheme survives. UISetScheme applies it to the global
 * context.
 */
#include "uilib/UIColorSchemes.h"

#include "uilib/UILibContext.h"

#include <array>

namespace UILib
{

namespace
{

// Marks a slot with no colour, the same value the header's structs use as their default.
constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr int SchemeCount = 4;
// The position of a name here is the column read from every row's colour arrays, so the order must
// match the columns in both tables.
const char* const SchemeNames[SchemeCount] = {"Default", "Sublime", "VS Code", "Spreadsheet"};

// One token class: its colour in each scheme and a style shared by all schemes (0 regular, 1 bold,
// 2 italic, as in UISyntaxInfo).
struct SyntaxRow
{
    const char* name;
    uint32_t color[SchemeCount];
    int style;
};

// Row position becomes the entry's id, and BracketRow and FunctionNameRow below index into this
// order.
const SyntaxRow SyntaxRows[17] = {
    {"UNCAST", {0x000000, 0xF8F8F2, 0xD4D4D4, 0x000000}, 0},
    {"OPERATOR", {0xAA22FF, 0xF92472, 0xD4D4D4, 0x861024}, 1},
    {"DELIMITER", {0x000000, 0xF8F8F2, 0xD4D4D4, 0x000000}, 0},
    {"INT", {0x008800, 0xAC80FF, 0x569CD6, 0xCE0303}, 0},
    {"FLOAT", {0x008800, 0xAC80FF, 0x569CD6, 0xCE0303}, 0},
    {"UNQUOTED", {0x000000, 0xF8F8F2, 0xD4D4D4, 0x000000}, 0},
    {"SINGLE QUOTE", {0xBA2121, 0xE7DB6A, 0xCE8F70, 0x62A35C}, 0},
    {"DOUBLE QUOTE", {0xBA2121, 0xE7DB6A, 0xCE8F70, 0x62A35C}, 0},
    {"COMMENT", {0x7EAEC5, 0x747056, 0x6A9955, 0xA8A8A8}, 2},
    {"KEYWORD", {0x008000, 0xF92472, 0xC586C0, 0x0839BD}, 1},
    {"TYPE", {0x008000, 0x67D8EF, 0xDBD99A, 0x3E6BB9}, 0},
    {"BRACKET", {0x2FBB00, NONE, NONE, 0x000000}, 0},
    {"FUNCTION NAME", {0x0725FA, 0xA6E22A, 0xDBD99A, 0x21BE51}, 0},
    {"SHEET FORMULA", {0x000000, 0x4F4F4F, 0x4F4F4F, 0x4F4F4F}, 1},
    {"SHEET FINPUT", {0x797979, 0x797979, 0x797979, 0x797979}, 0},
    {"SHEET FIERROR", {0xFF2200, 0xFF2200, 0xFF2200, 0xFF2200}, 0},
    {"CUSTOM SELECT", {0x70B945, 0x70B945, 0x70B945, 0x70B945}, 1},
};

// One editor element: a main colour and a second colour per scheme, the second copied into
// extraColor1.
struct EditorRow
{
    const char* name;
    uint32_t color[SchemeCount];
    uint32_t extra[SchemeCount];
};

const EditorRow EditorRows[15] = {
    {"ACTIVE CURSOR", {0x000000, 0xF8F8F2, 0xD4D4D4, 0x000000}, {NONE, NONE, NONE, NONE}},
    {"INACTIVE CURSOR", {0xABABAB, 0xF8F8F2, 0xD4D4D4, 0xABABAB}, {NONE, NONE, NONE, NONE}},
    {"ACTIVE HIGHLIGHT", {0xCCE1F1, 0x48473D, 0x264F78, 0xD9DEE3}, {NONE, NONE, NONE, NONE}},
    {"INACTIVE HIGHLIGHT", {0xD9D9D9, 0x666459, 0x546777, 0xAEB6BA}, {NONE, NONE, NONE, NONE}},
    {"ACTIVE INSTANCE", {0x7E7EBC, 0xB8B8B1, 0x326C9B, 0x909799}, {NONE, 0xB8B8B1, NONE, NONE}},
    {"INACTIVE INSTANCE", {0xF2F2F2, 0xB8B8B1, 0x326C9B, 0xDFE2E3}, {NONE, 0xB8B8B1, NONE, NONE}},
    {"TEXT EDITOR BOX", {0xF7F7F7, 0x282923, 0x1E1E1E, 0xFFFFFF}, {0xCFCFCF, 0xD4D4D4, 0x6D6E6A, 0xCFCFCF}},
    {"TEXT EDITOR ROW", {0xF7F7F7, 0x282923, 0x1E1E1E, 0xFFFFFF}, {0xDFDFDF, 0xD4D4D4, 0x6D6E6A, 0xDFDFDF}},
    {"OUTPUT HIGHLIGHT", {0x3390FF, 0x3390FF, 0x3390FF, 0x3390FF}, {NONE, NONE, NONE, NONE}},
    {"CELL LABEL", {0x303F9F, 0xB8B8B1, 0x858585, 0x939393}, {NONE, NONE, NONE, NONE}},
    {"CELL (EDIT MODE)", {0xFFFFFF, 0x1E1E1A, 0x252526, 0xF7F7F7}, {0x66BB6A, 0xA6E22A, 0x587C0C, 0x29DDAB}},
    {"CELL (SELECTED MODE)",
     {0xFFFFFF, 0x1E1E1A, 0x252526, 0xF7F7F7},
     {0x42A5F5, 0x67D8EF, 0x0C7D9D, 0x46B1D3}},
    {"CELL (HIGHLIGHTED)", {0xE3F2FD, 0xE3F2FD, 0x9CDCF0, 0xE3F2FD}, {NONE, NONE, NONE, NONE}},
    {"NOTEBOOK BACKGROUND", {0xFFFFFF, 0x1E1E1A, 0x252526, 0xF7F7F7}, {NONE, NONE, NONE, NONE}},
    {"SEARCH TERM", {0x228BC5, 0x228BC5, 0x228BC5, 0x228BC5}, {NONE, NONE, NONE, NONE}},
};

// These must stay equal to the positions of the BRACKET and FUNCTION NAME rows in SyntaxRows.
constexpr int BracketRow = 11;
constexpr int FunctionNameRow = 12;

}  // namespace

void UIApplyScheme(UILibContext* ctx, const std::string& name)
{
    int s = 0;
    while (s < SchemeCount && name != SchemeNames[s]) s++;
    // The name is matched exactly; an unknown name or a null context returns before anything in
    // the context is touched.
    if (s == SchemeCount || !ctx) return;

    ctx->SchemeName = SchemeNames[s];
    ctx->SyntaxInfo.clear();
    // The count here must match the size of SyntaxRows.
    for (int i = 0; i < 17; i++)
    {
        const SyntaxRow& row = SyntaxRows[i];
        UISyntaxInfo e;
        e.name = row.name;
        e.id = i;
        e.color = row.color[s];
        // Function names are bold only in the first scheme; the other schemes use the row's style.
        e.style = (i == FunctionNameRow && s == 0) ? 1 : row.style;
        ctx->SyntaxInfo.push_back(e);
    }
    // The bracket's plain-text colour sits in a different slot per scheme.
    UISyntaxInfo& bracket = ctx->SyntaxInfo[BracketRow];
    // The first scheme sets no extra bracket colour, so all three extra slots keep their defaults
    // there.
    if (s == 1)
        bracket.extraColor3 = 0xF8F8F2;
    else if (s == 2)
        bracket.extraColor2 = 0xD4D4D4;
    else if (s == 3)
        bracket.extraColor3 = 0x000000;

    ctx->EditorInfo.clear();
    // The count here must match the size of EditorRows; extraColor2 is never set and keeps its
    // default.
    for (int i = 0; i < 15; i++)
    {
        UIEditorInfo e;
        e.name = EditorRows[i].name;
        e.id = i;
        e.color = EditorRows[i].color[s];
        e.extraColor1 = EditorRows[i].extra[s];
        ctx->EditorInfo.push_back(e);
    }
}

void UISetScheme(std::string name) { UIApplyScheme(UILibCTX, name); }

}  // namespace UILib
