#include "KnobLabel.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
const juce::String glyphCharacters ("0123456789kK-.,");

/** Fixed notation the way the panel has always rounded: magnitude * 10^d + 0.5, truncated. */
juce::String fixed (double value, int places)
{
    if (! std::isfinite (value))
        value = 0.0;

    const double scaleFactor = std::pow (10.0, places);
    const auto scaled = static_cast<juce::int64> (juce::jmin (std::abs (value) * scaleFactor + 0.5, 9.0e17));
    const auto divisor = static_cast<juce::int64> (scaleFactor);

    juce::String text (scaled / divisor);

    if (places > 0)
        text << "." << juce::String (scaled % divisor).paddedLeft ('0', places);

    return value < 0.0 ? "-" + text : text;
}

/** The nearest whole number, halves away from zero; no number reads as 0. */
juce::int64 nearestWhole (double value)
{
    if (! std::isfinite (value))
        return 0;

    return static_cast<juce::int64> (std::round (juce::jlimit (-9.0e17, 9.0e17, value)));
}
} // namespace

VLKnobLabel::VLKnobLabel (const juce::String& name, int x, int y, int width, int height, int numDecimals)
    : juce::Slider (name),
      PlaceableWidget (x, y, width, height),
      decimals (numDecimals),
      glyphs (juce::ImageCache::getFromMemory (BinaryData::digits_png, BinaryData::digits_pngSize), 13)
{
    glyphs.fillAlpha = true;

    textEditor.setInputRestrictions (6, decimals == 0 ? "0123456789kK-.," : "0123456789-.,");
    addChildComponent (textEditor);
    textEditor.addListener (this);

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    const juce::Colour transparent (0x00000000);
    textEditor.setColour (juce::TextEditor::backgroundColourId, transparent);
    textEditor.setColour (juce::TextEditor::outlineColourId, transparent);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    textEditor.setColour (juce::TextEditor::shadowColourId, transparent);
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    textEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd3d3d3));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff555555));
}

VLKnobLabel::~VLKnobLabel()
{
    cancelPendingUpdate();
    textEditor.removeListener (this);
}

//==============================================================================
juce::String VLKnobLabel::displayText (double value, int places)
{
    if (places >= 1)
        return fixed (value, places);

    // Whole hertz to the nearest: a typed 120 comes back from the parameter as 119.99998 and
    // must not read 119.
    const auto hertz = nearestWhole (value);

    if (hertz < 1000)
        return juce::String (hertz);

    return fixed (value * 0.001, 2) + "k";
}

double VLKnobLabel::parseTypedText (const juce::String& text)
{
    const bool thousands = text.containsIgnoreCase ("k");
    const auto readable = text.replaceCharacter ('k', '.');
    auto characters = readable.getCharPointer();
    const double value = juce::CharacterFunctions::readDoubleValue (characters);
    return thousands ? value * 1000.0 : value;
}

int VLKnobLabel::glyphFrameOf (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9')
        return static_cast<int> (c - '0');

    switch (c)
    {
        case 'k':
        case 'K': return 10;
        case '-': return 11;
        case '.':
        case ',': return 12;
        default: return -1;
    }
}

//==============================================================================
void VLKnobLabel::paint (juce::Graphics& g)
{
    if (textEditor.isVisible())
        return;

    glyphScale = scale;
    const auto text = displayText (getValue(), decimals).retainCharacters (glyphCharacters);
    const int count = text.length();

    if (count == 0)
        return;

    juce::Image line (juce::Image::ARGB, static_cast<int> (glyphWidth) * count, static_cast<int> (glyphHeight), true);

    {
        juce::Graphics lineGraphics (line);
        lineGraphics.setColour (juce::Colour (0xffdddddd));

        for (int i = 0; i < count; ++i)
            glyphs.paintIndexed (lineGraphics, { static_cast<float> (i) * glyphWidth, 0.0f, glyphWidth, glyphHeight },
                                 glyphFrameOf (text[i]));
    }

    g.drawImage (line, glyphArea (count), juce::RectanglePlacement::stretchToFit, false);
}

juce::Rectangle<float> VLKnobLabel::glyphArea (int numCharacters) const noexcept
{
    const float w = glyphWidth * static_cast<float> (numCharacters) * glyphScale;
    const float h = glyphHeight * glyphScale;
    return { (static_cast<float> (getWidth()) - w) * 0.5f, (static_cast<float> (getHeight()) - h) * 0.5f, w, h };
}

void VLKnobLabel::resized()
{
    textEditor.setBounds (getLocalBounds());
}

//==============================================================================
void VLKnobLabel::mouseDown (const juce::MouseEvent&)
{
    // Open the field once this mouse event is over, and start no drag.
    triggerAsyncUpdate();
}

void VLKnobLabel::mouseUp (const juce::MouseEvent&) {}
void VLKnobLabel::mouseDoubleClick (const juce::MouseEvent&) {}
void VLKnobLabel::mouseDrag (const juce::MouseEvent&) {}

void VLKnobLabel::handleAsyncUpdate()
{
    showEditor();
}

void VLKnobLabel::showEditor()
{
    textEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 8.0f * glyphScale, juce::Font::plain));

    const double value = getValue();
    const auto text = decimals >= 1 ? displayText (value, decimals) : juce::String (nearestWhole (value));

    textEditor.setText (text, false);
    textEditor.selectAll();
    textEditor.setVisible (true);
    textEditor.toFront (false);
    textEditor.grabKeyboardFocus();
    startTimer (100);
}

void VLKnobLabel::hideEditor()
{
    setValue (parseTypedText (textEditor.getText()), juce::sendNotificationAsync);
    textEditor.setVisible (false);
    stopTimer();
    repaint();
}

void VLKnobLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideEditor();
}
void VLKnobLabel::textEditorFocusLost (juce::TextEditor&)
{
    hideEditor();
}

void VLKnobLabel::timerCallback()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != &textEditor && ! textEditor.isParentOf (focused))
        hideEditor();
}
