#pragma once
// What the overlay draws above every page: the pending context menu, and the storage kept for a
// modal form and its data.
#include <memory>

namespace UILib
{
class UIForm;
}

namespace Blocks
{

// Every frame, after the pages, with the overlay's size.
void DrawModalPopUps(float w, float h);

// A modal form and its data; empty for the whole run.
extern std::unique_ptr<UILib::UIForm> ModalForm;
extern std::unique_ptr<const void, void (*)(const void*)> ModalData;

// A colour picker pop-up slot; it draws nothing.
void DrawColorPicker();

}  // namespace Blocks
