/*
 * Tests for static form items (text, header, two-state text, rectangles, dynamic fill, divider,
 * centred shape and image) and for the form methods that build them. The local Stage lays one item
 * out at a given box inside a headless UI frame and returns only the vertices that item added.
 * AllInside, CountColour and Bounds then inspect those vertices. Stage keeps one UI across calls,
 * so mouse state set on s.ui carries from one Draw to the next, as the press tests need.
 */
#include "support/UITestSupport.h"
#include "support/form_support.h"

#include "uilib/UILibForm.h"
#include "uilib/UILibFormStatic.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace UILib;
using UITest::FontSize;
using UITest::GlyphAdvance;

namespace
{

// Draws one item laid out at (x, y, w, h) in a frame and returns the vertices it added.
struct Stage
{
    // Kept for the Stage's lifetime so mouse position and button state persist between frames.
    UITest::UIHeadless ui;
    // Passed to the item's Draw; the centred-shape test shows a press is not reported while it is
    // true.
    bool hoverBlocked = false;

    // Sets the item's position, sizes it to the box, and then draws it with a zero offset, so the
    // vertices come out at the box's own coordinates.
    std::vector<ImDrawVert> Draw(UIFormItem& item, ImRect box)
    {
        std::vector<ImDrawVert> out;
        ui.Frame(
            [&]
            {
                item.pos = {box.Min.x, box.Min.y};
                item.UpdateDim(box.GetWidth(), box.GetHeight());
                // Counting before the draw leaves out any vertices the frame emitted before the
                // item, so the result holds only the item's geometry.
                int first = ui.VtxCount();
                item.Draw(0, 0, hoverBlocked);
                for (int i = first; i < ui.VtxCount(); i++) out.push_back(ui.Vtx(i));
            });
        return out;
    }
};

// Allows 0.01 of float slack on each edge, and returns false for no vertices so an item that drew
// nothing cannot pass.
bool AllInside(const std::vector<ImDrawVert>& v, const ImRect& r)
{
    for (const ImDrawVert& x : v)
        if (x.pos.x < r.Min.x - 0.01f || x.pos.x > r.Max.x + 0.01f || x.pos.y < r.Min.y - 0.01f ||
            x.pos.y > r.Max.y + 0.01f)
            return false;
    return !v.empty();
}

// Counts vertices rather than shapes, so one glyph or filled quad adds 4.
int CountColour(const std::vector<ImDrawVert>& v, ImU32 colour)
{
    int n = 0;
    for (const ImDrawVert& x : v) n += x.col == colour;
    return n;
}

// Starts inverted so the first Add sets both corners; with no vertices the result stays inverted.
ImRect Bounds(const std::vector<ImDrawVert>& v)
{
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& x : v) r.Add(x.pos);
    return r;
}

}  // namespace

TEST(UIFormStatic, TextDrawsInItsContentRectangle)
{
    Stage s;
    UIFormText text("AB");
    text.paddingLeft = "10";
    text.paddingTop = "5";
    // Padding 10 and 5 moves the content rectangle from (100, 50) to (110, 55); 8 vertices are the
    // two glyph quads of "AB".
    std::vector<ImDrawVert> v = s.Draw(text, ImRect(100, 50, 200, 80));
    EXPECT_EQ(v.size(), 8u);  // two glyph quads
    EXPECT_TRUE(AllInside(v, ImRect(110, 55, 200, 80)));
    EXPECT_EQ(CountColour(v, Cl(0x000000)), 8);

    // Right and bottom alignment plus an underline: the underline adds vertices beyond the 8 of
    // the glyphs.
    text.align = {1, 1};
    text.format.textColor = 0xFF0000;
    text.format.underlineWidth = 1;
    v = s.Draw(text, ImRect(100, 50, 200, 80));
    EXPECT_GT(v.size(), 8u);
    EXPECT_NEAR(Bounds(v).Max.x, 200, 1.0f);
    // Each vertex is either the text colour or that colour with its top byte, ImGui's alpha,
    // cleared.
    EXPECT_EQ(CountColour(v, Cl(0xFF0000)), (int)v.size() - CountColour(v, Cl(0xFF0000) & 0x00FFFFFF));

    // An empty text paints only its fill and outline.
    UIFormText empty("");
    empty.format.fillColor = 0x00FF00;
    empty.format.fillAlpha = 1;
    v = s.Draw(empty, ImRect(0, 0, 40, 20));
    // One fill quad and no glyphs.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].col, Cl(0x00FF00));
    // The fill reaches the far corner of the 40 x 20 box.
    EXPECT_EQ(Bounds(v).Max, ImVec2(40, 20));
    empty.format.outlineWidth = 1;
    empty.format.outlineColor = 0x0000FF;
    v = s.Draw(empty, ImRect(0, 0, 40, 20));
    EXPECT_GT(CountColour(v, Cl(0x0000FF)), 0);
}

