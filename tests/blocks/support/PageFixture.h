// Pages under a headless frame driver: a page manager over its own list, a focus manager, a
// fake clock and recorded poll requests; each Frame() runs the frame start, draws every page
// and then the pop-ups into a window over the whole display, as the overlay does, and applies
// the end-of-frame requests.
#pragma once
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "blocks/FocusManager.h"
#include "blocks/ModalPopUps.h"
#include "blocks/PPGFrame.h"
#include "blocks/PPGManager.h"
#include "support/UITestSupport.h"

struct PageFixture : testing::Test
{
    static constexpr float W = 1280, H = 800;
    UITest::UIHeadless ui{69, ImVec2(W, H)};
    std::vector<Blocks::PropertyPage> pages;
    Blocks::FocusManager focus;
    Blocks::PPGManager m;
    int64_t clock = 1000000000000;
    std::vector<std::pair<std::string, bool>> polls;                 // SetPoll requests, in order
    std::vector<AppCore::AppMessage> posted;                         // messages to the frame loop
    std::vector<std::string> log;                                    // what the hooks saw
    ImRect menuRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);  // the open context menu's

    PageFixture()
    {
        ui.WindowSize = ImVec2(W, H);
        m.pages = &pages;
        m.focus = &focus;
        m.displaySize = [] { return ImVec2(W, H); };
        m.now = [this] { return clock; };
        m.setPoll = [this](const std::string& name, bool on) { polls.push_back({name, on}); };
        m.postMessage = [this](AppCore::AppMessage msg) { posted.push_back(msg); };
        focus.setPoll = [](const std::string&, bool) {};
        focus.avoidPPG = [this] { return !m.AvoidPPG(); };
        focus.mouseHitPPG = [this](int i) { return m.MouseHit(i); };
        focus.contextMenuRect = &menuRect;
        Blocks::SetPPGMPTR(&m);
        ui.MouseMove(-500, -500);
    }
    ~PageFixture() override { Blocks::SetPPGMPTR(nullptr); }

    // `during` runs after the frame start, before the pages draw (where a pane would open one).
    void Frame(const std::function<void()>& during = {})
    {
        ui.BeginFrame();
        m.PreRenderSetup();
        focus.PreRenderSetup();
        if (during) during();
        Blocks::DrawPPGs(W, H);
        Blocks::DrawModalPopUps(W, H);
        ui.EndFrame();
        m.PostRenderSetup();
        focus.PostRenderSetup();
    }
    void Wait(double seconds) { clock += int64_t(seconds * 1e9); }

    // A page whose hooks only log: "init A", "draw A", "exit A", "msg A hello".
    Blocks::PropertyPage* Add(const std::string& name, bool pinned = false, glm::vec2 pos = {100, 100},
                              glm::vec2 size = {200, 150})
    {
        Blocks::PropertyPage* p = m.AddPPG(name, pinned, pos, size);
        p->InitFunction = [this](Blocks::PropertyPage& q) { log.push_back("init " + q.name); };
        p->DrawFunction = [this](Blocks::PropertyPage& q, float, float) { log.push_back("draw " + q.name); };
        p->ExitFunction = [this](Blocks::PropertyPage& q) { log.push_back("exit " + q.name); };
        return p;
    }
    std::string Names() const
    {
        std::string s;
        for (const Blocks::PropertyPage& p : pages) s += p.name;
        return s;
    }
    bool IndicesMatch() const
    {
        for (size_t i = 0; i < pages.size(); i++)
            if (pages[i].index != int(i)) return false;
        return true;
    }
    int Count(const std::string& entry) const
    {
        int n = 0;
        for (const std::string& e : log) n += e == entry;
        return n;
    }
};
