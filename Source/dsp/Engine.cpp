// Glides, fades and the chain: how the engine moves from the setting it runs on to the next.

#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace FilterStage
{
namespace
{
/** How long a switch, a shape or a slope change takes to fade from the old chain to the new. */
constexpr double fadeSeconds = 0.01;

constexpr int hpStage = Setting::hpStage, lpStage = Setting::lpStage, firstBandStage = Setting::firstBandStage;

/** Puts the sections of `chain`, those of stage `stages[k]` at k, each on the channels its stage's
    placement names, and returns how many remain. Stereo stages work on whichever pair the channels
    are at that point, left and right or mid and side, which is the same filter; the channels are
    mixed only where a stage needs the other pair, and back after the last. On one channel, every
    stage but a side one works on it. */
int placeSections (ChainSection* chain, const int* stages, int count, const Setting& setting, bool stereo) noexcept
{
    int placed = 0;
    bool midSide = false;

    for (int k = 0; k < count; ++k)
    {
        auto section = chain[k];
        const auto where = setting.place[stages[k]];

        if (! stereo)
        {
            if (where == Placement::side)
                continue;

            section.states[1] = nullptr;
        }
        else if (where != Placement::stereo)
        {
            const bool wantsMidSide = where == Placement::mid || where == Placement::side;

            if (wantsMidSide != midSide)
            {
                section.mix = wantsMidSide ? ChannelMix::toMidSide : ChannelMix::toLeftRight;
                midSide = wantsMidSide;
            }

            section.states[where == Placement::mid || where == Placement::left ? 1 : 0] = nullptr;
        }

        chain[placed++] = section;
    }

    return placed;
}
} // namespace

void Engine::reset() noexcept
{
    for (auto& band : bandFilters)
        band.reset();

    applyAtOnce();
}

Coefficients Engine::runningDesigns() const noexcept
{
    Coefficients designs;

    for (size_t b = 0; b < 4; ++b)
        designs.bands[b] = bandFilters[b].params;

    designs.hp = hpParams;
    designs.lp = lpParams;
    return designs;
}

Engine::Memories Engine::memories() const noexcept
{
    Memories m;

    for (size_t b = 0; b < 4; ++b)
    {
        m.bands[b][0] = bandFilters[b].leftState;
        m.bands[b][1] = bandFilters[b].rightState;
    }

    for (int c = 0; c < 2; ++c)
    {
        m.hp[c] = hpStates[c];
        m.lp[c] = lpStates[c];
    }

    return m;
}

void Engine::adopt (const Setting& setting) noexcept
{
    MZTiBiquadParams* bands[4];

    for (size_t b = 0; b < 4; ++b)
        bands[b] = &bandFilters[b].params;

    for (int stage = 0; stage < Setting::numStages; ++stage)
        if (! running.sameDesign (setting, stage))
            setting.design (stage, bands, hpParams, lpParams);

    running = setting;
}

int Engine::layChain (ChainSection* chain, const Setting& setting, const bool* gliding, bool stereo) noexcept
{
    int count = 0;
    int stages[maxChainSections];

    const auto addCut = [&] (const HigherOrderParams& params, HighOrderState* states, const HigherOrderParams& target,
                             bool glides, int stage)
    {
        for (int k = 0; k < std::min (params.numSections(), 4); ++k)
        {
            stages[count] = stage;
            chain[count++] = { &params.sections[k],
                               { &states[0].states[k], &states[1].states[k] },
                               glides ? &target.sections[k] : nullptr };
        }
    };

    const auto glides = [gliding] (int stage)
    {
        return gliding != nullptr && gliding[stage];
    };

    if (setting.hpOn)
        addCut (hpParams, hpStates, glideTargets.hp, glides (hpStage), hpStage);

    if (setting.lpOn)
        addCut (lpParams, lpStates, glideTargets.lp, glides (lpStage), lpStage);

    for (size_t b = 0; b < 4; ++b)
        if (setting.bandOn[b])
        {
            const int stage = firstBandStage + static_cast<int> (b);
            stages[count] = stage;
            chain[count++] = { &bandFilters[b].params,
                               { &bandFilters[b].leftState, &bandFilters[b].rightState },
                               glides (stage) ? &glideTargets.bands[b] : nullptr };
        }

    return placeSections (chain, stages, count, setting, stereo);
}

void Engine::runGliding (const Setting& to, float* left, float* right, int numSamples) noexcept
{
    MZTiBiquadParams* runningBands[4];
    MZTiBiquadParams* nextBands[4];

    for (size_t b = 0; b < 4; ++b)
    {
        runningBands[b] = &bandFilters[b].params;
        nextBands[b] = &glideTargets.bands[b];
    }

    // A stage that is off, or whose switch, shape or slope changed (a fade covers it), takes its
    // new design at once; the others glide where their inputs moved.
    bool gliding[Setting::numStages] {};
    bool anyGliding = false;
    auto from = running;

    for (int stage = 0; stage < Setting::numStages; ++stage)
    {
        if (from.sameDesign (to, stage) && from.sameLayout (to, stage))
            continue;

        if (! to.isOn (stage) || ! from.sameLayout (to, stage) || from.sampleRate != to.sampleRate)
        {
            if (! from.sameDesign (to, stage))
                to.design (stage, runningBands, hpParams, lpParams);

            from.copyStage (to, stage);
        }
        else
        {
            gliding[stage] = true;
            anyGliding = true;
        }
    }

    ChainSection chain[maxChainSections];

    if (! anyGliding)
    {
        running = to;
        processChain (chain, layChain (chain, to, nullptr, right != nullptr), left, right, numSamples);
        return;
    }

    // The last point is exactly the target's design.
    const int count = layChain (chain, to, gliding, right != nullptr);
    const int numPoints = std::clamp (static_cast<int> (std::ceil (from.distanceTo (to, gliding))), 1, numSamples);

    for (int point = 1, start = 0; point <= numPoints; ++point)
    {
        const int end = static_cast<int> (static_cast<std::int64_t> (numSamples) * point / numPoints);
        const auto next = from.towards (to, static_cast<float> (end) / static_cast<float> (numSamples));

        for (int stage = 0; stage < Setting::numStages; ++stage)
            if (gliding[stage])
                next.design (stage, nextBands, glideTargets.hp, glideTargets.lp);

        processChain (chain, count, left + start, right != nullptr ? right + start : nullptr, end - start);

        for (int stage = 0; stage < Setting::numStages; ++stage)
            if (gliding[stage])
            {
                if (stage == hpStage)
                    hpParams = glideTargets.hp;
                else if (stage == lpStage)
                    lpParams = glideTargets.lp;
                else
                    *runningBands[stage - firstBandStage] = *nextBands[stage - firstBandStage];
            }

        start = end;
    }

    running = to;
}

void Engine::startFade (const Setting& to, bool stereo) noexcept
{
    // The chain as it is now, on copies of its coefficients and memory.
    for (size_t b = 0; b < 4; ++b)
        fade.coefficients.bands[b] = bandFilters[b].params;

    fade.coefficients.hp = hpParams;
    fade.coefficients.lp = lpParams;
    fade.count = 0;
    int stages[maxChainSections];

    const auto add =
        [&] (const MZTiBiquadParams& params, const SectionState& left, const SectionState& right, int stage)
    {
        const int k = fade.count++;
        stages[k] = stage;
        fade.states[k][0] = left;
        fade.states[k][1] = right;
        fade.chain[k] = { &params, { &fade.states[k][0], &fade.states[k][1] }, nullptr };
    };

    for (int cut = 0; cut < 2; ++cut)
    {
        const auto& params = cut == 0 ? fade.coefficients.hp : fade.coefficients.lp;
        const auto* states = cut == 0 ? hpStates : lpStates;

        const int stage = cut == 0 ? hpStage : lpStage;

        if (running.isOn (stage))
            for (int k = 0; k < std::min (params.numSections(), 4); ++k)
                add (params.sections[k], states[0].states[k], states[1].states[k], stage);
    }

    for (size_t b = 0; b < 4; ++b)
        if (running.bandOn[b])
            add (fade.coefficients.bands[b], bandFilters[b].leftState, bandFilters[b].rightState,
                 firstBandStage + static_cast<int> (b));

    fade.count = placeSections (fade.chain, stages, fade.count, running, stereo);

    fade.length = std::clamp (static_cast<int> (std::lround (fadeSeconds * static_cast<double> (to.sampleRate))), 1,
                              Fade::maxLength);
    fade.done = 0;
}

void Engine::runFade (float* left, float* right, int numSamples) noexcept
{
    // The old chain runs on the block's input, kept before the new chain filtered it in place.
    float* oldLeft = fade.input[0];
    float* oldRight = right != nullptr ? fade.input[1] : nullptr;
    processChain (fade.chain, fade.count, oldLeft, oldRight, numSamples);

    // A crossfade along 6x^5 - 15x^4 + 10x^3: flat to the second derivative at both ends, so
    // the change has no edge to click, and cheap enough to run per sample.
    const float step = 1.0f / static_cast<float> (fade.length);

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = static_cast<float> (fade.done + i + 1) * step;
        const float newWeight = x * x * x * (x * (x * 6.0f - 15.0f) + 10.0f);

        left[i] = oldLeft[i] + (left[i] - oldLeft[i]) * newWeight;

        if (right != nullptr)
            right[i] = oldRight[i] + (right[i] - oldRight[i]) * newWeight;
    }

    fade.done += numSamples;
}

