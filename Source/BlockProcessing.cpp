// The audio callback: the parameters read into a setting, the analyser's tap, the engine.

#include "Engine.h"
#include "PluginProcessor.h"

FilterStage::Setting VorlaAudioProcessor::requestedSetting() const noexcept
{
    FilterStage::Setting s;
    s.sampleRate = static_cast<float> (getSampleRate());

    for (int b = 0; b < 4; ++b)
    {
        s.bandOn[b] = bandEnabledParam[b]->getValue() > 0.5f;
        s.freq[b] = freqRange.convertFrom0to1 (bandFreqParam[b]->getValue());
        s.q[b] = qRange.convertFrom0to1 (bandQParam[b]->getValue());
        s.gain[b] = gainRange.convertFrom0to1 (bandGainParam[b]->getValue());
        s.shape[b] = FilterStage::peak;

        if (b == 0 && loShelfParam->getValue() <= 0.5f)
            s.shape[b] = FilterStage::lowShelf;
        else if (b == 3 && hiShelfParam->getValue() > 0.5f)
            s.shape[b] = FilterStage::highShelf;
    }

    const auto orderOf = [this] (const juce::RangedAudioParameter* p)
    {
        return static_cast<int> (orderRange.convertFrom0to1 (p->getValue()) + 1.5f);
    };

    s.hpOn = hpEnabledParam->getValue() > 0.5f;
    s.hpOrder = orderOf (hpOrderParam);
    s.hpFreq = freqRange.convertFrom0to1 (hpFreqParam->getValue());
    s.lpOn = lpEnabledParam->getValue() > 0.5f;
    s.lpOrder = orderOf (lpOrderParam);
    s.lpFreq = freqRange.convertFrom0to1 (lpFreqParam->getValue());

    for (int b = 0; b < numBands; ++b)
        s.place[FilterStage::Setting::firstBandStage + b] = placementOf (*placeParam[b]);

    s.place[FilterStage::Setting::hpStage] = placementOf (*placeParam[numBands]);
    s.place[FilterStage::Setting::lpStage] = placementOf (*placeParam[numBands + 1]);
    return s;
}

FilterStage::Placement VorlaAudioProcessor::placementOf (const juce::RangedAudioParameter& place) noexcept
{
    const auto choice = juce::roundToInt (place.convertFrom0to1 (place.getValue()));
    return static_cast<FilterStage::Placement> (juce::jlimit (0, ParameterIds::numPlacements - 1, choice));
}

void VorlaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // The analyser's samples, while an editor shows it: the input before this block changes it,
    // the output after; what its ring has no room for is dropped.
    const int analyser =
        analyserTap.load (std::memory_order_relaxed) ? analyserMode.load (std::memory_order_relaxed) : analyserOff;
    const int tapped = left != nullptr && analyser != analyserOff ? analyserFeed.reserve (numSamples) : 0;

    if (tapped > 0 && analyser == analyserInputAndOutput)
        analyserFeed.writeInput (left, right, tapped);

    engine->audition (auditionStage.load (std::memory_order_relaxed));
    engine->process (requestedSetting(), left, right, numSamples);

    if (tapped > 0)
    {
        analyserFeed.writeOutput (left, right, tapped);
        analyserFeed.publish (tapped);
    }
}
