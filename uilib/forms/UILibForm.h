// UIForm: the container of the form layer. It owns an ordered list of items, lays them out
// from their layout values, draws them every frame in one of four flow modes, scrolls, moves
// the keyboard focus among them and stacks the drop-down overlays they open above them.
// The item classes its builders create live in their own headers (UILibFormStatic.h, ...).
#pragma once

#include "uilib/UILibContext.h"
#include "uilib/UILibFormFocusChain.h"
#include "uilib/UITextMap.h"

#include <glm/vec4.hpp>

#include <memory>

namespace UILib
{

class UIFormText;
class UIFormHeader;
class UIFormTextAB;
class UIFormSpacer;
class UIFormDivider;
class UIFormRectangle;
class UIFormRectangleDynamicFill;
class UIFormCenteredShape;
class UIFormImage;
class UIFormTextInput;
class UIFormParagraphInput;
class UIFormTextMapInput;
class UIFormDateInput;
class UIFormComboBox;
class UIFormLabeledItem;
class UIFormLabeledText;
class UIFormLabeledTextInput;
class UIFormLabeledDateInput;
class UIFormLabeledTextMapInput;
class UIFormLabeledButton;
class UIFormLabeledImage;
class UIFormLabeledImageButton;
class UIFormLabeledSelImageButton;
class UIFormLabeledTextButton;
class UIFormLabeledCollapserButton;
class UIFormLabeledComboBox;
class UIFormLabeledCheckBox;
class UIFormLabeledCollapserCheckBox;
class UIFormButton;
class UIFormTextButton;
class UIFormSelTextButton;
class UIFormImageButton;
class UIFormSelImageButton;
class UIFormCollapserButton;
class UIFormCheckBox;
class UIFormCollapserCheckBox;
class UIFormToggleButtons;
class UIFormGrid;
class UIFormButtonRow;
class UIFormSelButtonRow;
class UIFormSelButtonGrid;
class UIFormSlider;
class UIFormLabeledSlider;
class UIFormAnimationTimeline;

// flowMode: bit 0 picks the axis; modes 2 and 3 run from the far edge (any other value draws
// as 3).
enum : int32_t
{
    UIFormFlow_TopDown = 0,
    UIFormFlow_LeftRight = 1,
    UIFormFlow_BottomUp = 2,
    UIFormFlow_RightLeft = 3,
};

class UIForm : public UIFormItem
{
public:
    std::string formName;
    int32_t flowMode = UIFormFlow_TopDown;
    glm::vec2 contentDim = {0.0f, 0.0f};
    bool scrollable = true;
    float scrollBarWidth = 10.0f;
    bool dragging = false;
    float scroll = 0.0f;  // 0..1 along the flow axis
    int32_t scrollEvent = 0;
    float outlineWidth = 0.0f;
    int32_t outlineColor = 0x000000;
    int32_t backgroundColor = -1;
    float backgroundAlpha = 1.0f;
    bool clipIncludesOutline = true;
    std::vector<UIFormItem*> items;  // owned, except items tagged UIFormItemType_Custom
    bool dirty = true;
    int32_t focusIndex = -1;
    int32_t prevFocusIndex = -1;
    std::vector<ImRect> overlayRects;
    std::vector<int32_t> overlayItems;  // child index of each overlayRects entry
    int32_t overlayOwner = -1;          // inactive forms: the child whose overlay is open
    std::vector<int32_t> wheelReceivers;
    UIFormatScroller scrollerFormat;
    bool active = true;  // top-level: handles keys, the wheel and the overlay list itself

    UIForm(std::string name, int flowMode, int index);
    ~UIForm() override;

    // Layout (UILibFormLayout.cpp)
    void ResetForm(std::string name, int flowMode, int index);
    void RemoveItem(int index);
    void RemoveItems(int start, int end);
    void RequestUpdate() override;
    void ResetDraw() override;
    void UpdateDim(float w, float h) override;
    glm::vec2 UpdateSubsetDim(int start, int end, float length);
    glm::vec2 GetAutoDim() override;
    void ResizeScrollAdjust(glm::vec2& oldContent);

    // Drawing, wheel and overlays (UILibFormDraw.cpp)
    void Draw(float ox, float oy, bool hoverBlocked) override;
    ImRect GetFocusedRect(float ox, float oy) override;
    void ScrollToFocused();
    bool ScrollChange(float ox, float oy, float delta) override;
    void AddOverlayItem(int index, ImRect rect);
    void DrawOverlayItems(float ox, float oy);
    bool OverlayHit();
    bool GetOverlayState() override;
    std::vector<ImRect> GetOverlayRects() override;
    void DrawOverlay(float ox, float oy) override;