void Engine::process (const Setting& target, float* left, float* right, int numSamples) noexcept
{
    if (atOnce.exchange (false, std::memory_order_relaxed) || left == nullptr ||
        target.sampleRate != running.sampleRate)
    {
        fade.done = fade.length;
        adopt (target);
    }

    if (left == nullptr || numSamples <= 0)
        return;

    if (heard.stage == Audition::none && auditionWanted == Audition::none)
    {
        runChain (target, left, right, numSamples);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        const int length = std::min (numSamples - done, Fade::maxLength);
        float* pieceLeft = left + done;
        float* pieceRight = right != nullptr ? right + done : nullptr;

        runAudition (target, pieceLeft, pieceRight, length);
        runChain (target, pieceLeft, pieceRight, length);
        mixAudition (pieceLeft, pieceRight, length);
        done += length;
    }
}

void Engine::runChain (const Setting& target, float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // One change of switch, shape or slope at a time: what changes while the last change
        // still fades waits until it has, within this block if the fade ends in it.
        auto to = target;
        int length = numSamples - done;

        if (fade.done < fade.length)
            for (int stage = 0; stage < Setting::numStages; ++stage)
                if (! running.sameLayout (to, stage))
                {
                    to.copyStage (running, stage);
                    length = std::min (length, fade.length - fade.done);
                }

        bool layoutChanged = false;

        for (int stage = 0; stage < Setting::numStages; ++stage)
            layoutChanged = layoutChanged || ! running.sameLayout (to, stage);

        if (layoutChanged)
            startFade (to, right != nullptr);

        float* pieceLeft = left + done;
        float* pieceRight = right != nullptr ? right + done : nullptr;
        const int fadeSamples = std::min (length, fade.length - fade.done);

        for (int i = 0; i < fadeSamples; ++i)
        {
            fade.input[0][i] = pieceLeft[i];

            if (pieceRight != nullptr)
                fade.input[1][i] = pieceRight[i];
        }

        runGliding (to, pieceLeft, pieceRight, length);

        if (fadeSamples > 0)
            runFade (pieceLeft, pieceRight, fadeSamples);

        done += length;
    }
}

