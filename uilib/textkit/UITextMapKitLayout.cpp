// Text-map toolkit layout: lines with optional word wrap, cells, line ranges, newline forms
// and selection clamping.
#include "uilib/UITextMapKit.h"

#include <algorithm>

namespace UILib
{

namespace
{

float AdvanceUnsigned(const ImFont* font, char c)
{
    int index = (unsigned char)c;
    return (index < font->IndexAdvanceX.Size ? font->IndexAdvanceX[index] : font->FallbackAdvanceX) *
           font->Scale;
}

// The cell pass reads the byte as signed, widened to 16 bits: bytes 128..255 fall past the
// table and take the fallback advance.
float AdvanceSigned(const ImFont* font, char c)
{
    unsigned short index = (unsigned short)(short)(signed char)c;
    return (index < font->IndexAdvanceX.Size ? font->IndexAdvanceX[index] : font->FallbackAdvanceX) *
           font->Scale;
}

// SplitLines' state. There is one string per row and, once the row is closed, one width per row.
// word is the pending run not yet placed, which may start with its space; advances holds the
// advance of each of its bytes, and lineWidth is what the last row already holds.
struct LineSplit
{
    std::vector<std::string> lines{std::string()};
    std::vector<float> widths;
    std::string word;
    std::vector<float> advances;
    float wordWidth = 0.0f;
    float lineWidth = 0.0f;

