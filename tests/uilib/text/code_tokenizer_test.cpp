// Code tokenizer: token classes written into cells, keyword and type promotion, bounds.
#include "uilib/UICodeTokenizer.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

constexpr uint32_t Untouched = 99;

// One cell per byte, optionally followed by the layout's end cell (zero byte).
std::vector<CharCell> Cells(const std::string& text, bool endCell = false)
{
    std::vector<CharCell> cells;
    for (size_t i = 0; i < text.size() + (endCell ? 1 : 0); i++)
    {
        CharCell c;
        c.textIndex = c.layoutIndex = (int)i;
        c.ch = i < text.size() ? text[i] : 0;
        c.kind = i < text.size() ? (text[i] == '\n' ? CellLineBreak : CellByte) : CellEnd;
        c.color = Untouched;
        cells.push_back(c);
    }
    return cells;
}

// The class of every byte as one character: its class number in hex, '.' for untouched.
std::string Classes(std::string text, bool endCell = false)
{
    std::vector<CharCell> cells = Cells(text, endCell);
    ParsePythonSyntax(cells, text, 0);
    std::string out;
    for (const CharCell& c : cells) out.push_back(c.color == Untouched ? '.' : "0123456789a"[c.color]);
    return out;
}

}  // namespace

TEST(CodeTokenizer, CaseTable)
{
    struct Case
    {
        const char* text;
        const char* classes;
    };
    const Case cases[] = {
        {"if x:", "99.50"},
        {"print", "aaaaa"},
        {"Print None True async", "55555.5555.5555.55555"},
        {"'abc' if x", "66666.99.5"},
        {"x#c", "588"},
        {"a<=b", "5115"},
        {"a<>b", "5115"},
        {"a>=b", "5115"},
        {"a<b", "515"},
        {"f(x)", "5252"},
        {"a[1:2]", "523332"},
        {"  -1", "..13"},
        {"-1", "44"},
        {"x = -1.5", "5.1.4444"},
        {"x - 1", "5.1.3"},
        {"12 1.5 .5 1.2.3 1e5", "33.444.44.55555.555"},
        {"def f(a, b):", "999.5252.520"},
        {"class C:\n  pass", "99999.50...9999"},
        {"for i in range(3)", "999.5.99.aaaaa232"},
        {"x = {'k': 1}", "5.1.26660.32"},
        {"# note\nx", "88888885"},
        {"a = \"open\nb", "5.1.77777.5"},
        {"s = \"\"\"a\nb\"\"\" + 1", "5.1.777777777.1.3"},
        {"'''ab'''", "66666666"},
        {"'''abc'", "6666666"},
        {"x@y|z~w", "5151515"},
    };
    for (const Case& c : cases) EXPECT_EQ(Classes(c.text), c.classes) << c.text;
}

TEST(CodeTokenizer, LongStringNeedsTwoCellsAfterItsQuotes)
{
    // Closing quotes as the last three cells do not close: the string runs to the end anyway.
    EXPECT_EQ(Classes("\"\"\"ab\"\"\""), "77777777");
    // Opening quotes with fewer than two cells after them open a one-line string.
    EXPECT_EQ(Classes("\"\"\"a"), "7777");
    // With two more cells after them they close.
    EXPECT_EQ(Classes("\"\"\"ab\"\"\" x"), "77777777.5");
}

TEST(CodeTokenizer, LineBreaksEndCommentsAndOneLineStrings)
{
    EXPECT_EQ(Classes("#a\r\nx"), "888.5");
    EXPECT_EQ(Classes("'a\r\nx"), "66..5");
    // A CR ending a comment in the next-to-last cell ends the scan.
    EXPECT_EQ(Classes("#\rx"), "88.");
    EXPECT_EQ(Classes("x #"), "5.8");
}

TEST(CodeTokenizer, EndCellJoinsTheTokenBeforeItWithoutChangingIt)
{
    EXPECT_EQ(Classes("if", true), "999");
    EXPECT_EQ(Classes("x = 12", true), "5.1.333");
    EXPECT_EQ(Classes("x = 1.5", true), "5.1.4444");
}

TEST(CodeTokenizer, EmptyCellsChangeNothing)
{
    std::vector<CharCell> cells;
    std::string text = "if";
    ParsePythonSyntax(cells, text, 0);
    EXPECT_TRUE(cells.empty());
}

TEST(CodeTokenizer, CastKTPromotesKeywordsBeforeTypesAndChecksBounds)
{
    std::string text = "print if zip";
    std::vector<CharCell> cells = Cells(text);
    std::vector<std::string> scratch;
    struct Case
    {
        std::vector<int> token;
        int expected;
    };
    const Case cases[] = {{{0, 1, 2, 3, 4}, TokenType}, {{6, 7}, TokenKeyword}, {{9, 10, 11}, TokenType}};
    for (const Case& c : cases)
    {
        int cls = TokenUnquoted;
        std::vector<int> token = c.token;
        CastKT(cls, token, cells, scratch, text);
        EXPECT_EQ(cls, c.expected);
    }
    // A cell whose text index lies outside the text leaves the class alone.
    cells[0].textIndex = 100;
    int cls = TokenUnquoted;
    std::vector<int> token = {0, 1};
    EXPECT_NO_THROW(CastKT(cls, token, cells, scratch, text));
    EXPECT_EQ(cls, TokenUnquoted);
    // The word is cut at the end of the text.
    cells[0].textIndex = 10;
    cells[0].ch = 'i';
    token = {0, 1, 2, 3, 4};
    std::string tail = "..........if";
    CastKT(cls, token, cells, scratch, tail);
    EXPECT_EQ(cls, TokenKeyword);
}
