#pragma once

#include "FilterStage.h"

#include <array>
#include <cstdint>

namespace FilterStage
{
/** Where in the stereo picture a stage works, in the order of its parameter's choices: on both
    channels, on their mid (L + R) / 2 or side (L - R) / 2 alone, or on one channel alone. */
enum class Placement : std::int32_t
{
    stereo = 0,
    mid = 1,
    side = 2,
    left = 3,
    right = 4
};

/** Every designed coefficient set: the bands Low to High and the two cut filters. */
struct Coefficients
{
    std::array<MZTiBiquadParams, 4> bands;
    HigherOrderParams hp;
    HigherOrderParams lp;
};

/** What the equaliser is asked to be, in plain units: the inputs of every design and the
    switches, by stage in chain order (high-pass, low-pass, the bands Low to High). Audio and
    display design from it with the same routines, so what is drawn is what is heard. */
struct Setting
{
    static constexpr int numStages = 6;
    static constexpr int hpStage = 0, lpStage = 1, firstBandStage = 2;

    float freq[4] {}, q[4] {}, gain[4] {};
    MZTiFilterType shape[4] {};
    bool bandOn[4] {};
    float hpFreq = 0.0f, lpFreq = 0.0f;
    int hpOrder = 0, lpOrder = 0;
    bool hpOn = false, lpOn = false;
    float sampleRate = 0.0f;
    /** By stage. */
    Placement place[numStages] {};

    bool isOn (int stage) const noexcept;
    /** The stage has the same switch, shape, slope and placement: what differs may glide, not fade. */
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
    void design (int stage, MZTiBiquadParams* const* bands, HigherOrderParams& hp,
                 HigherOrderParams& lp) const noexcept;
    /** Designs every stage into `out`. */
    void designAll (Coefficients& out) const noexcept;
    /** Every switch, placement and design input is the same. */
    bool sameAs (const Setting& other) const noexcept;

    /** What a stage works on, to be heard alone: for a bell a band-pass as wide as the bell, for a
        shelf a 12 dB/oct low- or high-pass on the side of its frequency it lifts or cuts, for a
        cut filter a 12 dB/oct filter passing what it removes. Its gain gives back what a pink
        spectrum (the music's, on average) loses through it, up to 12 dB, so that listening to a
        band sounds about as loud as the music. */
    struct Audition
    {
        MZTiFilterType shape;
        float freq, q;
        /** Linear gain. */
        float gain;
    };

    /** The audition of `stage`, whether it is on or not. */
    Audition auditionOf (int stage) const noexcept;
};
} // namespace FilterStage
