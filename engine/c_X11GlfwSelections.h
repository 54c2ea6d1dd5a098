#pragma once
// GLFW 3.3 answers every selection request sent to its windows, owner or not, from its own
// clipboard text; that text is null here (the program's clipboard lives on a connection of its
// own), so a single request from any program on the display would end the program. And it takes
// any SelectionNotify naming its window with the property XdndSelection as a finished drop:
// it reads that property, whoever wrote it, and opens what it lists.

struct GLFWwindow;

namespace AppCore
{

// From now on GLFW's display keeps every selection request and clear, and every selection
// answer naming `window` or another window GLFW made (its hidden helper), away from GLFW.
// Answers naming other windows of the connection (an input method's, made later) still pass.
// Call after the window is made.
void MuteGlfwSelections(GLFWwindow* window);

}  // namespace AppCore
