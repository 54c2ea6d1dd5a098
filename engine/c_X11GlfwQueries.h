#pragma once
// GLFW 3.3 trusts what it reads back from the X server, though any program on the display may
// have written it. It takes every item of an ATOM, CARDINAL, WINDOW or WM_STATE property as a
// long (Xlib's 32-bit format) whatever the property's format, so a format of 8 makes it read
// eight times past the data: the root's EWMH properties at start, the work area, and its window's
// WM_STATE and _NET_WM_STATE on each PropertyNotify. And at its end, when its helper window is
// the clipboard's owner (which any program can make it), it waits for a clipboard manager
// without limit. A root that names a manager's window that is gone (the manager ended) makes it
// abort at its start.
//
// This program defines XGetWindowProperty and XGetSelectionOwner itself: GLFW links Xlib
// dynamically, so its calls reach these first. The answer GLFW acts on is the one checked, which
// leaves no gap for another program to write in between.

typedef struct _XDisplay Display;

namespace AppCore
{

// From now on, a selection owner on `display` that is a window of that connection is answered
// as none: the program never lets GLFW own a selection. Null stops it. Call after glfwInit.
void DisownGlfwSelections(Display* display);
// How many property reads went through the check since start: GLFW's must be among them.
long CheckedPropertyReads();

}  // namespace AppCore
