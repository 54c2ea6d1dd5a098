// The test page: its console line for each component event, and its place in each mode.
#include <gtest/gtest.h>

#include <string>

#include "blocks/PPGSelectColor.h"
#include "blocks/TestPPG.h"
#include "support/ColorPageFixture.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormCombo.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormToggles.h"

namespace
{

// Opens the test page under the fixture's name and finds items of its form by type and drawing
// order.
struct TestPage : ColorPageFixture
{
    // Open, Page and Rect use this name; tests change it to open pages in other modes.
    std::string name = "Floating PPG #1";

    // Runs two frames after opening, before any item is looked up.
    void Open(int mode = Blocks::PageFloating)
    {
        Blocks::OpenTestPPG(name, mode);
        Frame();
        Frame();
    }
    // The page must be open; Index gives -1 otherwise.
    Blocks::PropertyPage& Page() { return pages[Index(name)]; }

    // The n-th item of a type anywhere in the page's form, in drawing order.
    static UILib::UIFormItem* Item(UILib::UIFormItem* node, int type, int& n)
    {
        // n is shared by reference and counts down over matches in pre-order, so n = 1 skips the
        // first match and returns the second; grids are not searched.
        if (node->itemType == type && n-- == 0) return node;
        std::vector<UILib::UIFormItem*> children;
        if (node->itemType == UILib::UIFormItemType_Form)
            children = static_cast<UILib::UIForm*>(node)->items;
        else if (auto* l = dynamic_cast<UILib::UIFormLabeledItem*>(node))
            children = {l->child};
        for (UILib::UIFormItem* c : children)
            if (UILib::UIFormItem* hit = Item(c, type, n)) return hit;
        return nullptr;
    }
    template <class T>
    T* Item(int type, int n = 0)
    {
        // A missing item fails the test but still returns null.
        T* item = static_cast<T*>(Item(Page().form, type, n));
        EXPECT_NE(item, nullptr) << type;
        return item;
    }
    using ColorPageFixture::Rect;
    ImRect Rect(const UILib::UIFormItem* item) { return Rect(name, item); }

