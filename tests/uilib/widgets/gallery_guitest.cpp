// Every drawing primitive and core widget of the UI library in one pane, rendered through
// the engine's UI pipeline on lavapipe with the validation layer on.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>

#include "engine/c_PipelineManager.h"
#include "engine/c_VulkanBase.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/gui_engine.h"
#include "uilib/UILib.h"

using namespace UILib;
using glm::vec2;
using PipelineTest::Near;

namespace
{

// Formats the first three channels of a captured pixel as "a,b,c", so a failed colour check prints
// what was actually on screen.
std::string Px(const unsigned char* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Holds every value the widgets read or write across frames. It lives outside DrawGallery so that
// drags, scroll offsets and selections persist between rendered frames instead of resetting on
// each call.
struct GalleryState
{
    // The scroller offset, the slider value and the zoom. Zoom 2 lies inside the 1..4 range given
    // to UIAddZoomSliderH.
    float scroll = 0.3f, slider = 0.4f, zoom = 2;
    // `drag` is the scroller's drag flag, passed by pointer. `blocked` and `active` go to the
    // sliders, timeline and pickers.
    bool drag = false, blocked = false, active = false;
    // zoomState receives the zoom slider's state. toggle and tab are selected indices, so tab 1
    // selects "Two". ticked is the checkbox value.
    int zoomState = 0, toggle = 0, tab = 1, ticked = 1;
    std::vector<std::string> items = {"First", "Second", "Third"};
    // Created after the UI context, destroyed before it.
    UIDataCalendar calendar = UIDataCalendar(2024, 9, 15, 14, 30);
    UIDataTimeline timeline;
    // One HSV colour shared by the three pickers, so dragging any of them changes what the others
    // show. listScroll is the check list's scroll offset.
    float hue = 0.6f, saturation = 0.5f, value = 0.5f, listScroll = 0;
    // The pickers share pickerDrag and pickerEvent, and the check list uses listDrag.
    bool pickerDrag = false, listDrag = false;
    int pickerEvent = 0;
    // Holds one entry per check list label; five entries match the five labels in DrawGallery.
    std::vector<int> checks = {1, 0, 1, 0, 0};

    GalleryState()
    {
        calendar.ShowTime = true;
        // Puts the playhead at 0.35.
        timeline.Current = 0.35;
        // Each tick label is the time formatted with one decimal.
        timeline.LabelFunc = [](double t) { return FloatToString((float)t, 1); };
    }
};

// Issues every draw call for one frame and runs from the pane's draw callback on each rendered
// frame. The positions below are the ones the pixel checks in the test sample.
void DrawGallery(GalleryState& st)
{
    // Boxes
    UIDrawBB(ImRect(20, 20, 120, 120), 0xFF0000);
    UIDrawAlphaRoundCornerBB(ImRect(140, 20, 240, 70), 0x228BC5, 1, 10, "0011");
    UIDrawRoundBBOutlineCorner(ImRect(140, 80, 240, 120), 0x000000, 8, 2, "1100");
    UIDrawAlphaBBRotated(ImRect(260, 40, 320, 70), 0x7E7EBC, 1, vec2(290, 55), 0.5f);
    UIDrawMultiColorBB(ImRect(340, 20, 440, 120), {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {1, 1, 1, 1});
    // The cut-out lies wholly inside the box and leaves a hole. The test reads green at (470, 30)
    // and white at (510, 70).
    UIDrawAlphaBBWithCutout(ImRect(460, 20, 560, 120), 0x00FF00, 1, ImRect(490, 50, 530, 90));
    // This cut-out overlaps the box's top-left corner, so only an L-shaped piece stays. It reads
    // 0x008800 at (660, 100) and white at (590, 30).
    UIDrawAlphaBBWithCutout(ImRect(580, 20, 680, 120), 0x008800, 1, ImRect(560, 0, 620, 60));
    UIDashRect(ImRect(700, 20, 800, 120), 0x000000, 1);
    // An animated dashed outline drawn 10 px inside the static dashed one.
    UIDashRectAni(ImRect(710, 30, 790, 110), 0x2EAADC, 2, 6, 4);

    // Shapes
    UIAddLine(20, 140, 120, 160, 0x000000, 2);
    UIAddGlobalLineAngledAlpha(20, 170, 120, 170, 0x880000, 3, vec2(70, 170), 0.3f, 0.6f);
    UIAddRect(140, 140, 50, 40, 0x123456, false, 2);
    UIAddAlphaRoundRect(200, 140, 50, 40, 0x654321, 0.5f, true, 1, 6);
    UIAddBorderRect(260, 140, 50, 40, 0xFFEEDD, 0x000000, 1);
    UIAddCircle(350, 160, 20, 0xAA22FF, true, 1, 24);
    UIAddAlphaCircle(400, 160, 20, 0xAA22FF, false, 0.8f, 2, 24);
    UIAddTriangle(450, 160, 15, true, 0x008800);
    UIAddFlipTriangle(490, 160, 15, false, 0x008800);
    UIAddTriangleGlobalAlpha(vec2(530, 160), 20, 14, 'r', 0x008800, 0.7f);
    UIAddChevron(ImRect(560, 145, 660, 175), 0x2EAADC, 1, 12, -12);
    UIAddChevronLeft(ImRect(680, 145, 695, 175), 0x000000, 1, 2);
    UIAddChevronRight(ImRect(700, 145, 715, 175), 0x000000, 1, 2);
    UIAddArrowLine(730, 160, 800, 160, 0x000000, 2, 10, 12);
    UIAddGradientFade(20, 200, 100, 40, 0xFF8800, true);
    UIAddGradientRect(140, 200, 100, 40, 0xFF0000, 0x0000FF, false);

    // Per-vertex primitives, arcs and shadows
    UIAddTriPrim(vec2(260, 200), vec2(320, 200), vec2(290, 240), 0xFF0000, 0x00FF00, 0x0000FF, 1, 1, 1);
    UIAddQuadPrim(vec2(330, 200), vec2(390, 200), vec2(390, 240), vec2(330, 240), 0xFF0000, 0xFF0000,
                  0x0000FF, 0x0000FF, 1, 1, 1, 1);
    UIDrawArcAlpha(vec2(440, 220), 25, 0, 4.5, 0x228BC5, true, 1, 2, 32);
    UIDrawGradientArcAlpha(vec2(500, 220), 25, 0, 6.283, std::vector<int>{0xFF0000, 0xFFFF00, 0x00FF00}, 0, 1,
                           32, 4);
    UIDrawRadialGradientArcAlpha(vec2(560, 220), 25, 0, 6.283, {0xFFFFFF, 0x2EAADC}, {1, 0.5f}, 32, 5);
    UIDropShadow(ImRect(620, 200, 680, 240), 8, 0.5f, 8, 0x000000, 2, 2);
    // The second UIDropShadow form, which takes one more numeric argument than the call above.
    UIDropShadow(ImRect(710, 200, 790, 240), 10, 0.5f, 15, 15, 0x000000, 0, 3);

    // Polylines, polygons and a triangulated concave polygon (an L: filled at 40, 300, empty at 90, 290)
    UIAddPolyline({vec2(20, 260), vec2(60, 270), vec2(100, 260), vec2(140, 275)}, 0x000000, 2, false);
    UIAddGlobalPolylineAlpha({vec2(160, 260), vec2(200, 290), vec2(160, 320)}, 0xFF0000, 3, 0.7f, true);
    UIAddFilledAlphaPolyG({vec2(220, 260), vec2(270, 260), vec2(290, 300), vec2(230, 320)}, 0x00AA00, 0.8f);
    // The vertices trace an L whose notch, x 60..140 by y 280..320, lies outside the polygon. The
    // test reads blue at (40, 300) and (120, 340) and white at (100, 295).
    std::vector<vec2> ell = {vec2(20, 280),  vec2(60, 280),  vec2(60, 320),
                             vec2(140, 320), vec2(140, 360), vec2(20, 360)};
    std::vector<vec2> tris;
    // Writes the triangles into `tris` as a flat vertex list, three vertices per triangle.
    UITriangulate(ell, tris);
    std::vector<uint16_t> idx;
    // The index list is the identity, because `tris` already repeats any shared vertices; the few
    // vertices fit easily in uint16_t.
    for (size_t i = 0; i < tris.size(); i++) idx.push_back((uint16_t)i);
    UIAddPolyFilled(tris, idx, 0x0000FF, 1);

    // Widgets
    UIAddButtonRoundRect(ImRect(320, 270, 420, 300), "Button",
                         {0x000000, 0x878787, 0xE3E6E8, 0xC4C9CC, 0xA4A9AC}, 3, 1, false);
    UIAddCornerButton(ImRect(430, 270, 530, 300), "Corner",
                      {0xFFFFFF, 0x000000, 0x228BC5, 0x2EAADC, 0x268BAA}, 6, 1, false, 0, "0101");
    UIAddShadeButton(ImRect(540, 270, 640, 300), {0x000000, 0x878787}, {0.1f, 0.2f}, 1, 3);
    UICheckBox(660, 278, 15, st.ticked, 0x228BC5);
    // The scroller takes the context's default scroller style.
    UIAddScrollerH(320, 320, 200, 12, 600, &st.scroll, &st.drag, UILibCTX->DefaultScroller, nullptr, false);
    UIAddSliderH(540, 315, 150, 20, &st.slider, 0, 1, st.blocked, st.active);
    UIAddZoomSliderH(700, 315, 100, 20, &st.zoom, 1, 4, st.blocked, st.zoomState, 1.5f, 0);
    UIToggleButtons(320, 350, 24, 0x228BC5, 4, {"Text", "Table"}, &st.toggle, 10, 0);
    UIAddTabs(480, 350, 24, {"One", "Two", "Three"}, &st.tab, 10, 0, 1);
    UIAddComboBox("gallery", ImRect(320, 390, 480, 414), st.items, 1, -1);
    // Reads st.slider each frame, so the label shows the slider's current value with two decimals.
    UIAddTextBB(ImRect(500, 390, 800, 414), "Value " + FloatToString(st.slider, 2), 0x000000, vec2(0, 0.5f));

    // Timeline, colour pickers, placement, indicators, check list, mitred polyline and calendar
    UIAddTimelineSlider(20, 450, 380, 40, st.blocked, st.timeline);
    UIColorHuePickerV(420, 450, 180, 16, st.hue, st.pickerDrag, st.blocked, st.pickerEvent);
    UIColorHuePicker(610, 450, 16, 100, st.hue, st.pickerDrag, st.blocked, st.pickerEvent);
    UIColorSVPicker(640, 450, 100, 100, st.hue, st.saturation, st.value, st.pickerDrag, st.blocked,
                    st.pickerEvent);
    // The test reads 0x00AA00 at exactly (780, 470).
    UIPlaceRect(780, 470, ImRect(0, 0, 30, 20), 1, 1, 0x00AA00);
    // The test samples the core of this polyline at (70, 520) on the first segment and at (121,
    // 560) beside the segment at x = 120.
    UIDrawMiterPolyline({vec2(20, 520), vec2(120, 520), vec2(120, 600), vec2(60, 560)}, 0x880088, 1, 10, 0.5);
    UILoadingIndicatorCircle(ImRect(160, 510, 220, 570), 0x2EAADC, 12, 1.0f, 12);
    UILoadBar(ImRect(240, 540, 400, 556), 0.6f, "Loading", 0, {0x000000, 0x2EAADC, 0xE3E6E8});
    std::vector<std::string> labels = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    // `labels` and `st.checks` are the same length, five entries each.
    UICheckList(ImRect(420, 570, 600, 650), labels, st.checks, st.listScroll, st.listDrag);
    // The calendar spans x 840..1120, which lies inside the 1140-wide pane.
    UIAddCalendarWidget(ImRect(840, 20, 1120, 282), st.calendar, false);
}

}  // namespace

// Renders the whole gallery through the real pipeline, captures the screen, and checks sample
// pixels of the primitives whose colour is known. No validation error may be reported.
TEST(UIGallery, EveryPrimitiveRendersValidationClean)
{
    PipelineTest::GuiEngine<> gui("UI gallery");
    // `app` and `window` are unused here; `pm` is checked for its back end and `layout` receives
    // the pane.
    auto& [app, window, pm, layout] = gui;
    // `state` is declared after `gui`, so it is destroyed first. That keeps the calendar's
    // lifetime inside the UI context's lifetime.
    GalleryState state;
    // The 1140 x 680 pane covers everything drawn, up to the calendar's right edge at 1120 and the
    // check list's bottom at 650.
    PipelineTest::TestPane* pane = layout.AddPane("Gallery", ImVec2(0, 0), ImVec2(1140, 680));
    // The lambda captures `state` by reference, so every frame draws from and updates the same
    // state.
    pane->draw = [&](ImDrawList*, ImVec2) { DrawGallery(state); };

    ASSERT_TRUE(gui.Start());
    ASSERT_EQ(pm.GetBackEnd(), 0);
    gui.RenderFrames(6);

    PipelineTest::WindowShot s = gui.Capture();
    // Without a capture no pixel can be checked, so this failure is fatal.
    ASSERT_TRUE(s.Valid()) << "could not capture the X screen";

    EXPECT_TRUE(Near(s.At(60, 60), 255, 0, 0)) << Px(s.At(60, 60));        // UIDrawBB
    EXPECT_TRUE(Near(s.At(470, 30), 0, 255, 0)) << Px(s.At(470, 30));      // cut-out box
    EXPECT_TRUE(Near(s.At(510, 70), 255, 255, 255)) << Px(s.At(510, 70));  // and its hole
    EXPECT_TRUE(Near(s.At(660, 100), 0, 136, 0)) << Px(s.At(660, 100));    // L-shaped piece
    EXPECT_TRUE(Near(s.At(590, 30), 255, 255, 255)) << Px(s.At(590, 30));  // corner cut away
    EXPECT_TRUE(Near(s.At(40, 300), 0, 0, 255)) << Px(s.At(40, 300));      // triangulated L
    EXPECT_TRUE(Near(s.At(120, 340), 0, 0, 255)) << Px(s.At(120, 340));
    EXPECT_TRUE(Near(s.At(100, 295), 255, 255, 255)) << Px(s.At(100, 295));     // its notch stays empty
    EXPECT_TRUE(Near(s.At(350, 160), 0xAA, 0x22, 0xFF)) << Px(s.At(350, 160));  // filled circle
    EXPECT_TRUE(Near(s.At(70, 520), 0x88, 0x00, 0x88)) << Px(s.At(70, 520));    // mitred polyline's core
    EXPECT_TRUE(Near(s.At(121, 560), 0x88, 0x00, 0x88)) << Px(s.At(121, 560));
    EXPECT_TRUE(Near(s.At(780, 470), 0x00, 0xAA, 0x00)) << Px(s.At(780, 470));  // placed rectangle
    // The SV square spans y 450..550, so y 548 is almost at value 0 and must be near black within
    // a tolerance of 16.
    EXPECT_TRUE(Near(s.At(642, 548), 0, 0, 0, 16)) << Px(s.At(642, 548));    // value 0 at the square's bottom
    // The vertical hue strip starts at x 420, so x 421 must be near pure red within 16.
    EXPECT_TRUE(Near(s.At(421, 458), 255, 0, 0, 16)) << Px(s.At(421, 458));  // the hue strip starts red
    // The count must still be zero after all six frames and the capture.
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}
