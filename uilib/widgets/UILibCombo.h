// Combo boxes: records kept by name in the UI context, the one open drop-down list, the
// closed box and the list drawing (single choice and check list).
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace UILib
{

struct UIComboBox
{
    std::string Name;
    int32_t Selected = -1;  // negative: no text
    bool IsOpen = false;
    int32_t PageIndex = -1;  // property page it belongs to; -1 none
    float Scale = 1.0f;
    int32_t Kind = 0;                        // 0 single choice, 1 check list
    std::vector<int32_t>* Checks = nullptr;  // caller's check states, one per item; not owned
    int32_t CheckSummary = 0;                // 0 none ticked, 1 all, 2 mixed
    float ItemPadding = 1.0f;
    float ButtonMargin = 6.0f;
    float ButtonHeight = 20.0f;
    bool Changed = false;
    int32_t TextColor = 0x000000;
};

UIComboBox* UIAddComboBox(const std::string& name, int selected, int pageIndex);
UIComboBox* UIGetComboBox(const std::string& name);
void UIRemoveComboBox(const std::string& name);
void UIRemovePPGComboBoxes(int page);
void UIUpdateComboBoxPPGIndex(std::vector<int32_t> table);

void UIComboInitFocus(int kind, UIComboBox* combo, ImRect rect, std::vector<std::string> items);
void UIComboExitFocus();
UIComboBox* UIComboGetFocusHandle();
std::string UIComboGetFocusedName();
ImRect UIGetComboRect();

void UIDrawComboBox(UIComboBox* combo, const ImRect& box, std::vector<std::string>& items);
UIComboBox* UIAddComboBox(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                          int selected, int pageIndex);
UIComboBox* UIAddComboBoxScaled(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                                int selected, float scale);
UIComboBox* UIAddComboChecks(const std::string& name, const ImRect& box, std::vector<std::string>& items,
                             int selected, float scale, std::vector<int32_t>* checks);

// The open list, drawn last in the frame by the overlay.
void UIDrawComboItems(UIComboBox* combo, ImRect rect, std::vector<std::string>& items, float& scroll,
                      bool& drag);
void UIDrawComboChecksItems(UIComboBox* combo, ImRect rect, std::vector<std::string>& items, float& scroll,
                            bool& drag);

}  // namespace UILib