TEST(UIFormStatic, HeaderFillsTheWholeBoxOnRequest)
{
    Stage s;
    UIFormHeader header("");
    header.paddingLeft = "10";
    header.format.fillColor = 0x123456;
    header.format.fillAlpha = 1;
    // Without fillWholeBox the fill starts after the 10-pixel left padding; with it, the fill
    // starts at the box edge.
    EXPECT_EQ(Bounds(s.Draw(header, ImRect(0, 0, 50, 20))).Min.x, 10);
    header.fillWholeBox = true;
    EXPECT_EQ(Bounds(s.Draw(header, ImRect(0, 0, 50, 20))).Min.x, 0);
}

TEST(UIFormStatic, NaturalSizes)
{
    UITest::UIHeadless ui;
    const float w = GlyphAdvance, h = FontSize;
    UIFormText text("ABC");
    // Natural size is glyph count times GlyphAdvance by one font line.
    EXPECT_EQ(text.GetAutoDim(), glm::vec2(3 * w, h));
    text.paddingLeft = text.paddingRight = "2";
    text.paddingTop = "1";
    // Padding adds 2 + 2 to the width and 1 to the height.
    EXPECT_EQ(text.GetAutoDim(), glm::vec2(3 * w + 4, h + 1));
    text.format.textScale = 2;
    // textScale doubles the glyphs but not the padding: 6w + 4 by 2h + 1.
    EXPECT_EQ(text.GetAutoDim(), glm::vec2(6 * w + 4, 2 * h + 1));

    // An empty text is one line high, as the text measurement has it.
    UIFormText empty("");
    EXPECT_EQ(empty.GetAutoDim(), glm::vec2(0, h));
    UIFormHeader emptyHeader("");
    emptyHeader.paddingTop = "3";
    EXPECT_EQ(emptyHeader.GetAutoDim(), glm::vec2(0, h + 3));

    UIFormText wrapped("ABCDEFGHIJKLMNOP");  // 16 glyphs: two lines at 95 pixels
    wrapped.wrap = true;
    // Wrapping needs a width first; after UpdateDim(100) the natural width is the wrapped line's
    // 95, not the 100 given.
    wrapped.UpdateDim(100, 50);
    EXPECT_EQ(wrapped.GetAutoDim(), glm::vec2(95, 2 * h));

    bool state = false;
    UIFormTextAB ab(state, "AB");
    ab.formatA.textScale = 2;
    // With state false the size comes from formatB; state true switches to formatA's scale 2,
    // which gives 4w by 2h for "AB".
    EXPECT_EQ(ab.GetAutoDim(), glm::vec2(2 * w, h));
    state = true;
    EXPECT_EQ(ab.GetAutoDim(), glm::vec2(4 * w, 2 * h));
    ab.wrap = true;
    // Turning wrap on without a new layout width leaves the natural size unchanged.
    EXPECT_EQ(ab.GetAutoDim(), glm::vec2(4 * w, 2 * h));

    UIFormImage image(3, {64, 32}, {16, 0, 16, 8});
    image.scale = 2;
    image.paddingBottom = "4";
    // Pixels (16, 0, 16, 8) give a 16 x 8 source, scale 2 makes it 32 x 16, and bottom padding 4
    // gives 20.
    EXPECT_EQ(image.GetAutoDim(), glm::vec2(32, 20));

    UIFormDivider divider(3);
    divider.minDim = {50, 60};
    // A horizontal divider takes its width from minDim.x and its height from the thickness; the
    // vertical orientation swaps the two.
    EXPECT_EQ(divider.GetAutoDim(), glm::vec2(50, 3));
    divider.orientation = UIFormDivider_Vertical;
    EXPECT_EQ(divider.GetAutoDim(), glm::vec2(3, 60));

    UIFormSpacer spacer;
    EXPECT_EQ(spacer.GetAutoDim(), glm::vec2(0, 0));
}

