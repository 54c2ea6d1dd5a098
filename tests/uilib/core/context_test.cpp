/*
 * Tests the context lifecycle. The first context created becomes current and points the
 * display-state and input-state globals at its own records; later contexts do not. Destroying a
 * context clears every global that points into it. The file also checks per-frame clearing by
 * UIRender and UIClearFrame, the default setters, and how a family, size and style map to a font
 * index and scale.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UIContext, FirstContextBecomesCurrentWithItsOwnRecords)
{
    // The test relies on no context being left over from earlier tests, and the ASSERT stops it
    // otherwise.
    ASSERT_EQ(UIGetCurrentContext(), nullptr);
    UILibContext* a = UICreateContext();
    EXPECT_EQ(UILibCTX, a);
    EXPECT_EQ(UILibDS, &a->DefaultDisplayState);
    EXPECT_EQ(UILibIS, &a->DefaultInputState);
    EXPECT_NE(a->GuiContext, nullptr);
    EXPECT_EQ(a->SchemeName, "Default");
    EXPECT_EQ(a->FontSize, 18.0f);
    EXPECT_EQ(a->DefaultScroller.TrackColor, 0xF1F0F0);
    EXPECT_EQ(a->DefaultScroller.HoverColor, -1);
    EXPECT_EQ(a->DefaultScroller.Rounding, 2.0f);
    EXPECT_EQ(a->StatusMessage.Text, "Ready");
    EXPECT_EQ(a->InputSelectionEnd, -1);
    EXPECT_EQ(a->InputTextScale, 1.0f);
    // Min of FLT_MAX and Max of -FLT_MAX mark these rects as empty.
    EXPECT_EQ(a->InputBox.Min.x, FLT_MAX);
    EXPECT_EQ(a->DropDownRect.Max.y, -FLT_MAX);
    EXPECT_EQ(a->DefaultDisplayState.UIScale.y, 1.0f);

    // A second context leaves the current one and both record pointers alone.
    a->SchemeName = "Sublime";
    UILibContext* b = UICreateContext();
    EXPECT_EQ(UILibCTX, a);
    EXPECT_EQ(UILibIS, &a->DefaultInputState);
    EXPECT_EQ(b->SchemeName, "Default");
    // A fresh context starts with 17 SyntaxInfo entries.
    EXPECT_EQ(b->SyntaxInfo.size(), 17u);
    EXPECT_EQ(a->SchemeName, "Sublime");

    // Destroying a context that is not current leaves the current one.
    UIDestroyContext(b);
    EXPECT_EQ(UILibCTX, a);
    // Passing nullptr destroys the current context, here a, and clears all three globals.
    UIDestroyContext(nullptr);
    EXPECT_EQ(UILibCTX, nullptr);
    EXPECT_EQ(UILibDS, nullptr);
    EXPECT_EQ(UILibIS, nullptr);
    UIDestroyContext(nullptr);  // nothing current: nothing to do
}

TEST(UIContext, SwitchingReadsTheContextsOwnInputState)
{
    UILibContext* a = UICreateContext();
    UILibContext* b = UICreateContext();
    InputStateData window;
    window.MousePos = {5, 6};
    // Switching context drops an installed window input state: UILibIS points back at b's own
    // record, so MousePos reads 0.
    UISetInputStatePointer(&window);
    UISetCurrentContext(b);
    EXPECT_EQ(UILibIS, &b->DefaultInputState);
    EXPECT_EQ(UILibIS->MousePos.x, 0.0);
    UIDestroyContext(a);
    UIDestroyContext(b);
    EXPECT_EQ(UILibCTX, nullptr);
}

TEST(UIContext, RenderClearsPerFrameStateOnlyWhenAsked)
{
    UITest::UIHeadless ui;
    ui.BeginFrame();
    // This registers an image for the current frame.
    UIGetImageIndex("a.png");
    ui.ctx->InputKeyHandled = 1;
    UILibIS->TypedChar = 'x';
    UILibIS->Scroll = 2;
    // BeginFrame's window is closed by hand because UIRender is called directly here, not through
    // EndFrame.
    ImGui::End();
    // With false, UIRender keeps the frame images, typed character and scroll.
    UIRender(false);
    EXPECT_EQ(ui.ctx->FrameImages.size(), 1u);
    EXPECT_EQ(UILibIS->TypedChar, 'x');
    EXPECT_EQ(UILibIS->Scroll, 2.0f);
    // UIClearFrame resets the frame images, the key-handled flag, the typed character and the
    // scroll.
    UIClearFrame();
    EXPECT_TRUE(ui.ctx->FrameImages.empty());
    EXPECT_EQ(ui.ctx->InputKeyHandled, 0);
    EXPECT_EQ(UILibIS->TypedChar, 0);
    EXPECT_EQ(UILibIS->Scroll, 0.0f);

    ui.BeginFrame();
    UIGetImageIndex("a.png");
    UILibIS->Scroll = 1;
    ui.EndFrame();  // UIRender(true)
    EXPECT_TRUE(ui.ctx->FrameImages.empty());
    EXPECT_EQ(UILibIS->Scroll, 0.0f);
}

TEST(UIContext, DefaultsSetters)
{
    UITest::UIHeadless ui;
    UISetDefaultFonts(9, 10, 11, 12);
    EXPECT_EQ(ui.ctx->DefaultFonts[0], 9);
    EXPECT_EQ(ui.ctx->DefaultFonts[3], 12);
    UIFormatScroller f;
    f.ThumbColor = 0x123456;
    f.Rounding = 0;
    UISetDefaultScroller(f);
    EXPECT_EQ(ui.ctx->DefaultScroller.ThumbColor, 0x123456);
    EXPECT_EQ(ui.ctx->DefaultScroller.Rounding, 0.0f);
    UISetWindowTitle("no window: ignored");
    // With no window handle, the title call is ignored.
    EXPECT_EQ(UIGetWindowHandle(), nullptr);
}

TEST(UIContext, FontIndexAndScale)
{
    UITest::UIHeadless ui;
    struct Case
    {
        int family;
        float size;
        int style;
        float uiScale;
        int font;
        float scale;
    };
    // For the same size, family 1 indices sit 32 above family 0 (1→33, 29→61). Sizes above 60 use
    // the largest font with scale size/60. A UIScale of 0.5 at size 10 picks the font that size 18
    // picks (13), with scale 0.5.
    const Case cases[] = {
        {0, 18, 0, 1, 13, 0.9f},        {0, 10, 0, 1, 1, 1.0f},     {0, 10.5f, 0, 1, 5, 0.7f},
        {0, 100, 0, 1, 29, 100 / 60.f}, {1, 10, 0, 1, 33, 1.0f},    {1, 100, 0, 1, 61, 100 / 60.f},
        {0, 17, 3, 1, 12, 1.0f},        {7, 17, 0, 1, 9, 1.0f},     {0, 10, 0, 0.5f, 13, 0.5f},
        {0, 60, 0, 1, 29, 1.0f},        {0, 15, 2, 0.75f, 7, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Only UIScale.y varies between cases.
        UILibDS->UIScale = ImVec2(1, c.uiScale);
        int font = -1;
        float scale = -1;
        float r = UIGetFontIndAndScale(c.family, c.size, c.style, font, scale);
        EXPECT_EQ(font, c.font) << c.family << " " << c.size;
        EXPECT_NEAR(scale, c.scale, 1e-5) << c.family << " " << c.size;
        // The return value is the same scale written to the out parameter.
        EXPECT_EQ(r, scale);
    }
}

TEST(UIContext, SupportFontsHaveKnownAdvance)
{
    UITest::UIHeadless ui;
    // Font 9 is the support font with a fixed glyph advance, so "Text" measures four advances.
    ImFont* f = ImGui::GetIO().Fonts->Fonts[9];
    EXPECT_EQ(f->FontSize, UITest::FontSize);
    EXPECT_EQ(f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, "Text").x, 4 * UITest::GlyphAdvance);
}

// Destroying a context leaves no global pointing into it: whichever context stays current
// reads its own records again, and records that belong to no context stay installed.
TEST(UIContext, DestroyingAContextClearsWhatPointsToIt)
{
    enum Records
    {
        None,
        Own,     // the destroyed context's own
        Window,  // a window's, of no context
        Keeper,  // the context's that stays
    };
    struct Case
    {
        const char* what;
        bool destroyCurrent;
        Records installed, expected;
    } cases[] = {
        {"current, its own records", true, Own, None},
        {"current, a window's records", true, Window, None},
        {"not current, its own records", false, Own, Keeper},
        {"not current, a window's records", false, Window, Window},
    };
    for (const Case& c : cases)
    {
        DisplayStateData windowDisplay;
        InputStateData windowInput;
        UILibContext* keeper = UICreateContext();
        UILibContext* gone = UICreateContext();
        // Otherwise keeper, as the first context created, stays current.
        if (c.destroyCurrent) UISetCurrentContext(gone);
        if (c.installed == Own)
        {
            UISetDisplayStatePointer(&gone->DefaultDisplayState);
            UISetInputStatePointer(&gone->DefaultInputState);
        }
        else
        {
            UISetDisplayStatePointer(&windowDisplay);
            UISetInputStatePointer(&windowInput);
        }
        UIDestroyContext(gone);
        EXPECT_EQ(UILibCTX, c.destroyCurrent ? nullptr : keeper) << c.what;
        DisplayStateData* ds = c.expected == Keeper   ? &keeper->DefaultDisplayState
                               : c.expected == Window ? &windowDisplay
                                                      : nullptr;
        InputStateData* is = c.expected == Keeper   ? &keeper->DefaultInputState
                             : c.expected == Window ? &windowInput
                                                    : nullptr;
        EXPECT_EQ(UILibDS, ds) << c.what;
        EXPECT_EQ(UILibIS, is) << c.what;
        // Keeper is made current first, so its destruction also clears the globals before the next
        // case.
        UISetCurrentContext(keeper);
        UIDestroyContext(keeper);
    }
}
