// The loaded bundle's audio side, as a host plays it.
#pragma once

#include "Vst3TestHost.h"

#include <vector>

namespace VorlaHostTest
{
/** The bundle's component set up for stereo at 48 kHz in blocks of up to 2048 samples. */
struct Player
{
    Player()
    {
        instance.component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 2048, 48000.0 };
        processor->setupProcessing (setup);
    }

    ~Player()
    {
        setActive (false);
        processor->release();
    }

    void setActive (bool active)
    {
        if (active == isActive)
            return;

        if (! active)
            processor->setProcessing (false);

        instance.component->setActive (active);

        if (active)
            processor->setProcessing (true);

        isActive = active;
    }

    /** One block of `left` and `right`, in place, with the parameter changes a host sends. */
    void run (std::vector<float>& left, std::vector<float>& right, ParameterChanges* changes = nullptr)
    {
        float* channels[2] = { left.data(), right.data() };
        Vst::AudioBusBuffers input, output;
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = channels;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = static_cast<int32> (left.size());
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = changes;
        EXPECT_EQ (processor->process (data), kResultOk);
    }

    Instance instance;
    Vst::IAudioProcessor* processor = nullptr;
    bool isActive = false;
};
} // namespace VorlaHostTest
