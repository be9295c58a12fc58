#pragma once

namespace vorla
{
/** Makes a bare X server (Xvfb without a window manager) able to show JUCE windows: creates the
    window-manager atoms JUCE's windows refer to, which a window manager would otherwise have
    created, and keeps a connection open so the server keeps them. Returns false without a display.
*/
bool prepareBareXServer();
} // namespace vorla
