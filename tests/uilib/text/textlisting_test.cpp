// The read-only listing against a read-only text map holding the same text: the same scripted
// mouse, wheel and keys must leave the same selections, scroll positions, focus and clipboard,
// and draw the same vertices, frame after frame.
#include "support/DrawnText.h"
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "foundation/ch_ThreadPool.h"
#include "uilib/UITextListing.h"
#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace UILib;

namespace
{

enum
{
    Esc = 256,
    Right = 262,
    Left = 263,
    Down = 264,
    Up = 265,
    Home = 268,
    End = 269
};

struct Snapshot
{
    std::vector<std::vector<int64_t>> selections;
    float offsetX = 0, offsetY = 0;
    double fracX = 0, fracY = 0;
    bool focused = false;
    std::string clipboard;
    std::vector<float> vertices;  // position, uv and colour of every vertex drawn
    bool operator==(const Snapshot&) const = default;
};

// One run of a script on one kind of view, in its own UI context, clock and clipboard.
struct Session
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;
    ImRect box{10, 10, 190, 80};
    ImRect clip{5, 5, 195, 85};
    std::function<void()> draw;
    std::function<Snapshot()> state;
    std::vector<Snapshot> shots;

    template <class View>
    void Watch(View& v)
    {
        draw = [this, &v] { v.Draw(box, clip); };
        state = [this, &v]
        {
            Snapshot s;
            for (const auto& sel : v.selections)
                s.selections.push_back({sel.anchor, sel.start, sel.end, sel.caretAtEnd ? 1 : 0});
            s.offsetX = v.offsetX;
            s.offsetY = v.offsetY;
            s.fracX = v.scrollFracX;
            s.fracY = v.scrollFracY;
            s.focused = v.focused;
            return s;
        };
    }
    void Frame()
    {
        ui.BeginFrame();
        draw();
        ui.EndFrame();
        Snapshot s = state();
        s.clipboard = clipboard.Text;
        for (int i = 0; i < ui.VtxCount(); i++)
        {
            const ImDrawVert& v = ui.Vtx(i);
            s.vertices.insert(s.vertices.end(), {v.pos.x, v.pos.y, v.uv.x, v.uv.y, float(v.col)});
        }
        shots.push_back(std::move(s));
        clock.Advance(0.05);
    }
    void Click(float x, float y, int button = 0, bool shift = false, bool ctrl = false)
    {
        UILibIS->Shift = shift;
        UILibIS->Ctrl = ctrl;
        ui.MouseMove(x, y);
        ui.MouseDown(button);
        Frame();
        ui.MouseUp(button);
        Frame();
        UILibIS->Shift = UILibIS->Ctrl = false;
    }
    void Drag(float x0, float y0, float x1, float y1, int button = 0)
    {
        ui.MouseMove(x0, y0);
        ui.MouseDown(button);
        Frame();
        for (int i = 1; i <= 4; i++)
        {
            ui.MouseMove(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
            clock.Advance(0.2);
            Frame();
        }
        ui.MouseUp(button);
        Frame();
    }
    void DoubleClick(float x, float y)
    {
        ui.MouseMove(x, y);
        Frame();
        UILibIS->DoubleClick = true;
        Frame();
    }
    void Wheel(float notches, bool shift = false)
    {
        UILibIS->Shift = shift;
        ui.MouseMove(100, 40);
        ui.Wheel(notches);
        Frame();
        UILibIS->Shift = false;
    }
    void Key(int key, bool ctrl = false, bool shift = false)
    {
        UILibIS->Ctrl = ctrl;
        UILibIS->Shift = shift;
        ui.KeyPress(key);
        Frame();
        ui.KeyRelease(key);
        Frame();
        UILibIS->Ctrl = UILibIS->Shift = false;
        clock.Advance(0.5);
    }
};

using Script = std::function<void(Session&)>;

std::vector<Snapshot> RunMap(const std::string& text, const Script& script)
{
    Session run;
    UITextMap map(UITextMap::ReadOnly, text, UITest::TextFormat(), run.box);
    run.Watch(map);
    script(run);
    return run.shots;
}

std::vector<Snapshot> RunListing(const std::string& text, const Script& script)
{
    Session run;
    UITextListing listing(UITest::TextFormat());
    listing.Set(text);
    run.Watch(listing);
    script(run);
    return run.shots;
}

void ExpectSame(const std::string& text, const Script& script)
{
    std::vector<Snapshot> map = RunMap(text, script);
    std::vector<Snapshot> listing = RunListing(text, script);
    ASSERT_EQ(map.size(), listing.size());
    for (size_t i = 0; i < map.size(); i++)
    {
        EXPECT_EQ(listing[i].selections, map[i].selections) << "frame " << i;
        EXPECT_FLOAT_EQ(listing[i].offsetX, map[i].offsetX) << "frame " << i;
        EXPECT_FLOAT_EQ(listing[i].offsetY, map[i].offsetY) << "frame " << i;
        EXPECT_EQ(listing[i].focused, map[i].focused) << "frame " << i;
        EXPECT_EQ(listing[i].clipboard, map[i].clipboard) << "frame " << i;
        EXPECT_TRUE(listing[i].vertices == map[i].vertices) << "frame " << i << ": the drawing differs";
        if (testing::Test::HasFailure()) return;
    }
}

// Line breaks of every kind, blanks, punctuation, bytes above 127 and a control byte; a line
// wider than the box and more lines than it holds, so both scroll bars show.
const std::string kText =
    "Key: \"alpha\", Type: dt_int32, Value Size: 4 bytes\n    5\n\n"
    "word.next  two\tspaces\r\nlone\rcr \x01 \xE9t\xE9\n"
    "a very long line that runs far past the right edge of the box, with words, and more words\n"
    "\n   indented\nlast";

float X(int col) { return 10 + 7 * col + 2; }
float Y(int line) { return 10 + 13 * line + 6; }

}  // namespace

