#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "AnalyserFeed.h"
#include "ParameterIds.h"
#include "Setting.h"

#include <atomic>
#include <memory>

namespace FilterStage
{
class Engine;
}

/** The equaliser's audio processor: it adapts the engine to the host. Parameters in, a setting
    out to the engine once per block, state in and out, the host's answers. */
class VorlaAudioProcessor : public juce::AudioProcessor
{
public:
    /** Band names in band-index order; they complete the per-band parameter IDs. */
    static constexpr const auto& bandNames = ParameterIds::bandNames;

    VorlaAudioProcessor();
    ~VorlaAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** What the parameters ask for at this moment, switches included, at the host's sample rate.
        Safe from any thread: it only reads parameter values. */
    FilterStage::Setting requestedSetting() const noexcept;

    /** Editor scale: 1.0 (normal) or 1.5 (large). */
    std::atomic<float> guiSize { 1.0f };

    /** What the editor's spectrum analyser shows; saved with the editor size as "analyser". */
    enum AnalyserMode
    {
        analyserOff = 0,
        analyserOutput = 1,
        analyserInputAndOutput = 2
    };
    std::atomic<int> analyserMode { analyserOutput };
    /** Set by an open editor: only then does the audio thread feed `analyserFeed`. */
    std::atomic<bool> analyserTap { false };
    /** The analyser's samples, from the audio thread to the editor; never waits, drops when full. */
    AnalyserFeed analyserFeed;

    /** The stage (a `FilterStage::Setting` stage number) whose handle the editor holds with Alt:
        the output is then what that stage works on alone. -1 for none. Neither a parameter nor
        saved: set only while the editor holds it. */
    std::atomic<int> auditionStage { -1 };

    /** A band's parameters, as the editor reads and sets them. */
    struct BandParameters
    {
        juce::RangedAudioParameter& enabled;
        juce::RangedAudioParameter& freq;
        juce::RangedAudioParameter& q;
        juce::RangedAudioParameter& gain;
        /** "LoShelf" for the Low band, "HiShelf" for the High band; none for the middle two. */
        juce::RangedAudioParameter* shelf;
        /** Where it works: "Stereo", "Mid", "Side", "Left" or "Right". */
        juce::RangedAudioParameter& place;
    };

    /** A cut filter's parameters. */
    struct CutParameters
    {
        juce::RangedAudioParameter& enabled;
        juce::RangedAudioParameter& freq;
        juce::RangedAudioParameter& order;
        juce::RangedAudioParameter& place;
    };

    /** The placement a "Place_" parameter holds. */
    static FilterStage::Placement placementOf (const juce::RangedAudioParameter& place) noexcept;

    /** Band `index` ("Low" to "High"). */
    BandParameters band (int index) const noexcept;
    CutParameters highPass() const noexcept
    {
        return { *hpEnabledParam, *hpFreqParam, *hpOrderParam, *placeParam[numBands] };
    }
    CutParameters lowPass() const noexcept
    {
        return { *lpEnabledParam, *lpFreqParam, *lpOrderParam, *placeParam[numBands + 1] };
    }

    /** The 24 parameters and the state tree "VORLA". */
    juce::AudioProcessorValueTreeState parameters;

    /** The plain ranges: frequency (Hz), Q, gain (dB) and slope (0 to 7). */
    juce::NormalisableRange<float> freqRange, qRange, gainRange, orderRange;

private:
    static constexpr int numBands = ParameterIds::numBands;
    /** One placement per band, then the high-pass's and the low-pass's. */
    static constexpr int numStagePlaces = numBands + 2;

    /** Default band frequencies in Hz, by band index. */
    static constexpr float defFreqs[4] = { 100.0f, 750.0f, 3000.0f, 10000.0f };

    void addParameters();
    void applyGuiSizeToEditor();

    juce::RangedAudioParameter* bandEnabledParam[4] {};
    juce::RangedAudioParameter* bandFreqParam[4] {};
    juce::RangedAudioParameter* bandQParam[4] {};
    juce::RangedAudioParameter* bandGainParam[4] {};
    juce::RangedAudioParameter* loShelfParam = nullptr;
    juce::RangedAudioParameter* hiShelfParam = nullptr;
    juce::RangedAudioParameter* hpEnabledParam = nullptr;
    juce::RangedAudioParameter* hpFreqParam = nullptr;
    juce::RangedAudioParameter* hpOrderParam = nullptr;
    juce::RangedAudioParameter* lpEnabledParam = nullptr;
    juce::RangedAudioParameter* lpFreqParam = nullptr;
    juce::RangedAudioParameter* lpOrderParam = nullptr;
    juce::RangedAudioParameter* placeParam[numStagePlaces] {};

    /** The audio path; the audio thread's alone but for `reset`. */
    std::unique_ptr<FilterStage::Engine> engine;

    struct EditorSizeUpdater final : juce::AsyncUpdater
    {
        explicit EditorSizeUpdater (VorlaAudioProcessor& p) : owner (p) {}
        ~EditorSizeUpdater() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        VorlaAudioProcessor& owner;
    };

    EditorSizeUpdater editorSizeUpdater { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaAudioProcessor)
};
