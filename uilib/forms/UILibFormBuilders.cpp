// Every builder creates one item, gives it what it needs to exist and hands it to Append
// (or Insert); the caller styles the returned item through its public fields.
#include "uilib/UILibForm.h"

#include "uilib/UILibFormButtonRows.h"
#include "uilib/UILibFormCollapsers.h"
#include "uilib/UILibFormCombo.h"
#include "uilib/UILibFormDateInput.h"
#include "uilib/UILibFormGrid.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormStatic.h"
#include "uilib/UILibFormTimeline.h"
#include "uilib/UILibStrings.h"

namespace UILib
{

// Appends a raw pointer at the end of items. The builders reach it through AppendItem, while
// AddCustomItem calls it directly with an item the caller made. With wheel set, the new index also
// joins wheelReceivers, and the new index is returned.
int UIForm::AdoptItem(UIFormItem* item, bool wheel)
{
    // The new child's index is the current count: with three children it becomes 3.
    const int32_t at = (int32_t)items.size();
    // Both lists get their room before any field changes, so the push_backs below do not need to
    // grow storage, and a reserve that throws leaves the item's index, items and wheelReceivers as
    // they were.
    items.reserve(items.size() + 1);
    if (wheel) wheelReceivers.reserve(wheelReceivers.size() + 1);
    item->index = at;
    if (wheel) wheelReceivers.push_back(at);
    items.push_back(item);
    dirty = true;  // a form laid out before shows the new item in its next frame
    return at;
}

// AdoptItem stores only the raw pointer, and the unique_ptr lets go of ownership only after
// adoption returns; if adoption throws, the unique_ptr still deletes the item here. Returns the
// same pointer, now held in items.
UIFormItem* UIForm::AppendItem(std::unique_ptr<UIFormItem> item, bool wheel)
{
    AdoptItem(item.get(), wheel);
    return item.release();
}

// Places a child at a position, moves every later child one slot down and renumbers each stored
// index that names one of them.
UIFormItem* UIForm::InsertItem(int position, std::unique_ptr<UIFormItem> item, bool wheel)
{
    const int n = (int)items.size();
    // A position below 0 or past the end appends instead: with four children, 7 gives 4 and 2
    // gives 2.
    const int at = position >= 0 && position <= n ? position : n;
    items.reserve(items.size() + 1);
    if (wheel) wheelReceivers.reserve(wheelReceivers.size() + 1);
    item->index = at;
    // Runs before the insert below, so items[i] are still the old occupants of slots at..n-1; with
    // at = 2 and n = 4, children 2 and 3 become 3 and 4.
    for (int i = at; i < n; i++) items[i]->index++;
    // Existing receivers shift first and the new one is pushed after, so the new index is not
    // shifted by this loop; the new entry goes to the end of the list.
    for (int32_t& r : wheelReceivers)
        if (r >= at) r++;
    if (wheel) wheelReceivers.push_back(at);
    // Children from `at` on move down by one, and so do the indices that name them.
    for (int32_t* i : {&focusIndex, &prevFocusIndex, &overlayOwner})
        if (*i >= at) (*i)++;
    // Each overlayItems entry moves with its child. A focus or owner index of -1 is left alone
    // above, since at is never below 0.
    for (int32_t& i : overlayItems)
        if (i >= at) i++;
    // The insert comes after the renumbering, so the new child lands at the slot its index already
    // names.
    items.insert(items.begin() + at, item.get());
    dirty = true;
    return item.release();
}

// A length on the flow axis as the form runs now; later flow changes do not move it.
static void SetFlowLength(const UIForm& form, UIFormItem& item, const LayoutValue& length)
{
    (form.Vertical() ? item.height : item.width) = length;
}

// An empty size makes a spacer that stretches with weight 1 to take free length; any other size
// string becomes its length on the flow axis.
static std::unique_ptr<UIFormSpacer> MakeSpacer(const UIForm& form, const std::string& size)
{
    auto spacer = std::make_unique<UIFormSpacer>();
    if (size.empty())
        spacer->stretch = 1.0f;
    else
        SetFlowLength(form, *spacer, size);
    return spacer;
}

// Nested forms are built inactive, so they leave keys, the wheel and the overlay list to the
// top-level form; the -1 index is replaced when Append or Insert adopts the form.
static std::unique_ptr<UIForm> MakeNestedForm(int flowMode)
{
    auto form = std::make_unique<UIForm>("", flowMode, -1);
    form->active = false;
    return form;
}

// Text, header and A/B text items take their strings by move and join the form without being
// listed as wheel receivers.
UIFormText* UIForm::AddText(std::string text)
{
    return Append(std::make_unique<UIFormText>(std::move(text)));
}

UIFormHeader* UIForm::AddHeader(std::string text)
{
    return Append(std::make_unique<UIFormHeader>(std::move(text)));
}

UIFormTextAB* UIForm::AddTextAB(bool& state, std::string text)
{
    return Append(std::make_unique<UIFormTextAB>(state, std::move(text)));
}

// Both spacer overloads go through MakeSpacer; the float one first turns the pixel count into a
// size string with FloatToString, so it sets the same layout field as a string size does.
UIFormSpacer* UIForm::AddSpacer(std::string size) { return Append(MakeSpacer(*this, size)); }

UIFormSpacer* UIForm::AddSpacer(float pixels) { return Append(MakeSpacer(*this, FloatToString(pixels, -1))); }

UIFormDivider* UIForm::AddDivider(float thickness)
{
    auto divider = std::make_unique<UIFormDivider>(thickness);
    // The divider crosses the flow: a vertical form (flow modes 0 and 2) stacks its items, so its
    // divider is horizontal, while a left-right or right-left form gets a vertical one. The choice
    // is fixed at creation and a later flow change does not redo it.
    divider->orientation = Vertical() ? UIFormDivider_Horizontal : UIFormDivider_Vertical;
    return Append(std::move(divider));
}

UIFormRectangle* UIForm::AddRectangle(std::string width, std::string height)
{
    return Append(std::make_unique<UIFormRectangle>(std::move(width), std::move(height)));
}

UIFormRectangleDynamicFill* UIForm::AddRectangleDynamicFill(int& colour, std::string width,
                                                            std::string height)
{
    return Append(std::make_unique<UIFormRectangleDynamicFill>(colour, std::move(width), std::move(height)));
}

UIFormCenteredShape* UIForm::AddCenteredShape(bool& clicked, int shape, float size, std::string width,
                                              std::string height)
{
    return Append(
        std::make_unique<UIFormCenteredShape>(clicked, shape, size, std::move(width), std::move(height)));
}

UIFormImage* UIForm::AddImage(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormImage>(imageIndex, imageSize, pixels));
}

