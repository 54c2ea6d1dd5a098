/*
 * Drives the form text inputs through a page helper that clicks, types and presses keys, and
 * checks when edited text is written back to the caller's string. A text input keeps typed text in
 * its own text map until a commit (Enter, Tab, a press elsewhere, a right click), while Escape
 * reverts it; a multi-line text-map input instead keeps focus on outside presses and commits on
 * Escape. Masked display, paragraph inputs, the single-line kind that edits through the context's
 * text input, and releasing that input when its field is destroyed are covered too.
 */
#include "support/DrawnText.h"
#include "support/form_page.h"

#include "uilib/UILibFormInputs.h"
#include "uilib/UILibInput.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::FormPage;

namespace
{

// Two 20-pixel text inputs stacked at y 0 and 20.
struct TwoInputs : FormPage
{
    std::string a, b;
    UIFormTextInput* first = nullptr;
    UIFormTextInput* second = nullptr;

    // Heights are set before the first frame so that clicks at y 10 land in the first field and at
    // y 30 in the second.
    TwoInputs()
    {
        first = form.AddTextInput(a);
        second = form.AddTextInput(b);
        first->height = second->height = "20";
        Frame();
    }
    void ClickFirst() { Click(50, 10); }
    void ClickSecond() { Click(50, 30); }
};

}  // namespace

TEST(UIFormTextInput, TypedTextIsUncommittedUntilEnter)
{
    TwoInputs p;
    p.ClickFirst();
    ASSERT_TRUE(p.first->focused);
    p.Type("abc");
    EXPECT_EQ(p.first->textMap.GetText(), "abc");
    // Typing changes only the field's own text; the bound string keeps its old value until Enter.
    EXPECT_EQ(p.a, "");
    p.Press(KeyEnter);
    EXPECT_EQ(p.a, "abc");
    EXPECT_FALSE(p.first->focused);
    // Enter both commits and ends focus, leaving the form with no focused child.
    EXPECT_EQ(p.form.focusIndex, -1);
}

TEST(UIFormTextInput, EscapeRestoresTheString)
{
    TwoInputs p;
    p.a = "keep";
    // This frame lets the unfocused field pick up the program's value before editing starts.
    p.Frame();
    p.ClickFirst();
    p.Type("xyz");
    p.Press(KeyEscape);
    EXPECT_EQ(p.a, "keep");
    EXPECT_EQ(p.first->textMap.GetText(), "keep");
    EXPECT_FALSE(p.first->focused);
    EXPECT_FALSE(p.form.GetFocus());
}

TEST(UIFormTextInput, ProgramChangesShowWhileUnfocusedOnly)
{
    TwoInputs p;
    p.a = "x";
    p.Frame();
    EXPECT_EQ(p.first->textMap.GetText(), "x");

    p.ClickFirst();
    p.a = "y";
    p.Frame();
    // While focused, the field does not re-read the bound string, so its text still shows x.
    EXPECT_EQ(p.first->textMap.GetText(), "x");  // editing: left alone
    p.Press(KeyEnter);
    EXPECT_EQ(p.a, "x");  // the commit overwrites the program's change
}

TEST(UIFormTextInput, PressesOutsideCommitTheFocusedFieldOnly)
{
    TwoInputs p;
    p.ClickFirst();
    p.Type("one");
    p.ClickSecond();  // commits the first
    EXPECT_EQ(p.a, "one");
    EXPECT_TRUE(p.second->focused);

    // The program replaces the unfocused field's string: neither a press elsewhere nor a
    // commit offered to the unfocused field writes the old text back.
    p.a = "program";
    p.Click(150, 150);
    EXPECT_EQ(p.a, "program");
    p.a = "again";
    // Stepping focus and then offering Enter to the unfocused first field must not commit its old
    // text.
    p.first->SetNextFocus(UIFocusForward, false);
    p.first->EnterKeyFocus();
    EXPECT_EQ(p.a, "again");
}

TEST(UIFormTextInput, RightClickInsideAndTabCommit)
{
    TwoInputs p;
    p.ClickFirst();
    p.Type("r");
    // The extra argument 1 makes a right click; inside the focused field it still commits and ends
    // focus.
    p.Click(50, 10, 1);
    EXPECT_EQ(p.a, "r");
    EXPECT_FALSE(p.first->focused);

    p.ClickFirst();
    p.Type("t");
    p.Press(KeyTab);
    // The field comes back holding the committed r, so typing appends and Tab commits rt while
    // moving focus on.
    EXPECT_EQ(p.a, "rt");
    EXPECT_TRUE(p.second->focused);
}

TEST(UIFormTextInput, MaskedFieldMeasuresTheUnmaskedText)
{
    TwoInputs p;
    p.a = "abc";
    p.first->inputKind = UIFormInput_Masked;
    p.Frame();
    // The natural width counts the three real glyphs while the drawing shows asterisks; switching
    // back to plain draws the text itself.
    EXPECT_EQ(p.first->GetAutoDim().x, 3 * UITest::GlyphAdvance);
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "***");
    p.first->inputKind = UIFormInput_Plain;
    p.Frame();
    EXPECT_EQ(UITest::DrawnText(p.ui, 0), "abc");
}