// A wrapped text's height follows the width its form gives it, from the very first layout on,
// and the items after it make room.
TEST(UIFormStatic, WrappedTextIsLaidOutAtItsWidthFirstTime)
{
    UITest::UIHeadless ui;
    UIForm form("page", UIFormFlow_TopDown, 0);
    UIFormText* text = form.AddText("ABCDEFGHIJKLMNOP");  // 16 glyphs: two lines at 95 pixels
    text->wrap = true;
    UIFormText* after = form.AddText("A");
    form.UpdateDim(100, 200);
    // On the first layout the form already gives the wrapped text its full width, with two lines
    // of height, and the next item keeps its one-line height.
    EXPECT_EQ(text->dim, glm::vec2(100, 2 * FontSize));
    EXPECT_EQ(after->dim.y, FontSize);

    // Re-laying out at a wider width lets the same text fit on one line.
    form.UpdateDim(200, 200);  // one line at 195 pixels
    EXPECT_EQ(text->dim, glm::vec2(200, FontSize));
}

TEST(UIFormStatic, TwoStateTextFollowsTheBool)
{
    Stage s;
    bool state = true;
    UIFormTextAB ab(state, "A");
    ab.formatA.textColor = 0xFF0000;
    ab.formatB.textColor = 0x0000FF;
    // One glyph quad in formatA's colour while the bool is true, then in formatB's colour once it
    // is false.
    EXPECT_EQ(CountColour(s.Draw(ab, ImRect(0, 0, 50, 20)), Cl(0xFF0000)), 4);
    state = false;
    EXPECT_EQ(CountColour(s.Draw(ab, ImRect(0, 0, 50, 20)), Cl(0x0000FF)), 4);
}

TEST(UIFormStatic, Rectangles)
{
    Stage s;
    UIFormRectangle rect("10", "20%");
    EXPECT_EQ(rect.width, "10");
    EXPECT_EQ(rect.height, "20%");
    EXPECT_TRUE(s.Draw(rect, ImRect(0, 0, 40, 20)).empty());  // no fill, no outline by default
    rect.fillColor = 0x336699;
    rect.cornerRadius = 4;
    // Even with a corner radius, the default mask rounds no corner, so the fill is a single quad.
    std::vector<ImDrawVert> square = s.Draw(rect, ImRect(0, 0, 40, 20));  // mask "0000"
    EXPECT_EQ(square.size(), 4u);
    rect.cornerMask = "1111";
    std::vector<ImDrawVert> round = s.Draw(rect, ImRect(0, 0, 40, 20));
    // Rounding all four corners adds vertices; the anti-aliasing fringe may reach up to half a
    // pixel past the box.
    EXPECT_GT(round.size(), 8u);
    EXPECT_NEAR(Bounds(round).Max.x, 40, 0.51f);  // within the anti-aliasing fringe
    EXPECT_NEAR(Bounds(round).Max.y, 20, 0.51f);
    // With the fill hidden, the outline still draws in its default black.
    rect.fillAlpha = 0;
    rect.outlineWidth = 1;
    EXPECT_GT(CountColour(s.Draw(rect, ImRect(0, 0, 40, 20)), Cl(0x000000)), 0);
    rect.cornerMask = "1201";
    // A mask character other than 0 or 1 throws.
    EXPECT_THROW(s.Draw(rect, ImRect(0, 0, 40, 20)), std::invalid_argument);
}