UIFormImage* UIForm::AddImage(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormImage>(std::move(imageName), imageSize, pixels));
}

UIForm* UIForm::AddForm(int flowMode)
{
    auto form = MakeNestedForm(flowMode);
    form->scrollable = false;
    // A form added at the end never scrolls on its own and is listed in wheelReceivers.
    return Append(std::move(form), true);
}

UIForm* UIForm::InsertForm(int position, int flowMode)
{
    // Unlike AddForm, this leaves scrollable as the constructor set it; the position is clamped as
    // InsertItem does, and the form is listed in wheelReceivers.
    return Insert(position, MakeNestedForm(flowMode), true);
}

UIFormSpacer* UIForm::InsertSpacer(int position, std::string size)
{
    return Insert(position, MakeSpacer(*this, size));
}

UIFormSpacer* UIForm::InsertSpacer(int position, float pixels)
{
    return Insert(position, MakeSpacer(*this, FloatToString(pixels, -1)));
}

// The caller's pointer is stored as it is, with no unique_ptr around it, and is always listed as a
// wheel receiver; the returned value is its index in items.
int UIForm::AddCustomItem(UIFormItem* item) { return AdoptItem(item, true); }

// --- Inputs ---

UIFormTextInput* UIForm::AddTextInput(std::string& value)
{
    return Append(std::make_unique<UIFormTextInput>(value));
}

