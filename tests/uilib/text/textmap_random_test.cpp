// Long random sessions of typing, editing keys, clicks, drags and resizes in every mode: the
// records, lines and carets must stay consistent (run under the sanitizers, this finds any
// index that slips past the text).
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

#include <random>

using namespace UILib;
using TM = UITextMap;

namespace
{

// Checks the invariants every edit must keep. The records end in one terminator record (ch 0,
// textIndex -1) at index maxI. The lines tile the records in order with no gap or overlap. Each
// record names its own line. Records that carry a text index number 0, 1, 2 and so on, and their
// count equals the text's length. Every selection lies within 0..maxI with start at or before end.
void CheckConsistent(const TM& m)
{
    ASSERT_FALSE(m.chars.empty());
    const TM::CharData& t = m.chars.back();
    ASSERT_EQ(t.ch, 0);
    ASSERT_EQ(t.textIndex, -1);
    ASSERT_EQ(m.maxI, (int)m.chars.size() - 1);
    ASSERT_EQ(m.lineCount, (int)m.lines.size());
    // next is the record index where line l must begin; text is the next text index expected.
    int next = 0, text = 0;
    for (int l = 0; l < m.lineCount; l++)
    {
        ASSERT_EQ(m.lines[l].first, next) << "line " << l;
        for (int i = next; i < next + m.lines[l].count; i++)
        {
            ASSERT_EQ(m.chars[i].line, l);
            if (m.chars[i].textIndex != -1) ASSERT_EQ(m.chars[i].textIndex, text++);
        }
        next += m.lines[l].count;
    }
    // The lines must cover every record, the terminator included.
    ASSERT_EQ(next, (int)m.chars.size());
    ASSERT_EQ((int)m.GetText().size(), text);
    for (const TM::SelectionData& s : m.selections)
    {
        ASSERT_GE(s.start, 0);
        ASSERT_LE(s.start, s.end);
        ASSERT_LE(s.end, m.maxI);
    }
}

TEST(TextMapRandom, SessionsKeepRecordsLinesAndCaretsConsistent)
{
    UITest::UIHeadless ui(2);
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;
    clipboard.Text = "pa\nste\r\n";
    clipboard.HasText = true;
    // A fixed seed makes each session repeat step for step, so a failing run can be replayed.
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    const char typed[] = "ab  c\n\t\"'()[]{}-.x\r";
    const int keys[] = {256, 257, 258, 259, 261, 262, 263, 264, 265,
                        268, 269, 'A', 'C', 'V', 'X', '/', '[', ']'};

    for (int mode = 0; mode <= 4; mode++)
    {
        for (int wrap = 0; wrap <= 2; wrap++)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " wrap " << wrap);
            UITextFormat format = UITest::TextFormat((UITextWrap)wrap);
            ImRect box(10, 10, 120, 90);
            TM m((unsigned char)mode, "start text\nwith\ttwo lines", format, box);
            m.nestChars = {'{', ':'};
            m.commentPrefix = "//";
            // History is recorded only in mode 2, the one mode whose undo and redo are checked
            // after the session.
            m.recordHistory = mode == 2;
            for (int step = 0; step < 600; step++)
            {
                bool ctrl = pick(4) == 0, shift = pick(3) == 0;
                UILibIS->Ctrl = ctrl;
                UILibIS->Shift = shift;
                switch (pick(8))
                {
                    case 0:
                    case 1:
                        ui.TypeChar((unsigned char)typed[pick(sizeof(typed) - 1)]);
                        break;
                    case 2:
                    case 3:
                        ui.KeyPress(keys[pick(sizeof(keys) / sizeof(keys[0]))]);
                        break;
                    case 4:
                        // The first pair may fall outside the text and may be reversed: with maxI
                        // 10, pick(18) - 4 gives -4..13. The consistency check then requires the
                        // map to have brought both ends into range.
                        m.SetSelection({{pick(m.maxI + 8) - 4, pick(m.maxI + 8) - 4},
                                        {pick(m.maxI + 1), pick(m.maxI + 1)}});
                        break;
                    case 5:
                        // The mouse ranges over x 5..134 and y 5..104, so it lands both inside and
                        // outside the box.
                        ui.MouseMove(5.0f + pick(130), 5.0f + pick(100));
                        if (pick(2))
                            ui.MouseDown(pick(3) == 0 ? 2 : 0);
                        else
                            ui.MouseUp(0), ui.MouseUp(2);
                        if (pick(6) == 0) UILibIS->DoubleClick = true;
                        break;
                    case 6:
                        // The box is resized to between 30 and 179 wide and 30 and 129 tall, and
                        // the wheel turns by -1, 0 or 1.
                        box = ImRect(10, 10, 30.0f + pick(150), 30.0f + pick(100));
                        ui.Wheel(pick(3) - 1.0f);
                        break;
                    default:
                        // Advancing 0 to 0.299 s at a time moves the caret through its blink
                        // phases.
                        clock.Advance(pick(300) / 1000.0);
                        break;
                }
                // Draw gets a copy because it can write the box back, as the auto-size test shows.
                ImRect b = box;
                ui.BeginFrame();
                // Focus is forced each frame so keys and typed characters always reach the map,
                // whatever the clicks did.
                m.focused = true;
                m.Draw(b, ImRect(0, 0, 200, 150));
                ui.EndFrame();
                ui.KeyRelease(0);
                CheckConsistent(m);
                // An ASSERT in CheckConsistent leaves only that helper, so the session stops here
                // at the first broken invariant.
                if (HasFatalFailure()) return;
            }
            if (mode == 2)
            {
                // More than 50 recorded steps out of 600 shows the session really edited the text.
                ASSERT_GT(m.undoHistory.size(), 50u) << "the session edited";
                const std::string edited = m.GetText();
                m.ExecuteUndoActions(m.undoHistory);
                CheckConsistent(m);
                if (wrap == 0)
                    EXPECT_EQ(m.GetText(), "start text\nwith\ttwo lines")
                        << "undoing every step restores the text";
                m.ExecuteDoActions(m.doHistory);
                CheckConsistent(m);
                if (wrap == 0)
                    EXPECT_EQ(m.GetText(), edited) << "redoing every step gives the edited text back";
            }
            // Modifiers and buttons are cleared so the next session starts from a neutral input
            // state.
            UILibIS->Ctrl = UILibIS->Shift = false;
            ui.MouseUp(0);
            ui.MouseUp(2);
        }
    }
}

}  // namespace
