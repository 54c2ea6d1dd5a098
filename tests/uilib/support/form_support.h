// Form test items: plain leaves that take focus, record where they were drawn, open overlays
// and take wheel steps as a test tells them, and a counter of deleted items.
#pragma once

#include "uilib/UILibForm.h"

#include <ostream>

// Points compared and printed in assertions.
inline bool operator==(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, const ImVec2& v)
{
    return os << "(" << v.x << ", " << v.y << ")";
}

namespace UITest
{

struct Leaf : UILib::UIFormItem
{
    bool accepts = false;  // takes the focus when offered
    bool focused = false;
    bool keepOnEscape = false;
    bool eatsKeys = false;  // ProcessKeyDown answers true
    bool overlayOpen = false;
    ImRect overlayRect;
    bool takesWheel = false;
    bool grabsFocus = false;  // takes the focus in its next Draw, as a click would
    int draws = 0, overlayDraws = 0, wheelSteps = 0;
    int keysTaken = 0;  // keys eaten while focused
    ImRect drawnAt;
    bool drawnBlocked = false;
    int* deletions = nullptr;

    explicit Leaf(glm::vec2 natural = {20, 20}, bool focusable = false,
                  int32_t type = UILib::UIFormItemType_TextInput)
        : UIFormItem(type), accepts(focusable)
    {
        minDim = natural;
    }
    ~Leaf() override
    {
        if (deletions) ++*deletions;
    }
    void Draw(float ox, float oy, bool blocked) override
    {
        draws++;
        drawnAt = GetItemRect(ox, oy);
        drawnBlocked = blocked;
        if (grabsFocus) focused = true, grabsFocus = false;
    }
    bool SetFocus(bool focus, int, bool) override { return focused = focus && accepts; }
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool EscKeyFocus() override { return focused = focused && keepOnEscape; }
    bool ProcessKeyDown(int) override
    {
        keysTaken += focused && eatsKeys;
        return eatsKeys;
    }
    bool GetOverlayState() override { return overlayOpen; }
    std::vector<ImRect> GetOverlayRects() override
    {
        if (!overlayOpen) return {};
        return {overlayRect};
    }
    void DrawOverlay(float, float) override { overlayDraws++; }
    bool ScrollChange(float, float, float) override
    {
        wheelSteps++;
        return takesWheel;
    }
};

// Adopted by the form (which deletes it: it is not tagged custom).
inline Leaf* AddLeaf(UILib::UIForm& form, glm::vec2 natural = {20, 20}, bool focusable = false)
{
    Leaf* leaf = new Leaf(natural, focusable);
    form.AddCustomItem(leaf);
    form.wheelReceivers.pop_back();  // only where a test asks for it
    return leaf;
}

inline Leaf* AddFocusable(UILib::UIForm& form) { return AddLeaf(form, {20, 20}, true); }

}  // namespace UITest
