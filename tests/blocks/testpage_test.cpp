// The test page: its console line for each component event, and its place in each mode.
#include <gtest/gtest.h>

#include <string>

#include "blocks/TestPPG.h"
#include "support/ColorPageFixture.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibFormCombo.h"
#include "uilib/UILibFormToggles.h"

namespace
{

struct TestPage : ColorPageFixture
{
    std::string name = "Floating PPG #1";

    void Open(int mode = Blocks::PageFloating)
    {
        Blocks::OpenTestPPG(name, mode);
        Frame();
        Frame();
    }
    Blocks::PropertyPage& Page() { return pages[Index(name)]; }

    // The n-th item of a type anywhere in the page's form, in drawing order.
    static UILib::UIFormItem* Item(UILib::UIFormItem* node, int type, int& n)
    {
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
        T* item = static_cast<T*>(Item(Page().form, type, n));
        EXPECT_NE(item, nullptr) << type;
        return item;
    }
    ImRect Rect(const UILib::UIFormItem* item) { return ColorPageFixture::Rect(name, item); }

    // What the page printed while `act` ran.
    template <class F>
    std::string Console(F&& act)
    {
        testing::internal::CaptureStdout();
        act();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(TestPage, OpensCentredPinnedAndOnlyOnce)
{
    Open();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Page().pinned);
    EXPECT_EQ(Page().pos, glm::vec2((W - 400) / 2, (H - 500) / 2));
    EXPECT_EQ(Page().size, glm::vec2(400, 500));
    Page().pos = {60, 70};
    Open(Blocks::PageOverLeft);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Page().mode, Blocks::PageFloating);
    EXPECT_EQ(Page().pos, glm::vec2(60, 70));
}

TEST_F(TestPage, CheckBoxPrintsEachToggle)
{
    Open();
    ImVec2 box = Rect(Item<UILib::UIFormCheckBox>(UILib::UIFormItemType_CheckBox)).GetCenter();
    EXPECT_EQ(Console([&] { Click(box); }), "Check box is: true\n");
    EXPECT_EQ(Console([&] { Click(box); }), "Check box is: false\n");
    EXPECT_EQ(Console([&] { Frame(); }), "");
}

TEST_F(TestPage, ComboBoxPrintsItsClickAndTheChosenIndex)
{
    Open();
    auto* combo = Item<UILib::UIFormComboBox>(UILib::UIFormItemType_ComboBox);
    EXPECT_EQ(Console([&] { Click(Rect(combo).GetCenter()); }), "TestPPG: Combo box was clicked\n");
    ASSERT_TRUE(combo->comboState.IsOpen);
    const ImRect list = ui.ctx->DropDownRect;
    EXPECT_EQ(Console([&] { Click(ImVec2(list.GetCenter().x, list.Min.y + 2 * combo->rowHeight + 5)); }),
              "TestPPG: Combo box index changed to 2\n");
    EXPECT_EQ(combo->comboState.Selected, 2);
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
        name = "Page " + std::to_string(c.mode);
        Open(c.mode);
        EXPECT_EQ(Page().showTitle, c.top > 0) << c.mode;
        EXPECT_EQ(Page().paneName, "Overlay");
        // The check box answers where the form lies: right below the strip, or at the top edge.
        auto* box = Item<UILib::UIFormCheckBox>(UILib::UIFormItemType_CheckBox);
        ImRect r;
        ASSERT_TRUE(Find(Page().form, box, {Page().pos.x, Page().pos.y + c.top}, r));
        EXPECT_EQ(Console([&] { Click(r.GetCenter()); }), "Check box is: true\n") << c.mode;
        m.RemovePPG(Index(name));
        Frame();
    }
}

}  // namespace