    // What the page printed while `act` ran.
    template <class F>
    std::string Console(F&& act)
    {
        // Only output written while act runs is returned.
        testing::internal::CaptureStdout();
        act();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(TestPage, OpensCentredPinnedAndOnlyOnce)
{
    Open();
    ASSERT_EQ(pages.size(), 1u);
    // A fresh floating test page opens pinned, 400 by 500, centred in the 1280 by 800 display.
    EXPECT_TRUE(Page().pinned);
    EXPECT_EQ(Page().pos, glm::vec2((W - 400) / 2, (H - 500) / 2));
    EXPECT_EQ(Page().size, glm::vec2(400, 500));
    Page().pos = {60, 70};
    // Opening it again in another mode keeps the one page, its floating mode and the position it
    // was moved to.
    Open(Blocks::PageOverLeft);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Page().mode, Blocks::PageFloating);
    EXPECT_EQ(Page().pos, glm::vec2(60, 70));
    m.CloseAllPPGs();

    // Centred, but never nearer than 50 px to the window's top or left edge.
    const struct
    {
        ImVec2 display;
        glm::vec2 pos;
    } cases[] = {
        {{W, H}, {(W - 400) / 2, (H - 500) / 2}},
        {{420, 520}, {50, 50}},
        {{W, 520}, {(W - 400) / 2, 50}},
        {{420, H}, {50, (H - 500) / 2}},
    };
    for (const auto& c : cases)
    {
        // The lambda captures c by reference, so the display size is restored after the loop.
        m.displaySize = [&] { return c.display; };
        // The position is checked right after opening, with no frame in between.
        Blocks::OpenTestPPG(name, Blocks::PageFloating);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Page().pos, c.pos) << c.display.x << "x" << c.display.y;
        m.CloseAllPPGs();
    }
    m.displaySize = [] { return ImVec2(W, H); };
}

TEST_F(TestPage, CheckBoxPrintsEachToggle)
{
    Open();
    ImVec2 box = Rect(Item<UILib::UIFormCheckBox>(UILib::UIFormItemType_CheckBox)).GetCenter();
    EXPECT_EQ(Console([&] { Click(box); }), "Check box is: true\n");
    EXPECT_EQ(Console([&] { Click(box); }), "Check box is: false\n");
    // A frame with no click prints nothing.
    EXPECT_EQ(Console([&] { Frame(); }), "");
}

TEST_F(TestPage, ComboBoxPrintsItsClickAndTheChosenIndex)
{
    Open();
    auto* combo = Item<UILib::UIFormComboBox>(UILib::UIFormItemType_ComboBox);
    EXPECT_EQ(Console([&] { Click(Rect(combo).GetCenter()); }), "TestPPG: Combo box was clicked\n");
    ASSERT_TRUE(combo->comboState.IsOpen);
    const ImRect list = ui.ctx->DropDownRect;
    // Clicks 5 px into the third row of the open list, which is index 2.
    EXPECT_EQ(Console([&] { Click(ImVec2(list.GetCenter().x, list.Min.y + 2 * combo->rowHeight + 5)); }),
              "TestPPG: Combo box index changed to 2\n");
    EXPECT_EQ(combo->comboState.Selected, 2);
}

TEST_F(TestPage, TextInputPrintsAnEditThatChangedTheText)
{
    Open();
    ImRect r = Rect(Item<UILib::UIFormTextInput>(UILib::UIFormItemType_TextInput));
    // Typing prints nothing; only committing with Enter reports the text.
    EXPECT_EQ(Console([&] { Retype(r, "abc"); }), "");  // nothing else is reported while editing
    EXPECT_EQ(focus.GetFocusType(), Blocks::FocusInput);
    EXPECT_EQ(focus.GetFocusName(), "TestPPG_" + name);
    EXPECT_EQ(Console([&] { Key(UILib::KeyEnter); }), "TestPPG: Input exit focus change: abc\n");
    EXPECT_NE(focus.GetFocusType(), Blocks::FocusInput);
    // Focusing and committing again without changing the text prints nothing.
    EXPECT_EQ(Console(
                  [&]
                  {
                      Click(r.GetCenter());
                      Key(UILib::KeyEnter);
                  }),
              "");
}

TEST_F(TestPage, ChipSetToRedThroughTheSelectColourPage)
{
    Open();
    auto* chip = Item<UILib::UIFormButton>(UILib::UIFormItemType_Button);
    // The chip prints nothing itself; it opens the Select Color page with the chip's name as
    // suffix.
    EXPECT_EQ(Console([&] { Click(Rect(chip).GetCenter()); }), "");
    const int sel = Index("Select Color");
    ASSERT_GE(sel, 0);
    EXPECT_EQ(pages[sel].nameSuffix, ": Test Color Chip");
    Frame();
    // The last data entry of that page is taken as its colour data.
    auto* s = static_cast<Blocks::SelectColorPPGData*>(pages[sel].data.back());
    Retype(Rect("Select Color", s->codeInput), "ff0000");
    EXPECT_EQ(Console(
                  [&]
                  {
                      Key(UILib::KeyEnter);
                      // The chip's line appears once the code is committed and a frame has run.
                      Frame();
                  }),
              "TestPPG: Color chip change to FF0000\n");
    EXPECT_EQ(chip->normalFormat.fillColor, 0xFF0000);
}

TEST_F(TestPage, DraggingTheHeightSliderPrintsItOnEveryFrame)
{
    Open();
    ImRect r = Rect(Item<UILib::UIFormLabeledSlider>(UILib::UIFormItemType_LabeledSlider, 1));
    std::string out = Console(
        [&]
        {
            // The press is 30 px into the slider and moves its knob there.
            Press(r.Min.x + 30, r.GetCenter().y);
            for (int i = 1; i <= 3; i++)
            {
                ui.MouseMove(r.Min.x + 30 + 10 * i, r.GetCenter().y);
                Frame();
            }
        });
    // The press jumps the knob to the mouse: four frames of the drag, four lines.
    std::string line = "TestPPG: Slider 1 was changed\n";
    EXPECT_EQ(out, line + line + line + line);
    // Releasing ends the drag without another line.
    EXPECT_EQ(Console([&] { Release(); }), "");
}

TEST_F(TestPage, SliderValueLabelOpensItsEditPage)
{
    Open();
    for (int i : {0, 1})
    {
        ImRect r = Rect(Item<UILib::UIFormLabeledSlider>(UILib::UIFormItemType_LabeledSlider, i));
        // Clicks 4 px inside the right edge, on the value label rather than the track.
        EXPECT_EQ(Console([&] { Click(ImVec2(r.Max.x - 4, r.GetCenter().y)); }), "");
        Frame();
        const int e = Index("Edit Slider");
        ASSERT_GE(e, 0);
        EXPECT_EQ(pages[e].nameSuffix, i == 0 ? ": Width" : ": Height");
    }
}

// A sub-page edits the test page's own data: it never outlives the page.
TEST_F(TestPage, SubPagesCloseWithThePage)
{
    Open();
    Click(Rect(Item<UILib::UIFormButton>(UILib::UIFormItemType_Button)).GetCenter());
    pages[Index("Select Color")].pinned = true;  // else the next sub-page closes it
    ImRect r = Rect(Item<UILib::UIFormLabeledSlider>(UILib::UIFormItemType_LabeledSlider, 0));
    Click(ImVec2(r.Max.x - 4, r.GetCenter().y));
    Frame();
    EXPECT_EQ(pages.size(), 3u) << Names();
    const Blocks::PropertyPage& p = Page();
    // 10 px in from the top-right corner.
    Click(ImVec2(p.pos.x + p.size.x - 10, p.pos.y + 10));  // its close icon
    Frame();
    // Closing the test page also removes both of its sub-pages.
    EXPECT_TRUE(pages.empty()) << Names();
}

TEST_F(TestPage, UnderlayPageHasNoTitleStripAndItsFormStartsAtTheTop)
{
    const struct
    {
        int mode;
        float top;
    } cases[] = {{Blocks::PageFloating, 20}, {Blocks::PageFill, 0}, {Blocks::PageOverLeft, 20}};
    for (auto c : cases)
    {
        // A distinct name per mode gives each case its own page.
        name = "Page " + std::to_string(c.mode);
        Open(c.mode);
        EXPECT_EQ(Page().showTitle, c.top > 0) << c.mode;
        EXPECT_EQ(Page().paneName, "Overlay");
        // The check box answers where the form lies: right below the strip, or at the top edge.
        auto* box = Item<UILib::UIFormCheckBox>(UILib::UIFormItemType_CheckBox);
        ImRect r;
        // Uses Find with the case's offset, because Rect assumes a 20 px strip.
        ASSERT_TRUE(Find(Page().form, box, {Page().pos.x, Page().pos.y + c.top}, r));
        EXPECT_EQ(Console([&] { Click(r.GetCenter()); }), "Check box is: true\n") << c.mode;
        // The page is removed before the next case opens another.
        m.RemovePPG(Index(name));
        Frame();
    }
}

}  // namespace
