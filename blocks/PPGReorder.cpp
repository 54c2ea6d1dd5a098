// End of frame: raise and lower requests become a new order that keeps underlay pages below the
// floating ones and overlay pages above them; queued pages are closed; every stored page index
// is renumbered through a table of old position -> new position (-1: closed).
#include <algorithm>
#include <functional>

#include "blocks/PPGManager.h"
#include "uilib/UILibCombo.h"

namespace Blocks
{

static bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Moves the entries whose page passes `test` out of `list`, latest request first.
template <class Test>
static std::vector<int> TakeOut(std::vector<int>& list, Test test)
{
    std::vector<int> taken;
    for (size_t k = list.size(); k-- > 0;)
        if (test(list[k]))
        {
            taken.push_back(list[k]);
            list.erase(list.begin() + k);
        }
    return taken;
}

void PPGManager::SortTopAndBottom()
{
    auto underlay = [this](int i) { return PropertyPage::IsUnderlayMode(Page(i).mode); };
    auto overlay = [this](int i) { return PropertyPage::IsOverlayMode(Page(i).mode); };
    TakeOut(toTop, underlay);
    TakeOut(toBottom, overlay);

    std::vector<int> raised = TakeOut(toTop, overlay);
    if (!toTop.empty())
        for (int i = Count() - 1; i >= 0; i--)
            if (overlay(i) && !Contains(raised, i)) raised.insert(raised.begin(), i);
    toTop.insert(toTop.end(), raised.begin(), raised.end());

    std::vector<int> lowered = TakeOut(toBottom, underlay);
    if (!toBottom.empty())
        for (int i = 0; i < Count(); i++)
            if (underlay(i) && !Contains(lowered, i)) lowered.insert(lowered.begin(), i);
    toBottom.insert(toBottom.end(), lowered.begin(), lowered.end());
}

void PPGManager::ReorderPPGs()
{
    if (toTop.empty() && toBottom.empty()) return;
    SortTopAndBottom();
    const int n = Count(), t = (int)toTop.size(), b = (int)toBottom.size();
    std::vector<int> table(n, -1);
    for (int k = 0; k < t; k++) table[toTop[k]] = n - t + k;
    for (int k = 0; k < b; k++) table[toBottom[k]] = b - 1 - k;
    int middle = b;
    for (int i = 0; i < n; i++)
        if (!Contains(toTop, i) && !Contains(toBottom, i)) table[i] = middle++;

    std::vector<PropertyPage> reordered(n);
    for (int i = 0; i < n; i++) reordered[table[i]] = std::move(Page(i));
    *pages = std::move(reordered);
    for (int i = 0; i < n; i++) Page(i).index = i;

    activePage = activePage >= 0 && activePage < n ? table[activePage] : -1;
    RemapLists(table);
    RemapChildren(table);
    UILib::UIUpdateComboBoxPPGIndex(std::vector<int32_t>(table.begin(), table.end()));
    toTop.clear();
    toBottom.clear();
}

void PPGManager::RemapLists(std::vector<int> table)
{
    for (std::vector<int>* list : {&addedList, &deleteList, &toTop, &toBottom})
        for (int& e : *list) e = e >= 0 && e < (int)table.size() ? table[e] : -1;
}

void PPGManager::RemapChildren(std::vector<int> table)
{
    for (PropertyPage& p : *pages)
        for (size_t k = p.children.size(); k-- > 0;)
        {
            const int e = p.children[k];
            const int to = e >= 0 && e < (int)table.size() ? table[e] : -1;
            if (to < 0)
                p.children.erase(p.children.begin() + k);
            else
                p.children[k] = to;
        }
}

// Closes the marked pages and, with them, every sub-page of theirs, since a sub-page may keep
// pointers into its parent's data. Exit hooks run children first, otherwise in list order,
// while every page is still in the list; then the pages leave it, top down, so that each
// page's combo boxes are removed by the position it has at that moment.
void PPGManager::ClosePages(std::vector<bool> close)
{
    const int n = Count();
    close.resize(n, false);
    for (bool grew = true; grew;)
    {
        grew = false;
        for (int i = 0; i < n; i++)
            if (close[i])
                for (int c : Page(i).children)
                    if (c >= 0 && c < n && !close[c]) grew = close[c] = true;
    }
    std::vector<bool> exited(n, false);
    std::function<void(int)> exit = [&](int i)
    {
        exited[i] = true;
        for (int c : std::vector<int>(Page(i).children))
            if (c >= 0 && c < n && close[c] && !exited[c]) exit(c);
        Page(i).ExitFunction(Page(i));
    };
    for (int i = 0; i < n; i++)
        if (close[i] && !exited[i]) exit(i);

    std::vector<int> table(n, -1);
    for (int i = 0, kept = 0; i < n; i++)
        if (!close[i]) table[i] = kept++;
    for (int i = n; i-- > 0;)
        if (close[i])
        {
            UILib::UIRemovePPGComboBoxes(i);
            pages->erase(pages->begin() + i);
        }
    for (int i = 0; i < Count(); i++) Page(i).index = i;
    if (activePage >= 0) activePage = activePage < n ? table[activePage] : -1;
    RemapLists(table);
    RemapChildren(table);
}

void PPGManager::CloseDeleteListPPGs()
{
    if (deleteList.empty()) return;
    std::vector<bool> close(Count(), false);
    for (int i : deleteList)
        if (i >= 0 && i < Count()) close[i] = true;
    ClosePages(close);
    deleteList.clear();
}

void PPGManager::CloseUnPinnedPPGs()
{
    if (!addedThisFrame) return;
    std::vector<bool> close(Count(), false);
    for (int i = 0; i < Count(); i++) close[i] = !Page(i).pinned && !Contains(addedList, i);
    ClosePages(close);
    addedThisFrame = false;
}

void PPGManager::CloseAllPPGs()
{
    ClosePages(std::vector<bool>(Count(), true));
    closeAllRequest = false;
    closeFloatingRequest = false;
}

}  // namespace Blocks
