// The edit-slider page: typed values, bounds and what counts as a number.
#include "blocks/PPGEditSlider.h"
#include "support/ColorPageFixture.h"
#include "uilib/UILibFormInputs.h"

using namespace Blocks;

namespace
{

// Fixture on the colour-page harness with a parent page and an edit-slider page. The page is bound
// by pointer to the five fields below, so tests read what the page wrote straight from them.
struct EditSlider : ColorPageFixture
{
    // The TypedFields cases start from these numbers. Each case inherits whatever the previous
    // case left here.
    float value = 0.25f, lo = 0, hi = 1;
    bool changed = false;
    // -1 means nothing was reported; the tests expect the opener tag 7 here exactly when changed
    // is set.
    int id = -1;

    // Opens the page inside one frame, then runs an empty frame before any test touches it.
    EditSlider()
    {
        Add("Parent", true, {100, 100}, {200, 150});
        Open();
        Frame();
    }
    void Open()
    {
        // OpenEditSliderPPG is called inside a frame; 7 is the opener tag that OnePagePerSuffix
        // reads back.
        Frame([&]
              { OpenEditSliderPPG(": Test", Index("Parent"), 7, W, H, &value, &lo, &hi, &changed, &id); });
    }
    // Reinterprets the page's last data entry as EditSliderPPGData with a C-style cast.
    EditSliderPPGData& Data() { return *(EditSliderPPGData*)pages[Index("Edit Slider")].data.back(); }
    // Field i is the labeled form item's child widget. In the cases, 0 edits the value, 1 the
    // lower bound and 2 the upper bound.
    ImRect Field(int i)
    {
        auto* field = static_cast<UILib::UIFormLabeledItem*>(pages[Index("Edit Slider")].form->items[i]);
        return Rect("Edit Slider", field->child);
    }
};

}  // namespace

TEST_F(EditSlider, TypedFields)
{
    struct Case
    {
        int field;
        std::string text;
        float value, lo, hi;
        bool changed;
        const char* shown;  // the field's text in the frame editing ended
    };
    // A one followed by 40 zeros, 1e40, lies above the largest float.
    const std::string huge = "1" + std::string(40, '0');
    // Cases run in order on shared state: after the third row, value is 2 and lo is -0.5, and
    // later rows expect both unchanged.
    for (const Case& c : {
             Case{0, "abc", 0.25f, 0, 1, false, ".25"},      // not a number: restored
             Case{1, "-.5", 0.25f, -0.5f, 1, false, "-.5"},  // a bound never sets the flag
             Case{0, "2", 2, -0.5f, 1, true, "2"},
             Case{0, "-.", 2, -0.5f, 1, false, "2"},  // a number to the test, not to the parser
             Case{0, "+5", 2, -0.5f, 1, false, "2"}, Case{2, "", 2, -0.5f, 1, false, "1"},  // empty
             Case{2, huge, 2, -0.5f, 1, false, "1"},                                        // beyond a float
             Case{2, "1.2.3", 2, -0.5f, 1, false, "1"},
             Case{2, "-3", 2, -0.5f, -3, false, "-3"},  // stored as typed, below the minimum
         })
    {
        // Only the flag and id are reset per case; value, lo and hi carry over.
        changed = false;
        id = -1;
        Retype(Field(c.field), c.text);
        // Editing the lower bound also checks that typing gave text-input focus under the page's
        // focus name.
        if (c.field == 1)
        {
            EXPECT_EQ(focus.GetFocusType(), FocusInput);
            EXPECT_EQ(focus.GetFocusName(), "EditSliderPPG");
        }
        // In the frame of the press, rejected text is replaced by the stored number's text, for
        // example "abc" back to ".25".
        ui.KeyPress(UILib::KeyEnter);
        Frame();
        EXPECT_EQ(Data().texts[c.field], c.shown) << c.text;
        // Values are compared only after the key is released, and every case expects the page to
        // have given up focus.
        ui.KeyRelease(UILib::KeyEnter);
        Frame();
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(lo, c.lo) << c.text;
        EXPECT_EQ(hi, c.hi) << c.text;
        EXPECT_EQ(changed, c.changed) << c.text;
        EXPECT_EQ(id, c.changed ? 7 : -1) << c.text;
        EXPECT_NE(focus.GetFocusName(), "EditSliderPPG");
    }
}

TEST_F(EditSlider, OnePagePerSuffix)
{
    Open();

    Frame();
    EXPECT_EQ(Names(), "Edit SliderParent");
    const PropertyPage& e = pages[Index("Edit Slider")];
    EXPECT_EQ(e.nameSuffix, ": Test");
    EXPECT_EQ(e.openerTag, 7);
    EXPECT_EQ(e.openerName, "Parent");
    EXPECT_EQ(e.minSize, glm::vec2(100, 50));

    // A pinned page survives the closing of unpinned pages: the opening itself replaces it.
    pages[Index("Edit Slider")].pinned = true;
    Open();
    Frame();
    EXPECT_EQ(Names(), "Edit SliderParent");
    EXPECT_FALSE(pages[Index("Edit Slider")].pinned);
    // A page for another slider stays.
    pages[Index("Edit Slider")].pinned = true;
    Frame([&] { OpenEditSliderPPG(": Other", Index("Parent"), 8, W, H, &value, &lo, &hi, &changed, &id); });
    Frame();
    std::vector<std::string> suffixes;
    for (const PropertyPage& p : pages)
        if (p.name == "Edit Slider") suffixes.push_back(p.nameSuffix);
    EXPECT_EQ(suffixes, (std::vector<std::string>{": Test", ": Other"}));
}

TEST(EditSliderNumbers, Parse)
{
    struct Case
    {
        const char* text;
        bool ok;
        float value;
    };
    for (const Case& c : {Case{"-.5", true, -0.5f}, Case{"3.", true, 3}, Case{"007", true, 7},
                          Case{"+5", false, 0}, Case{"-.", false, 0}, Case{".", false, 0},
                          Case{"1e3", false, 0}, Case{" 1", false, 0}, Case{"3.4e38", false, 0}})
    {
        float v = 0;
        EXPECT_EQ(ParseSliderNumber(c.text, v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
