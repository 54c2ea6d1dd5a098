// Editor colour schemes: one syntax entry per token class and one entry per editor
// element, selected by name into the current UI context.
#pragma once

#include <cstdint>
#include <string>

namespace UILib
{

struct UILibContext;

struct UISyntaxInfo
{
    std::string name;
    int32_t id = 0;
    uint32_t color = 0xFFFFFFFFu;  // 0xFFFFFFFF: no colour in this slot
    int32_t style = 0;             // 0 regular, 1 bold, 2 italic
    uint32_t extraColor1 = 0xFFFFFFFFu;
    uint32_t extraColor2 = 0xFFFFFFFFu;
    uint32_t extraColor3 = 0xFFFFFFFFu;
};

struct UIEditorInfo
{
    std::string name;
    int32_t id = 0;
    uint32_t color = 0;
    uint32_t extraColor1 = 0xFFFFFFFFu;
    uint32_t extraColor2 = 0xFFFFFFFFu;
};

// "Default", "Sublime", "VS Code" or "Spreadsheet" into the current context; any other
// name changes nothing.
void UISetScheme(std::string name);
// The same on a given context.
void UIApplyScheme(UILibContext* ctx, const std::string& name);

}  // namespace UILib
