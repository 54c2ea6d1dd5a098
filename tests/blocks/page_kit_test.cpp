// The page component kit on a page of its own: chips, slider sets, the text input and the
// highlight options, with the sub-pages their checks open.
#include "blocks/PPGContent.h"
#include "blocks/PPGEditSlider.h"
#include "blocks/PPGSelectColor.h"
#include "blocks/PageKit.h"
#include "support/ColorPageFixture.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibShapes.h"

#include <memory>

using namespace Blocks;

namespace
{

// Everything the kit offers, on one form; events[] gets one line per frame that reported.
struct Kit
{
    LabeledTextInput input;
    std::string text = "start";
    ColorChip chip;
    int chipColour = WhiteColor;
    std::string chipSuffix = "Test Chip";
    LabeledColorChip named;
    int namedColour = 0x123456;
    LabeledSliderSet sliders;
    float values[3] = {10, 20, 30};
    ChipWithSliders pair;
    int pairColour = 0x00FF00;
    float pairValue = 1;
    HighlightColorData highlight;
    int on = 1;
    int glow = NoColor;
    float alpha = 0.5f;
    UILib::UIFormLabeledCheckBox* onBox = nullptr;
    std::vector<std::string> events;
};

void InitKit(PropertyPage& page)
{
    Kit& k = *(Kit*)page.data[0];
    UILib::UIForm* f = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    f->scrollable = false;
    k.input.MakeInput(f, k.text, "Text: ", "4");
    k.chip.MakeColorChip(f, &k.chipColour, "40", "22");
    k.named.MakeColorChip(f, &k.namedColour, "Fill", "30", "20");
    k.sliders.MakeSlider(f, "Width", k.values[0], {0, 100}, "");
    k.sliders.MakeSlider(f, "Height", k.values[1], {0, 100}, "6");
    k.sliders.MakeSlider(f, "Depth", k.values[2], {0, 100}, "");
    k.pair.chip.MakeColorChip(f, &k.pairColour, "Tint", "30", "20");
    k.pair.sliders.MakeSlider(f, "Level", k.pairValue, {0, 2}, "");
    k.highlight.label = "Highlight";
    const size_t box = f->items.size();
    k.highlight.AddHighlightOptions(f, &k.on, &k.glow, {{"Alpha", &k.alpha, {0, 1}}});
    k.onBox = static_cast<UILib::UIFormLabeledCheckBox*>(f->items[box]);
}

// One event a frame, the first check that reports; the page is stale once a check opened one.
void DrawKit(PropertyPage& page, float, float)
{
    if (!page.form) return;
    Kit& k = *(Kit*)page.data[0];
    DrawPPGForm(page);
    bool changed = false;
    int event = HighlightNone;
    if (k.input.CheckEvents(page, changed))
    {
        if (!*k.input.editing) k.events.push_back((changed ? "input " : "input undone ") + k.text);
        return;
    }
    if (k.chip.CheckEvents(page, changed, k.chipSuffix, 3))
        k.events.push_back(changed ? "chip colour" : "chip click");
    else if (k.named.CheckEvents(page, "Pre", 4))
        k.events.push_back("named click");
    else if (k.sliders.CheckEvents(page, changed, "Size", 5))
        k.events.push_back(changed ? "slider " + std::to_string(k.sliders.lastChanged) : "slider label");
    else if (k.pair.CheckAllEvents(page, changed, "Pair"))
        k.events.push_back(changed ? "pair slider" : "pair open");
    else if (k.highlight.CheckAllEvents(page, event, "Glow"))
        k.events.push_back("highlight " + std::to_string(event));
}

void ExitKit(PropertyPage& page)
{
    page.DeletePPGForm();
    delete (Kit*)page.data[0];
    page.data.clear();
}

constexpr ImU32 Rgb(int c) { return IM_COL32((c >> 16) & 255, (c >> 8) & 255, c & 255, 255); }

struct PageKit : ColorPageFixture
{
    Kit* k = new Kit;

