#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtonRows.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cmath>

using namespace UILib;

namespace
{

// A row of text buttons 50, 60 and 70 wide in a top-level form, drawn by a page at (0, 0).
struct RowPage
{
    UITest::UIHeadless ui;
    UIForm form{"page", UIFormFlow_TopDown, 0};
    UIFormButtonRow* row = form.AddButtonRow();
    std::vector<UIFormTextButton*> buttons;

    explicit RowPage(float width, std::vector<const char*> widths = {"50", "60", "70"},
                     const char* padding = "")
    {
        row->height = "30";
        row->paddingLeft = padding;
        for (const char* w : widths)
        {
            buttons.push_back(row->AddTextButton("A"));
            buttons.back()->width = w;
        }
        form.UpdateDim(width, 100);
    }
    void Frame(float mouseX, bool down, float wheel = 0, bool shift = false)
    {
        ui.MouseMove(mouseX, 15);
        down ? ui.MouseDown() : ui.MouseUp();
        UILibIS->Shift = shift;
        ui.Wheel(wheel);
        ui.Frame([&] { form.Draw(0, 0, false); });
    }
    int Clicked() const
    {
        for (int i = 0; i < (int)row->clickFlags.size(); i++)
            if (*row->clickFlags[i]) return i;
        return -1;
    }
};

}  // namespace

TEST(UIFormRows, ButtonsThatFitSpreadOverTheRow)
{
    RowPage p(300);
    p.Frame(400, false);
    EXPECT_FLOAT_EQ(p.row->gap, 60);
    EXPECT_FLOAT_EQ(p.row->contentWidth, 300);
    const float x[3] = {0, 110, 230};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_FLOAT_EQ(p.buttons[i]->pos.x, x[i]);
        EXPECT_FLOAT_EQ(p.buttons[i]->pos.y, (30 - UITest::FontSize) / 2);  // centred
        EXPECT_EQ(p.buttons[i]->index, i);
    }
    // Shift + wheel over a row that fits is still taken and only pins an end.
    p.Frame(20, false, -1, true);
    EXPECT_EQ(p.row->scroll, 1);
    EXPECT_EQ(UILibIS->Scroll, 0);

    // A single button that fits stays at the left padding.
    RowPage one(300, {"50"}, "7");
    one.Frame(400, false);
    EXPECT_FLOAT_EQ(one.buttons[0]->pos.x, 7);
}

TEST(UIFormRows, RowThatOverflowsScrollsSideways)
{
    RowPage p(150);
    ImGui::GetStyle().AntiAliasedFill = false;
    p.Frame(400, false);
    EXPECT_FLOAT_EQ(p.row->gap, 0);
    EXPECT_FLOAT_EQ(p.row->contentWidth, 180);
    EXPECT_FLOAT_EQ(p.buttons[2]->pos.x, 110);

    // The bar covers the row's lowest 10 pixels, across the whole row; its thumb is
    // 150 x 150 / 180 = 125 long and 2 pixels inside the track, at the start for scroll 0.
    auto bounds = [&](unsigned colour)
    {
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = 0; i < p.ui.VtxCount(); i++)
            if (p.ui.Vtx(i).col == Cl(colour)) r.Add(p.ui.Vtx(i).pos);
        return r;
    };
    const UIFormatScroller& bar = p.ui.ctx->DefaultScroller;
    const glm::vec2 rowMin = p.row->pos, rowMax = p.row->pos + p.row->dim;
    const ImRect track = bounds(bar.TrackColor), thumb = bounds(bar.ThumbColor);
    EXPECT_EQ(glm::vec4(track.Min.x, track.Min.y, track.Max.x, track.Max.y),
              glm::vec4(rowMin.x, rowMax.y - 10, rowMax.x, rowMax.y));
    EXPECT_EQ(glm::vec4(thumb.Min.x, thumb.Min.y, thumb.Max.x, thumb.Max.y),
              glm::vec4(rowMin.x, rowMax.y - 8, rowMin.x + 125, rowMax.y - 2));

    const int before = p.ui.VtxCount();
    p.row->scrollable = false;
    p.Frame(400, false);
    const int withoutBar = p.ui.VtxCount();
    EXPECT_LT(withoutBar, before);

    p.row->scrollable = true;
    p.Frame(25, true);  // at 25: the first button (0..50)
    EXPECT_EQ(p.Clicked(), 0);
    p.Frame(25, false, -1, false);  // no Shift: the row leaves the wheel to the form
    EXPECT_EQ(p.row->scroll, 0);
    p.Frame(25, false, -1, true);  // 30 pixels of wheel over 30 of overflow
    EXPECT_EQ(p.row->scroll, 1);
    EXPECT_EQ(UILibIS->Scroll, 0);
    p.Frame(400, false);
    const ImRect moved = bounds(bar.ThumbColor);
    EXPECT_EQ(glm::vec2(moved.Min.x, moved.Max.x), glm::vec2(rowMax.x - 125, rowMax.x));
    p.Frame(25, true);  // shifted 30 to the left: the second button (20..80)
    EXPECT_EQ(p.Clicked(), 1);
    p.Frame(25, false, 0.5f, true);
    EXPECT_FLOAT_EQ(p.row->scroll, 0.5f);
}

