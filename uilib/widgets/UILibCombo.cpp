/*
 * Keeps the named combo box records owned by the UI context, and draws closed boxes and their
 * drop-down lists, either plain or with check boxes. Only one list is open at a time.
 * UIComboInitFocus stores that list's box, rectangle, a copy of its items and a snapshot of its
 * checks in the context, and UIComboExitFocus clears them. UIDrawComboBox opens or closes the list
 * on a press, and UIDrawComboItems draws the open list, passing check lists to
 * UIDrawComboChecksItems. Records live until they are removed by name or with their page.
 */
#include "uilib/UILibCombo.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"
#include "uilib/UILibWidgets.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

// The cap applies to the item area before scaling.
constexpr float MaxListHeight = 150.0f;

bool MouseIn(const ImRect& r)
{
    ImVec2 m = GetMousePos();
    return VecInBB(glm::vec2(m.x, m.y), r);
}

// 0 none ticked, 1 all, 2 mixed; unchanged for an empty list.
void Summarise(UIComboBox* combo, const std::vector<int32_t>& states)
{
    if (states.empty()) return;
    // A uniform list stores its common value, so all 1 gives 1 and all 0 gives 0; any mix gives 2.
    bool same = std::all_of(states.begin(), states.end(), [&](int32_t s) { return s == states[0]; });
    combo->CheckSummary = same ? states[0] : 2;
}

// Height of a list of n items before scaling: the item area plus a check list's buttons.
float ListHeight(const UIComboBox* combo, size_t n)
{
    UILibContext* ctx = UILibCTX;
    // With padding 3 and font size 14, each item takes 20 pixels, so 10 items need 200, which is
    // capped at 150.
    float h = std::min(MaxListHeight, n * (2 * combo->ItemPadding + ctx->FontSize));
    // The added height equals what UIDrawComboChecksItems keeps around its item area: c + 1.5d
    // above it and c + 2d below it.
    if (combo->Kind == 1) h += 2 * combo->ButtonHeight + 3.5f * combo->ButtonMargin;
    return h;
}

void ResetDropDown(UILibContext* ctx)
{
    ctx->DropDownKind = 0;
    ctx->DropDownCombo = nullptr;
    // The inverted rectangle contains no point, so hit tests against it fail while no list is
    // open.
    ctx->DropDownRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ctx->DropDownItems.clear();
    ctx->DropDownScroll = 0;
    ctx->DropDownDrag = false;
    ctx->DropDownChecks.clear();
}

// Deleting a record must never leave the open list pointing at it.
void DeleteCombo(UIComboBox* combo)
{
    if (UILibCTX->DropDownCombo == combo) UIComboExitFocus();
    delete combo;
}

}  // namespace

UIComboBox* UIAddComboBox(const std::string& name, int selected, int pageIndex)
{
    // An existing record is returned unchanged, so selected and pageIndex take effect only when
    // the record is first made.
    if (UIComboBox* c = UIGetComboBox(name)) return c;
    UIComboBox* c = new UIComboBox();
    c->Name = name;
    c->Selected = selected;
    c->PageIndex = pageIndex;
    UILibCTX->ComboBoxes.push_back(c);
    // FreeComboBox is set to a plain delete each time a record is created.
    UILibCTX->FreeComboBox = [](UIComboBox* combo) { delete combo; };
    return c;
}

UIComboBox* UIGetComboBox(const std::string& name)
{
    // A linear search in which the first record with the name wins.
    for (UIComboBox* c : UILibCTX->ComboBoxes)
        if (c->Name == name) return c;
    return nullptr;
}

void UIRemoveComboBox(const std::string& name)
{
    std::vector<UIComboBox*>& list = UILibCTX->ComboBoxes;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if ((*it)->Name == name)
        {
            UIComboBox* c = *it;
            // The record is erased before it is deleted, and the loop returns at once because
            // erase invalidates the iterator.
            list.erase(it);
            DeleteCombo(c);
            return;
        }
    }
}

void UIRemovePPGComboBoxes(int page)
{
    std::vector<UIComboBox*>& list = UILibCTX->ComboBoxes;
    // The loop walks backwards so that an erase never shifts an element still to be visited.
    for (size_t i = list.size(); i-- > 0;)
    {
        UIComboBox* c = list[i];
        if (c->PageIndex == page)
        {
            list.erase(list.begin() + i);
            DeleteCombo(c);
        }
        else if (c->PageIndex > page)
            c->PageIndex--;
    }
}