TEST(UIFormStatic, DynamicFillFollowsItsVariable)
{
    Stage s;
    int colour = 0x112233;
    // The fill colour is read from the referenced int at each draw, so changing the variable
    // recolours the next frame.
    UIFormRectangleDynamicFill rect(colour, "", "");
    EXPECT_EQ(rect.itemType, UIFormItemType_RectangleDynamicFill);
    EXPECT_EQ(s.Draw(rect, ImRect(0, 0, 10, 10))[0].col, Cl(0x112233));
    colour = 0x445566;
    EXPECT_EQ(s.Draw(rect, ImRect(0, 0, 10, 10))[0].col, Cl(0x445566));
    colour = -1;
    // A colour of -1 draws nothing and is copied into fillColor.
    EXPECT_TRUE(s.Draw(rect, ImRect(0, 0, 10, 10)).empty());
    EXPECT_EQ(rect.fillColor, -1);
}

TEST(UIFormStatic, DividerRunsAcrossTheFlow)
{
    Stage s;
    UIForm form("", UIFormFlow_LeftRight, 0);
    UIFormDivider* divider = form.AddDivider(2);
    // A divider added to a left-to-right form runs vertically, and its thickness becomes its
    // natural width.
    EXPECT_EQ(divider->orientation, UIFormDivider_Vertical);
    EXPECT_EQ(divider->GetAutoDim().x, 2);
    divider->color = 0xAA0000;
    ImRect b = Bounds(s.Draw(*divider, ImRect(10, 0, 30, 40)));
    // In the box 10..30 the line is centred on x = 20 and stays at most 4 wide, fringe included.
    EXPECT_NEAR((b.Min.x + b.Max.x) / 2, 20, 0.5f);  // lines sit on pixel centres
    EXPECT_LE(b.GetWidth(), 4.01f);
    EXPECT_NEAR(b.GetHeight(), 40, 1.0f);
    EXPECT_EQ(UIForm("", UIFormFlow_TopDown, 0).AddDivider(1)->orientation, UIFormDivider_Horizontal);
}

TEST(UIFormStatic, CenteredShapeReportsPresses)
{
    Stage s;
    bool clicked = true;
    // clicked starts true so that the first draw shows the item overwrites the caller's bool with
    // false when there is no press.
    UIFormCenteredShape shape(clicked, UIFormShape_Circle, 0.5f, "40", "20");
    EXPECT_EQ(shape.itemType, UIFormItemType_Button);
    EXPECT_EQ(shape.width, "40");
    const ImRect box(0, 0, 40, 20);
    ImRect b = Bounds(s.Draw(shape, box));
    EXPECT_FALSE(clicked);
    EXPECT_NEAR(b.GetCenter().x, 20, 0.5f);
    EXPECT_NEAR(b.GetCenter().y, 10, 0.5f);
    EXPECT_NEAR(b.GetWidth(), 20, 1.5f);  // radius 0.5 x 40 x 0.5

    // A press at (30, 5), inside the 40 x 20 box, is reported in that frame only.
    s.ui.MouseMove(30, 5);
    s.ui.MouseDown();
    s.Draw(shape, box);
    EXPECT_TRUE(clicked);
    s.Draw(shape, box);
    EXPECT_FALSE(clicked);  // only in the frame of the press
    s.ui.MouseUp();
    s.Draw(shape, box);

    // A press under a hover block is not reported, and neither is a press at x = 50, outside the
    // box.
    s.hoverBlocked = true;
    s.ui.MouseDown();
    s.Draw(shape, box);
    EXPECT_FALSE(clicked);
    s.ui.MouseUp();
    s.hoverBlocked = false;
    s.Draw(shape, box);
    s.ui.MouseMove(50, 5);
    s.ui.MouseDown();
    s.Draw(shape, box);
    EXPECT_FALSE(clicked);

    for (int kind : {UIFormShape_TriangleDown, UIFormShape_TriangleRight})
    {
        shape.shape = kind;
        EXPECT_FALSE(s.Draw(shape, box).empty());
    }
    // A value beyond the three kinds drawn above draws nothing.
    shape.shape = 3;
    EXPECT_TRUE(s.Draw(shape, box).empty());
}

