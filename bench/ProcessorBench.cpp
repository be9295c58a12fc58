// Block processing through the processor; BM_Baseline_AllSwitchesOff is the yardstick
// (clock read and unchanged-design checks only).

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void runBlocks (benchmark::State& state, bool everythingOn)
{
    VorlaAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    if (everythingOn)
    {
        for (auto* p : { processor.hpEnabledParam, processor.lpEnabledParam })
            p->setValueNotifyingHost (1.0f);

        for (auto* p : processor.bandEnabledParam)
            p->setValueNotifyingHost (1.0f);

        processor.hpOrderParam->setValueNotifyingHost (1.0f);
        processor.lpOrderParam->setValueNotifyingHost (1.0f);
    }

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }

    state.SetItemsProcessed (state.iterations() * 512);
}

void BM_Baseline_AllSwitchesOff (benchmark::State& state)
{
    runBlocks (state, false);
}
void BM_EveryStageOnOrder8Cuts (benchmark::State& state)
{
    runBlocks (state, true);
}
} // namespace

BENCHMARK (BM_Baseline_AllSwitchesOff);
BENCHMARK (BM_EveryStageOnOrder8Cuts);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