TEST(TextListing, MouseSelectionMatchesTheTextMap)
{
    ExpectSame(kText,
               [](Session& r)
               {
                   r.Frame();
                   r.Click(X(3), Y(1));
                   r.Click(X(20), Y(0), 0, true);        // Shift extends
                   r.Click(X(2), Y(3), 0, false, true);  // Ctrl adds a caret
                   r.Drag(X(1), Y(0), X(12), Y(4));
                   r.Drag(X(1), Y(1), 300, 200);  // past the box: the view follows
                   r.DoubleClick(X(2), Y(3));
                   r.DoubleClick(X(4), Y(3));
                   r.Drag(X(2), Y(0), X(6), Y(4), 2);  // column selection
                   r.Drag(X(2), Y(0), X(2), Y(3), 2);
                   r.Key(67, true);
                   r.Click(400, 400);  // outside the clip: the focus goes
               });
}

TEST(TextListing, KeysWheelAndScrollBarsMatchTheTextMap)
{
    ExpectSame(kText,
               [](Session& r)
               {
                   r.Click(X(2), Y(0));
                   for (int k : {Right, Down, Down, End, Right, Down, Home, Up, Left}) r.Key(k);
                   r.Key(Right, true);
                   r.Key(Right, true, true);
                   r.Key(Left, true);
                   r.Key(Down, false, true);
                   r.Key(End, false, true);
                   r.Key(67, true);  // Ctrl+C
                   r.Key(88, true);  // Ctrl+X copies and removes nothing
                   r.Key(65, true);  // Ctrl+A
                   r.Key(67, true);
                   for (int i = 0; i < 12; i++) r.Key(Down);
                   r.Wheel(1);
                   r.Wheel(-3);
                   r.Wheel(-1, true);
                   r.Wheel(2, true);
                   r.Drag(187, 20, 187, 70);  // the vertical bar's thumb
                   r.Key(Esc);
                   r.Key(Right);  // unfocused: ignored
               });
}