UIFormParagraphInput* UIForm::AddParagraphInput(const std::string& text, bool readOnly, UITextWrap wrap)
{
    // Paragraph and text-map inputs are listed as wheel receivers; single-line text and date
    // inputs are not.
    return Append(std::make_unique<UIFormParagraphInput>(text, readOnly, wrap), true);
}

UIFormTextMapInput* UIForm::AddTextMapInput(std::string& value, UITextMap::ModeType mode)
{
    return Append(std::make_unique<UIFormTextMapInput>(value, mode), true);
}

UIFormDateInput* UIForm::AddDateInput(std::string& value, bool withTime)
{
    return Append(std::make_unique<UIFormDateInput>(value, withTime));
}

// Names the combo boxes given none, across all forms.
static uint32_t comboIndex = 0;

UIFormComboBox* UIForm::AddComboBox(std::string name, std::vector<std::string>& options)
{
    // The shared counter restarts at 0 before it would reach UINT32_MAX, so the increment never
    // wraps; after the restart, generated names repeat those handed out earlier.
    if (comboIndex == UINT32_MAX) comboIndex = 0;
    // Only an empty name is replaced: the first unnamed combo becomes "UIFormCombo_0" and the next
    // "UIFormCombo_1"; a given name is kept even if another combo already uses it.
    if (name.empty()) name = "UIFormCombo_" + std::to_string(comboIndex++);
    return Append(std::make_unique<UIFormComboBox>(std::move(name), options));
}

// Buttons, toggles, check boxes, collapsers, grids, rows, sliders and the timeline.

UIFormButton* UIForm::AddButton(bool& clicked) { return Append(std::make_unique<UIFormButton>(clicked)); }

UIFormTextButton* UIForm::AddTextButton(bool& clicked, std::string label)
{
    return Append(std::make_unique<UIFormTextButton>(clicked, std::move(label)));
}

UIFormSelTextButton* UIForm::AddSelTextButton(bool& clicked, std::string label)
{
    return Append(std::make_unique<UIFormSelTextButton>(clicked, std::move(label)));
}

UIFormImageButton* UIForm::AddImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                          glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormImageButton>(clicked, imageIndex, imageSize, pixels));
}

UIFormImageButton* UIForm::AddImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                          glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormImageButton>(clicked, std::move(imageName), imageSize, pixels));
}

UIFormSelImageButton* UIForm::AddSelImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                                glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormSelImageButton>(clicked, imageIndex, imageSize, pixels));
}

UIFormSelImageButton* UIForm::AddSelImageButton(bool& clicked, std::string imageName, glm::vec2 imageSize,
                                                glm::vec4 pixels)
{
    return Append(std::make_unique<UIFormSelImageButton>(clicked, std::move(imageName), imageSize, pixels));
}

UIFormCollapserButton* UIForm::AddCollapserButton(float triangleWidth, float triangleHeight)
{
    // Binds this form's own dirty member as the changed flag of the overload below.
    return AddCollapserButton(triangleWidth, triangleHeight, dirty);
}

UIFormCollapserButton* UIForm::AddCollapserButton(float triangleWidth, float triangleHeight, bool& changed)
{
    return Append(std::make_unique<UIFormCollapserButton>(triangleWidth, triangleHeight, changed));
}

// The axis is the form's flow axis now; a later flow change does not move the size.
template <class T>
static std::unique_ptr<T> SizedOnFlow(const UIForm& form, std::unique_ptr<T> item, float size)
{
    // Only a size above -1 is written, so -1 keeps the item's own default; in a top-down form a
    // size of 16 sets the height, and in a left-right form the width.
    if (size > -1) SetFlowLength(form, *item, FloatToString(size, -1));
    return item;
}

UIFormCheckBox* UIForm::AddCheckBox(bool& value, float size)
{
    // Check boxes share the flow-axis sizing with collapser check boxes; only one axis is set,
    // unlike the labeled check boxes, which get a square.
    return Append(SizedOnFlow(*this, std::make_unique<UIFormCheckBox>(value), size));
}

UIFormCollapserCheckBox* UIForm::AddCollapserCheckBox(bool& value, bool& changed, float size)
{
    return Append(SizedOnFlow(*this, std::make_unique<UIFormCollapserCheckBox>(value, changed), size));
}

