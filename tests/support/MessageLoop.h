#pragma once

namespace juce
{
// JUCE's own message-loop step on Linux; tests drive the loop by hand.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vorla::test
{
/** Delivers every message already posted to the message thread (the test's main thread). */
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace vorla::test
