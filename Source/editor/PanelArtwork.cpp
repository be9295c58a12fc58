/*
 * Builds a ScaledImage: the named resource decoded through the image cache, plus the raw data of
 * every larger copy whose name puts a drawn suffix before "_png".
 */
#include "PanelArtwork.h"

#include "ArtworkScales.h"
#include "BinaryData.h"

namespace PanelArtwork
{
ScaledImage load (const char* resourceName)
{
    ScaledImage art;
    int size = 0;

    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        art.image = juce::ImageCache::getFromMemory (data, size);

    const auto stem = juce::String (resourceName).upToLastOccurrenceOf ("_png", false, false);

    for (const auto& drawn : ArtworkScales::drawn)
        if (const auto* data = BinaryData::getNamedResource ((stem + drawn.suffix + "_png").toRawUTF8(), size))
            art.larger.push_back ({ drawn.scale, data, size });

    return art;
}
} // namespace PanelArtwork
