// The select-colour sub-page: one int colour edited with a saturation/value square, a hue bar,
// a hexadecimal code field and a colour-picker button. The page's data holds the colour's
// address first, then its SelectColorPPGData.
#pragma once

#include "blocks/ColorFormItems.h"

#include <functional>
#include <string>

namespace UILib
{
class UIFormRectangleDynamicFill;
class UIFormTextInput;
}  // namespace UILib

namespace Blocks
{

class PropertyPage;

// What changed the colour in a frame.
enum ColorChangeKind : int
{
    ColorChangeNone = 0,
    ColorChangeDrag = 1,     // the colour follows a drag
    ColorChangeTyped = 2,    // a typed code was accepted
    ColorChangeDragEnd = 3,  // a drag ended
};

struct SelectColorPPGData
{
    UILib::UIFormRectangleDynamicFill* preview = nullptr;
    UILib::UIFormTextInput* codeInput = nullptr;
    HSVSelectorUI selector;
    bool codeWasFocused = false;
    std::string lastCode;
    std::string code;
    bool pickerClicked = false;
    int changeKind = ColorChangeNone;
    std::function<void(int)> ChangeFunction = [](int) {};
    std::function<void()> NoChangeFunction = [] {};
};

// Upper-case six hexadecimal digits ("0x" or "#" prefix dropped, short codes padded with 0),
// or "INVALID".
std::string FormatStringToHex(std::string text);

// Opens "Select Color" beside parent for the colour, which must outlive the page. parent is
// not valid afterwards (the page list may have grown); the new page is returned.
PropertyPage* OpenSelectColorPPG(PropertyPage& parent, int* colour, int tag, float w, float h, float mouseY);

void InitSelectColorPPG(PropertyPage& page);
void DrawSelectColorPPG(PropertyPage& page, float w, float h);
void ExitSelectColorPPG(PropertyPage& page);

}  // namespace Blocks
