// The processor's block processing against what a user would otherwise load: twelve of JUCE's
// own IIR filters per channel (BM_Baseline_JuceIir12PerChannel, the yardstick). Every row runs
// the same stereo noise at 48 kHz in blocks of 512 samples.

#include "AnalyserFeed.h"
#include "Chain.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return noise;
}

enum class Stages
{
    none,
    oneBand,
    fourBands,
    cutFiltersOnly,
    fullChain,
    /** The full chain with the stages placed apart: high-pass on the side, low-pass on the left,
        Low on the mid, LoMid in stereo, HiMid on the right, High on the side, so that the
        channels change between left/right and mid/side five times. */
    fullChainPlaced
};

/** A prepared processor with the given stages on: the full chain is both cut filters at
    48 dB/oct (four sections each) and the four bands, twelve sections in all. */
struct Rig
{
    explicit Rig (Stages stages)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto on = [] (juce::RangedAudioParameter& p)
        {
            p.setValueNotifyingHost (1.0f);
        };

        if (stages == Stages::oneBand)
            on (processor.band (1).enabled);

        const bool full = stages == Stages::fullChain || stages == Stages::fullChainPlaced;

        if (stages == Stages::fourBands || full)
            for (int b = 0; b < 4; ++b)
                on (processor.band (b).enabled);

        if (stages == Stages::fullChainPlaced)
        {
            const auto place = [] (juce::RangedAudioParameter& p, int choice)
            {
                p.setValueNotifyingHost (p.convertTo0to1 (static_cast<float> (choice)));
            };
            const int side = 2, left = 3, right = 4, mid = 1;
            place (processor.highPass().place, side);
            place (processor.lowPass().place, left);
            place (processor.band (0).place, mid);
            place (processor.band (2).place, right);
            place (processor.band (3).place, side);
        }

        if (full || stages == Stages::cutFiltersOnly)
            for (const auto& cut : { processor.highPass(), processor.lowPass() })
            {
                on (cut.enabled);
                on (cut.order);
            }

        for (int b = 0; b < 4; ++b)
            processor.band (b).gain.setValueNotifyingHost (0.3f + 0.1f * static_cast<float> (b));

        processor.highPass().freq.setValueNotifyingHost (0.2f);
        processor.lowPass().freq.setValueNotifyingHost (0.9f);
    }

    void process()
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }

    VorlaAudioProcessor processor;
    juce::AudioBuffer<float> noise = noiseBlock(), buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

enum class Change
{
    none,
    everyStageMoving,
    oneGainMoving,
    switchFading
};

