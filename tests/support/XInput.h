#pragma once

#include <vector>

namespace vorla::x
{
/** Input as a user gives it, through the X server (the XTest extension), at screen positions. */
bool available();
void moveTo (int x, int y);
void press (int button);
void release (int button);
void click (int x, int y, int button = 1);
/** Scrolls once: up (away from the user) or down. */
void wheel (int x, int y, bool up);
/** Types printable ASCII text, then, if asked, the Return key. */
void type (const char* text, bool thenReturn);
/** Presses and releases Escape. */
void escape();
/** Holds Shift down, or lets it go. */
void shift (bool down);
/** Holds Alt down, or lets it go. */
void alt (bool down);
/** The screen's pixels in a rectangle, row by row, each as 0xRRGGBB. */
std::vector<unsigned long> grab (int x, int y, int width, int height);
} // namespace vorla::x