// Keys and the mouse move the view before it draws: a frame in which they scroll it draws every
// line then in the box, not the lines that were in it before.
TEST(TextListing, AFrameThatScrollsDrawsEveryLineInView)
{
    std::string text;
    char line[16];
    for (int i = 0; i < 200; i++)
    {
        snprintf(line, sizeof line, "L%03d\n", i);
        text += line;
    }
    auto run = [](Session& r, auto& view)
    {
        r.Watch(view);
        int moved = 0;
        float before = view.offsetY;
        r.draw = [&]
        {
            view.Draw(r.box, r.clip);
            moved += view.offsetY != before;
            before = view.offsetY;
            // The lines "Lnnn" read back from the glyphs drawn, against those showing at least half
            // a pixel in the box (the scroll bars set the offset again from their fraction after
            // the drawing, which may move it by a rounding step).
            const std::string drawn = UITest::DrawnText(r.ui, 0);
            std::set<int> lines;
            for (size_t i = drawn.find('L'); i != std::string::npos; i = drawn.find('L', i + 1))
                lines.insert(std::stoi(drawn.substr(i + 1, 3)));
            const float h = view.minLineHeight, top = view.TextTop();
            for (int l = 0; l < 200; l++)
                if (top + l * h < r.box.Max.y - 0.5f && top + (l + 1) * h > r.box.Min.y + 0.5f)
                    EXPECT_TRUE(lines.count(l)) << "line " << l << " is in view but not drawn";
        };
        r.Click(X(1), Y(3));
        r.ui.KeyPress(Down);  // held: the press, then the view's repeat every frame
        for (int i = 0; i < 40; i++) r.Frame();
        r.ui.KeyRelease(Down);
        r.Frame();
        r.ui.KeyPress(Up);
        for (int i = 0; i < 40; i++) r.Frame();
        r.ui.KeyRelease(Up);
        r.Frame();
        r.Drag(X(1), Y(2), X(1), 200);  // past the box: the view follows the mouse
        EXPECT_GT(moved, 30);
    };
    {
        SCOPED_TRACE("text map");
        Session r;
        UITextMap map(UITextMap::ReadOnly, text, UITest::TextFormat(), r.box);
        run(r, map);
    }
    {
        SCOPED_TRACE("listing");
        Session r;
        UITextListing listing(UITest::TextFormat());
        listing.Set(text);
        run(r, listing);
    }
}

TEST(TextListing, EmptyAndOneLineTexts)
{
    for (const std::string& text :
         {std::string(), std::string("x"), std::string("\n"), std::string("\r\n\r")})
    {
        SCOPED_TRACE(testing::PrintToString(text));
        ExpectSame(text,
                   [](Session& r)
                   {
                       r.Click(X(1), Y(0));
                       r.Key(Right, false, true);
                       r.Key(Down);
                       r.Key(65, true);
                       r.Key(67, true);
                   });
    }
}

TEST(TextListing, SetKeepsTheTextAndOneRecordPerLine)
{
    UITest::UIHeadless ui{2};
    UITextListing listing(UITest::TextFormat());
    listing.Set("ab\r\ncd\ref\n");
    EXPECT_EQ(listing.GetText(), "ab\ncd\nef\n");
    EXPECT_EQ(listing.lineStarts, (std::vector<int64_t>{0, 3, 6, 9, 10}));
    EXPECT_EQ(listing.lineCount, 4);
    EXPECT_FLOAT_EQ(listing.contentWidth, 3 * UITest::GlyphAdvance);  // two letters and the break
    EXPECT_FLOAT_EQ(listing.contentHeight, 4 * UITest::FontSize);
}

// The scroll range without measuring every line: with every byte as wide as the letter a the
// line with the most records is the widest; a wider byte (the tab) makes every line count.
TEST(TextListing, TheScrollWidthIsTheWidestLine)
{
    UITest::UIHeadless ui{2};
    const float a = UITest::GlyphAdvance;
    struct Case
    {
        std::string text;
        float width;  // 0: only as the widest measured line
    } cases[] = {
        {"ab\nabcd\nabc", 5 * a},  // four letters and the break
        {"abc\nab", 4 * a},
        {"a\nabc", 3 * a},  // the last line has no break
        {"\n\n", a},
        {"", 0},
        {"abcdef\n\t\tx\nab", 0},  // fewer records, but wider
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.text));
        UITextListing listing(UITest::TextFormat());
        listing.Set(c.text);
        float widest = 0;
        for (int64_t l = 0; l < listing.lineCount; l++) widest = std::max(widest, listing.LineWidth(l));
        EXPECT_EQ(listing.contentWidth, widest);
        if (c.width > 0) EXPECT_FLOAT_EQ(listing.contentWidth, c.width);
    }
    UITextListing tabs(UITest::TextFormat());
    tabs.Set("abcdef\n\t\tx\nab");
    EXPECT_GT(tabs.contentWidth, 7 * a);
    EXPECT_EQ(tabs.contentWidth, tabs.LineWidth(1));
}