TEST(UIFormParagraphInput, EnterEndsReadOnlyFocusAndBreaksEditableLines)
{
    FormPage p;
    UIFormParagraphInput* view = p.form.AddParagraphInput("text", true, UITextWrap_None);
    UIFormParagraphInput* edit = p.form.AddParagraphInput("", false, UITextWrap_None);
    EXPECT_EQ(view->GetAutoDim(), glm::vec2(100, 20));
    // Both paragraph inputs were registered as wheel receivers, at indices 0 and 1.
    EXPECT_EQ(p.form.wheelReceivers, (std::vector<int32_t>{0, 1}));
    view->height = edit->height = "40";
    p.Frame();

    // With both 40 high, the view spans y 0 to 40 and the editor y 40 to 80, so these clicks hit
    // the middle of each.
    p.Click(50, 20);
    ASSERT_TRUE(view->focused);
    p.Press(KeyEnter);
    EXPECT_FALSE(view->focused);

    p.Click(50, 60);
    ASSERT_TRUE(edit->focused);
    p.Type("a");
    // In an editable paragraph Enter inserts a line break and keeps focus; in the read-only one it
    // ended focus.
    p.Press(KeyEnter);
    p.Type("b");
    EXPECT_TRUE(edit->focused);
    EXPECT_EQ(edit->textMap.GetText(), "a\nb");
}

TEST(UIFormTextMapInput, MultiLineKeepsFocusOutsideAndEscapeCommits)
{
    FormPage p;
    std::string text;
    UIFormTextMapInput* input = p.form.AddTextMapInput(text, UITextMap::MultiLine);
    input->height = "40";
    p.Frame();
    p.Click(50, 20);
    p.Type("ab");
    // A press outside a multi-line input neither ends focus nor commits; Escape then commits,
    // unlike the text input, where it reverts.
    p.Click(150, 150);
    EXPECT_TRUE(input->focused);
    EXPECT_EQ(text, "");
    p.Press(KeyEscape);
    EXPECT_FALSE(input->focused);
    EXPECT_EQ(text, "ab");
}

TEST(UIFormTextMapInput, SingleLineCommitsOnlyItsOwnEdit)
{
    FormPage p;
    std::string text = "old";
    UIFormTextMapInput* input = p.form.AddTextMapInput(text, UITextMap::SingleLine);
    input->height = "20";
    p.Frame();

    // Unfocused, the field never re-reads the string; a press elsewhere must not write its
    // stale text over the program's.
    text = "program";
    p.Click(150, 150);
    EXPECT_EQ(text, "program");

    p.Click(50, 10);
    p.Type("!");
    p.Press(KeyEscape);
    EXPECT_EQ(text, "program");
    EXPECT_EQ(input->textMap.GetText(), "program");  // Escape re-reads the string

    p.Click(50, 10);
    p.Type("?");
    // A press outside a focused single-line text-map input commits its edit, question mark
    // included, and ends focus.
    p.Click(150, 150);
    EXPECT_FALSE(input->focused);
    EXPECT_EQ(text, input->textMap.GetText());
    EXPECT_NE(text.find('?'), std::string::npos);
}

TEST(UIFormTextInput, SingleLineKindEditsThroughTheContextInput)
{
    TwoInputs p;
    p.a = "abc";
    p.first->inputKind = UIFormInput_SingleLine;
    p.Frame();
    p.ClickFirst();
    ASSERT_TRUE(p.first->focused);
    // Focusing this kind hands the bound string to the context's text input, whose handle is the
    // string's address; the field reports one overlay rectangle, the box inside its inset.
    EXPECT_EQ(UIInputTextGetFocusHandle(), &p.a);
    ASSERT_EQ(p.first->GetOverlayRects().size(), 1u);
    EXPECT_EQ(p.first->GetOverlayRects()[0].Min.x, 5);  // the text box, inside the inset
    // Whatever the context's input string holds when Enter is pressed is written to the bound
    // string and the field's text, and the context handle is released.
    UILibCTX->InputString = "typed";
    p.Press(KeyEnter);
    EXPECT_EQ(p.a, "typed");
    EXPECT_EQ(p.first->textMap.GetText(), "typed");
    EXPECT_EQ(UIInputTextGetFocusHandle(), nullptr);
}

TEST(UIFormTextInput, DestroyedWhileEditingReleasesTheContextInput)
{
    UITest::UIHeadless ui;
    std::string value;
    {
        UIForm form("", UIFormFlow_TopDown, 0);
        UIFormTextInput* input = form.AddTextInput(value);
        input->inputKind = UIFormInput_SingleLine;
        input->height = "20";
        ui.MouseMove(50, 10);
        ui.MouseDown();
        // The button is down before this frame so the press is seen on it and focuses the field.
        ui.Frame([&] { form.UpdateDim(200, 200), form.Draw(0, 0, false); });
        ASSERT_EQ(UIInputTextGetFocusHandle(), &value);
        input->ExitFocus = [](bool) { return false; };  // refuses to let go
    }
    // The input must not keep hooks or a string of the destroyed field.
    EXPECT_EQ(UIInputTextGetFocusHandle(), nullptr);
    EXPECT_EQ(UILibCTX->InputExit, nullptr);
}
