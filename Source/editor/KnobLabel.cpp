/*
 * Shows a slider's value as a row of bitmap glyphs and swaps in a text field for typing a new
 * value. paint formats the value with displayText, maps each character to a frame with
 * glyphFrameOf and draws the cells from the glyph strip. A mouse press queues showEditor. Return,
 * focus loss or the focus-polling timer call hideEditor, which parses with parseTypedText, sets
 * the value and closes the field; Escape only closes it. The editor's visibility decides whether
 * paint draws anything, and glyphScale, set in paint, sizes both the glyphs and the editor's font.
 */
#include "KnobLabel.h"
#include "PanelArtwork.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
// Every character displayText can produce; paint drops anything else before mapping characters to
// frames.
const juce::String glyphCharacters ("0123456789kK-.,");

/** Long enough for a value with its unit ("-12.50 dB", "12.5 kHz"). */
constexpr int maxTypedLength = 10;

/** Fixed notation the way the panel has always rounded: magnitude * 10^d + 0.5, truncated. */
juce::String fixed (double value, int places)
{
    if (! std::isfinite (value))
        value = 0.0;

    const double scaleFactor = std::pow (10.0, places);
    // The magnitude is rounded, so halves go away from zero, then clamped below 9e17 so the int64
    // cast stays in range; e.g. 3.07 at 2 places gives scaled 307 and divisor 100, so "3" and
    // "07".
    const auto scaled = static_cast<juce::int64> (juce::jmin (std::abs (value) * scaleFactor + 0.5, 9.0e17));
    const auto divisor = static_cast<juce::int64> (scaleFactor);

    juce::String text (scaled / divisor);

    if (places > 0)
        text << "." << juce::String (scaled % divisor).paddedLeft ('0', places);

    // The sign is added back after the magnitude is formatted.
    return value < 0.0 ? "-" + text : text;
}

/** The nearest whole number, halves away from zero; no number reads as 0. */
juce::int64 nearestWhole (double value)
{
    if (! std::isfinite (value))
        return 0;

    // Clamped first so the rounded result always fits an int64.
    return static_cast<juce::int64> (std::round (juce::jlimit (-9.0e17, 9.0e17, value)));
}
} // namespace

// The digit strip holds 13 frames, matching the frame numbers from glyphFrameOf (0 to 12).
VLKnobLabel::VLKnobLabel (const juce::String& name, int x, int y, int width, int height, int numDecimals)
    : juce::Slider (name),
      PlaceableWidget (x, y, width, height),
      decimals (numDecimals),
      glyphs (PanelArtwork::load ("digits_png"), 13)
{
    glyphs.fillAlpha = true;

    // Each set allows only the characters parseTypedText accepts for that kind of label: "k" and
    // "Hz" with 0 decimals, "dB" with 1, and only digits, point and comma with more.
    textEditor.setInputRestrictions (maxTypedLength, decimals == 0   ? "0123456789kK-+.,HhZz "
                                                     : decimals == 1 ? "0123456789-+.,dDbB "
                                                                     : "0123456789.,");
    // The field stays hidden until showEditor and covers the whole label once shown.
    addChildComponent (textEditor);
    textEditor.addListener (this);

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // No built-in text box: paint draws the value itself.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // A transparent background and outline let the panel artwork show through the field.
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
    // Drops a pending open from mouseDown so handleAsyncUpdate cannot run on a destroyed label.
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

    // The switch to the "k" form is made on the rounded value: 999.6 rounds to 1000, then fixed
    // (0.9996, 2) gives "1.00k", and 2500 gives "2.50k".
    if (hertz < 1000)
        return juce::String (hertz);

    return fixed (value * 0.001, 2) + "k";
}