// Bytes of other widths are looked for as each text is taken: one listing given texts in turn
// measures each as a new listing would, and so it does after its font changes.
TEST(TextListing, EachTextIsMeasuredAnew)
{
    UITest::UIHeadless ui{2};
    UITextListing reused(UITest::TextFormat());
    for (const char* text :
         {"abcdef\n\t\tx\nab", "abcdef\nab", "\t\t\t\r\nab", "ab\r\nabcdef\r\n", "abcdef\n\t\tx"})
    {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        reused.Set(text);
        UITextListing fresh(UITest::TextFormat());
        fresh.Set(text);
        EXPECT_EQ(reused.contentWidth, fresh.contentWidth);
        float widest = 0;
        for (int64_t l = 0; l < fresh.lineCount; l++) widest = std::max(widest, fresh.LineWidth(l));
        EXPECT_EQ(fresh.contentWidth, widest);
    }
    UITextFormat larger = UITest::TextFormat();
    larger.fonts[0].scale *= 2.0f;
    reused.UpdateFormat(larger);
    float widest = 0;
    for (int64_t l = 0; l < reused.lineCount; l++) widest = std::max(widest, reused.LineWidth(l));
    EXPECT_EQ(reused.contentWidth, widest);
}

// Long texts are scanned in parts on the thread pool: lines, the longest line and the scroll
// width must come out as one thread finds them, wherever the parts happen to split.
TEST(TextListing, TextsScannedInPartsGiveTheSameLines)
{
    UITest::UIHeadless ui{2};
    std::string text;  // about 4 MB of lines of many lengths
    for (int i = 0; i < 120000; i++) text += std::string(size_t(i * 7919 % 61), 'x') + "\n";
    auto insertLine = [](std::string& s, size_t near, const std::string& line)
    { s.insert(s.find('\n', near) + 1, line); };
    const std::string longest = std::string(300, 'y') + "\n";
    std::string tie = text;  // two longest lines far apart: the first one counts
    insertLine(tie, tie.size() / 3, longest);
    insertLine(tie, 2 * tie.size() / 3, std::string(300, 'z') + "\n");
    std::string tabs = tie;  // fewer records, but the widest line
    insertLine(tabs, tabs.size() / 2, std::string(80, '\t') + "\n");
    std::string crlf;
    for (char c : tie) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    testing::internal::CaptureStdout();
    ch_ThreadPool pool(3);
    testing::internal::GetCapturedStdout();
    for (const std::string* variant : {&tie, &tabs, &crlf})
    {
        SetTPOOL(nullptr);
        UITextListing one(UITest::TextFormat());
        one.Set(*variant);
        SetTPOOL(&pool);
        UITextListing parts(UITest::TextFormat());
        parts.Set(*variant);
        SetTPOOL(nullptr);

        std::vector<int64_t> starts{0};
        for (size_t i = 0; i < one.text.size(); i++)
            if (one.text[i] == '\n') starts.push_back(int64_t(i) + 1);
        starts.push_back(int64_t(one.text.size()) + 1);
        EXPECT_EQ(one.lineStarts, starts);
        EXPECT_EQ(one.text.find(longest), size_t(one.LineFirst(one.longestLine)));

        EXPECT_EQ(parts.text, one.text);
        EXPECT_EQ(parts.lineStarts, one.lineStarts);
        EXPECT_EQ(parts.lineCount, one.lineCount);
        EXPECT_EQ(parts.longestLine, one.longestLine);
        EXPECT_EQ(parts.contentWidth, one.contentWidth);
    }
    // With every worker busy the calling thread scans the text alone.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::future<void>> busy;
    for (int i = 0; i < pool.GetNbThreads(); i++)
        busy.push_back(pool.PushJob([released] { released.wait(); }));
    while (pool.GetNbThreadsFree() > 0) std::this_thread::yield();
    SetTPOOL(&pool);
    UITextListing alone(UITest::TextFormat());
    alone.Set(tie);
    SetTPOOL(nullptr);
    release.set_value();
    for (auto& f : busy) f.get();
    UITextListing one(UITest::TextFormat());
    one.Set(tie);
    EXPECT_EQ(alone.lineStarts, one.lineStarts);
    EXPECT_EQ(alone.longestLine, one.longestLine);

    UITextListing wide(UITest::TextFormat());
    wide.Set(tabs);
    EXPECT_EQ(wide.contentWidth, wide.LineWidth(wide.LineOf(int64_t(tabs.find('\t')))));
}