TEST(UIFormRows, RowNaturalSize)
{
    UITest::UIHeadless ui;
    UIFormButtonRow row;
    row.paddingLeft = "4";
    EXPECT_EQ(row.GetAutoDim(), glm::vec2(4, 0));
    UIFormTextButton* a = row.AddTextButton("AB");
    a->marginLeft = "3";
    a->marginTop = "10%";
    UIFormTextButton* b = row.AddTextButton("A");
    b->width = "20";
    b->height = "40";
    // Widths 14 + 3 + 20 summed; height the tallest, 40 / (1 - 10%).
    EXPECT_EQ(row.GetAutoDim(), glm::vec2(4 + 14 + 3 + 20, 40 / 0.9f));
}

TEST(UIFormRows, RadioRowKeepsTheCallersIndex)
{
    UITest::ItemStage s;
    int selected = 2;
    UIFormSelButtonRow row(selected);
    std::vector<UIFormSelTextButton*> b;
    for (int i = 0; i < 3; i++)
    {
        b.push_back(row.AddSelTextButton("A"));
        b.back()->width = "20";
    }
    UIFormSelImageButton* image = row.AddSelImageButton(0, glm::vec2(8, 8), glm::vec4(0));
    EXPECT_EQ(row.entryKind, (std::vector<int32_t>{UIFormEntry_Text, UIFormEntry_Text, UIFormEntry_Text,
                                                   UIFormEntry_Image}));
    EXPECT_EQ(row.entryIndex, (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(image->index, 3);

    const ImRect box(0, 0, 200, 20);
    auto selectedFlags = [&] {
        return std::vector<bool>{b[0]->selected, b[1]->selected, b[2]->selected, image->selected};
    };
    s.Mouse(300, 5, false);
    s.Draw(row, box);
    EXPECT_EQ(selectedFlags(), (std::vector<bool>{false, false, true, false}));

    s.Mouse(5, 5, true);  // the first button
    s.Draw(row, box);
    EXPECT_EQ(selected, 0);
    s.Mouse(5, 5, false);
    s.Draw(row, box);
    EXPECT_EQ(selectedFlags(), (std::vector<bool>{true, false, false, false}));

    s.Mouse(5, 5, true);  // the selected one again: it stays selected
    s.Draw(row, box);
    s.Mouse(5, 5, false);
    s.Draw(row, box);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(selectedFlags(), (std::vector<bool>{true, false, false, false}));

    selected = -1;  // names no entry
    s.Draw(row, box);
    EXPECT_EQ(selectedFlags(), (std::vector<bool>{false, false, false, false}));
}

TEST(UIFormRows, RadioGridCells)
{
    UITest::ItemStage s;
    int selected = 0;
    UIFormSelButtonGrid grid(selected, 2, 3);
    std::vector<UIFormSelTextButton*> b;
    for (int i = 0; i < 5; i++)
    {
        b.push_back(grid.AddSelTextButton("A"));
        b.back()->width = "20";
        b.back()->height = "10";
    }
    b[0]->width.clear();
    b[0]->stretch = 0.5f;  // half a cell
    b[1]->width = "50%";   // of the grid's inner width, not of a cell
    s.Mouse(500, 500, false);
    s.Draw(grid, ImRect(0, 0, 300, 100));
    EXPECT_EQ(grid.cellWidth, 100);
    EXPECT_EQ(grid.cellHeight, 50);
    EXPECT_EQ(b[0]->dim.x, 50);
    EXPECT_EQ(b[1]->dim.x, 150);
    EXPECT_EQ(b[1]->pos.x, 100 - 25);  // centred in its cell, overhanging it
    EXPECT_EQ(grid.GetRowCol(4), std::make_pair(1, 1));
    EXPECT_EQ(b[4]->pos, glm::vec2(100 + 40, 50 + 20));

    s.Mouse(150, 75, true);  // the fifth entry
    s.Draw(grid, ImRect(0, 0, 300, 100));
    EXPECT_EQ(selected, 4);

    grid.rowGap = 4;
    grid.columnGap = 6;
    // The gaps only enlarge the natural size; a stretched entry counts with its natural size.
    EXPECT_EQ(grid.GetAutoDim(), glm::vec2(3 * 20 + 2 * 6, 2 * 10 + 4));
}

// A container the form skips in a frame (hidden or scrolled out) reports no click in it.
TEST(UIFormRows, ContainerNotDrawnReportsNoClick)
{
    int selected = -1;
    UIFormButtonRow row;
    UIFormSelButtonRow radio(selected);
    UIFormSelButtonGrid grid(selected, 1, 1);
    struct Case
    {
        UIFormItem* container;
        UIFormButton* button;
    } cases[] = {
        {&row, row.AddTextButton("A")},
        {&radio, radio.AddSelTextButton("A")},
        {&grid, grid.AddSelTextButton("A")},
    };
    for (const Case& c : cases)
    {
        UITest::ItemStage s;
        c.button->width = "20";
        s.Mouse(5, 5, true);
        s.Draw(*c.container, ImRect(0, 0, 20, 20));
        ASSERT_TRUE(*c.button->clicked) << c.container->itemType;
        c.container->ResetDraw();
        EXPECT_FALSE(*c.button->clicked) << c.container->itemType;
        EXPECT_EQ(c.button->state, UIFormButton_Idle) << c.container->itemType;
    }
}

// Rows or columns below 1 count as 1: nothing divides by zero.
TEST(UIFormRows, RadioGridWithoutRowsOrColumns)
{
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(-3, 2), glm::ivec2(2, -1)})
    {
        UITest::ItemStage s;
        int selected = 0;
        UIFormSelButtonGrid grid(selected, size.x, size.y);
        EXPECT_GE(grid.rows, 1u);
        EXPECT_GE(grid.columns, 1u);
        UIFormSelTextButton* b = grid.AddSelTextButton("A");
        grid.AddSelTextButton("B");
        s.Draw(grid, ImRect(0, 0, 100, 40));
        EXPECT_TRUE(std::isfinite(grid.cellWidth) && std::isfinite(grid.cellHeight));
        EXPECT_TRUE(std::isfinite(b->pos.x) && std::isfinite(b->pos.y));
        grid.columns = 0;  // written later
        EXPECT_EQ(grid.GetRowCol(1).second, 0);
        EXPECT_TRUE(std::isfinite(grid.GetAutoDim().x));
    }
}