void UIUpdateComboBoxPPGIndex(std::vector<int32_t> table)
{
    for (UIComboBox* c : UILibCTX->ComboBoxes)
        if (c->PageIndex >= 0 && c->PageIndex < (int32_t)table.size()) c->PageIndex = table[c->PageIndex];
}

void UIComboInitFocus(int kind, UIComboBox* combo, ImRect rect, std::vector<std::string> items)
{
    UILibContext* ctx = UILibCTX;
    // Opening one list closes any other list.
    if (ctx->DropDownCombo) ctx->DropDownCombo->IsOpen = false;
    ctx->DropDownKind = kind;
    ctx->DropDownCombo = combo;
    combo->IsOpen = true;
    ctx->DropDownRect = rect;
    // The list shows this copy of the items from now on, not the caller's vector.
    ctx->DropDownItems = std::move(items);
    ctx->DropDownDrag = false;
    ctx->DropDownScroll = 0;
    ctx->DropDownChecks.clear();
    if (combo->Checks)
    {
        // The snapshot is what Cancel restores in UIDrawComboChecksItems.
        ctx->DropDownChecks = *combo->Checks;
        Summarise(combo, ctx->DropDownChecks);
    }
    combo->Changed = false;
}

void UIComboExitFocus()
{
    UILibContext* ctx = UILibCTX;
    if (ctx->DropDownCombo) ctx->DropDownCombo->IsOpen = false;
    ResetDropDown(ctx);
}

UIComboBox* UIComboGetFocusHandle() { return UILibCTX->DropDownCombo; }

std::string UIComboGetFocusedName()
{
    return UILibCTX->DropDownCombo ? UILibCTX->DropDownCombo->Name : std::string();
}

