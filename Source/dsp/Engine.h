#pragma once

#include "Chain.h"
#include "Setting.h"

#include <atomic>

namespace FilterStage
{
/** The equaliser's audio path: the setting it runs on, the designs and memories of the chain,
    and how it moves from one setting to the next. A frequency, Q or gain glides through designed
    points; a switch, shape or slope change fades from the old chain to the new; a static setting
    designs nothing and sounds bit for bit the same in every block.

    One thread processes; `reset` and `applyAtOnce` may come from another (a host's stop), and the
    readers for tests and tools belong to the processing thread.
*/
class Engine
{
public:
    /** What each stage remembers of the signal: the bands Low to High and the two cut filters,
        [0] left, [1] right. */
    struct Memories
    {
        SectionState bands[4][2];
        HighOrderState hp[2], lp[2];
    };

    /** Clears the bands' memories (the cut filters keep theirs) and takes the next setting at once. */
    void reset() noexcept;

    /** The next block takes its setting at once, with no glide and no fade: nothing was playing. */
    void applyAtOnce() noexcept { atOnce.store (true, std::memory_order_relaxed); }

    /** Listens to one stage alone (a `Setting` stage number: what `Setting::auditionOf` says it
        works on, heard from the input), or to the whole chain again (-1). It fades in and out in
        10 ms and glides as the stage moves. */
    void audition (int stage) noexcept
    {
        auditionWanted = stage >= 0 && stage < Setting::numStages ? stage : Audition::none;
    }

    /** Filters a block in place on its way to `target`: the left channel and, when not null, the
        right. A null `left` takes the setting at once and filters nothing. Allocates nothing,
        takes no lock. Denormals are the caller's to flush. */
    void process (const Setting& target, float* left, float* right, int numSamples) noexcept;

    /** The designs the chain runs on. */
    Coefficients runningDesigns() const noexcept;
    /** A copy of every stage's memory. */
    Memories memories() const noexcept;

private:
    /** A switch, shape or slope change in progress: the chain as it was, on copies of its
        memory, runs beside the new one and is faded out. */
    struct Fade
    {
        static constexpr int maxLength = 2048;

        Coefficients coefficients;
        SectionState states[maxChainSections][2] {};
        ChainSection chain[maxChainSections];
        int count = 0;
        int length = 0, done = 0;
        float input[2][maxLength] {};
    };

    /** One stage heard alone: its filter, run on the input beside the chain, and how far the
        fade to it has gone. */
    struct Audition
    {
        static constexpr int none = -1;

        int stage = none;
        int position = 0, length = 1;
        Setting setting;
        Setting::Audition design {};
        MZTiBiquadParams params, next;
        SectionState states[2];
        float output[2][Fade::maxLength] {};
    };

    void runChain (const Setting& target, float* left, float* right, int numSamples) noexcept;
    void runAudition (const Setting& target, const float* left, const float* right, int numSamples) noexcept;
    void mixAudition (float* left, float* right, int numSamples) noexcept;
    void adopt (const Setting& setting) noexcept;
    int layChain (ChainSection* chain, const Setting& setting, const bool* gliding, bool stereo) noexcept;
    void runGliding (const Setting& to, float* left, float* right, int numSamples) noexcept;
    void startFade (const Setting& to, bool stereo) noexcept;
    void runFade (float* left, float* right, int numSamples) noexcept;

    HigherOrderParams hpParams, lpParams;
    HighOrderState hpStates[2], lpStates[2];
    FilterInstance bandFilters[4];

    // The setting the coefficients were designed from, the designs of a glide's next point, and
    // a fade in progress. Set at once, without a glide or a fade, on the first block after
    // `reset` (so a state restored before playback sounds at once).
    Setting running;
    Coefficients glideTargets;
    Fade fade;
    Audition heard;
    int auditionWanted = Audition::none;
    std::atomic<bool> atOnce { true };
};
} // namespace FilterStage
