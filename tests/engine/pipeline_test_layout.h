/*
 * Drives the real UI pipeline from a layout that owns a handful of ImGui panes and counts every
 * hook the frame loop calls on it. Constructing a TestLayout registers it with the manager and
 * builds the pipeline. Init runs beforeInit, then the pipeline's Init and ReInit. Each Render
 * records the frame slot, runs onRender, then has the pipeline draw every pane in the order the
 * panes were added. Panes record the messages sent to them and reply with a fixed value, and
 * Manager only adds a way to zero timedPollSeconds.
 */
#pragma once
// A test layout for the frame loop: a few panes drawn through the real UI pipeline, with
// counters for the hooks the frame loop calls.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/c_PipelineManager.h"
#include "engine/c_TUI_PipelineBase.h"

namespace PipelineTest
{

// The timed poll that runs for a few seconds after start-up forces frames; tests of skipped
// frames end it.
struct Manager : AppCore::PipelineManager
{
    using PipelineManager::PipelineManager;
    void EndTimedPoll() { timedPollSeconds = 0; }
};

// Each pane is one borderless, unmovable ImGui window at a fixed position and size, and its
// contents come only from the draw callback.
struct TestPane : AppCore::TUI_PaneInterface
{
    // Used as the ImGui window name, so two panes with the same name would share one window.
    std::string name;
    ImVec2 pos, size;
    std::function<void(ImDrawList*, ImVec2 origin)> draw;
    // Only the message text is kept; the arguments are dropped.
    std::vector<std::string> received;
    int answer = 0;

    void DrawPane() override
    {
        ImGui::SetNextWindowPos(pos);
        ImGui::SetNextWindowSize(size);
        ImGui::Begin(name.c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        if (draw) draw(ImGui::GetWindowDrawList(), ImGui::GetWindowPos());
        // End is required after every Begin, whether or not the callback drew anything.
        ImGui::End();
    }
    int ListenForMessage(std::string message, std::vector<std::string> args) override
    {
        received.push_back(message);
        return answer;
    }
};

class TestLayout : public AppCore::LayoutInterface
{
public:
    // The manager keeps a raw pointer to this layout, so the manager must outlive it; the
    // destructor unregisters the layout again.
    AppCore::PipelineManager& pm;
    std::unique_ptr<AppCore::TUI_PipelineBase> pipeline;
    std::vector<std::unique_ptr<TestPane>> panes;
    std::vector<uint32_t> frameSlots;
    std::vector<std::string> ppgMessages;
    int preRender = 0, postRender = 0, clipboardClears = 0, dimUpdates = 0, sizePre = 0, sizePost = 0;
    std::function<void(AppCore::CurrentFrameData&)> onRender;
    std::function<void()> beforeInit;  // runs once the device exists, before the UI pipeline is made

    explicit TestLayout(AppCore::PipelineManager& manager)
        : pm(manager), pipeline(std::make_unique<AppCore::TUI_PipelineBase>(manager))
    {
        pm.SetLayoutManager(this);
    }
    ~TestLayout() override
    {
        pm.SetLayoutManager(nullptr);
        // The GPU is drained before the members, the pipeline among them, are destroyed after this
        // body runs; with no device there is nothing to wait for.
        if (pm.GetDevice()) pm.GetDevice().waitIdle();
    }

    TestPane* AddPane(const std::string& name, ImVec2 pos, ImVec2 size)
    {
        // Panes live behind unique_ptr, so the returned pointer stays valid as more panes are
        // added.
        panes.push_back(std::make_unique<TestPane>());
        TestPane* p = panes.back().get();
        p->name = name;
        p->pos = pos;
        p->size = size;
        return p;
    }
    // One pane larger than any window, drawn by `paint`.
    TestPane* AddWindowPane(std::function<void(ImDrawList*, ImVec2 origin)> paint)
    {
        TestPane* pane = AddPane("Pane", ImVec2(0, 0), ImVec2(4000, 4000));
        pane->draw = std::move(paint);
        return pane;
    }

    void Init(size_t frameCount) override
    {
        if (beforeInit) beforeInit();
        pipeline->Init(frameCount);
        pipeline->ReInit();
    }
    void Render(AppCore::CurrentFrameData& frame) override
    {
        // Recorded before onRender runs, one entry per frame, in call order.
        frameSlots.push_back(frame.frameIndex);
        if (onRender) onRender(frame);
        pipeline->Render(frame, frame.frame->commandBuffers[0].get(), GetAllTUIVector());
    }
    void UpdateCurrentDim() override
    {
        ++dimUpdates;
        ImGui::GetIO().DisplaySize = pm.GetAppData()->displaySize;
    }
    void OnWindowSizeChanged_Pre() override
    {
        ++sizePre;
        pipeline->OnWindowSizeChanged_Pre();
    }
    void OnWindowSizeChanged_Post() override
    {
        ++sizePost;
        pipeline->OnWindowSizeChanged_Post();
    }
    std::vector<AppCore::TUI_PaneInterface*> GetAllTUIVector() override
    {
        std::vector<AppCore::TUI_PaneInterface*> out;
        for (auto& p : panes) out.push_back(p.get());
        return out;
    }
    AppCore::TUI_PipelineBase* GetTUIPipeline() override { return pipeline.get(); }
    void PreRenderSetup() override { ++preRender; }
    void PostRenderSetup() override { ++postRender; }
    void ClearClipboard() override { ++clipboardClears; }
    void SendPPGMessage(const std::string& message, const std::vector<std::string>& args) override
    {
        ppgMessages.push_back(message);
    }
};

}  // namespace PipelineTest
