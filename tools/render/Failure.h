// vorla-render's one way to stop: a message the user can act on.
#pragma once

#include <juce_core/juce_core.h>

namespace VorlaRender
{
/** A failure the user can act on: one line on stderr and a non-zero exit. */
struct Failure
{
    juce::String message;
};

/** Ends the run with `message` (the program prints it and exits non-zero). */
[[noreturn]] inline void fail (const juce::String& message)
{
    throw Failure { message };
}
} // namespace VorlaRender