    PageKit()
    {
        PropertyPage* p = m.AddPPG("Kit", true, {60, 20}, {400, 760});
        p->data.push_back(k);
        p->InitFunction = InitKit;
        p->DrawFunction = DrawKit;
        p->ExitFunction = ExitKit;
        Frame();
        Frame();
        k->events.clear();
    }
    ImRect Item(const UILib::UIFormItem* item) { return Rect("Kit", item); }
    ImVec2 ValueLabel(const UILib::UIFormLabeledSlider* s)
    {
        ImRect r = Item(s);
        return ImVec2(r.Max.x - 4, r.GetCenter().y);
    }
    // Vertices of an opaque colour drawn inside r (grown by 2 for outlines) in the last frame.
    int Drawn(ImRect r, int colour)
    {
        r.Expand(2);
        int n = 0;
        for (const ImDrawVert& v : ui.DrawList()->VtxBuffer) n += v.col == Rgb(colour) && r.Contains(v.pos);
        return n;
    }
    // Whether a triangle with a vertex of that colour covers p.
    bool Covers(ImVec2 p, int colour)
    {
        const ImDrawList& dl = *ui.DrawList();
        for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3)
        {
            const ImDrawVert &a = dl.VtxBuffer[dl.IdxBuffer[i]], &b = dl.VtxBuffer[dl.IdxBuffer[i + 1]],
                             &c = dl.VtxBuffer[dl.IdxBuffer[i + 2]];
            if (a.col != Rgb(colour) && b.col != Rgb(colour) && c.col != Rgb(colour)) continue;
            if (ImTriangleContainsPoint(a.pos, b.pos, c.pos, p)) return true;
        }
        return false;
    }
    int CountPages(const std::string& name) const
    {
        int n = 0;
        for (const PropertyPage& p : pages) n += p.name == name;
        return n;
    }
    std::vector<std::string> Events()
    {
        std::vector<std::string> e = std::move(k->events);
        k->events.clear();
        return e;
    }
    using Lines = std::vector<std::string>;
};

}  // namespace

// A white chip shows a grey outline; another colour drops it on the next check, which reports
// the change once; white brings it back.
TEST_F(PageKit, WhiteChipOutline)
{
    UILib::UIFormButton* chip = k->chip.button;
    EXPECT_EQ(chip->normalFormat.outlineWidth, 1.0f);
    EXPECT_GT(Drawn(Item(chip), 0xB5B6B7), 0);

    k->chipColour = 0xFF0000;
    Frame();
    EXPECT_EQ(Events(), Lines{"chip colour"});
    EXPECT_EQ(chip->normalFormat.fillColor, 0xFF0000);
    EXPECT_LT(chip->normalFormat.outlineWidth, 0);
    Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Drawn(Item(chip), 0xB5B6B7), 0);
    EXPECT_GT(Drawn(Item(chip), 0xFF0000), 0);

    k->chipColour = WhiteColor;
    Frame();
    Frame();
    EXPECT_EQ(Events(), Lines{"chip colour"});
    EXPECT_GT(Drawn(Item(chip), 0xB5B6B7), 0);
}

// The labeled chip's check reports clicks only: a colour changed elsewhere waits for SyncColor.
TEST_F(PageKit, LabeledChipSyncsOnRequest)
{
    k->namedColour = WhiteColor;
    Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(k->named.button->control.normalFormat.fillColor, 0x123456);
    EXPECT_TRUE(k->named.SyncColor());
    EXPECT_EQ(k->named.button->control.normalFormat.outlineWidth, 1.0f);
    EXPECT_FALSE(k->named.SyncColor());

    // The chip with sliders re-reads its colour silently.
    k->pairColour = 0x0000FF;
    Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(k->pair.chip.button->control.normalFormat.fillColor, 0x0000FF);
}

// Each chip opens one "Select Color" beside the page on its own colour, with its title suffix
// and tag; the opener's changed flag stays clear.
TEST_F(PageKit, ChipClickOpensSelectColor)
{
    struct Case
    {
        const char* what;
        std::string suffix;
        const UILib::UIFormItem* chip;
        int* colour;
        int tag;
        const char* event;
    };
    for (const Case& c : {
             Case{"chip", ": Test Chip", k->chip.button, &k->chipColour, 3, "chip click"},
             Case{"named", ": Pre Fill", &k->named.button->control, &k->namedColour, 4, "named click"},
             Case{"pair", ": Pair Tint", &k->pair.chip.button->control, &k->pairColour, 0, "pair open"},
             Case{"highlight", ": Glow", k->highlight.chip, &k->glow, 0, "highlight 0"},
         })
    {
        Click(Item(c.chip).GetCenter());
        EXPECT_EQ(Events(), Lines{c.event}) << c.what;
        ASSERT_EQ(CountPages("Select Color"), 1) << c.what;
        const PropertyPage& s = pages[Index("Select Color")];
        EXPECT_EQ(s.nameSuffix, c.suffix) << c.what;
        EXPECT_EQ(s.openerTag, c.tag) << c.what;
        ASSERT_FALSE(s.data.empty());
        EXPECT_EQ(s.data[0], c.colour) << c.what;
        EXPECT_EQ(s.minSize, glm::vec2(270, 180));
        EXPECT_EQ(s.pos.x, 60 + 400 + 10) << c.what;  // beside the page, on the wider side
    }

    // A chip without a suffix gives its page no suffix.
    k->chipSuffix = "";
    Click(Item(k->chip.button).GetCenter());
    EXPECT_EQ(pages[Index("Select Color")].nameSuffix, "");
}

