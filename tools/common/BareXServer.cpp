#include "BareXServer.h"

// Kept apart from every JUCE include: Xlib's macros (None, Bool, Status) clash with JUCE's names.
#include <X11/Xlib.h>

#include <initializer_list>

bool vorla::prepareBareXServer()
{
    static Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // JUCE looks these up only if they exist and then sets window properties with them; on a
    // server without a window manager they do not, and X refuses a property named None.
    for (const char* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
           "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE",
           "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS",
           "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
        XInternAtom (display, name, False);

    XSync (display, False);
    return true;
}
