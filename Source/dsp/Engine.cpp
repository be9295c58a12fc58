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

int Engine::layChain (ChainSection* chain, const Setting& setting, const bool* gliding) noexcept
{
    int count = 0;

    const auto addCut =
        [&] (const HigherOrderParams& params, HighOrderState* states, const HigherOrderParams& target, bool glides)
    {
        for (int k = 0; k < std::min (params.numSections(), 4); ++k)
            chain[count++] = { &params.sections[k],
                               { &states[0].states[k], &states[1].states[k] },
                               glides ? &target.sections[k] : nullptr };
    };

    const auto glides = [gliding] (int stage)
    {
        return gliding != nullptr && gliding[stage];
    };

    if (setting.hpOn)
        addCut (hpParams, hpStates, glideTargets.hp, glides (hpStage));

    if (setting.lpOn)
        addCut (lpParams, lpStates, glideTargets.lp, glides (lpStage));

    for (size_t b = 0; b < 4; ++b)
        if (setting.bandOn[b])
            chain[count++] = { &bandFilters[b].params,
                               { &bandFilters[b].leftState, &bandFilters[b].rightState },
                               glides (firstBandStage + static_cast<int> (b)) ? &glideTargets.bands[b] : nullptr };

    return count;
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
        processChain (chain, layChain (chain, to, nullptr), left, right, numSamples);
        return;
    }

    // The last point is exactly the target's design.
    const int count = layChain (chain, to, gliding);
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

void Engine::startFade (const Setting& to) noexcept
{
    // The chain as it is now, on copies of its coefficients and memory.
    for (size_t b = 0; b < 4; ++b)
        fade.coefficients.bands[b] = bandFilters[b].params;

    fade.coefficients.hp = hpParams;
    fade.coefficients.lp = lpParams;
    fade.count = 0;

    const auto add = [this] (const MZTiBiquadParams& params, const SectionState& left, const SectionState& right)
    {
        const int k = fade.count++;
        fade.states[k][0] = left;
        fade.states[k][1] = right;
        fade.chain[k] = { &params, { &fade.states[k][0], &fade.states[k][1] }, nullptr };
    };

    for (int cut = 0; cut < 2; ++cut)
    {
        const auto& params = cut == 0 ? fade.coefficients.hp : fade.coefficients.lp;
        const auto* states = cut == 0 ? hpStates : lpStates;

        if (running.isOn (cut == 0 ? hpStage : lpStage))
            for (int k = 0; k < std::min (params.numSections(), 4); ++k)
                add (params.sections[k], states[0].states[k], states[1].states[k]);
    }

    for (size_t b = 0; b < 4; ++b)
        if (running.bandOn[b])
            add (fade.coefficients.bands[b], bandFilters[b].leftState, bandFilters[b].rightState);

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
            startFade (to);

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
} // namespace FilterStage