// The colour set on the select-colour page reaches the chip and is reported as a change.
TEST_F(PageKit, ColorFromTheSubPage)
{
    Click(Item(k->chip.button).GetCenter());
    Frame();
    auto* s = (SelectColorPPGData*)pages[Index("Select Color")].data.back();
    Retype(Rect("Select Color", s->codeInput), "ff0000");
    Events();
    Key(UILib::KeyEnter);
    EXPECT_EQ(k->chipColour, 0xFF0000);
    EXPECT_EQ(Events(), Lines{"chip colour"});
    EXPECT_EQ(k->chip.button->normalFormat.fillColor, 0xFF0000);
}

// Every frame of a drag of slider 2 reports it; the release frame does not.
TEST_F(PageKit, SliderDragReportsEveryFrame)
{
    ImRect r = Item(k->sliders.sliders[2]);
    Press(r.Min.x + 10, r.GetCenter().y);
    for (float x = r.Min.x + 20; x < r.Min.x + 60; x += 10)
    {
        EXPECT_EQ(k->sliders.CheckSlidersChange(), 2);
        ui.MouseMove(x, r.GetCenter().y);
        Frame();
        EXPECT_EQ(k->sliders.lastChanged, 2);
    }
    EXPECT_EQ(Events(), Lines(5, "slider 2"));
    EXPECT_NE(k->values[2], 30);
    Release();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(k->sliders.lastChanged, -1);
    EXPECT_EQ(k->sliders.CheckSlidersChange(), -1);
}

// A value label opens one "Edit Slider" for its own slider; another label replaces it.
TEST_F(PageKit, ValueLabelOpensEditSlider)
{
    struct Case
    {
        UILib::UIFormLabeledSlider* slider;
        float* value;
        const char* suffix;
        int tag;
    };
    for (const Case& c : {Case{k->sliders.sliders[2], &k->values[2], ": Size Depth", 5},
                          Case{k->sliders.sliders[0], &k->values[0], ": Size Width", 5},
                          Case{k->pair.sliders.sliders[0], &k->pairValue, ": Pair Level", 0},
                          Case{k->highlight.sliders.sliders[0], &k->alpha, ": Alpha", 0}})
    {
        Click(ValueLabel(c.slider));
        Frame();
        ASSERT_EQ(CountPages("Edit Slider"), 1) << c.suffix;
        const PropertyPage& e = pages[Index("Edit Slider")];
        EXPECT_EQ(e.nameSuffix, c.suffix);
        EXPECT_EQ(e.openerTag, c.tag) << c.suffix;
        EXPECT_EQ(e.openerName, "Kit");
        EXPECT_EQ(((EditSliderPPGData*)e.data.back())->values[0], c.value) << c.suffix;
    }
    Lines opened = Events();
    EXPECT_EQ(opened.front(), "slider label");
    EXPECT_EQ(opened.back(), "highlight 0");
}

// Ending an edit without a change reports nothing; a new text is committed, or undone by a
// validator that refuses it.
TEST_F(PageKit, TextInputCommitsWhenEditingEnds)
{
    ImRect field = Item(&k->input.item->control);
    Click(field.GetCenter());
    EXPECT_TRUE(*k->input.editing);
    Key(UILib::KeyEnter);
    EXPECT_FALSE(*k->input.editing);
    EXPECT_TRUE(Events().empty());

    Retype(field, "hello");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(k->input.saved, "start");
    Key(UILib::KeyEnter);
    EXPECT_EQ(Events(), Lines{"input hello"});
    EXPECT_EQ(k->input.saved, "hello");

    std::vector<std::string> seen;
    k->input.TextFunc = [&](std::string& old, std::string& now)
    {
        seen = {old, now};
        return now.size() < 4;
    };
    Retype(field, "toolong");
    Key(UILib::KeyEnter);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello", "toolong"}));
    EXPECT_EQ(Events(), Lines{"input undone hello"});
    EXPECT_EQ(k->text, "hello");
    EXPECT_EQ(k->input.saved, "hello");

    Retype(field, "ok");
    Key(UILib::KeyEnter);
    EXPECT_EQ(Events(), Lines{"input ok"});

    k->input.TextFunc = nullptr;  // no validator: every text is accepted
    Retype(field, "free text");
    Key(UILib::KeyEnter);
    EXPECT_EQ(Events(), Lines{"input free text"});
}

