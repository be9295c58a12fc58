#pragma once

#include "Widgets.h"

#include <optional>

/** A value label: shows its slider value in the panel's pixel font and turns into a text field
    when clicked. A frequency label (0 decimals) shows and accepts "k" for thousands; typed text
    may carry its unit. Return or a click elsewhere commits, Escape cancels, and text that is no
    number leaves the value as it was.
*/
class VLKnobLabel : public juce::Slider,
                    public PlaceableWidget,
                    public juce::TextEditor::Listener,
                    public juce::Timer,
                    public juce::AsyncUpdater
{
public:
    VLKnobLabel (const juce::String& name, int x, int y, int width, int height, int decimals);
    ~VLKnobLabel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void handleAsyncUpdate() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;

    /** Opens the text field with the current value, all selected. */
    void showEditor();
    /** Commits the text field's text to the value and closes the field. */
    void hideEditor();
    /** Closes the field, leaving the value as it was. */
    void cancelEditor();

    /** The text shown for `value` with `decimals` places ("k" form from 1000 up when 0). */
    static juce::String displayText (double value, int decimals);
    /** The value typed text stands for on a label with `decimals` places, or nothing when it is
        no number. A frequency takes "k" for thousands ("2.5k", "2k5", "2.5 kHz") and "Hz", a
        level "dB"; a comma may stand for the decimal point. */
    static std::optional<double> parseTypedText (const juce::String& text, int decimals);
    /** Where a line of `numCharacters` glyphs goes: centred, at the current glyph scale. Glyphs
        drawn for that size are placed there pixel for pixel, rounded to whole device pixels. */
    juce::Rectangle<float> glyphArea (int numCharacters) const noexcept;
    /** Glyph frame of a character of the pixel font, or -1 when the font has none. */
    static int glyphFrameOf (juce::juce_wchar c) noexcept;

    const int decimals;
    juce::TextEditor textEditor;
    VLMultiImage glyphs;
    int alignment = 1;
    float glyphScale = 1.0f;
    float glyphWidth = 5.0f;
    float glyphHeight = 7.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLKnobLabel)
};
