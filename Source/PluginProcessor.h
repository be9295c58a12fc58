#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "AnalyserFeed.h"
#include "Chain.h"
#include "FilterStage.h"
#include "ParameterIds.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The equaliser's audio processor: parameters, block processing and saved state. */
class VorlaAudioProcessor : public juce::AudioProcessor
{
public:
    /** Band names in band-index order; they complete the per-band parameter IDs. */
    static constexpr const auto& bandNames = ParameterIds::bandNames;
    /** Default band frequencies in Hz, by band index. */
    static constexpr float defFreqs[4] = { 100.0f, 750.0f, 3000.0f, 10000.0f };

    /** Every designed coefficient set, as the response display reads it. */
    struct Coefficients
    {
        std::array<FilterStage::MZTiBiquadParams, 4> bands;
        FilterStage::HigherOrderParams hp;
        FilterStage::HigherOrderParams lp;
    };

    /** What the parameters ask of the filters, in plain units: the inputs of every design and
        the switches, by stage in chain order (high-pass, low-pass, the bands Low to High). */
    struct Setting
    {
        static constexpr int numStages = 6;

        float freq[4] {}, q[4] {}, gain[4] {};
        FilterStage::MZTiFilterType shape[4] {};
        bool bandOn[4] {};
        float hpFreq = 0.0f, lpFreq = 0.0f;
        int hpOrder = 0, lpOrder = 0;
        bool hpOn = false, lpOn = false;
        float sampleRate = 0.0f;

        bool isOn (int stage) const noexcept;
        /** The stage has the same switch, shape and slope: what differs may glide, not fade. */
        bool sameLayout (const Setting& other, int stage) const noexcept;
        /** Every design input of the stage is the same. */
        bool sameDesign (const Setting& other, int stage) const noexcept;
        /** Takes the stage's inputs and switch from `other`. */
        void copyStage (const Setting& other, int stage) noexcept;
        /** How many design points a glide to `to` needs, for the stages flagged in `stages`. */
        float distanceTo (const Setting& to, const bool* stages) const noexcept;
        /** The point `fraction` of the way from this setting to `to`: frequency and Q on a log
            scale, gain in dB, the rest `to`'s; `to` itself at 1. */
        Setting towards (const Setting& to, float fraction) const noexcept;
        /** Designs the stage into `bands`, `hp` or `lp`. */
        void design (int stage, FilterStage::MZTiBiquadParams* const* bands, FilterStage::HigherOrderParams& hp,
                     FilterStage::HigherOrderParams& lp) const noexcept;
        /** Designs every stage into `out`. */
        void designAll (Coefficients& out) const noexcept;
        /** Every switch and design input is the same. */
        bool sameAs (const Setting& other) const noexcept;
    };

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

    /** Designs every coefficient set from the current parameter values. Safe from any thread;
        when another thread is designing at that moment this call does nothing, as that design
        reads the same parameters.
    */
    void updateParameters();

    /** Copies the designed coefficient sets (message thread; waits briefly if a design runs). */
    void copyCoefficients (Coefficients& out) const;

    /** What the parameters ask for at this moment, switches included. Safe from any thread:
        it only reads parameter values. */
    Setting requestedSetting() const noexcept;

    /** Wall-clock milliseconds since the Unix epoch, the clock of `lastBlockTimeMs`. */
    static std::int64_t wallClockMs() noexcept;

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

    /** A band's parameters, as the editor reads and sets them. */
    struct BandParameters
    {
        juce::RangedAudioParameter& enabled;
        juce::RangedAudioParameter& freq;
        juce::RangedAudioParameter& q;
        juce::RangedAudioParameter& gain;
    };

    /** A cut filter's parameters. */
    struct CutParameters
    {
        juce::RangedAudioParameter& enabled;
        juce::RangedAudioParameter& freq;
        juce::RangedAudioParameter& order;
    };

    /** Band `index` ("Low" to "High"). */
    BandParameters band (int index) const noexcept;
    CutParameters highPass() const noexcept { return { *hpEnabledParam, *hpFreqParam, *hpOrderParam }; }
    CutParameters lowPass() const noexcept { return { *lpEnabledParam, *lpFreqParam, *lpOrderParam }; }

    /** The 24 parameters and the state tree "VORLA". */
    juce::AudioProcessorValueTreeState parameters;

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

    /** Cut-filter coefficients and memories (audio thread). */
    FilterStage::HigherOrderParams hpParams;
    FilterStage::HighOrderState hpStates[2];
    FilterStage::HigherOrderParams lpParams;
    FilterStage::HighOrderState lpStates[2];
    /** The four bands (audio thread): coefficients and both channels' memory. */
    FilterStage::FilterInstance bandFilters[4];

    juce::NormalisableRange<float> freqRange, qRange, gainRange, orderRange;

    /** Wall-clock milliseconds at the start of the last processed block. */
    std::atomic<std::int64_t> lastBlockTimeMs { 0 };

private:
    /** A switch, shape or slope change in progress: the chain as it was, on copies of its
        memory, runs beside the new one and is faded out (audio thread only). */
    struct Fade
    {
        static constexpr int maxLength = 2048;

        Coefficients coefficients;
        FilterStage::SectionState states[FilterStage::maxChainSections][2] {};
        FilterStage::ChainSection chain[FilterStage::maxChainSections];
        int count = 0;
        int length = 0, done = 0;
        float input[2][maxLength] {};
    };

    void addParameters();
    void designCoefficients() noexcept;
    void applyGuiSizeToEditor();
    void readSwitches (Setting& s) const noexcept;
    void adopt (const Setting& setting) noexcept;
    int layChain (FilterStage::ChainSection* chain, const Setting& setting, const bool* gliding) noexcept;
    void runGliding (const Setting& to, float* left, float* right, int numSamples) noexcept;
    void startFade (const Setting& to) noexcept;
    void runFade (float* left, float* right, int numSamples) noexcept;

    // Designs happen under this lock into `designed`, which the display copies; the audio
    // thread only ever tries the lock and runs on its own copies, so a design or a copy on the
    // message thread can delay a coefficient change by one block but never stall audio.
    mutable juce::SpinLock designLock;
    Coefficients designed;
    Setting designedSetting;

    // The audio thread's own: the setting its coefficients were designed from, the designs of a
    // glide's next point, and a fade in progress. Set at once, without a glide or a fade, on the
    // first block after `reset` (so a state restored before playback sounds at once).
    Setting running;
    Coefficients glideTargets;
    /** This block's copy of the designs the display reads, and the setting they were made from:
        a glide's last point takes them rather than designing the same again. */
    Coefficients blockDesigns;
    Setting blockDesignSetting;
    Fade fade;
    std::atomic<bool> applyAtOnce { true };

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
