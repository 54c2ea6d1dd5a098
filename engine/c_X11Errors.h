#pragma once
// Xlib's default error handler ends the program on any X error. GLFW 3.3 puts that default back
// after each of its own checked calls, so the window layer installs this one again each turn of
// its loop.

namespace AppCore
{

// Errors are printed on standard output and the program goes on.
void KeepX11ErrorsNonFatal();
// How many X errors were reported since start.
int X11ErrorCount();

}  // namespace AppCore
