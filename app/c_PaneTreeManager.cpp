/*
 * Turns string layout tables into trees of pane rectangles. AddPaneTree parses the rows into
 * nodes, links each node to its parent by name and cuts any cycles. GetDimensions gives the root
 * the whole display, and DimensionCrawl splits each node's length along its axis among its
 * children: fixed pixels, percentages, and equal shares for "*", with floating children placed
 * separately. Panes are registered by name, with a kind in paneKinds and an index into panes in
 * tuiMap. Nodes reach their panes through viewMap, so one slot can show different panes.
 */
#include "app/c_PaneTreeManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/user_AppDataIO.h"
#include "engine/c_PipelineManager.h"

namespace AppCore
{

// 0.01 as a float, widened: the percentage factor the layout tables have always used.
static constexpr double kPercent = 0.009999999776482582;

static std::string Without(std::string text, char c)
{
    // Every occurrence of c is removed, so "5%%" becomes "5".
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

// The leading integer of a text, as strtol reads it; out-of-range values clamp to int.
static int LeadingInt(const std::string& text)
{
    // Text with no leading digits reads as 0, and "12.7" reads as 12.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

static double LeadingDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Rounds to whole pixels: a fraction of 0.333 of 1000 gives 333.
static float PercentOf(double fraction, float length) { return float(std::round(double(length) * fraction)); }

PaneTreeManager::PaneTreeManager(PipelineManager* manager)
    : pipelineManager(manager), appData(ADIO), tuiPipeline(*manager)
{
}

PaneTreeManager::~PaneTreeManager()
{
    // Panes go before the trees and the pipeline they were drawn with.
    panes.clear();
    trees.clear();
}

void PaneTreeManager::RemoveTUI(const std::string& name)
{
    auto it = tuiMap.find(name);
    if (it != tuiMap.end())
    {
        printf("Removing TUI: %s\n", name.c_str());
        fflush(stdout);
        // Erasing from the vector shifts every later pane down by one, so each index above the
        // removed one is decremented to keep tuiMap pointing at the same panes.
        int at = it->second;
        if (at >= 0 && size_t(at) < panes.size())
        {
            panes.erase(panes.begin() + at);
            for (auto& entry : tuiMap)
                if (entry.second > at) entry.second--;
        }
        tuiMap.erase(name);
    }
    // The kind entry is erased even when no pane was found, so the name can be added again.
    paneKinds.erase(name);
}

TUI_PaneBase* PaneTreeManager::GetTUI(const std::string& name)
{
    auto it = tuiMap.find(name);
    if (it == tuiMap.end() || it->second < 0 || size_t(it->second) >= panes.size()) return nullptr;
    return panes[size_t(it->second)].get();
}

int PaneTreeManager::GetPaneType(const std::string& name)
{
    auto it = paneKinds.find(name);
    return it == paneKinds.end() ? -1 : it->second;
}

void PaneTreeManager::InitPipelines(size_t frames) { tuiPipeline.Init(frames); }

void PaneTreeManager::AddPaneTree(const std::string& name, bool, const std::vector<PaneLayoutRow>& rows)
{
    if (PTMap.count(name))
    {
        printf("PTMap already contains %s\n", name.c_str());
        return;
    }
    auto tree = std::make_unique<PaneTree>();
    tree->name = name;
    for (const PaneLayoutRow& row : rows)
    {
        // Missing trailing columns read as empty strings.
        auto at = [&](size_t i) { return i < row.size() ? row[i] : std::string(); };
        PaneNode node;
        node.name = at(0);
        node.parentName = at(1);
        node.widthSpec = at(2);
        node.heightSpec = at(3);
        node.axis = at(4);
        node.mode = at(5);
        node.xSpec = at(6);
        node.ySpec = at(7);
        // A node with an x or y spec floats: it is placed inside its parent instead of taking part
        // in the split, and its width and height specs are copied for that placement.
        node.floating = !node.xSpec.empty() || !node.ySpec.empty();
        if (node.floating)
        {
            node.floatWidthSpec = node.widthSpec;
            node.floatHeightSpec = node.heightSpec;
        }
        tree->nodes.push_back(std::move(node));
        tree->nodeCount++;
    }
    std::vector<PaneNode>& nodes = tree->nodes;
    // emplace keeps the first node of a name, so when names repeat, only the first one can be
    // found as a parent.
    for (size_t i = 0; i < nodes.size(); i++) tree->nodeIndex.emplace(nodes[i].name, int(i));
    for (size_t i = 0; i < nodes.size(); i++)
    {
        // An unknown parent name attaches the node to node 0, except for node 0 itself, which
        // becomes the root.
        auto it = tree->nodeIndex.find(nodes[i].parentName);
        if (it != tree->nodeIndex.end())
            nodes[i].parent = it->second;
        else
            nodes[i].parent = i == 0 ? -1 : 0;
    }
    // A node that is its own ancestor would send the layout round for ever: it is cut loose.
    for (size_t i = 0; i < nodes.size(); i++)
    {
        int p = nodes[i].parent;
        // The walk is capped at nodes.size()+1 steps. A node that only leads into a cycle it is
        // not part of stops there without being cut; that cycle's members are cut when their own
        // turn comes.
        for (size_t steps = 0; p != -1 && steps <= nodes.size(); steps++)
        {
            if (p == int(i))
            {
                printf("Assert: Window Layout, node is its own ancestor: %s\n", nodes[i].name.c_str());
                nodes[i].parent = -1;
                break;
            }
            p = nodes[size_t(p)].parent;
        }
    }
    for (size_t i = 0; i < nodes.size(); i++)
        if (nodes[i].parent != -1) nodes[size_t(nodes[i].parent)].children.push_back(int(i));
    trees.push_back(std::move(tree));
    // The first tree of a name is kept, and PTMap stores its index in trees.
    PTMap[name] = int(trees.size()) - 1;
}

PaneTree* PaneTreeManager::GetPaneTree(const std::string& name)
{
    auto it = PTMap.find(name);
    if (it == PTMap.end())
    {
        printf("PTMap Object not found: %s\n", name.c_str());
        return nullptr;
    }
    return trees[size_t(it->second)].get();
}

std::string PaneTreeManager::FilterByMap(const std::string& name,
                                         const std::map<std::string, std::string>* map)
{
    // A name without an entry maps to itself, so an empty viewMap leaves every node on its own
    // pane.
    auto it = map->find(name);
    return it == map->end() ? name : it->second;
}

TUI_PaneBase* PaneTreeManager::ResolvePane(const PaneNode& node)
{
    std::string name = FilterByMap(node.name, &viewMap);
    auto kind = paneKinds.find(name);
    // Only kind 0, the kind AddTUI records, resolves to a pane. A node whose name has no
    // registered pane gives null, and callers skip it.
    if (kind == paneKinds.end() || kind->second != 0) return nullptr;
    return GetTUI(name);
}

std::vector<TUI_PaneBase*> PaneTreeManager::GetAllTUIVector()
{
    std::vector<TUI_PaneBase*> list;
    for (const auto& pane : panes) list.push_back(pane.get());
    return list;
}

std::vector<TUI_PaneBase*> PaneTreeManager::GetTUIVector(PaneTree* tree)
{
    std::vector<TUI_PaneBase*> list;
    if (!tree) return list;
    for (const PaneNode& node : tree->nodes)
        if (TUI_PaneBase* pane = ResolvePane(node)) list.push_back(pane);
    return list;
}

void PaneTreeManager::UpdateDimensions(PaneTree* tree)
{
    if (!tree) return;
    for (const PaneNode& node : tree->nodes)
        if (TUI_PaneBase* pane = ResolvePane(node)) pane->UpdateDimensions(node.x, node.y, node.w, node.h);
}

void PaneTreeManager::UpdateModes(PaneTree* tree)
{
    if (!tree) return;
    for (const PaneNode& node : tree->nodes)
        if (TUI_PaneBase* pane = ResolvePane(node)) pane->UpdateMode(node.mode);
}

void PaneTreeManager::GetDimensions(PaneTree* tree, const ImVec2* size)
{
    // The root always fills the display from the origin; its own width and height specs are not
    // read.
    if (!tree || tree->nodes.empty()) return;
    PaneNode& root = tree->nodes[0];
    root.x = 0;
    root.y = 0;
    root.w = size->x;
    root.h = size->y;
    DimensionCrawl(0, tree);
}

void PaneTreeManager::DimensionCrawl(int at, PaneTree* tree)
{
    PaneNode& p = tree->nodes[size_t(at)];
    // Any axis other than "x" splits the length vertically.
    const bool horizontal = p.axis == "x";
    const float length = horizontal ? p.w : p.h;
    if (p.children.empty()) return;

    // First pass: floating children are placed here and take no room. Plain numbers and
    // percentages add to the fixed total, and each "*" counts toward an equal share of what is
    // left.
    int stars = 0;
    float fixed = 0;
    for (int c : p.children)
    {
        PaneNode& child = tree->nodes[size_t(c)];
        const std::string& spec = horizontal ? child.widthSpec : child.heightSpec;
        if (child.floating)
        {
            CrawlFloatingPane(&p, &child);
        }
        else if (spec == "*")
        {
            stars++;
        }
        else if (spec.find('%') == std::string::npos)
        {
            if (IsNum(spec))
                fixed += float(LeadingInt(spec));
            else
                printf("Window Layout, includes invalid characters: %s\n", spec.c_str());
        }
        else
        {
            std::string rest = Without(spec, '%');
            // A spec that fails to parse leaves fraction at -1. That child then takes no room in
            // this pass, and in the second pass it falls back to LeadingDouble of the raw spec.
            if (IsNum(rest))
                child.fraction = LeadingDouble(rest) * kPercent;
            else
                printf("Window Layout, includes invalid percentage string: %s\n", spec.c_str());
            if (child.fraction != -1.0) fixed += PercentOf(child.fraction, length);
        }
    }
    // Example: in a 1000-pixel row with children "200", "25%" and two "*", fixed is 200 + 250 =
    // 450, so each star gets 275. With no stars, the leftover length stays unused.
    const float share = stars > 0 ? (length - fixed) / float(stars) : 0.0f;

    // Second pass: children are laid end to end from the parent's origin, in order, each spanning
    // the parent's full cross length. Each child is crawled before the next one so its own subtree
    // gets placed.
    float cx = p.x, cy = p.y;
    for (int c : p.children)
    {
        PaneNode& child = tree->nodes[size_t(c)];
        if (!child.floating)
        {
            const std::string& spec = horizontal ? child.widthSpec : child.heightSpec;
            float len = 0;
            if (spec == "*")
                len = share;
            else if (child.fraction != -1.0)
                len = PercentOf(child.fraction, length);
            else
                len = float(LeadingDouble(spec));
            child.x = cx;
            child.y = cy;
            child.w = horizontal ? len : p.w;
            child.h = horizontal ? p.h : len;
            DimensionCrawl(c, tree);
            (horizontal ? cx : cy) += len;
        }
        else
        {
            // A floating child already has its rectangle from the first pass; only its subtree is
            // laid out here.
            DimensionCrawl(c, tree);
        }
    }
}

// One axis of a floating node: its length from `lengthSpec`, its offset from `posSpec`.
static void PlaceFloating(const std::string& lengthSpec, const std::string& posSpec, float parentStart,
                          float parentLength, float& start, float& length)
{
    // Length: "*" fills the parent, a percentage is taken of the parent length, and anything else
    // is read as a plain number.
    if (lengthSpec == "*")
        length = parentLength;
    else if (lengthSpec.find('%') != std::string::npos)
        length = PaneTreeManager::LengthFromPerc(lengthSpec, parentLength);
    else
        length = float(LeadingDouble(lengthSpec));
    // Offset: "*" pushes the node to the far edge, a percentage is taken of the free room, and a
    // number with '-' counts back from the far edge. Example: with a parent of 800 and a length of
    // 200, "50%" gives 300 and "-20" gives 580.
    float room = parentLength - length;
    float v;
    if (posSpec == "*")
        v = room;
    else if (posSpec.find('%') != std::string::npos)
        v = PaneTreeManager::LengthFromPerc(posSpec, room);
    else if (posSpec.find('-') != std::string::npos)
        v = PaneTreeManager::ReverseNegative(posSpec, room);
    else
        v = float(LeadingDouble(posSpec));
    // The offset is capped at the free room so the node cannot start past the far edge, then
    // shifted by the parent's start.
    start = std::min(v, room) + parentStart;
}

void PaneTreeManager::CrawlFloatingPane(PaneNode* parent, PaneNode* f)
{
    PlaceFloating(f->floatWidthSpec, f->xSpec, parent->x, parent->w, f->x, f->w);
    PlaceFloating(f->floatHeightSpec, f->ySpec, parent->y, parent->h, f->y, f->h);
}

bool PaneTreeManager::IsNum(const std::string& text)
{
    // Accepts only text that is one float from start to end, with no leading spaces: "12" and
    // "1.5" pass, while " 12", "12px" and "" fail.
    std::istringstream in(text);
    float value = 0;
    in >> std::noskipws >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

int PaneTreeManager::StringToInt(const std::string& text)
{
    if (!IsNum(text))
    {
        printf("Window Layout, includes invalid characters: %s\n", text.c_str());
        return 0;
    }
    return LeadingInt(text);
}

float PaneTreeManager::LengthFromPerc(const std::string& text, float length)
{
    std::string rest = Without(text, '%');
    if (!IsNum(rest)) printf("Assert: Window Layout, includes invalid percentage string: %s\n", text.c_str());
    // An invalid percentage is reported but still used, through its leading number or 0.
    return PercentOf(LeadingDouble(rest) * kPercent, length);
}

float PaneTreeManager::ReverseNegative(const std::string& text, float length)
{
    std::string rest = Without(text, '-');
    if (!IsNum(rest)) printf("Assert: Window Layout, includes invalid percentage string: %s\n", text.c_str());
    // Every '-' is removed, so "-20" means 20 back from length.
    return length - float(LeadingDouble(rest));
}

}  // namespace AppCore