    void CloseLine(float nextWidth)
    {
        widths.push_back(lineWidth);
        lines.emplace_back();
        lineWidth = nextWidth;
    }
    void ClearWord()
    {
        word.clear();
        advances.clear();
        wordWidth = 0.0f;
    }
    // The space between two words ends the first line; it is not counted in its width.
    void Wrap()
    {
        // Example: a pending " foo" with advances 4, 6, 6, 6 leaves the space on the old row and
        // starts the new row as "foo" at width 18. Called again once the word is cleared, it only
        // closes the row, so an over-long word ends up alone on its row.
        float rest = wordWidth;
        size_t from = 0;
        if (!word.empty() && word[0] == ' ')
        {
            lines.back().push_back(' ');
            rest -= advances[0];
            from = 1;
        }
        CloseLine(rest);
        lines.back().assign(word, from);
        ClearWord();
    }
};

LineSplit SplitLines(const char* text, const ImFont* font, bool wrap, float wrapWidth)
{
    LineSplit s;
    for (const char* p = text; *p; p++)
    {
        char c = *p;
        // A space first places the pending word, wrapping while row plus word exceed wrapWidth. It
        // then opens the next word, so each space travels with the word after it. With advances of
        // 5 and wrapWidth 20, "ab cd" places "ab" and holds " cd" at width 15.
        if (wrap && c == ' ')
        {
            while (s.wordWidth + s.lineWidth > wrapWidth) s.Wrap();
            s.lines.back() += s.word;
            s.lineWidth += s.wordWidth;
            s.ClearWord();
            s.word = " ";
            s.advances.push_back(AdvanceUnsigned(font, ' '));
            s.wordWidth = s.advances[0];
            continue;
        }
        s.word.push_back(c);
        if (c == '\n')
        {
            s.lineWidth += s.wordWidth;
            s.lines.back() += s.word;
            s.ClearWord();
            s.CloseLine(0.0f);
            continue;
        }
        float a = AdvanceUnsigned(font, c);
        s.advances.push_back(a);
        s.wordWidth += a;
    }
    // The last word moves whole, its space included. Continuing the example, 10 + 15 > 20 splits
    // the text into "ab" and " cd".
    if (wrap && s.wordWidth + s.lineWidth > wrapWidth) s.CloseLine(0.0f);
    s.lines.back() += s.word;
    s.widths.push_back(s.lineWidth + s.wordWidth);
    return s;
}

// Bands: above 0.8 is right, above 0.2 is centred, anything else is left. align 0.5 with room 40
// gives 20, and negative room shifts text left of the box.
float AlignOffset(float align, float room)
{
    if (align > 0.8f) return room;
    if (align > 0.2f) return room * 0.5f;
    return 0.0f;
}

}  // namespace

// Lays out with fonts[0] only. Scale is set on the shared ImFont for the whole build, floored so
// it never reaches zero, and put back to 1 at the end. charWidth, the advance of 'a', sizes the
// break and end cells.
TextMap UIBuildLinTM(ImRect box, std::string& text, std::array<int32_t, 4> fonts, int editMode, glm::vec2,
                     TextFormat format, float scale)
{
    TextMap map;
    ImFont* font = ImGui::GetIO().Fonts->Fonts[fonts[0]];
    font->Scale = std::max(0.00001f, scale);
    map.lineHeight = font->FontSize * font->Scale;
    map.charWidth =
        (font->IndexAdvanceX.Size > 'a' ? font->IndexAdvanceX['a'] : font->FallbackAdvanceX) * font->Scale;
    static_cast<TextFormat&>(map) = format;
    map.box = box;
    map.fonts = fonts;
    map.editMode = editMode;
    map.scale = scale;

    // A box narrower than nothing would wrap after every wrap.
    const float boxWidth = std::max(0.0f, box.Max.x - box.Min.x);
    LineSplit split = SplitLines(text.c_str(), font, map.wrap, boxWidth);
    // An empty last string is not a row: "ab\n" splits into "ab\n" and "" and gives 1 row, and
    // empty text gives 0 rows.
    const int strings = (int)split.lines.size();
    map.lineCount = strings - (split.lines.back().empty() ? 1 : 0);
    map.textHeight = map.lineHeight * map.lineCount;
    const float top = AlignOffset(map.alignY, (box.Max.y - box.Min.y) - map.textHeight);

    int index = 0;
    float x = 0.0f, lastY = 0.0f;
    for (int i = 0; i < map.lineCount; i++)
    {
        const std::string& line = split.lines[i];
        const float width = split.widths[i];
        x = AlignOffset(map.alignX, boxWidth - width);
        lastY = i * map.lineHeight + top;
        map.minLineX = std::min(map.minLineX, x);
        map.maxLineWidth = std::max(map.maxLineWidth, width);
        const int first = index;
        for (char c : line)
        {
            CharCell cell;
            cell.textIndex = cell.layoutIndex = index++;
            cell.ch = c;
            cell.x = x;
            cell.y = lastY;
            cell.kind = c == '\n' ? CellLineBreak : CellByte;
            cell.width = c == '\n' ? map.charWidth : AdvanceSigned(font, c);
            x += cell.width;
            map.cells.push_back(cell);
        }
        // Each row holds its first and last cell index. A wrapped row ends on its own last cell,
        // except the final string's row, which reaches index and so takes in the end cell. Without
        // wrap, a row ends on its break or takes in the end cell: "ab\ncd" gives {0, 2} and {3,
        // 5}. An empty wrapped row gets last below first.
        const bool endsWithBreak = !line.empty() && line.back() == '\n';
        if (map.wrap && i == strings - 1)
            map.lines.push_back({first, index});
        else if (map.wrap || endsWithBreak)
            map.lines.push_back({first, index - 1});
        else
            map.lines.push_back({first, index});
    }
    const int n = index;
    // Row {n, n} holds the caret after the text. Without wrap it is always added; with wrap, only
    // after a trailing break or for empty text. So without wrap "ab" has rows {0, 2} and {2, 2}.
    if (!map.wrap || map.lineCount < strings) map.lines.push_back({n, n});

    // Empty text gets no cells, not even an end cell. After a trailing break, the end cell opens
    // the next row at x 0, whatever the alignment.
    if (n > 0)
    {
        CharCell end;
        end.textIndex = end.layoutIndex = n;
        end.width = map.charWidth;
        end.kind = CellEnd;
        const bool afterBreak = map.cells.back().kind == CellLineBreak;
        end.x = afterBreak ? 0.0f : x;
        end.y = afterBreak ? lastY + map.lineHeight : lastY;
        map.cells.push_back(end);
        map.textTop = map.cells[0].y;
    }
    font->Scale = 1.0f;
    return map;
}

// A CR LF pair counts once. CR LF wins only with more than each other kind, and a CR/LF tie goes
// to LF: "a\r\nb\n" ties 1 to 1 and gives LF.
int UIGetNewlineType(const std::string& text)
{
    int lf = 0, cr = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); i++)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            crlf++;
            i++;
        }
        else if (text[i] == '\r')
            cr++;
        else if (text[i] == '\n')
            lf++;
    }
    if (lf + cr + crlf == 0) return NewlineNone;
    int winner = cr > lf ? NewlineCR : NewlineLF;
    return crlf > std::max(lf, cr) ? NewlineCRLF : winner;
}