void runProcessor (benchmark::State& state, Stages stages, Change change = Change::none)
{
    Rig rig (stages);
    float position = 0.0f;
    int blocks = 0;

    for (auto _ : state)
    {
        position = position > 0.8f ? 0.2f : position + 0.001f;

        if (change == Change::everyStageMoving)
        {
            // Every frequency moves, so every section glides through new designs in every block.
            for (int b = 0; b < 4; ++b)
                rig.processor.band (b).freq.setValueNotifyingHost (position);

            rig.processor.highPass().freq.setValueNotifyingHost (position * 0.5f);
            rig.processor.lowPass().freq.setValueNotifyingHost (0.5f + position * 0.5f);
        }
        else if (change == Change::oneGainMoving)
        {
            rig.processor.band (1).gain.setValueNotifyingHost (position);
        }
        else if (change == Change::switchFading && blocks++ % 2 == 0)
        {
            // A switch every other block: a 10 ms fade (480 samples) runs in half the blocks.
            auto& high = rig.processor.band (3).enabled;
            high.setValueNotifyingHost (high.getValue() > 0.5f ? 0.0f : 1.0f);
        }

        rig.process();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_Baseline_JuceIir12PerChannel (benchmark::State& state)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    std::vector<Filter> filters[2];

    const Coefficients::Ptr designs[12] = {
        Coefficients::makeHighPass (sampleRate, 40.0, 0.54),
        Coefficients::makeHighPass (sampleRate, 40.0, 0.64),
        Coefficients::makeHighPass (sampleRate, 40.0, 0.9),
        Coefficients::makeHighPass (sampleRate, 40.0, 2.56),
        Coefficients::makeLowPass (sampleRate, 16000.0, 0.54),
        Coefficients::makeLowPass (sampleRate, 16000.0, 0.64),
        Coefficients::makeLowPass (sampleRate, 16000.0, 0.9),
        Coefficients::makeLowPass (sampleRate, 16000.0, 2.56),
        Coefficients::makeLowShelf (sampleRate, 100.0, 0.707, 1.4f),
        Coefficients::makePeakFilter (sampleRate, 750.0, 0.707, 0.7f),
        Coefficients::makePeakFilter (sampleRate, 3000.0, 0.707, 1.2f),
        Coefficients::makeHighShelf (sampleRate, 10000.0, 0.707, 0.8f),
    };

    const juce::dsp::ProcessSpec spec { sampleRate, blockSize, 1 };

    for (auto& channel : filters)
    {
        for (const auto& design : designs)
        {
            channel.emplace_back (design);
            channel.back().prepare (spec);
        }
    }

    const auto noise = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);

        for (size_t c = 0; c < 2; ++c)
        {
            float* channel = buffer.getWritePointer (static_cast<int> (c));
            juce::dsp::AudioBlock<float> block (&channel, 1, blockSize);
            const juce::dsp::ProcessContextReplacing<float> context (block);

            for (auto& filter : filters[c])
                filter.process (context);
        }

        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_FullChain (benchmark::State& state)
{
    runProcessor (state, Stages::fullChain);
}
void BM_FullChainMixedPlacements (benchmark::State& state)
{
    runProcessor (state, Stages::fullChainPlaced);
}
void BM_FourBands (benchmark::State& state)
{
    runProcessor (state, Stages::fourBands);
}
void BM_OneBand (benchmark::State& state)
{
    runProcessor (state, Stages::oneBand);
}
void BM_CutFiltersOnly (benchmark::State& state)
{
    runProcessor (state, Stages::cutFiltersOnly);
}
void BM_Idle (benchmark::State& state)
{
    runProcessor (state, Stages::none);
}
void BM_FullChainMovingEveryBlock (benchmark::State& state)
{
    runProcessor (state, Stages::fullChain, Change::everyStageMoving);
}
void BM_OneBandGainMoving (benchmark::State& state)
{
    runProcessor (state, Stages::oneBand, Change::oneGainMoving);
}
void BM_FullChainSwitchFading (benchmark::State& state)
{
    runProcessor (state, Stages::fullChain, Change::switchFading);
}

/** The same twelve sections run in turn, sample by sample, through the plain section step. */
void BM_FullChainPlainStepInTurn (benchmark::State& state)
{
    Rig rig (Stages::fullChain);
    FilterStage::Coefficients designs;
    rig.processor.requestedSetting().designAll (designs);

    FilterStage::ChainSection chain[FilterStage::maxChainSections];
    FilterStage::SectionState states[FilterStage::maxChainSections][2];
    int count = 0;

    const auto add = [&] (const FilterStage::MZTiBiquadParams& section)
    {
        chain[count] = { &section, { &states[count][0], &states[count][1] } };
        ++count;
    };

    for (const auto* cut : { &designs.hp, &designs.lp })
        for (int k = 0; k < cut->numSections(); ++k)
            add (cut->sections[k]);

    for (const auto& band : designs.bands)
        add (band);

    for (auto _ : state)
    {
        rig.buffer.makeCopyOf (rig.noise, true);
        FilterStage::processChainInTurn (chain, count, rig.buffer.getWritePointer (0), rig.buffer.getWritePointer (1),
                                         blockSize);
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** Sixteen blocks with every stage on: the first loud noise, the rest noise again or silence,
    through which the filters' memory decays. Silence costing what noise costs shows that no
    denormal is ever computed. */
void runAfterLoudInput (benchmark::State& state, bool silence)
{
    Rig rig (Stages::fullChain);

    for (auto _ : state)
    {
        for (int block = 0; block < 16; ++block)
        {
            if (block == 0 || ! silence)
                rig.buffer.makeCopyOf (rig.noise, true);
            else
                rig.buffer.clear();

            rig.processor.processBlock (rig.buffer, rig.midi);
            benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        }
    }

    state.SetItemsProcessed (state.iterations() * 16 * blockSize);
}

void BM_SixteenBlocksOfNoise (benchmark::State& state)
{
    runAfterLoudInput (state, false);
}
void BM_SilenceAfterLoudNoise (benchmark::State& state)
{
    runAfterLoudInput (state, true);
}
/** What the audio thread does for the analyser while an editor shows input and output: the
    channels' means into the ring before and after a block. (Emptying it, the reader's part,
    costs two atomic operations.) */
void BM_AnalyserTap (benchmark::State& state)
{
    AnalyserFeed feed;
    const auto noise = noiseBlock();
    const float* left = noise.getReadPointer (0);
    const float* right = noise.getReadPointer (1);

    for (auto _ : state)
    {
        const int room = feed.reserve (blockSize);
        feed.writeInput (left, right, room);
        feed.writeOutput (left, right, room);
        feed.publish (room);
        feed.discard();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** One frame of the analyser at 30 frames a second, 48 kHz, input and output shown, large
    editor: 1600 samples analysed, traced and the display painted. Time per frame. */
void BM_AnalyserFrameAnalysedAndPainted (benchmark::State& state)
{
    Rig rig (Stages::fullChain);
    rig.processor.guiSize = 1.5f;
    rig.processor.analyserMode = VorlaAudioProcessor::analyserInputAndOutput;
    VorlaAudioProcessorEditor editor (rig.processor);
    auto& display = editor.freqResponse;
    display.timerCallback();
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
    juce::AudioBuffer<float> frame (2, 1600);
    juce::Random random (5);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frame.getNumSamples(); ++i)
            frame.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    for (auto _ : state)
    {
        auto& feed = rig.processor.analyserFeed;
        const int room = feed.reserve (frame.getNumSamples());
        feed.writeInput (frame.getReadPointer (0), frame.getReadPointer (1), room);
        feed.writeOutput (frame.getReadPointer (1), frame.getReadPointer (0), room);
        feed.publish (room);

        display.spectrum.update();
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (BM_Baseline_JuceIir12PerChannel);
BENCHMARK (BM_FullChain);
BENCHMARK (BM_FullChainMixedPlacements);
BENCHMARK (BM_FourBands);
BENCHMARK (BM_OneBand);
BENCHMARK (BM_CutFiltersOnly);
BENCHMARK (BM_Idle);
BENCHMARK (BM_FullChainMovingEveryBlock);
BENCHMARK (BM_OneBandGainMoving);
BENCHMARK (BM_FullChainSwitchFading);
BENCHMARK (BM_FullChainPlainStepInTurn);
BENCHMARK (BM_SixteenBlocksOfNoise);
BENCHMARK (BM_SilenceAfterLoudNoise);
BENCHMARK (BM_AnalyserTap);
BENCHMARK (BM_AnalyserFrameAnalysedAndPainted)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    const auto kernelFor = [] (int sections, bool gliding)
    {
        return FilterStage::chainInstructionsName (FilterStage::chainInstructionsFor (sections, 2, gliding));
    };
    std::fprintf (stderr, "chain kernels: full chain %s (%s gliding), cut filters %s (%s gliding), one band %s\n",
                  kernelFor (12, false), kernelFor (12, true), kernelFor (8, false), kernelFor (8, true),
                  kernelFor (1, false));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