TEST(UIFormStatic, ImagePixelsAndTextureCoordinates)
{
    // All-zero pixels mean the whole image: the source size is the image size and the UVs span
    // 0..1. The name constructor leaves the index at -1.
    UIFormImage whole("sheet.png", {64, 32}, {0, 0, 0, 0});
    EXPECT_EQ(whole.imageIndex, -1);
    EXPECT_EQ(whole.sourceSize, glm::vec2(64, 32));
    EXPECT_EQ(whole.uvMin, glm::vec2(0, 0));
    EXPECT_EQ(whole.uvMax, glm::vec2(1, 1));
    // Pixels (x, y, w, h) = (16, 0, 16, 16) over 64 x 32 give uvMin (16/64, 0) = (0.25, 0) and
    // uvMax (32/64, 16/32) = (0.5, 0.5).
    UIFormImage part(7, {64, 32}, {16, 0, 16, 16});
    EXPECT_EQ(part.imageIndex, 7);
    EXPECT_TRUE(part.imageName.empty());
    EXPECT_EQ(part.sourceSize, glm::vec2(16, 16));
    EXPECT_EQ(part.uvMin, glm::vec2(0.25f, 0));
    EXPECT_EQ(part.uvMax, glm::vec2(0.5f, 0.5f));
}

TEST(UIFormStatic, ImageFitModes)
{
    // For the 200 x 100 image in 100 x 100: Contain scales by 0.5 to 100 x 50, centred at y
    // 25..75. Cover keeps 200 x 100, centred at x -50..150. Scale 0.25 gives 50 x 25, pushed
    // right. Align (0, 1) puts the Contain result at the bottom.
    UIFormImage image(0, {200, 100}, {0, 0, 0, 0});  // 2:1
    const ImRect content(0, 0, 100, 100);
    struct Case
    {
        int mode;
        float scale;
        glm::vec2 align;
        ImRect expected;
    } cases[] = {
        {UIFormImageFit_Contain, 1, {0.5f, 0.5f}, ImRect(0, 25, 100, 75)},
        {UIFormImageFit_Cover, 1, {0.5f, 0.5f}, ImRect(-50, 0, 150, 100)},
        {UIFormImageFit_Stretch, 1, {0, 0}, content},
        {UIFormImageFit_Scale, 0.25f, {1, 0}, ImRect(50, 0, 100, 25)},
        {UIFormImageFit_Contain, 1, {0, 1}, ImRect(0, 50, 100, 100)},
    };
    for (const Case& c : cases)
    {
        image.fitMode = c.mode;
        image.scale = c.scale;
        image.align = c.align;
        ImRect r = image.GetImageRect(content);
        EXPECT_EQ(r.Min, c.expected.Min) << "mode " << c.mode;
        EXPECT_EQ(r.Max, c.expected.Max) << "mode " << c.mode;
    }
}

TEST(UIFormStatic, ImageDrawsOneTexturedQuad)
{
    Stage s;
    UIFormImage byIndex(5, {64, 32}, {0, 0, 32, 32});
    byIndex.fitMode = UIFormImageFit_Stretch;
    // Stretch maps the 32-pixel-wide source, half of 64, onto the 40 x 20 box, so the lower-right
    // vertex has u = 0.5.
    std::vector<ImDrawVert> v = s.Draw(byIndex, ImRect(10, 10, 50, 30));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].imageIndex, 5);
    EXPECT_EQ(v[0].pos, ImVec2(10, 10));
    EXPECT_EQ(v[2].uv, ImVec2(0.5f, 1));

    UIFormImage byName("pictures/a.png", {8, 8}, {0, 0, 0, 0});
    byName.fitMode = UIFormImageFit_Cover;
    int32_t index = -1;
    s.ui.Frame(
        [&]
        {
            byName.pos = {0, 0};
            byName.UpdateDim(16, 8);
            int first = s.ui.VtxCount();
            // Recorded so the check below can confirm the image's own clip rectangle was removed
            // before the frame goes on.
            const float windowClip = ImGui::GetCurrentWindow()->ClipRect.Max.x;
            byName.Draw(0, 0, false);
            ASSERT_EQ(s.ui.VtxCount() - first, 4);
            index = s.ui.Vtx(first).imageIndex;
            // An image given by name resolves its index by the same lookup at draw time.
            EXPECT_EQ(index, UIGetImageIndex("pictures/a.png"));               // asked every frame
            EXPECT_EQ(ImGui::GetCurrentWindow()->ClipRect.Max.x, windowClip);  // its clip was popped
        });
    bool clipped = false;
    // Cover turns the 8 x 8 source into 16 x 16 in a 16 x 8 box, so some draw command must clip to
    // the item's box.
    for (const ImDrawCmd& cmd : s.ui.DrawList()->CmdBuffer)
        clipped |= cmd.ClipRect.z == 16 && cmd.ClipRect.w == 8 && cmd.ElemCount > 0;
    EXPECT_TRUE(clipped);
}