UIFormToggleButtons* UIForm::AddToggleButtons(int& selected, bool& changed, std::vector<std::string>& options)
{
    return Append(std::make_unique<UIFormToggleButtons>(selected, changed, options));
}

UIFormGrid* UIForm::AddGrid(int rows, int columns)
{
    return Append(std::make_unique<UIFormGrid>(rows, columns));
}

// Button rows join wheelReceivers; selectable button grids and plain grids do not.
UIFormButtonRow* UIForm::AddButtonRow() { return Append(std::make_unique<UIFormButtonRow>(), true); }

UIFormSelButtonRow* UIForm::AddSelButtonRow(int& selected)
{
    return Append(std::make_unique<UIFormSelButtonRow>(selected), true);
}

UIFormSelButtonGrid* UIForm::AddSelButtonGrid(int& selected, int rows, int columns)
{
    return Append(std::make_unique<UIFormSelButtonGrid>(selected, rows, columns));
}

UIFormSlider* UIForm::AddSlider(float& value, bool& first, bool& second, glm::vec2 range)
{
    return Append(std::make_unique<UIFormSlider>(value, first, second, range));
}

UIFormLabeledSlider* UIForm::AddLabeledSlider(float& value, bool& first, bool& second, glm::vec2 range)
{
    auto slider = std::make_unique<UIFormLabeledSlider>(value, first, second, range);
    // The slider inside the labeled pair gets stretch 1, so it takes the length left beside its
    // label.
    slider->slider.stretch = 1.0f;
    return Append(std::move(slider));
}

UIFormAnimationTimeline* UIForm::AddAnimationTimeline(double start, double end, double current)
{
    return Append(std::make_unique<UIFormAnimationTimeline>(start, end, current));
}

// --- Labeled items ---

template <class Pair, class... Args>
static std::unique_ptr<Pair> MakeLabeled(std::string label, Args&&... args)
{
    // Builds a labeled pair with the label as the first constructor argument and forwards the
    // rest; lvalue arguments such as value or clicked reach the constructor as lvalues. This is
    // why the builders below move the label to the front, whatever their own argument order.
    return std::make_unique<Pair>(std::move(label), std::forward<Args>(args)...);
}

UIFormLabeledText* UIForm::AddLabeledText(std::string text, std::string label)
{
    return Append(MakeLabeled<UIFormLabeledText>(std::move(label), std::move(text)));
}

UIFormLabeledTextInput* UIForm::AddLabeledTextInput(std::string& value, std::string label)
{
    return Append(MakeLabeled<UIFormLabeledTextInput>(std::move(label), value));
}

UIFormLabeledDateInput* UIForm::AddLabeledDateInput(std::string& value, std::string label, bool withTime)
{
    return Append(MakeLabeled<UIFormLabeledDateInput>(std::move(label), value, withTime));
}

UIFormLabeledTextMapInput* UIForm::AddLabeledTextMapInput(std::string& value, UITextMap::ModeType mode,
                                                          std::string label)
{
    // Labeled text-map inputs are listed as wheel receivers, like the unlabeled ones.
    return Append(MakeLabeled<UIFormLabeledTextMapInput>(std::move(label), value, mode), true);
}

UIFormLabeledButton* UIForm::AddLabeledButton(bool& clicked, std::string label)
{
    return Append(MakeLabeled<UIFormLabeledButton>(std::move(label), clicked));
}

UIFormLabeledTextButton* UIForm::AddLabeledTextButton(bool& clicked, std::string text, std::string label)
{
    return Append(MakeLabeled<UIFormLabeledTextButton>(std::move(label), clicked, std::move(text)));
}

UIFormLabeledImage* UIForm::AddLabeledImage(std::string imageName, glm::vec2 imageSize, glm::vec4 pixels,
                                            std::string label)
{
    return Append(MakeLabeled<UIFormLabeledImage>(std::move(label), std::move(imageName), imageSize, pixels));
}

