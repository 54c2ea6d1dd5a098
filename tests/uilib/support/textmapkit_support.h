// Test driver of the text-map toolkit: layout in the test font (7 px per glyph, 13 px lines)
// and the caller's edit cycle (key, rebuild, layout, carry-over).
#pragma once

#include "uilib/UITextMapKit.h"

#include <string>
#include <vector>

namespace UITest
{

constexpr float KitLine = 13.0f;
constexpr float KitGlyph = 7.0f;

UILib::TextMap KitLayout(std::string text, ImRect box = ImRect(0, 0, 400, 300), bool wrap = false,
                         UILib::TextFormat format = {});

// Bytes of the cells laid out on each row (by y), the end cell left out.
std::vector<std::string> KitRows(const UILib::TextMap& map);

enum KitMods
{
    KitShift = 1,
    KitCtrl = 2,
    KitAlt = 4
};

struct KitEditor
{
    KitEditor(std::string text, int editMode = UILib::EditPlain, int newlineType = UILib::NewlineLF);
    ImRect box = ImRect(0, 0, 400, 300);
    std::string text;
    UILib::TextMap map;
    std::string insertText;
    int newlineType = UILib::NewlineLF;
    int editMode = UILib::EditPlain;
    int rebuilds = 0;

    void Caret(int k);
    void Select(int anchor, int caret);
    // Presses the key (it fires: a fresh press), then rebuilds when it edited.
    void Key(int key, int mods = 0);
    void Relayout();
    int CaretAt() const;  // the one selection's caret
};

}  // namespace UITest