TEST(UIFormStatic, ImageWithoutSizeDrawsNothing)
{
    Stage s;
    struct Case
    {
        glm::vec2 imageSize;
        glm::vec4 pixels;
        int mode;
    } cases[] = {
        {{0, 32}, {0, 0, 0, 0}, UIFormImageFit_Contain},
        {{0, 0}, {0, 0, 8, 8}, UIFormImageFit_Stretch},
        {{64, 32}, {4, 4, 0, 16}, UIFormImageFit_Cover},
        {{64, 32}, {4, 4, 16, 0}, UIFormImageFit_Scale},
    };
    // A zero image dimension, or a zero pixel width or height, draws nothing in any of these fit
    // modes.
    for (const Case& c : cases)
    {
        UIFormImage image(1, c.imageSize, c.pixels);
        image.fitMode = c.mode;
        EXPECT_TRUE(s.Draw(image, ImRect(0, 0, 50, 50)).empty()) << c.imageSize.x << " " << c.pixels.z;
    }
}

TEST(UIFormBuilders, StaticItems)
{
    UIForm form("", UIFormFlow_TopDown, 0);
    bool state = false, clicked = false;
    int colour = 0;
    struct Expect
    {
        UIFormItem* item;
        int32_t type;
    } built[] = {
        {form.AddText("t"), UIFormItemType_Text},
        {form.AddHeader("h"), UIFormItemType_Header},
        {form.AddTextAB(state, "ab"), UIFormItemType_TextAB},
        {form.AddSpacer(""), UIFormItemType_Spacer},
        {form.AddDivider(1), UIFormItemType_Divider},
        {form.AddRectangle("1", "2"), UIFormItemType_Rectangle},
        {form.AddRectangleDynamicFill(colour, "3", "4"), UIFormItemType_RectangleDynamicFill},
        {form.AddCenteredShape(clicked, UIFormShape_Circle, 1, "5", "6"), UIFormItemType_Button},
        {form.AddImage(2, {4, 4}, {0, 0, 0, 0}), UIFormItemType_Image},
        {form.AddImage("a.png", {4, 4}, {0, 0, 0, 0}), UIFormItemType_Image},
    };
    // Each builder appends its item, sets its type and gives it its position in form.items as its
    // index.
    for (int i = 0; i < (int)std::size(built); i++)
    {
        EXPECT_EQ(built[i].item->itemType, built[i].type) << i;
        EXPECT_EQ(built[i].item->index, i);
        EXPECT_EQ(form.items[i], built[i].item);
    }
    // No static item registers for the mouse wheel.
    EXPECT_TRUE(form.wheelReceivers.empty());
    EXPECT_EQ(built[6].item->height, "4");
    EXPECT_EQ(built[7].item->width, "5");
    EXPECT_EQ(static_cast<UIFormText*>(built[0].item)->text, "t");
    EXPECT_EQ(static_cast<UIFormText*>(built[0].item)->format.fontSlot, 0);
    EXPECT_EQ(static_cast<UIFormImage*>(built[9].item)->imageName, "a.png");
}
