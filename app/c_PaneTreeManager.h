/*
 * Declares the node and tree records that layout computation fills, and the manager that owns both
 * panes and trees. A PaneNode keeps its spec strings exactly as read from its row, along with the
 * rectangle DimensionCrawl writes. A PaneTree keeps its nodes in row order, with node 0 as the
 * root. PaneTreeManager owns panes and trees through unique_ptr, while tuiMap, PTMap and paneKinds
 * map names to indices and kinds.
 */
#pragma once
// The registry of every pane and of the layout trees that place them: panes by name, trees
// built from tables of eight-string rows, rectangles of each tree for a window size, and the
// panes of a tree in drawing order.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/TUI_PaneBase.h"
#include "engine/c_TUI_PipelineBase.h"

namespace AppCore
{

class PipelineManager;
class AppDataIO;

// One layout row: name, parent, width, height, axis, mode, x, y.
using PaneLayoutRow = std::vector<std::string>;

struct PaneNode
{
    std::string name;
    // Index into the tree's nodes; -1 only for the root or for a node cut out of a cycle.
    int parent = -1;
    std::string widthSpec;
    std::string heightSpec;
    std::string axis;
    std::string mode;
    // The parsed percentage as a fraction, cached on the first crawl; -1 means the spec is not a
    // parsed percentage.
    double fraction = -1.0;
    std::vector<int> children;
    // Rectangle in display pixels, written by GetDimensions and DimensionCrawl.
    float x = 0, y = 0, w = 0, h = 0;
    bool floating = false;
    std::string xSpec;
    std::string ySpec;
    // Copies of the width and height specs, made only for floating nodes; CrawlFloatingPane reads
    // these.
    std::string floatWidthSpec;
    std::string floatHeightSpec;
    std::string parentName;
};

struct PaneTree
{
    std::string name;
    std::vector<PaneNode> nodes;
    // Maps a name to a node index; for a repeated name, the first node is kept.
    std::map<std::string, int> nodeIndex;
    int nodeCount = 0;
};

class PaneTreeManager
{
public:
    // Maps a slot name to the pane shown in it; LayoutManager::SetCurrentView sets the "Viewer"
    // entry.
    std::map<std::string, std::string> viewMap;
    PipelineManager* pipelineManager = nullptr;
    AppDataIO* appData = nullptr;
    // AddTUI records 0 here, and ResolvePane resolves only kind 0.
    std::map<std::string, int> paneKinds;
    TUI_PipelineBase tuiPipeline;
    // Maps a name to an index into panes; RemoveTUI lowers the indices above a removed pane.
    std::map<std::string, int> tuiMap;
    std::vector<std::unique_ptr<TUI_PaneBase>> panes;
    std::map<std::string, int> PTMap;
    std::vector<std::unique_ptr<PaneTree>> trees;

    explicit PaneTreeManager(PipelineManager* manager);
    ~PaneTreeManager();
    PaneTreeManager(const PaneTreeManager&) = delete;
    PaneTreeManager& operator=(const PaneTreeManager&) = delete;

    template <class T>
    T* AddTUI(const std::string& name)
    {
        if (paneKinds.count(name))
        {
            printf("Assert: PaneTreeManager map already has object with name %s\n", name.c_str());
            return nullptr;
        }
        // Every pane type is built from the pipeline manager alone, so T must be constructible
        // from a PipelineManager*.
        auto owned = std::make_unique<T>(pipelineManager);
        T* pane = owned.get();
        TUI_PaneBase* base = pane;
        panes.push_back(std::move(owned));
        // InitPane runs with instanceName already set; the pane is reachable by name only after it
        // returns.
        base->instanceName = name;
        base->InitPane();
        tuiMap[name] = int(panes.size()) - 1;
        paneKinds[name] = 0;
        printf("Adding TUI: %s\n", name.c_str());
        fflush(stdout);
        return pane;
    }
    void RemoveTUI(const std::string& name);
    TUI_PaneBase* GetTUI(const std::string& name);
    int GetPaneType(const std::string& name);
    TUI_PipelineBase* GetTUIPipeline() { return &tuiPipeline; }
    void InitPipelines(size_t frames);

    void AddPaneTree(const std::string& name, bool flag, const std::vector<PaneLayoutRow>& rows);
    PaneTree* GetPaneTree(const std::string& name);
    // Unchecked index: position must be below trees.size().
    PaneTree* GetPaneTree(int position) { return trees[size_t(position)].get(); }
    std::vector<std::unique_ptr<PaneTree>>* GetAllPaneTrees() { return &trees; }
    static std::string FilterByMap(const std::string& name, const std::map<std::string, std::string>* map);

    std::vector<TUI_PaneBase*> GetTUIVector(PaneTree* tree);
    std::vector<TUI_PaneBase*> GetAllTUIVector();

    void GetDimensions(PaneTree* tree, const ImVec2* size);
    void DimensionCrawl(int node, PaneTree* tree);
    void CrawlFloatingPane(PaneNode* parent, PaneNode* floating);
    void UpdateDimensions(PaneTree* tree);
    void UpdateModes(PaneTree* tree);

    static bool IsNum(const std::string& text);
    static int StringToInt(const std::string& text);
    static float LengthFromPerc(const std::string& text, float length);
    static float ReverseNegative(const std::string& text, float length);

private:
    // The pane a node resolves to through the view map, or null.
    TUI_PaneBase* ResolvePane(const PaneNode& node);
};

}  // namespace AppCore