std::optional<double> VLKnobLabel::parseTypedText (const juce::String& text, int places)
{
    auto t = text.trim().toLowerCase();
    // The unit a label may carry: "hz" with 0 decimals, "db" with 1, none otherwise.
    const juce::String unit = places == 0 ? "hz" : places == 1 ? "db" : "";

    if (unit.isNotEmpty() && t.endsWith (unit))
        t = t.dropLastCharacters (unit.length()).trimEnd();

    double multiplier = 1.0;

    if (places == 0 && t.containsChar ('k'))
    {
        // Only the first "k" splits the text; a second one leaves "after" with a non-digit and the
        // text is rejected.
        const int k = t.indexOfChar ('k');
        const auto before = t.substring (0, k), after = t.substring (k + 1);
        multiplier = 1000.0;

        // "2.5k", or "2k5" for 2.5k
        if (after.isEmpty())
            t = before.trimEnd();
        else if (after.containsOnly ("0123456789") && before.containsOnly ("0123456789+-"))
            t = before + "." + after;
        else
            return std::nullopt;
    }

    // Done after the "k" split, so "2,5k" becomes "2.5" with multiplier 1000, giving 2500; "2k5
    // Hz" goes "2k5", then "2.5", also 2500.
    t = t.replaceCharacter (',', '.');

    // A plain decimal number, nothing before or after it.
    int digits = 0, points = 0;

    // A sign is accepted only as the first character; every other character must be a digit or a
    // point.
    for (int i = 0; i < t.length(); ++i)
    {
        const auto c = t[i];

        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (! ((c == '-' || c == '+') && i == 0))
            return std::nullopt;
    }

    // Rejects text such as "-" or "." that has no digit, and "1.2.3" with more than one point.
    if (digits == 0 || points > 1)
        return std::nullopt;

    // The checks above leave only a signed decimal number here.
    const double value = t.getDoubleValue() * multiplier;

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Frames 0 to 9 are the digits, 10 is "k", 11 the minus sign and 12 the decimal point, which a
// comma shares.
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
    // While the field is open its text replaces the glyphs.
    if (textEditor.isVisible())
        return;

    // Copied here so showEditor's font and glyphArea use the scale the glyphs were last drawn at.
    glyphScale = scale;
    const auto text = displayText (getValue(), decimals).retainCharacters (glyphCharacters);
    const int count = text.length();

    if (count == 0)
        return;

    // The glyphs as drawn for this size and screen: 5x7 cells at 1x, 7x10 at 1.5x, 10x14 at 2x.
    const float d = devicePixelsPerUnit (g);
    const float wantedWidth = glyphWidth * glyphScale * d, wantedHeight = glyphHeight * glyphScale * d;
    // The strip drawn nearest the wanted size; cell height is its height over the frame count,
    // with jmax keeping the divisor at least 1.
    const auto cells = glyphs.stripFor (wantedWidth, wantedHeight);
    const int cellWidth = cells.getWidth(), cellHeight = cells.getHeight() / juce::jmax (1, glyphs.numFrames);

    if (cellWidth <= 0 || cellHeight <= 0)
        return;

    // All cells side by side on a transparent image, so the whole line can be placed with a single
    // draw.
    juce::Image line (juce::Image::ARGB, cellWidth * count, cellHeight, true);

    {
        // Scoped so this Graphics is finished with the image before the image is drawn to the
        // screen.
        juce::Graphics lineGraphics (line);
        lineGraphics.setColour (juce::Colour (0xffdddddd));

        for (int i = 0; i < count; ++i)
            glyphs.paintIndexed (lineGraphics, juce::Rectangle<int> (i * cellWidth, 0, cellWidth, cellHeight).toFloat(),
                                 glyphFrameOf (text[i]));
    }

    // Cells drawn for this size go on pixel for pixel, centred on whole device pixels; a half
    // pixel of centring would blur every stroke.
    if (std::abs (static_cast<float> (cellWidth) - wantedWidth) <= 1.0f &&
        std::abs (static_cast<float> (cellHeight) - wantedHeight) <= 1.0f)
    {
        // Centring is worked out in device pixels and rounded, so every cell edge falls on a
        // device pixel.
        const float x =
            std::round ((static_cast<float> (getWidth()) * d - static_cast<float> (line.getWidth())) * 0.5f);
        const float y =
            std::round ((static_cast<float> (getHeight()) * d - static_cast<float> (line.getHeight())) * 0.5f);
        // Scaling by 1/d maps the image's device pixels back to component units one for one.
        g.drawImageTransformed (line, juce::AffineTransform::scale (1.0f / d).translated (x / d, y / d), false);
    }
    else
    {
        // No strip within a pixel of the wanted size: the line is resampled into the centred glyph
        // area.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (line, glyphArea (count), juce::RectanglePlacement::stretchToFit, false);
    }
}

// E.g. four characters at scale 1.5 give a 30 by 10.5 area, centred in the label's bounds.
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

// These empty overrides keep Slider's own click and drag handling from changing the value.
void VLKnobLabel::mouseUp (const juce::MouseEvent&) {}
void VLKnobLabel::mouseDoubleClick (const juce::MouseEvent&) {}
void VLKnobLabel::mouseDrag (const juce::MouseEvent&) {}

void VLKnobLabel::handleAsyncUpdate()
{
    showEditor();
}

void VLKnobLabel::showEditor()
{
    // The font follows glyphScale, so the typed text grows with the panel.
    textEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 8.0f * glyphScale, juce::Font::plain));

    const double value = getValue();
    // A frequency is edited as a whole number, e.g. 2500 rather than "2.50k".
    const auto text = decimals >= 1 ? displayText (value, decimals) : juce::String (nearestWhole (value));

    textEditor.setText (text, false);
    textEditor.selectAll();
    textEditor.setVisible (true);
    textEditor.toFront (false);
    textEditor.grabKeyboardFocus();
    // Polls the focus every 100 ms, in addition to the focus-lost callback; see timerCallback.
    startTimer (100);
}

void VLKnobLabel::hideEditor()
{
    // Return, then the focus leaving, both close the field: the first commits.
    if (! textEditor.isVisible())
        return;

    // Text that is no number gives nothing, so the value stays but the field still closes.
    if (const auto value = parseTypedText (textEditor.getText(), decimals))
        setValue (*value, juce::sendNotificationAsync);

    cancelEditor();
}

void VLKnobLabel::cancelEditor()
{
    // Stopped first so the timer cannot call hideEditor again for a closed field.
    stopTimer();
    textEditor.setVisible (false);
    // Repaints so the glyphs return in place of the field.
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

void VLKnobLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancelEditor();
}

void VLKnobLabel::timerCallback()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Focus on neither the field nor one of its children commits the text, as a click elsewhere
    // does.
    if (focused != &textEditor && ! textEditor.isParentOf (focused))
        hideEditor();
}