// Off: the binding reads 0, the sliders ignore the mouse, the chip loses its hover outline and
// its clicks; on again restores all of it.
TEST_F(PageKit, HighlightOnOff)
{
    HighlightColorData& h = k->highlight;
    ImRect box = Item(&k->onBox->control), chip = Item(h.chip), slider = Item(h.sliders.sliders[0]);
    EXPECT_TRUE(h.enabled);
    EXPECT_FALSE(h.sliders.inactive);
    EXPECT_EQ(h.chip->hoverFormat.outlineWidth, 4.0f);

    Click(box.GetCenter());
    EXPECT_EQ(Events(), Lines{"highlight 1"});
    EXPECT_EQ(k->on, 0);
    EXPECT_TRUE(h.sliders.inactive);
    EXPECT_LT(h.chip->hoverFormat.outlineWidth, 0);
    EXPECT_LT(h.chip->pressedFormat.outlineWidth, 0);

    Press(slider.Min.x + 5, slider.GetCenter().y);
    ui.MouseMove(slider.Min.x + 60, slider.GetCenter().y);
    Frame();
    Release();
    EXPECT_EQ(k->alpha, 0.5f);
    Click(chip.GetCenter());
    EXPECT_EQ(CountPages("Select Color"), 0);
    ui.MouseMove(chip.GetCenter().x, chip.GetCenter().y);
    Frame();
    EXPECT_EQ(Drawn(chip, 0xBCBCBC), 0);
    EXPECT_TRUE(Events().empty());

    Click(box.GetCenter());
    EXPECT_EQ(Events(), Lines{"highlight 1"});
    EXPECT_EQ(k->on, 1);
    EXPECT_FALSE(h.sliders.inactive);
    ui.MouseMove(chip.GetCenter().x, chip.GetCenter().y);
    Frame();
    EXPECT_GT(Drawn(chip, 0xBCBCBC), 0);

    Press(slider.Min.x + 5, slider.GetCenter().y);
    EXPECT_EQ(Events(), Lines{"highlight 3"});
    Release();
    EXPECT_NE(k->alpha, 0.5f);
}

// No colour: the chip draws a crossed box; a colour replaces it and is reported.
TEST_F(PageKit, HighlightWithoutColour)
{
    ImRect chip = Item(k->highlight.chip);
    EXPECT_GT(Drawn(chip, 0xB5B6B7), 0);
    EXPECT_TRUE(Covers(chip.GetCenter(), 0xB5B6B7));

    k->glow = 0x336699;
    Frame();
    EXPECT_EQ(Events(), Lines{"highlight 2"});
    Frame();
    EXPECT_FALSE(Covers(chip.GetCenter(), 0xB5B6B7));
    EXPECT_TRUE(Covers(chip.GetCenter(), 0x336699));
}

// The sub-pages of chips and sliders edit what the page owns: they close with it, before its
// data goes, and nothing touches the freed items afterwards (run under the sanitizer build).
TEST_F(PageKit, SubPagesCloseWithTheirOpener)
{
    Click(Item(k->chip.button).GetCenter());
    pages[Index("Select Color")].pinned = true;
    Click(ValueLabel(k->sliders.sliders[1]));
    Frame();
    ASSERT_EQ(Names(), "Select ColorEdit SliderKit");
    EXPECT_EQ(pages[Index("Kit")].children.size(), 2u);

    // The edit page busy: one of its fields in focus.
    auto* e = static_cast<UILib::UIFormLabeledItem*>(pages[Index("Edit Slider")].form->items[0]);
    Click(Rect("Edit Slider", e->child).GetCenter());
    const PropertyPage& kit = pages[Index("Kit")];
    Click(ImVec2(kit.pos.x + kit.size.x - 10, kit.pos.y + 10));
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_TRUE(pages.empty()) << Names();
}