    // Focus and keys (UILibFormFocus.cpp)
    void ProcessKeyEvents();
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool SetNextFocus(int direction, bool wrap) override;
    bool GetFocus() override { return focusIndex >= 0; }
    int32_t GetFocusType() override;
    UIFormItem* GetFocusedItem();
    bool RevertFocus() override;
    bool EscKeyFocus() override;
    bool EnterKeyFocus() override;
    bool ProcessKeyDown(int key) override;

    // Opens (false) or closes (true) every collapser button here and in nested forms
    // (UILibFormCollapseAll.cpp).
    void CollapseAll(bool collapse);

    // Builders (UILibFormBuilders.cpp): each creates one item, appends it (or inserts it)
    // and returns it for the caller to style.
    UIFormText* AddText(std::string text);
    UIFormHeader* AddHeader(std::string text);
    UIFormTextAB* AddTextAB(bool& state, std::string text);
    UIFormSpacer* AddSpacer(std::string size);
    UIFormSpacer* AddSpacer(float pixels);
    UIFormDivider* AddDivider(float thickness);
    UIFormRectangle* AddRectangle(std::string width, std::string height);
    UIFormRectangleDynamicFill* AddRectangleDynamicFill(int& colour, std::string width, std::string height);
    UIFormCenteredShape* AddCenteredShape(bool& clicked, int shape, float size, std::string width,
                                          std::string height);
    UIFormImage* AddImage(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormImage* AddImage(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels);
    UIForm* AddForm(int flowMode);
    UIForm* InsertForm(int position, int flowMode);
    UIFormSpacer* InsertSpacer(int position, std::string size);
    UIFormSpacer* InsertSpacer(int position, float pixels);
    int AddCustomItem(UIFormItem* item);  // adopted as it is; returns its index

    // Text, date and combo inputs. An empty combo name is replaced by a generated one.
    UIFormTextInput* AddTextInput(std::string& value);
    UIFormParagraphInput* AddParagraphInput(const std::string& text, bool readOnly, UITextWrap wrap);
    UIFormTextMapInput* AddTextMapInput(std::string& value, UITextMap::ModeType mode);
    UIFormDateInput* AddDateInput(std::string& value, bool withTime);
    UIFormComboBox* AddComboBox(std::string name, std::vector<std::string>& options);

    // Labeled items: a label and a control built from the other arguments. The label comes
    // last, except for the date input (second) and the custom item (first).
    UIFormLabeledText* AddLabeledText(std::string text, std::string label);
    UIFormLabeledTextInput* AddLabeledTextInput(std::string& value, std::string label);
    UIFormLabeledDateInput* AddLabeledDateInput(std::string& value, std::string label, bool withTime);
    UIFormLabeledTextMapInput* AddLabeledTextMapInput(std::string& value, UITextMap::ModeType mode,
                                                      std::string label);
    UIFormLabeledButton* AddLabeledButton(bool& clicked, std::string label);
    UIFormLabeledTextButton* AddLabeledTextButton(bool& clicked, std::string text, std::string label);
    UIFormLabeledImage* AddLabeledImage(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels,
                                        std::string label);
    UIFormLabeledImage* AddLabeledImage(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels,
                                        std::string label);
    UIFormLabeledImageButton* AddLabeledImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                                    glm::vec4 pixels, std::string label);
    UIFormLabeledImageButton* AddLabeledImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                                    glm::vec4 pixels, std::string label);
    UIFormLabeledSelImageButton* AddLabeledSelImageButton(bool& clicked, std::string imageName,
                                                          glm::vec2 imageSize, glm::vec4 pixels,
                                                          std::string label);
    UIFormLabeledSelImageButton* AddLabeledSelImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                                          glm::vec4 pixels, std::string label);
    // Without `changed` the collapser sets the form's dirty flag.
    UIFormLabeledCollapserButton* AddLabeledCollapserButton(float triangleWidth, float triangleHeight,
                                                            std::string label);
    UIFormLabeledCollapserButton* AddLabeledCollapserButton(float triangleWidth, float triangleHeight,
                                                            bool& changed, std::string label);
    UIFormLabeledComboBox* AddLabeledComboBox(std::string name, std::vector<std::string>& options,
                                              std::string label);  // an empty name stays empty
    // size >= 0 makes the box a square of that size.
    UIFormLabeledCheckBox* AddLabeledCheckBox(bool& value, float size, std::string label);
    UIFormLabeledCollapserCheckBox* AddLabeledCollapserCheckBox(bool& value, bool& changed, float size,
                                                                std::string label);
    UIFormLabeledItem* AddCustomLabeledItem(std::string label, UIFormItem* item);

    // Buttons, toggles, check boxes, collapsers, grids, rows, sliders and the timeline.
    UIFormButton* AddButton(bool& clicked);
    UIFormTextButton* AddTextButton(bool& clicked, std::string label);
    UIFormSelTextButton* AddSelTextButton(bool& clicked, std::string label);
    UIFormImageButton* AddImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize, glm::vec4 pixels);
    UIFormImageButton* AddImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                      glm::vec4 pixels);
    UIFormSelImageButton* AddSelImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                            glm::vec4 pixels);
    UIFormSelImageButton* AddSelImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                            glm::vec4 pixels);
    // Without `changed` the collapser sets the form's dirty flag.
    UIFormCollapserButton* AddCollapserButton(float triangleWidth, float triangleHeight);
    UIFormCollapserButton* AddCollapserButton(float triangleWidth, float triangleHeight, bool& changed);
    // size > -1 goes to the flow-axis length.
    UIFormCheckBox* AddCheckBox(bool& value, float size);
    UIFormCollapserCheckBox* AddCollapserCheckBox(bool& value, bool& changed, float size);
    UIFormToggleButtons* AddToggleButtons(int& selected, bool& changed, std::vector<std::string>& options);
    UIFormGrid* AddGrid(int rows, int columns);
    UIFormButtonRow* AddButtonRow();
    UIFormSelButtonRow* AddSelButtonRow(int& selected);
    UIFormSelButtonGrid* AddSelButtonGrid(int& selected, int rows, int columns);
    UIFormSlider* AddSlider(float& value, bool& first, bool& second, glm::vec2 range);
    UIFormLabeledSlider* AddLabeledSlider(float& value, bool& first, bool& second, glm::vec2 range);
    UIFormAnimationTimeline* AddAnimationTimeline(double start, double end, double current);

    // Geometry shared by the parts above. Layout and the wheel read the axis from bit 0;
    // drawing reads DrawMode().
    bool Vertical() const { return (flowMode & 1) == 0; }
    int DrawMode() const
    {
        return flowMode >= UIFormFlow_TopDown && flowMode <= UIFormFlow_RightLeft ? flowMode
                                                                                  : UIFormFlow_RightLeft;
    }
    bool DrawsVertical() const { return (DrawMode() & 1) == 0; }
    // Leading padding + content + trailing padding, less the box, on one axis.
    float Overflow(bool vertical) const;
    bool Overflows(bool vertical) const { return Overflow(vertical) > 0.001f; }
    bool ShowsScrollBar() const { return scrollable && Overflows(DrawsVertical()); }
    glm::vec2 ScrollOffset() const;  // on the drawn flow axis; zero without a scroll bar
    glm::vec2 ItemsOrigin(float ox, float oy) const;

