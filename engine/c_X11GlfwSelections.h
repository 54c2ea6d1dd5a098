#pragma once
// GLFW 3.3 answers every selection request sent to its windows, owner or not, from its own
// clipboard text; that text is null here (the program's clipboard lives on a connection of its
// own), so a single request from any program on the display would end the program.

namespace AppCore
{

// From now on GLFW's display keeps every selection request and clear, and the answers to the
// selections GLFW would read (CLIPBOARD, PRIMARY, the clipboard manager's, XDND's), away from
// GLFW. Answers for other selections (an input method's) still pass. Call after glfwInit.
void MuteGlfwSelections();

}  // namespace AppCore
