// The page frame driver with the application's colour theme and its messages recorded, and
// the screen rectangles of the items of a page's form.
#pragma once

#include "blocks/ColorPageHost.h"
#include "support/PageFixture.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormGrid.h"
#include "uilib/UILibFormLabeled.h"

// Points the global colour host at this fixture's own theme, blend and pick fields and records
// each application message, so a test can set the theme and see what was sent; the destructor puts
// the host back.
struct ColorPageFixture : PageFixture
{
    std::vector<int> themeColors = {0x061B42, 0x225EA8, 0x7FCDBB, 0xFFFFD9};
    std::vector<int> themeExtras = {-1, -1};
    float themeBlend = 0.1f;
    std::string pickOwner;
    // The host holds the addresses of this and pickOwner, so they follow the fixture's lifetime.
    Blocks::PropertyPage* pickPage = nullptr;
    std::vector<std::vector<std::string>> sent;  // target, message, then the arguments

    ColorPageFixture()
    {
        Blocks::ColorPageHost& h = Blocks::COLORHOST;
        h.themeColors = &themeColors;
        h.themeExtras = &themeExtras;
        h.themeBlend = &themeBlend;
        h.colorPickOwner = &pickOwner;
        h.colorPickPage = &pickPage;
        // The lambda captures this, so the host must not call it after the fixture is gone.
        h.sendAppMessage = [this](std::string target, std::string message, std::vector<std::string> args)
        {
            // Target and message are put first, so Sent can read the message at index 1 of each
            // record.
            args.insert(args.begin(), {target, message});
            sent.push_back(args);
        };
    }
    ~ColorPageFixture() override
    {
        m.CloseAllPPGs();  // the exit hooks free what the pages hold
        // Closing the pages comes before this reset, so they close while the host still points
        // here; afterwards a default host holds no pointer into this fixture.
        Blocks::COLORHOST = Blocks::ColorPageHost();
    }

    // Linear search by name, -1 if no page has it; Rect indexes pages with the result unchecked,
    // so the page must be open.
    int Index(const std::string& name) const
    {
        for (size_t i = 0; i < pages.size(); i++)
            if (pages[i].name == name) return (int)i;
        return -1;
    }
    int Sent(const std::string& message) const
    {
        int n = 0;
        for (const auto& s : sent) n += s[1] == message;
        return n;
    }

    // Screen rectangle of an item anywhere in a page's form (nested forms, grids, labeled items).
    static bool Find(UILib::UIFormItem* node, const UILib::UIFormItem* target, glm::vec2 o, ImRect& out)
    {
        // Stays null for a leaf item, which ends the search with false.
        std::vector<UILib::UIFormItem*>* children = nullptr;
        glm::vec2 c = o;
        if (node->itemType == UILib::UIFormItemType_Form)
        {
            auto* f = static_cast<UILib::UIForm*>(node);
            // A form places its children from its ItemsOrigin, a grid from its own pos.
            c = f->ItemsOrigin(o.x, o.y);
            children = &f->items;
        }
        else if (node->itemType == UILib::UIFormItemType_Grid)
        {
            auto* g = static_cast<UILib::UIFormGrid*>(node);
            c = o + g->pos;
            children = &g->items;
        }
        else if (auto* l = dynamic_cast<UILib::UIFormLabeledItem*>(node))
        {
            c = o + l->pos;
            if (l->child != target) return false;
            out = l->child->GetContentRect(c.x, c.y);
            return true;
        }
        if (!children) return false;
        for (UILib::UIFormItem* child : *children)
        {
            if (child == target)
            {
                out = child->GetContentRect(c.x, c.y);
                return true;
            }
            // Depth-first; the first match found wins.
            if (Find(child, target, c, out)) return true;
        }
        return false;
    }
    ImRect Rect(const std::string& page, const UILib::UIFormItem* item)
    {
        const Blocks::PropertyPage& p = pages[Index(page)];
        ImRect r;
        // The form starts 20 px below the page's top for the title strip; a page without a strip
        // needs Find with its own origin.
        EXPECT_TRUE(Find(p.form, item, {p.pos.x, p.pos.y + 20}, r)) << page;
        return r;
    }

    // Move and button-down go into the same frame, so the press lands where the mouse is.
    void Press(float x, float y)
    {
        ui.MouseMove(x, y);
        ui.MouseDown();
        Frame();
    }
    void Release()
    {
        ui.MouseUp();
        Frame();
    }
    void Click(ImVec2 p)
    {
        Press(p.x, p.y);
        Release();
    }
    // Press and release each get a frame of their own.
    void Key(int key)
    {
        ui.KeyPress(key);
        Frame();
        ui.KeyRelease(key);
        Frame();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            ui.TypeChar((unsigned char)c);
            Frame();
        }
        Frame();
    }
    // Focus the input at r, clear it and type text (not yet committed).
    void Retype(const ImRect& r, const std::string& text)
    {
        Click(r.GetCenter());
        Key(UILib::KeyEnd);
        // Sixteen backspaces clear an input of up to 16 characters.
        for (int i = 0; i < 16; i++) Key(UILib::KeyBackspace);
        Type(text);
    }
};
