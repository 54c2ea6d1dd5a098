/*
 * Replaces Xlib's error handler with one that prints each error's text, request codes and
 * resource, counts it in an atomic counter that any thread may read, and returns so that the
 * program goes on.
 */
#include "engine/c_X11Errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace AppCore
{

static std::atomic<int> s_errorCount{0};

static int ReportXError(Display* display, XErrorEvent* e)
{
    char text[256] = {};
    XGetErrorText(display, e->error_code, text, sizeof(text));
    printf("--- X11 Error: %s (request %d.%d, resource 0x%lx)\n", text, int(e->request_code),
           int(e->minor_code), (unsigned long)e->resourceid);
    fflush(stdout);
    s_errorCount++;
    return 0;
}

void KeepX11ErrorsNonFatal() { XSetErrorHandler(ReportXError); }

int X11ErrorCount() { return s_errorCount.load(); }

}  // namespace AppCore