void Engine::runAudition (const Setting& target, const float* left, const float* right, int numSamples) noexcept
{
    const auto designFor = [this] (const Setting& setting, MZTiBiquadParams& into)
    {
        heard.design = setting.auditionOf (heard.stage);
        into.setFilter (heard.design.freq, heard.design.q, 0.0f, heard.design.shape, setting.sampleRate);
    };

    if (heard.stage == Audition::none)
    {
        heard.stage = auditionWanted;
        heard.position = 0;
        heard.length = std::clamp (
            static_cast<int> (std::lround (fadeSeconds * static_cast<double> (target.sampleRate))), 1, Fade::maxLength);
        heard.setting = target;
        heard.params = {};
        designFor (target, heard.params);
        heard.states[0] = heard.states[1] = {};
    }

    const float* inputs[2] = { left, right };

    // What the stage works on where it is placed: the mid on both channels, the side in and out
    // of phase, one channel alone; on one channel, all of it but for a side stage.
    const auto where = target.place[heard.stage];

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i], r = right != nullptr ? right[i] : l;
        float a = l, b = r;

        if (right == nullptr)
            a = where == Placement::side ? 0.0f : l;
        else if (where == Placement::mid)
            a = b = (l + r) * 0.5f;
        else if (where == Placement::side)
            b = -(a = (l - r) * 0.5f);
        else if (where == Placement::left)
            b = 0.0f;
        else if (where == Placement::right)
            a = 0.0f;

        heard.output[0][i] = a;
        heard.output[1][i] = b;
    }

    // The audition follows its stage through designed points 1/48 octave apart at most, as close
    // as a cut filter's: the narrow skirts of a band-pass swept past a tone would otherwise
    // ripple at the rate of the points; a new shape or sample rate takes its design at once.
    const auto from = heard.setting;
    const auto fromDesign = from.auditionOf (heard.stage), toDesign = target.auditionOf (heard.stage);
    const bool atOnceNow = from.sampleRate != target.sampleRate || fromDesign.shape != toDesign.shape;
    const auto octaves = [] (float a, float b)
    {
        return a > 0.0f && b > 0.0f ? std::abs (std::log2 (b / a)) : 0.0f;
    };
    const float distance = std::max (octaves (fromDesign.freq, toDesign.freq), octaves (fromDesign.q, toDesign.q));
    const int numPoints = atOnceNow ? 1 : std::clamp (static_cast<int> (std::ceil (distance * 48.0f)), 1, numSamples);

    for (int point = 1, start = 0; point <= numPoints; ++point)
    {
        const int end = static_cast<int> (static_cast<std::int64_t> (numSamples) * point / numPoints);
        const float fromGain = heard.design.gain;
        designFor (from.towards (target, static_cast<float> (end) / static_cast<float> (numSamples)), heard.next);

        if (atOnceNow)
            heard.params = heard.next;

        const float gainStep = (heard.design.gain - fromGain) / static_cast<float> (end - start);

        for (int c = 0; c < 2; ++c)
        {
            if (inputs[c] == nullptr)
                continue;

            float* out = heard.output[c] + start;
            processSectionGliding (heard.params, heard.next, heard.states[c], out, end - start);

            for (int i = 0; i < end - start; ++i)
                out[i] *= fromGain + gainStep * static_cast<float> (i + 1);
        }

        heard.params = heard.next;
        start = end;
    }

    heard.setting = target;
}

void Engine::mixAudition (float* left, float* right, int numSamples) noexcept
{
    // In and out along the same curve as a fade between chains: no edge to click.
    const int goal = auditionWanted == heard.stage ? heard.length : 0;
    const float step = 1.0f / static_cast<float> (heard.length);

    for (int i = 0; i < numSamples; ++i)
    {
        heard.position += heard.position < goal ? 1 : heard.position > goal ? -1 : 0;
        const float x = static_cast<float> (heard.position) * step;
        const float weight = x * x * x * (x * (x * 6.0f - 15.0f) + 10.0f);

        left[i] += (heard.output[0][i] - left[i]) * weight;

        if (right != nullptr)
            right[i] += (heard.output[1][i] - right[i]) * weight;
    }

    if (heard.position == 0 && goal == 0)
        heard.stage = Audition::none;
}
} // namespace FilterStage
