#pragma once

#include "Widgets.h"

namespace PanelArtwork
{
/** The embedded image `resourceName` ("knob_low_png"), decoded through the image cache, with the
    copies drawn of it at larger scales ("knob_low_2x_png"), left encoded until needed. A name
    with no resource gives a null image.
*/
ScaledImage load (const char* resourceName);
} // namespace PanelArtwork