// Other types leave text unchanged. Otherwise every pair, lone CR and lone LF becomes one
// separator, so "a\rb\r\nc" conformed to CR LF gives "a\r\nb\r\nc".
void UIConformNewlines(std::string& text, int type)
{
    if (type != NewlineLF && type != NewlineCRLF) return;
    const char* separator = type == NewlineLF ? "\n" : "\r\n";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            out += separator;
        }
        else
            out.push_back(c);
    }
    text = out;
}

// For each index, the first row containing it wins. The result is (a's row, b's row), not sorted,
// with -1 for an index that lies in no row.
std::pair<int32_t, int32_t> GetTextSelRange(TextMap& map, int a, int b)
{
    int la = -1, lb = -1;
    for (int i = 0; i < (int)map.lines.size(); i++)
    {
        auto [first, last] = map.lines[i];
        bool hasA = first <= a && a <= last, hasB = first <= b && b <= last;
        if (hasA)
        {
            la = i;
            if (hasB) return {i, i};
            if (lb >= 0) return {la, lb};
        }
        else if (hasB)
        {
            if (la >= 0) return {la, i};
            lb = i;
        }
    }
    return {la, lb};
}

// Every field is kept on a real cell: an index past the end cell would let an edit write the
// end cell's zero byte, which cuts the text short at the next layout.
void RecalibrateSel(TextMap& map)
{
    const int last = std::max(0, (int)map.cells.size() - 1);
    for (UITextSelection& s : map.selections)
    {
        s.anchor = std::clamp(s.anchor, 0, last);
        s.caret = std::clamp(s.caret, 0, last);
        s.start = std::clamp(s.start, 0, last);
        s.end = std::clamp(s.end, 0, last);
    }
}

int LineOfCell(const TextMap& map, int i)
{
    for (int l = 0; l < (int)map.lines.size(); l++)
        if (map.lines[l].first <= i && i <= map.lines[l].second) return l;
    return -1;
}

// Finds the caret index for x on a row. Cell i's boundary is its x minus half the previous cell's
// width, and the caret goes before the first cell whose boundary lies right of x. With cells at x
// 0, 10, 20 of width 10, x = 7 passes boundary 5 but not 15, giving 1.
int ColumnSearch(const TextMap& map, std::pair<int32_t, int32_t> line, float x)
{
    const int n = (int)map.cells.size();
    if (n == 0) return 0;
    auto [first, last] = line;
    if (last < first) return first;  // a line without cells (an over-long word's empty line)
    auto cellAt = [&](int i) -> const CharCell& { return map.cells[std::clamp(i, 0, n - 1)]; };
    auto boundary = [&](int i) { return cellAt(i).x - 0.5f * cellAt(std::max(i - 1, 0)).width; };
    if (x < cellAt(first).x) return first;
    const int e = std::clamp(last, 0, n - 1);
    if (x > cellAt(e).x - 0.5f * cellAt(last - 1).width) return OutOfCrLf(map, last);
    for (int i = first; i <= e; i++)
        if (x < boundary(i)) return OutOfCrLf(map, i - 1);
    return OutOfCrLf(map, last);  // x on the last boundary exactly: stay on this line
}

bool SplitsCrLf(const TextMap& map, int k)
{
    return k > 0 && k < (int)map.cells.size() && map.cells[k].kind == CellLineBreak &&
           map.cells[k - 1].kind == CellByte && map.cells[k - 1].ch == '\r';
}

// A caret between a CR and its break moves back onto the CR, keeping the pair whole.
int OutOfCrLf(const TextMap& map, int k) { return SplitsCrLf(map, k) ? k - 1 : k; }

}  // namespace UILib