ImRect UIGetComboRect()
{
    UILibContext* ctx = UILibCTX;
    if (ctx->DropDownKind > 0 && ctx->DropDownCombo)
    {
        ImRect r = ctx->DropDownRect;
        // The stored rectangle keeps the unscaled list height; scaling it here matches what the
        // list draws.
        r.Max.y = r.Min.y + r.GetHeight() * ctx->DropDownCombo->Scale;
        return r;
    }
    return ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// Text shown in a closed box.
static std::string BoxText(const UIComboBox* combo, const std::vector<std::string>& items)
{
    // For a plain box, -1 shows nothing; UIDrawComboBox clamps Selected to the items before
    // calling this.
    if (combo->Kind != 1) return combo->Selected >= 0 ? items[combo->Selected] : std::string();
    if (combo->CheckSummary == 0) return "None Selected";
    if (combo->CheckSummary == 1) return "All Selected";
    std::string text;
    if (!combo->Checks) return text;
    const std::vector<int32_t>& checks = *combo->Checks;
    // A mixed state joins the ticked items with ", ", stopping at the shorter of items and checks.
    for (size_t i = 0; i < items.size() && i < checks.size(); i++)
    {
        if (!checks[i]) continue;
        if (!text.empty()) text += ", ";
        text += items[i];
    }
    return text;
}

void UIDrawComboBox(UIComboBox* combo, const ImRect& box, std::vector<std::string>& items)
{
    UILibContext* ctx = UILibCTX;
    const float x0 = box.Min.x, y0 = box.Min.y, x1 = box.Max.x, y1 = box.Max.y, w = x1 - x0, h = y1 - y0;
    // If the context holds this box as focused while its IsOpen flag is off, the drop-down state
    // is dropped so that the two agree again.
    if (UIComboGetFocusedName() == combo->Name && !combo->IsOpen) UIComboExitFocus();

    if (DragStart())
    {
        if (MouseIn(box))
        {
            float listH = ListHeight(combo, items.size());
            // A press on the box opens its list again even if it is already open, which resets the
            // scroll and the checks snapshot. The list starts one pixel above the box's lower edge
            // so the two borders overlap.
            UIComboInitFocus(1, combo, ImRect(x0, y1 - 1, x1, y1 - 1 + listH), items);
        }
        else if (UIComboGetFocusedName() == combo->Name)
        {
            // The list rectangle was stored unscaled, so it is scaled here; a press inside the
            // list is left to the list to handle.
            float listH = ListHeight(combo, items.size()) * combo->Scale;
            if (!MouseIn(ImRect(x0, y1 - 1, x1, y1 - 1 + listH))) UIComboExitFocus();
        }
    }

    UIDrawBB(box, 0xFFFFFF);
    // The clamp keeps Selected within the items, or at -1 for an empty list, before BoxText uses
    // it as an index.
    if (combo->Selected > (int32_t)items.size() - 1) combo->Selected = (int32_t)items.size() - 1;
    const std::string text = BoxText(combo, items);
    const unsigned outline = combo->IsOpen ? 0x2BA9E0 : 0xABABAB;
    const float s = combo->Scale;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // At scale 1 the default font and fixed offsets are used. Otherwise a font is chosen for the
    // scaled size, and the text width w - 1.2h leaves room for the triangle.
    if (s == 1.0f)
    {
        if (!text.empty())
            UIAddTextWithFontBB(ImRect(x0 + 5, y0, x1 - 5, y1), text, combo->TextColor, ctx->DefaultFonts[0],
                                glm::vec2(0, 0.5f));
        dl->AddRect(box.Min, box.Max, Cl(outline), 0, ImDrawFlags_RoundCornersNone, 1.0f);
        // The triangle is hidden while the list is open.
        if (!combo->IsOpen) UIAddTriangleGlobal(x0 + w - 12, y0 + h / 2, 4.5f, true, 0x898989);
    }
    else
    {
        if (!text.empty())
        {
            int font = 0;
            float fontScale = 1;
            UIGetFontIndAndScale(0, ctx->FontSize * s, 0, font, fontScale);
            UIAddTextWithFontBB(ImRect(x0 + 5 * s, y0, x0 + 5 * s + w - 1.2f * h, y1), text, combo->TextColor,
                                font, glm::vec2(0, 0.5f), fontScale);
        }
        dl->AddRect(box.Min, box.Max, Cl(outline), 0, ImDrawFlags_RoundCornersNone, std::max(1.0f, s));
        if (!combo->IsOpen) UIAddTriangleGlobal(x0 + w - 12 * s, y0 + h / 2, 4.5f * s, true, 0x898989);
    }
}

UIComboBox* UIAddComboBox(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                          int selected, int pageIndex)
{
    UIComboBox* c = UIAddComboBox(name, selected, pageIndex);
    UIDrawComboBox(c, box, items);
    return c;
}

UIComboBox* UIAddComboBoxScaled(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                                int selected, float scale)
{
    UIComboBox* c = UIAddComboBox(name, selected, -1);
    // The scale is set on every call, so it replaces any earlier value.
    c->Scale = scale;
    UIDrawComboBox(c, box, items);
    return c;
}

UIComboBox* UIAddComboChecks(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                             int selected, float scale, std::vector<int32_t>* checks)
{
    UIComboBox* c = UIAddComboBox(name, selected, -1);
    // Only the pointer is stored; the list reads and writes the caller's vector in place.
    c->Checks = checks;
    c->Kind = 1;
    c->Scale = scale;
    UIDrawComboBox(c, box, items);
    return c;
}

namespace
{

struct Rows
{
    int first = 0;
    int last = -1;  // rows shown: 0..last
    // The offset is the pixel shift of the first shown row, which is 0 or negative.
    float offset = 0;
    bool scrolls = false;
};

// Rows shown in the item area and the list's wheel and scroll bar.
Rows ScrollRows(const ImRect& area, const ImRect& wheelRegion, float barX, size_t n, float ih, float s,
                float& scroll, bool& drag)
{
    Rows r;
    const float ah = area.GetHeight();
    const int visible = (int)std::ceil(ah / ih);
    // One row beyond the visible count is kept for a partly shown row at the bottom.
    r.last = std::min(visible, (int)n - 1);
    const float content = n * ih;
    if (!(content > ah + 0.001f)) return r;
    r.scrolls = true;
    const float over = content - ah;
    if (MouseIn(wheelRegion))
    {
        float wheel = GetMouseScroll();
        // One wheel notch moves the view by one item height: with 20 items of 20 pixels in 150,
        // 250 pixels are hidden and each notch changes scroll by 0.08.
        if (wheel != 0) scroll = std::clamp(scroll - wheel * ih / over, 0.0f, 1.0f);
    }
    const float px = over * scroll;
    r.first = (int)std::floor(px / ih);
    r.offset = r.first * ih - px;
    UIAddScrollerV(barX, area.Min.y, 10 * s, ah, content, &scroll, &drag, UILibCTX->DefaultScroller, nullptr,
                   false);
    // In that case, scroll 1 gives px 250, first 12 and offset -10; last starts at min(8, 19) = 8,
    // and because 12 + 8 reaches 20 it drops to 7, which shows items 12 to 19.
    if (r.first + r.last >= (int)n) r.last = (int)n - 1 - r.first;
    return r;
}

ImRect ScaledRect(const UIComboBox* combo, ImRect rect)
{
    // Stored list rectangles carry the unscaled height, so only the height is scaled here.
    if (combo->Scale != 1.0f) rect.Max.y = rect.Min.y + rect.GetHeight() * combo->Scale;
    return rect;
}

}  // namespace

void UIDrawComboItems(UIComboBox* combo, ImRect rect, std::vector<std::string>& items, float& scroll,
                      bool& drag)
{
    if (!combo) return;
    if (combo->Kind == 1)
    {
        UIDrawComboChecksItems(combo, rect, items, scroll, drag);
        return;
    }
    UILibContext* ctx = UILibCTX;
    const float s = combo->Scale;
    const ImRect r = ScaledRect(combo, rect);
    const float ih = 2 * combo->ItemPadding * s + ctx->FontSize * s;
    int font = 0;
    float fontScale = 1;
    UIGetFontIndAndScale(0, ctx->FontSize * s, 0, font, fontScale);

    // Changed is true only on the call in which a different item is chosen.
    combo->Changed = false;
    UIDrawBB(r, 0xFFFFFF);
    UIDrawBBOutline(r, 0xABABAB, 1.0f);
    ImGui::PushClipRect(r.Min, r.Max, true);
    if (items.empty())
    {
        // The clip rect is popped before this early return so that pushes and pops stay paired.
        ImGui::PopClipRect();
        return;
    }
    const float tx = r.Min.x + 5 * s;
    float tw = r.GetWidth() - 5 * s;
    Rows rows = ScrollRows(r, r, r.Max.x - 10 * s, items.size(), ih, s, scroll, drag);
    if (rows.scrolls) tw -= 10 * s;
    bool close = false;
    for (int j = 0; j <= rows.last; j++)
    {
        const int i = rows.first + j;
        const float t = r.Min.y + rows.offset + j * ih;
        const ImRect hit(r.Min.x, t, r.Min.x + tw, t + ih);
        int colour = 0x000000;
        if (MouseIn(hit))
        {
            UIDrawBB(hit, 0x2EAADC);
            colour = 0xFFFFFF;
            // Pressing the item that is already selected closes the list without setting Changed.
            if (DragStart())
            {
                if (combo->Selected != i)
                {
                    combo->Selected = i;
                    combo->Changed = true;
                }
                close = true;
            }
        }
        UIAddTextWithFontBB(ImRect(tx, t, tx + tw, t + ih), items[i], colour, font, glm::vec2(0, 0),
                            fontScale);
    }
    ImGui::PopClipRect();
    // Closing clears the context's copy of the items and the checks, so it waits until every row
    // has been drawn and the clip rect popped.
    if (close) UIComboExitFocus();
}

void UIDrawComboChecksItems(UIComboBox* combo, ImRect rect, std::vector<std::string>& items, float& scroll,
                            bool& drag)
{
    if (!combo) return;
    UILibContext* ctx = UILibCTX;
    // The caller's states must cover every item; anything else is refused rather than read past.
    if (!combo->Checks || combo->Checks->size() < items.size()) return;
    std::vector<int32_t>& states = *combo->Checks;
    const float s = combo->Scale;
    const ImRect r = ScaledRect(combo, rect);
    const float x0 = r.Min.x, y0 = r.Min.y, x1 = r.Max.x, y1 = r.Max.y;
    const float ih = 2 * combo->ItemPadding * s + ctx->FontSize * s;
    const float c = combo->ButtonHeight * s, d = combo->ButtonMargin * s;
    int font = 0;
    float fontScale = 1;
    UIGetFontIndAndScale(0, ctx->FontSize * s, 0, font, fontScale);

    UIDrawBB(r, 0xFFFFFF);
    UIDrawBBOutline(r, 0xABABAB, 1.0f);
    // The item area sits between the button rows, c + 1.5d below the top and c + 2d above the
    // bottom, which matches the height ListHeight adds.
    const ImRect inner(x0 + d, y0 + 1.5f * d + c, x1 - d, y1 - 2 * d - c);
    const float tx = x0 + d + 5 * s;
    float tw = (x1 - d) - (x0 + d) - 5 * s;

    const std::vector<int> plain = {0x000000, 0xFFFFFF, 0xFFFFFF, 0xEDEDED, 0xD9D9D9};
    const std::vector<int> strong = {0x000000, 0xE3E6E8, 0xE3E6E8, 0xC4C9CC, 0xA4A9AC};
    // setAll touches only the first items.size() states, and updates Changed and the summary only
    // when some state actually differed.
    auto setAll = [&](int32_t v)
    {
        bool changed = false;
        for (size_t i = 0; i < items.size(); i++)
            if (states[i] != v)
            {
                states[i] = v;
                changed = true;
            }
        if (changed)
        {
            combo->Changed = true;
            combo->CheckSummary = v;
        }
    };
    bool close = false;
    if (UIAddButtonRoundRectF(ImRect(x0 + d, y0 + d, x0 + d + 85 * s, y0 + d + c), "Select All", plain, 0, 0,
                              false, font, fontScale))
        setAll(1);
    if (UIAddButtonRoundRectF(ImRect(x1 - d - 102 * s, y0 + d, x1 - d, y0 + d + c), "Select None", plain, 0,
                              0, false, font, fontScale))
        setAll(0);
    // OK only closes the list; the edits are already in the caller's vector.
    if (UIAddButtonRoundRectF(ImRect(x1 - d - 62 * s, y1 - c - d, x1 - d, y1 - d), "OK", strong, 3 * s, 0,
                              false, font, fontScale))
        close = true;
    if (UIAddButtonRoundRectF(ImRect(x0 + d, y1 - c - d, x0 + d + 62 * s, y1 - d), "Cancel", strong, 3 * s, 0,
                              false, font, fontScale))
    {
        // Cancel restores the snapshot taken when the list opened, recomputes the summary, and
        // clears Changed so that nothing is reported.
        for (size_t i = 0; i < ctx->DropDownChecks.size() && i < states.size(); i++)
            states[i] = ctx->DropDownChecks[i];
        Summarise(combo, states);
        combo->Changed = false;
        close = true;
    }

    ImGui::PushClipRect(inner.Min, inner.Max, true);
    // The wheel acts over the whole list, including the button rows, while the rows themselves are
    // clipped to the item area.
    Rows rows = ScrollRows(inner, r, (x1 - d) - 10 * s, items.size(), ih, s, scroll, drag);
    if (rows.scrolls) tw -= 10 * s;
    const bool inInner = MouseIn(inner);
    const ImVec2 wp = ImGui::GetCurrentWindow()->Pos;
    const float box = 0.76f * ih;
    for (int j = 0; j <= rows.last; j++)
    {
        const int i = rows.first + j;
        const float t = inner.Min.y + rows.offset + j * ih;
        const ImRect hit(x0 + d, t, x0 + d + tw, t + ih);
        // Rows scrolled partly under the button rows are clipped, and checking for the item area
        // keeps presses there from reaching those rows.
        if (inInner && MouseIn(hit))
        {
            UIDrawBB(hit, 0xE8F3F9);
            if (DragStart())
            {
                states[i] = states[i] == 0 ? 1 : 0;
                combo->Changed = true;
                combo->CheckSummary = 2;
            }
        }
        // UICheckBox gets a copy, so whatever it does with its value leaves states unchanged; the
        // row press above does the toggling.
        int value = states[i];
        // UICheckBox takes window-local coordinates, so the window position is subtracted, and the
        // box, 0.76 of the row height, is centred vertically.
        UICheckBox(tx - wp.x, t + (ih - box) / 2 - wp.y, box, value, 0x228BC5);
        UIAddTextWithFontBB(ImRect(tx + 1.1f * ih, t, tx + 1.1f * ih + tw, t + ih), items[i], 0x000000, font,
                            glm::vec2(0, 0), fontScale);
    }
    ImGui::PopClipRect();
    // The outline is drawn after the clip rect is popped so that the clip does not cut it.
    UIDrawBBOutline(inner, 0xABABAB, 1.0f);
    if (close) UIComboExitFocus();
}

}  // namespace UILib
