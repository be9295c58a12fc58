#pragma once

#include "Setting.h"

namespace vorla::test
{
/** Every stage on and audible at 48 kHz: a low shelf, three bells, a 24 dB/oct high-pass at 80 Hz
    and an 18 dB/oct low-pass at 12 kHz, all in stereo. */
inline FilterStage::Setting everyStageOn()
{
    FilterStage::Setting s;
    s.sampleRate = 48000.0f;
    const float freqs[4] = { 100.0f, 750.0f, 3000.0f, 10000.0f }, gains[4] = { 9.0f, -6.0f, 4.0f, -9.0f };

    for (int b = 0; b < 4; ++b)
    {
        s.bandOn[b] = true;
        s.freq[b] = freqs[b];
        s.q[b] = b == 1 ? 3.0f : 0.707f;
        s.gain[b] = gains[b];
        s.shape[b] = b == 0 ? FilterStage::lowShelf : FilterStage::peak;
    }

    s.hpOn = s.lpOn = true;
    s.hpFreq = 80.0f;
    s.hpOrder = 4;
    s.lpFreq = 12000.0f;
    s.lpOrder = 3;
    return s;
}
} // namespace vorla::test
