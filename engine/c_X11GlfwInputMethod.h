#pragma once
// GLFW 3.3 opens one input method at start and makes an input context for each window, then
// keeps both until its end. When the input method's server goes away (a restart, an update),
// Xlib frees them at once, and GLFW's next key lookup, focus change or window destruction goes
// through freed memory.
//
// This program defines the input method calls GLFW makes (GLFW links Xlib dynamically, so its
// calls reach these first): once their server has gone, GLFW's handles are only compared, never
// used; keys are looked up as without an input method, and a new server, once one is there,
// serves GLFW's windows in the old one's place.

namespace AppCore
{

// Has nothing to do: a call links the definitions here into the program, which GLFW's calls
// reach only then. Call it where GLFW is started.
void GuardGlfwInputMethod();

}  // namespace AppCore
