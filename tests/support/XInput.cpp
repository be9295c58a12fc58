#include "XInput.h"

// Apart from every JUCE include: Xlib's macros (None, Bool, Status) clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
Display* display()
{
    static Display* d = XOpenDisplay (nullptr);
    return d;
}

void flush()
{
    XSync (display(), False);
}

void key (KeySym symbol, bool shifted)
{
    const auto code = XKeysymToKeycode (display(), symbol);
    const auto shift = XKeysymToKeycode (display(), XK_Shift_L);

    if (shifted)
        XTestFakeKeyEvent (display(), shift, True, CurrentTime);

    XTestFakeKeyEvent (display(), code, True, CurrentTime);
    XTestFakeKeyEvent (display(), code, False, CurrentTime);

    if (shifted)
        XTestFakeKeyEvent (display(), shift, False, CurrentTime);

    flush();
}
} // namespace

bool vorla::x::available()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display() != nullptr && XTestQueryExtension (display(), &event, &error, &major, &minor);
}

void vorla::x::moveTo (int x, int y)
{
    XTestFakeMotionEvent (display(), -1, x, y, CurrentTime);
    flush();
}

void vorla::x::press (int button)
{
    XTestFakeButtonEvent (display(), static_cast<unsigned> (button), True, CurrentTime);
    flush();
}

void vorla::x::release (int button)
{
    XTestFakeButtonEvent (display(), static_cast<unsigned> (button), False, CurrentTime);
    flush();
}

void vorla::x::click (int x, int y, int button)
{
    moveTo (x, y);
    press (button);
    release (button);
}

void vorla::x::wheel (int x, int y, bool up)
{
    click (x, y, up ? 4 : 5);
}

void vorla::x::type (const char* text, bool thenReturn)
{
    for (; *text != 0; ++text)
    {
        const char c = *text;
        const bool upper = c >= 'A' && c <= 'Z';
        key (static_cast<KeySym> (upper ? c - 'A' + 'a' : c), upper);
    }

    if (thenReturn)
        key (XK_Return, false);
}

void vorla::x::escape()
{
    key (XK_Escape, false);
}

void vorla::x::shift (bool down)
{
    XTestFakeKeyEvent (display(), XKeysymToKeycode (display(), XK_Shift_L), down ? True : False, CurrentTime);
    flush();
}

void vorla::x::alt (bool down)
{
    XTestFakeKeyEvent (display(), XKeysymToKeycode (display(), XK_Alt_L), down ? True : False, CurrentTime);
    flush();
}

std::vector<unsigned long> vorla::x::grab (int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage (display(), DefaultRootWindow (display()), x, y, static_cast<unsigned> (width),
                               static_cast<unsigned> (height), AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (XGetPixel (image, column, row) & 0xffffff);

    XDestroyImage (image);
    return pixels;
}