// Checks report nothing once the page's form is gone, and unbound values are never touched.
TEST_F(PageKit, GoneFormAndMissingBindings)
{
    PropertyPage& page = pages[Index("Kit")];
    k->chip.clicked = k->named.clicked = true;
    *k->sliders.dragging[0] = true;
    page.DeletePPGForm();
    bool changed = false;
    int event = -1;
    EXPECT_FALSE(k->chip.CheckEvents(page, changed, "", 0));
    EXPECT_FALSE(k->named.CheckEvents(page, "", 0));
    EXPECT_FALSE(k->sliders.CheckEvents(page, changed, "", 0));
    EXPECT_FALSE(k->pair.CheckAllEvents(page, changed, ""));
    EXPECT_FALSE(k->input.CheckEvents(page, changed));
    EXPECT_FALSE(k->highlight.CheckAllEvents(page, event, ""));
    EXPECT_FALSE(changed);
    EXPECT_EQ(event, HighlightNone);
    EXPECT_EQ(pages.size(), 1u);

    // Components built without a colour or an on/off binding, on a new form of the page.
    page.DrawFunction = [](PropertyPage& p, float, float) { DrawPPGForm(p); };
    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    ColorChip chip;
    chip.MakeColorChip(form, nullptr, "10", "10");
    EXPECT_EQ(chip.button->normalFormat.fillColor, NoColor);
    EXPECT_FALSE(chip.SyncColor());
    HighlightColorData h;
    h.AddHighlightOptions(form, nullptr, nullptr, {{"Unbound", nullptr, {0, 1}}});
    EXPECT_FALSE(h.enabled);
    EXPECT_TRUE(h.sliders.sliders.empty());
    Frame(
        [&]
        {
            chip.clicked = true;
            EXPECT_FALSE(chip.CheckEvents(pages[0], changed, "", 0));
            h.enabled = true;
            EXPECT_TRUE(h.CheckAllEvents(pages[0], event, ""));
            EXPECT_EQ(event, HighlightToggled);
            h.chipClicked = true;
            EXPECT_FALSE(h.CheckAllEvents(pages[0], event, ""));
        });
    EXPECT_EQ(pages.size(), 1u);
    m.CloseAllPPGs();  // before the components its form points to
}

// The crossed box: its outline and both diagonals, one pixel, in the chip outline grey.
TEST(PageKitDrawing, NullHighlightButton)
{
    UITest::UIHeadless ui;
    const ImRect r(10, 10, 70, 45);
    ui.Frame([&] { DrawNullHighlightButton(r); });
    const ImDrawList& dl = *ui.DrawList();
    auto covered = [&](ImVec2 p)
    {
        for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3)
            if (ImTriangleContainsPoint(dl.VtxBuffer[dl.IdxBuffer[i]].pos,
                                        dl.VtxBuffer[dl.IdxBuffer[i + 1]].pos,
                                        dl.VtxBuffer[dl.IdxBuffer[i + 2]].pos, p))
                return true;
        return false;
    };
    for (ImVec2 p : {r.GetCenter(), ImLerp(r.Min, r.Max, 0.25f),
                     ImVec2(ImLerp(r.Max.x, r.Min.x, 0.25f), ImLerp(r.Min.y, r.Max.y, 0.25f))})
        EXPECT_TRUE(covered(p)) << p.x << "," << p.y;
    EXPECT_TRUE(covered(ImVec2(r.GetCenter().x, r.Min.y)));       // top edge
    EXPECT_TRUE(covered(ImVec2(r.Min.x, r.GetCenter().y)));       // left edge
    EXPECT_FALSE(covered(ImVec2(r.GetCenter().x, r.Min.y + 5)));  // off the lines
    for (const ImDrawVert& v : dl.VtxBuffer) EXPECT_EQ(v.col & 0x00FFFFFF, Rgb(0xB5B6B7) & 0x00FFFFFF);
}

// The owner may change the bound text between edits: the text at the start of an edit is the
// one an unchanged edit keeps and a refused edit goes back to.
TEST_F(PageKit, TextInputTakesTheOwnersTextWhenEditingBegins)
{
    struct Case
    {
        const char* what;
        const char* typed;  // null: the edit changes nothing
        bool accept;
        Lines events;
        const char* text;
    } cases[] = {
        {"unchanged", nullptr, true, {}, "newer"},
        {"accepted", "typed", true, {"input typed"}, "typed"},
        {"refused", "typed", false, {"input undone newer"}, "newer"},
    };
    ImRect field = Item(&k->input.item->control);
    for (const Case& c : cases)
    {
        k->text = "newer";
        Lines before;
        k->input.TextFunc = [&](std::string& old, std::string&)
        {
            before.push_back(old);
            return c.accept;
        };
        if (c.typed)
            Retype(field, c.typed);
        else
            Click(field.GetCenter());
        Key(UILib::KeyEnter);
        EXPECT_EQ(Events(), c.events) << c.what;
        EXPECT_EQ(k->text, c.text) << c.what;
        EXPECT_EQ(k->input.saved, c.text) << c.what;
        EXPECT_EQ(before, c.typed ? Lines{"newer"} : Lines{}) << c.what;
    }
}
