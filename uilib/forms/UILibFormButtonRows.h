// Items that own a set of buttons and lay them out themselves: a row of independent buttons,
// a radio row and a radio grid bound to the caller's selected index. The rows spread their
// buttons over their width and scroll sideways (Shift + wheel) when they do not fit.
#pragma once

#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormGrid.h"

#include <memory>

namespace UILib
{

// Buttons a container owns and the bools their clicks go to, in insertion order.
class UIFormButtonSet
{
public:
    std::vector<std::unique_ptr<bool>> clickFlags;
    std::vector<UIFormButton*> entries;  // every button, owned through the container's lists
    int32_t focusIndex = -1;             // the entry whose focus rectangle is reported; never set here

protected:
    // A new T bound to a new bool, kept in list; its index is its place among all entries.
    template <class T, class List, class... Args>
    T* AddEntry(std::vector<std::unique_ptr<List>>& list, Args&&... args)
    {
        clickFlags.push_back(std::make_unique<bool>(false));
        auto button = std::make_unique<T>(*clickFlags.back(), std::forward<Args>(args)...);
        T* added = button.get();
        added->index = (int32_t)entries.size();
        list.push_back(std::move(button));
        entries.push_back(added);
        return added;
    }
    void ResetEntries();
    ImRect FocusedEntryRect(const UIFormItem& owner, float ox, float oy);
};

enum : int32_t
{
    UIFormEntry_Image = 0,
    UIFormEntry_Text = 1,
};

// Selectable buttons of which the one at the caller's index is drawn selected.
class UIFormRadioSet : public UIFormButtonSet
{
public:
    int32_t* selectedIndex;
    std::vector<int32_t> entryIndex;  // position in imageButtons or textButtons
    std::vector<int32_t> entryKind;   // UIFormEntry_Image or UIFormEntry_Text
    std::vector<std::unique_ptr<UIFormSelImageButton>> imageButtons;
    std::vector<std::unique_ptr<UIFormSelTextButton>> textButtons;

    explicit UIFormRadioSet(int& selected) : selectedIndex(&selected) {}
    UIFormSelTextButton* AddSelTextButton(std::string label);
    UIFormSelImageButton* AddSelImageButton(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormSelImageButton* AddSelImageButton(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);

protected:
    void ShowSelection(int entry);  // before the entry is drawn
    void TakeClick(int entry);      // after it is drawn
};

// Layout, drawing and sideways scrolling of a row of buttons.
class UIFormRow : public UIFormItem
{
public:
    float gap = 0.0f;           // between neighbours, so that fitting buttons span the row
    float contentWidth = 0.0f;  // buttons, margins and gaps
    float barHeight = 10.0f;
    bool dragging = false;
    float scroll = 0.0f;  // 0 start .. 1 end
    bool scrollable = true;

    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;
    void Draw(float ox, float oy, bool hoverBlocked) override;
    bool ScrollChange(float ox, float oy, float delta) override;

protected:
    using UIFormItem::UIFormItem;
    virtual std::vector<UIFormButton*>& Entries() = 0;
    virtual void BeforeEntry(int entry) {}
    virtual void AfterEntry(int entry) {}
};

class UIFormButtonRow : public UIFormRow, public UIFormButtonSet
{
public:
    std::vector<std::unique_ptr<UIFormButton>> buttons;

    UIFormButtonRow() : UIFormRow(UIFormItemType_ButtonRow) {}
    UIFormTextButton* AddTextButton(std::string label);
    UIFormSelTextButton* AddSelTextButton(std::string label);  // toggles itself on each click
    UIFormImageButton* AddImageButton(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormImageButton* AddImageButton(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);
    void ResetDraw() override { ResetEntries(); }
    ImRect GetFocusedRect(float ox, float oy) override { return FocusedEntryRect(*this, ox, oy); }

protected:
    std::vector<UIFormButton*>& Entries() override { return entries; }
};

class UIFormSelButtonRow : public UIFormRow, public UIFormRadioSet
{
public:
    explicit UIFormSelButtonRow(int& selected)
        : UIFormRow(UIFormItemType_SelButtonRow), UIFormRadioSet(selected)
    {
    }
    void ResetDraw() override { ResetEntries(); }
    ImRect GetFocusedRect(float ox, float oy) override { return FocusedEntryRect(*this, ox, oy); }

protected:
    std::vector<UIFormButton*>& Entries() override { return entries; }
    void BeforeEntry(int entry) override { ShowSelection(entry); }
    void AfterEntry(int entry) override { TakeClick(entry); }
};

// rows x columns equal cells filled row by row, each button centred in its cell. Rows or
// columns below 1 count as 1.
class UIFormSelButtonGrid : public UIFormItem, public UIFormRadioSet
{
public:
    uint32_t rows;
    uint32_t columns;
    float rowGap = 0.0f;  // the gaps only enlarge the natural size; cells are packed
    float columnGap = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;

    UIFormSelButtonGrid(int& selected, int rows, int columns);
    std::pair<int32_t, int32_t> GetRowCol(int index) const;
    void ResetDraw() override { ResetEntries(); }
    ImRect GetFocusedRect(float ox, float oy) override { return FocusedEntryRect(*this, ox, oy); }
    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;
    void Draw(float ox, float oy, bool hoverBlocked) override;

private:
    uint32_t Rows() const { return std::max(rows, 1u); }
    uint32_t Columns() const { return std::max(columns, 1u); }
};

}  // namespace UILib