private:
    bool ValidChild(int i) const { return i >= 0 && i < (int)items.size(); }
    void EraseItems(int start, int end, bool log);
    void ClearReferences();
    void DeleteItems();
    void KeepOverlays(bool (UIFormItem::*keep)());
    void DrawChildren(const ImRect& box, glm::vec2 origin, bool itemBlocked);
    void LayoutChildren();
    bool NaturalLengthMoved(const std::vector<float>& acrossBefore);
    ImRect ScrollBarRect(const ImRect& box) const;
    UIFormFocusChain Chain() { return {items, focusIndex, prevFocusIndex}; }
    void HandleFocusKey(bool keep);
    void ReleaseCollapsedFocus();

    int AdoptItem(UIFormItem* item, bool wheel);
    UIFormItem* AppendItem(std::unique_ptr<UIFormItem> item, bool wheel);
    UIFormItem* InsertItem(int position, std::unique_ptr<UIFormItem> item, bool wheel);
    template <class T>
    T* Append(std::unique_ptr<T> item, bool wheel = false)
    {
        return static_cast<T*>(AppendItem(std::move(item), wheel));
    }
    template <class T>
    T* Insert(int position, std::unique_ptr<T> item, bool wheel = false)
    {
        return static_cast<T*>(InsertItem(position, std::move(item), wheel));
    }
};

}  // namespace UILib
