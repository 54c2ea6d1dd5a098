/*
 * Colours Python-like source by writing a token class into each cell's colour field.
 * ParsePythonSyntax walks the cells once with a Scanner, which gathers the cell indices of the
 * current token together with its class. Each Flush hands the token to CastKT, which may upgrade
 * it to keyword or type, then stamps the class on the token's cells and starts a new uncast token.
 * Operators, comments and strings are cut by their own Scanner methods, which return the next
 * index to scan. All other bytes build words whose class moves between int, float and unquoted
 * text as characters arrive. Blanks only end a token and keep their own colour.
 */
#include "uilib/UICodeTokenizer.h"

#include <array>

namespace UILib
{

// Indexed by TokenClass.
const char* const TokenClassNames[TokenClassCount] = {
    "uncast",        "op",      "delimiter", "int", "float", "unquoted text", "single quoted",
    "double quoted", "comment", "keyword",   "type"};

namespace
{

// Operator characters and their weights; every weight passes both thresholds the scan uses.
int OperatorValue(unsigned char c)
{
    switch (c)
    {
        case '(':
        case '{':
        case '[':
            return 100;
        case ',':
            return 95;
        case '+':
        case '-':
            return 90;
        case '^':
            return 80;
        case '*':
        case '/':
            return 70;
        case '!':
            return 62;
        case '|':
            return 38;
        case '<':
        case '=':
        case '>':
            return 30;
        case '~':
        case '@':
        case ':':
            return 26;
        case '&':
            return 20;
        case '%':
            return 10;
        case ')':
        case '}':
        case ']':
            return 5;
        default:
            return -1;
    }
}

// Bits of bm_table: NumberStart lets a byte open a number (digits, '+', '-'), and NumberPart lets
// a byte continue one (digits, '.').
constexpr uint8_t NumberStart = 0x02;
constexpr uint8_t NumberPart = 0x04;

constexpr std::array<uint8_t, 256> MakeCharClasses()
{
    std::array<uint8_t, 256> t{};
    t[0] = 0x20;
    t['\n'] = 0x38;
    t['\r'] = 0x38;
    t['+'] = 0x02;
    t[','] = 0x30;
    t['-'] = 0x02;
    t['.'] = 0x04;
    for (int c = '0'; c <= '9'; c++) t[c] = 0x07;
    return t;
}
constexpr std::array<uint8_t, 256> bm_table = MakeCharClasses();

struct WordLists
{
    std::vector<std::string> keywords;
    std::vector<std::string> types;
};

// Keyword and built-in type names are grouped by first letter, so CastKT compares only the lists
// for the token's first byte. Bytes outside a..z get the empty lists.
const WordLists& ListsFor(unsigned char letter)
{
    static const WordLists none;
    static const WordLists lists[26] = {
        {{"as", "assert", "and"}, {}},
        {{"break"}, {"bool", "bytearray", "bytes", "basestring", "buffer"}},
        {{"class", "continue"}, {"classmethod", "complex"}},
        {{"def", "del"}, {"dict"}},
        {{"elif", "else", "except", "exec"}, {"enumerate"}},
        {{"finally", "for", "from"}, {"filter", "float", "frozenset", "file"}},
        {{"global"}, {}},
        {{}, {}},
        {{"if", "import", "in", "is"}, {"int"}},
        {{}, {}},
        {{}, {}},
        {{"lambda"}, {"list", "long"}},
        {{}, {"map", "memoryview"}},
        {{"nonlocal", "not"}, {}},
        {{"or"}, {"object", "open"}},
        {{"pass"}, {"property", "print"}},
        {{}, {}},
        {{"raise", "return"}, {"range", "reversed"}},
        {{}, {"set", "slice", "staticmethod", "str", "super"}},
        {{"try"}, {"tuple", "type"}},
        {{}, {"unicode"}},
        {{}, {}},
        {{"while", "with"}, {}},
        {{}, {"xrange"}},
        {{"yield"}, {}},
        {{}, {"zip"}},
    };
    return letter >= 'a' && letter <= 'z' ? lists[letter - 'a'] : none;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsDelimiterChar(unsigned char c)
{
    return c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

struct Scanner
{
    std::vector<CharCell>& cells;
    std::string& text;
    std::vector<int> token;
    std::vector<std::string> candidates;
    // cls is the class of the token being gathered; points counts the '.' bytes seen while that
    // token is a number.
    int cls = TokenUncast;
    int points = 0;

    unsigned char At(int i) const { return (unsigned char)cells[i].ch; }

    void Flush()
    {
        // Every non-empty token goes through CastKT, whatever its class. Because the lists are
        // keyed by a lowercase first letter, only words starting with one can change class. A
        // flush with no token still resets the class to uncast.
        if (!token.empty())
        {
            CastKT(cls, token, cells, candidates, text);
            for (int i : token) cells[i].color = (uint32_t)cls;
            token.clear();
        }
        cls = TokenUncast;
    }

    void Single(int i, int tokenClass)
    {
        token.push_back(i);
        cls = tokenClass;
        Flush();
    }

    // A '-' is unary at the start of the cells, or when the nearest non-blank byte before it has
    // an operator weight of 1 or more. After a word, a number, or only blanks, it is binary. So in
    // "x = -3" the "-3" becomes one float token, while "x-3" gives a one-cell operator.
    bool UnaryMinus(int i) const
    {
        if (i == 0) return true;
        for (int j = i - 1; j >= 0; j--)
            if (!IsBlank(At(j))) return OperatorValue(At(j)) >= 1;
        return false;
    }

    // Returns the next cell to scan.
    int Comment(int i, int n)
    {
        Flush();
        cls = TokenComment;
        int j = i;
        for (; j < n; j++)
        {
            token.push_back(j);
            // The line break is the last cell of the comment token, and scanning resumes after it
            // with a fresh token.
            if (At(j) == '\n' || At(j) == '\r') break;
        }
        Flush();
        if (j >= n) return n;
        return At(j) == '\r' ? j + 2 : j + 1;  // a CR's partner LF is skipped with it
    }

    int LongString(int i, int n, unsigned char q)
    {
        // The three opening quotes join the token, and so do the three closing ones when found.
        // Without a closing triple, the string runs to the end of the cells.
        for (int k = 0; k < 3; k++) token.push_back(i + k);
        for (int p = i + 3; p < n; p++)
        {
            if (p < n - 4 && At(p) == q && At(p + 1) == q && At(p + 2) == q)
            {
                for (int k = 0; k < 3; k++) token.push_back(p + k);
                Flush();
                return p + 3;
            }
            token.push_back(p);
        }
        Flush();
        return n;
    }

    int LineString(int i, int n, unsigned char q)
    {
        token.push_back(i);
        for (int p = i + 1; p < n; p++)
        {
            unsigned char c = At(p);
            if (c == q)
            {
                token.push_back(p);
                Flush();
                return p + 1;
            }
            // A line break ends an unclosed string without joining it. For a CR, scanning resumes
            // two cells later, skipping the pair.
            if (c == '\n')
            {
                Flush();
                return p;
            }
            if (c == '\r')
            {
                Flush();
                return p + 2;
            }
            token.push_back(p);
        }
        Flush();
        return n;
    }

    int String(int i, int n, unsigned char q)
    {
        Flush();
        cls = q == '"' ? TokenDoubleQuoted : TokenSingleQuoted;
        // Three equal quotes in a row open a long string; the bound keeps the lookahead at i + 2
        // inside the cells.
        if (i < n - 4 && At(i + 1) == q && At(i + 2) == q) return LongString(i, n, q);
        return LineString(i, n, q);
    }

    int Operator(int i, int n, unsigned char c)
    {
        Flush();
        token.push_back(i);
        if (c == ':') return i + 1;  // stays open: what follows directly joins it
        int last = i;
        // The only two-cell operators are <=, <> and >=; every other operator is a single cell.
        if (i + 1 < n &&
            ((c == '<' && (At(i + 1) == '=' || At(i + 1) == '>')) || (c == '>' && At(i + 1) == '=')))
            token.push_back(last = i + 1);
        // A single bracket or comma becomes a delimiter; everything else, including the two-cell
        // operators, becomes an operator.
        cls = IsDelimiterChar(At(last)) ? TokenDelimiter : TokenOperator;
        Flush();
        return last + 1;
    }

    void WordChar(int i, unsigned char c)
    {
        // The end cell's zero byte rides along with the token before it without changing what
        // that token is.
        if (c != 0)
        {
            // A word's class follows its bytes. An uncast token becomes int on a NumberStart byte,
            // float on a leading '.', and unquoted text otherwise. An int turns float at a '.'. A
            // number becomes unquoted text at any byte without NumberPart, or at a '.' that brings
            // the point count to two. So "12" stays int, "1.5" becomes float, "1.2.3" ends as
            // unquoted text, and "a1" is unquoted from its first byte.
            uint8_t bits = bm_table[c];
            if (cls == TokenUncast)
            {
                if (bits & NumberStart)
                    cls = TokenInt;
                else if (c == '.')
                {
                    cls = TokenFloat;
                    points = 1;
                }
                else
                    cls = TokenUnquoted;
            }
            else if (cls == TokenInt)
            {
                if (!(bits & NumberPart))
                    cls = TokenUnquoted;
                else if (c == '.')
                {
                    points++;
                    cls = TokenFloat;
                }
            }
            else if (cls == TokenFloat)
            {
                if (!(bits & NumberPart))
                    cls = TokenUnquoted;
                else if (c == '.' && ++points >= 2)
                    cls = TokenUnquoted;
            }
        }
        token.push_back(i);
    }
};

}  // namespace

void CastKT(int& cls, std::vector<int>& token, std::vector<CharCell>& cells,
            std::vector<std::string>& candidates, std::string& text)
{
    // A token whose first cell or text index is out of range leaves cls unchanged.
    if (token.empty() || token[0] < 0 || token[0] >= (int)cells.size()) return;
    const CharCell& first = cells[token[0]];
    if (first.textIndex < 0 || first.textIndex > (int)text.size()) return;
    const WordLists& lists = ListsFor((unsigned char)first.ch);
    // The word is read as token.size() bytes from the first cell's text index, so it matches only
    // when the token's cells are consecutive bytes of text. substr stops at the end of the text.
    std::string word = text.substr(first.textIndex, token.size());
    // Keywords are checked before types. A match sets cls and stops; no match leaves cls as it
    // was.
    candidates = lists.keywords;
    for (const std::string& w : candidates)
        if (w == word)
        {
            cls = TokenKeyword;
            return;
        }
    candidates = lists.types;
    for (const std::string& w : candidates)
        if (w == word)
        {
            cls = TokenType;
            return;
        }
}

// The third argument is ignored.
void ParsePythonSyntax(std::vector<CharCell>& cells, std::string& text, int)
{
    const int n = (int)cells.size();
    Scanner s{cells, text, {}, {}};
    int i = 0;
    while (i < n)
    {
        unsigned char c = s.At(i);
        if (c == '-')
        {
            // A unary minus opens a float token without flushing, so the digits after it join the
            // same token.
            if (s.UnaryMinus(i))
            {
                s.cls = TokenFloat;
                s.points = 0;
                s.token.push_back(i);
            }
            else
            {
                s.Flush();
                s.Single(i, TokenOperator);
            }
            i++;
        }
        else if (OperatorValue(c) >= 5)
            i = s.Operator(i, n, c);
        else if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
        {
            s.Flush();
            i++;
        }
        else if (c == '#')
            i = s.Comment(i, n);
        else if (c == '"' || c == '\'')
            i = s.String(i, n, c);
        else
        {
            // Anything else extends the current word: letters, digits, '.', other bytes, and the
            // end cell's zero byte.
            s.WordChar(i, c);
            i++;
        }
    }
    // Stamps a token still open when the cells run out.
    s.Flush();
}

}  // namespace UILib