UIFormLabeledImage* UIForm::AddLabeledImage(int imageIndex, glm::vec2 imageSize, glm::vec4 pixels,
                                            std::string label)
{
    return Append(MakeLabeled<UIFormLabeledImage>(std::move(label), imageIndex, imageSize, pixels));
}

UIFormLabeledImageButton* UIForm::AddLabeledImageButton(bool& clicked, std::string imageName,
                                                        glm::vec2 imageSize, glm::vec4 pixels,
                                                        std::string label)
{
    return Append(MakeLabeled<UIFormLabeledImageButton>(std::move(label), clicked, std::move(imageName),
                                                        imageSize, pixels));
}

UIFormLabeledImageButton* UIForm::AddLabeledImageButton(bool& clicked, int imageIndex, glm::vec2 imageSize,
                                                        glm::vec4 pixels, std::string label)
{
    return Append(
        MakeLabeled<UIFormLabeledImageButton>(std::move(label), clicked, imageIndex, imageSize, pixels));
}

UIFormLabeledSelImageButton* UIForm::AddLabeledSelImageButton(bool& clicked, std::string imageName,
                                                              glm::vec2 imageSize, glm::vec4 pixels,
                                                              std::string label)
{
    return Append(MakeLabeled<UIFormLabeledSelImageButton>(std::move(label), clicked, std::move(imageName),
                                                           imageSize, pixels));
}

UIFormLabeledSelImageButton* UIForm::AddLabeledSelImageButton(bool& clicked, int imageIndex,
                                                              glm::vec2 imageSize, glm::vec4 pixels,
                                                              std::string label)
{
    return Append(
        MakeLabeled<UIFormLabeledSelImageButton>(std::move(label), clicked, imageIndex, imageSize, pixels));
}

UIFormLabeledCollapserButton* UIForm::AddLabeledCollapserButton(float triangleWidth, float triangleHeight,
                                                                std::string label)
{
    // Binds this form's dirty member as the changed flag of the labeled overload below.
    return AddLabeledCollapserButton(triangleWidth, triangleHeight, dirty, std::move(label));
}

UIFormLabeledCollapserButton* UIForm::AddLabeledCollapserButton(float triangleWidth, float triangleHeight,
                                                                bool& changed, std::string label)
{
    return Append(
        MakeLabeled<UIFormLabeledCollapserButton>(std::move(label), triangleWidth, triangleHeight, changed));
}

UIFormLabeledComboBox* UIForm::AddLabeledComboBox(std::string name, std::vector<std::string>& options,
                                                  std::string label)
{
    return Append(MakeLabeled<UIFormLabeledComboBox>(std::move(label), std::move(name), options));
}

// A size of 0 or more makes the box square; a smaller one leaves both lengths unset.
static void SquareBox(UIFormItem& box, float size)
{
    // A negative size writes an empty string to both lengths, which clears any width or height the
    // constructor gave. A size of 0 or more writes the same string to both, so width and height
    // always match.
    box.width = size >= 0 ? FloatToString(size, -1) : "";
    box.height = box.width;
}

UIFormLabeledCheckBox* UIForm::AddLabeledCheckBox(bool& value, float size, std::string label)
{
    auto pair = MakeLabeled<UIFormLabeledCheckBox>(std::move(label), value);
    // Only the check box part of the pair is sized; the label keeps its own layout values.
    SquareBox(pair->control, size);
    return Append(std::move(pair));
}

UIFormLabeledCollapserCheckBox* UIForm::AddLabeledCollapserCheckBox(bool& value, bool& changed, float size,
                                                                    std::string label)
{
    auto pair = MakeLabeled<UIFormLabeledCollapserCheckBox>(std::move(label), value, changed);
    SquareBox(pair->control, size);
    return Append(std::move(pair));
}

UIFormLabeledItem* UIForm::AddCustomLabeledItem(std::string label, UIFormItem* item)
{
    // The wrapped item gets index 1, not a slot in this form's list; only the pair receives an
    // index from Append, and the pair is listed as a wheel receiver.
    item->index = 1;
    return Append(std::make_unique<UIFormLabeledItem>(std::move(label), item), true);
}

}  // namespace UILib
