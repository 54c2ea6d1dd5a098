/*
 * Checks the colour schemes that UISetScheme loads into the headless context. It covers the stored
 * scheme name, a 17-entry syntax table and a 15-entry editor table, sample entries per scheme, and
 * unknown names leaving the current scheme loaded. Expected values are compared field by field
 * with the stored entries.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UIColorSchemes, EachSchemeFillsBothTablesInIdOrder)
{
    UITest::UIHeadless ui;
    // Default comes back at the end, so returning to it after three other schemes must still give
    // full tables in id order.
    for (const char* name : {"Default", "Sublime", "VS Code", "Spreadsheet", "Default"})
    {
        UISetScheme(name);
        EXPECT_EQ(ui.ctx->SchemeName, name);
        ASSERT_EQ(ui.ctx->SyntaxInfo.size(), 17u);
        ASSERT_EQ(ui.ctx->EditorInfo.size(), 15u);
        // Entry i must carry id i, so each table can be indexed by id.
        for (int i = 0; i < 17; i++) EXPECT_EQ(ui.ctx->SyntaxInfo[i].id, i);
        for (int i = 0; i < 15; i++) EXPECT_EQ(ui.ctx->EditorInfo[i].id, i);
    }
}

TEST(UIColorSchemes, Entries)
{
    UITest::UIHeadless ui;
    struct Case
    {
        const char* scheme;
        int row;
        bool syntax;
        const char* name;
        uint32_t color, extra1, extra2, extra3;
        int style;
    };
    // Shorthand for 0xFFFFFFFF in the expected values below.
    const uint32_t N = 0xFFFFFFFFu;
    // The bracket row keeps its colour in a different slot per scheme. Default and Spreadsheet use
    // color, Sublime uses the third extra slot and VS Code the second.
    const Case cases[] = {
        {"Default", 12, true, "FUNCTION NAME", 0x0725FA, N, N, N, 1},
        {"Sublime", 12, true, "FUNCTION NAME", 0xA6E22A, N, N, N, 0},
        {"Default", 11, true, "BRACKET", 0x2FBB00, N, N, N, 0},
        {"Sublime", 11, true, "BRACKET", N, N, N, 0xF8F8F2, 0},
        {"VS Code", 11, true, "BRACKET", N, N, 0xD4D4D4, N, 0},
        {"Spreadsheet", 11, true, "BRACKET", 0x000000, N, N, 0x000000, 0},
        {"Default", 8, true, "COMMENT", 0x7EAEC5, N, N, N, 2},
        {"Spreadsheet", 1, true, "OPERATOR", 0x861024, N, N, N, 1},
        {"Default", 0, false, "ACTIVE CURSOR", 0x000000, N, N, 0, 0},
        {"Sublime", 4, false, "ACTIVE INSTANCE", 0xB8B8B1, 0xB8B8B1, N, 0, 0},
        {"VS Code", 6, false, "TEXT EDITOR BOX", 0x1E1E1E, 0x6D6E6A, N, 0, 0},
        {"Spreadsheet", 11, false, "CELL (SELECTED MODE)", 0xF7F7F7, 0x46B1D3, N, 0, 0},
        {"Default", 14, false, "SEARCH TERM", 0x228BC5, N, N, 0, 0},
    };
    for (const Case& c : cases)
    {
        UISetScheme(c.scheme);
        if (c.syntax)
        {
            const UISyntaxInfo& e = ui.ctx->SyntaxInfo[c.row];
            EXPECT_EQ(e.name, c.name);
            EXPECT_EQ(e.color, c.color) << c.scheme << " " << c.name;
            EXPECT_EQ(e.extraColor1, c.extra1);
            EXPECT_EQ(e.extraColor2, c.extra2) << c.scheme << " " << c.name;
            EXPECT_EQ(e.extraColor3, c.extra3) << c.scheme << " " << c.name;
            EXPECT_EQ(e.style, c.style) << c.scheme << " " << c.name;
        }
        else
        {
            const UIEditorInfo& e = ui.ctx->EditorInfo[c.row];
            EXPECT_EQ(e.name, c.name);
            EXPECT_EQ(e.color, c.color) << c.scheme << " " << c.name;
            EXPECT_EQ(e.extraColor1, c.extra1) << c.scheme << " " << c.name;
            // The editor rows checked here always expect N in the second extra colour.
            EXPECT_EQ(e.extraColor2, N);
        }
    }
}

TEST(UIColorSchemes, UnknownNamesChangeNothing)
{
    UITest::UIHeadless ui;
    UISetScheme("Sublime");
    // Names must match exactly. A different case, a missing or extra space, an empty name and a
    // trailing newline all fail and leave Sublime loaded.
    for (const char* bad : {"default", "VSCode", "VS Code ", "", "Spreadsheet\n"})
    {
        UISetScheme(bad);
        EXPECT_EQ(ui.ctx->SchemeName, "Sublime");
        EXPECT_EQ(ui.ctx->SyntaxInfo[0].color, 0xF8F8F2u);
        EXPECT_EQ(ui.ctx->EditorInfo.size(), 15u);
    }
}
