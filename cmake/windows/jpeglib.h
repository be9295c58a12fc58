// JUCE includes the system's libjpeg inside a namespace of its own and, built by GCC for Windows,
// expects `boolean` there; MinGW's Windows headers have already declared it globally, so libjpeg
// did not. The one declaration, in JUCE's namespace too.
#include_next <jpeglib.h>
using ::boolean;
