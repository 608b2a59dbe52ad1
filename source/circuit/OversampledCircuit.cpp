/*
 * Runs the amp circuit and its cable mix at 1x, 2x, 4x or 8x, and crossfades when the factor
 * changes. Each raised factor owns its own per-channel up and down chains, while the raised
 * scratch buffers are shared. During a switch the old and new factors run one after the other, so
 * neither overwrites the other's data. prepare must run before process, since it sizes every
 * buffer the block path uses.
 */
#include "circuit/OversampledCircuit.h"

#include "circuit/RoutingMix.h"

#include <algorithm>

namespace tubolix
{
namespace
{
// Long enough to hide the jump in delay between two factors, short enough to pass unnoticed.
constexpr double kSwitchFadeSeconds = 0.005;
constexpr int kMaxFactor = 1 << kMaxOversamplingStages;

// E.g. 5 becomes 3 (8x) and -1 becomes 0 (1x).
int clampChoice (int choice) noexcept
{
    return std::clamp (choice, 0, OversampledCircuit::kNumChoices - 1);
}

// Reshapes the ten circuit taps without reallocating; old contents are dropped, as runRaised
// writes or clears every channel it uses.
void shapeTaps (NodeBuffers& taps, int numChannels, int numSamples) noexcept
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        auto& tap = taps[(size_t) node];
        if (tap.getNumChannels() != numChannels || tap.getNumSamples() != numSamples)
            tap.setSize (numChannels, numSamples, false, false, true);
    }
}

void allocateTaps (NodeBuffers& taps, int numSamples)
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
        taps[(size_t) node].setSize (2, numSamples);
}
} // namespace

// Choice n gets n halfband stages; slot 0 keeps the default, with zero latency, for 1x.
OversampledCircuit::OversampledCircuit()
{
    for (int choice = 1; choice < kNumChoices; ++choice)
        filters[(size_t) choice] = designOversamplingFilters (choice);
}

void OversampledCircuit::prepare (double sampleRate, int maxBlockSize, int choice)
{
    preparedBlockSize = std::max (maxBlockSize, 1);
    // At least one sample, so crossfade never divides by zero; at 48 kHz this is 240 samples.
    fadeLength = std::max (1, juce::roundToInt (sampleRate * kSwitchFadeSeconds));

    // Every raised path is prepared now, so a later switch only resets filters and never
    // allocates.
    for (int index = 1; index < kNumChoices; ++index)
    {
        const auto& design = filters[(size_t) index];
        auto& path = paths[(size_t) index];
        for (int channel = 0; channel < 2; ++channel)
        {
            path.up[(size_t) channel].prepare (design, preparedBlockSize);
            path.downMain[(size_t) channel].prepare (design, preparedBlockSize);
            for (auto& tap : path.downTaps)
                tap[(size_t) channel].prepare (design, preparedBlockSize);
        }
    }

    // Sized for 8x whatever the choice: a 512-sample block needs 4096 raised samples.
    const auto raisedLength = preparedBlockSize * kMaxFactor;
    raisedInput.setSize (2, raisedLength);
    raisedMain.setSize (2, raisedLength);
    allocateTaps (raisedTaps, raisedLength);
    fadingMain.setSize (2, preparedBlockSize);
    allocateTaps (fadingTaps, preparedBlockSize);

    // Any switch in progress is dropped.
    activeChoice = clampChoice (choice);
    switching = false;
}

int OversampledCircuit::latencyOf (int choice) const noexcept
{
    return filters[(size_t) clampChoice (choice)].latency;
}

void OversampledCircuit::process (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing,
                                  juce::AudioBuffer<float>& buffer, NodeBuffers& taps,
                                  const NodeSelection& selected) noexcept
{
    // Oversized blocks run at 1x and leave the switch state untouched.
    const auto numSamples = buffer.getNumSamples();
    // The raised-rate buffers hold one prepared block; the processor splits longer ones.
    if (numSamples > preparedBlockSize)
        return run (0, circuit, routing, buffer, taps, selected);

    choice = clampChoice (choice);
    // A change asked for during a fade waits: the first block after the switch ends starts it as a
    // new switch.
    if (! switching && choice != activeChoice)
        startSwitch (choice);
    if (! switching)
        return run (activeChoice, circuit, routing, buffer, taps, selected);

    // The old factor runs on a copy of the first two channels, the new one in place on the
    // caller's buffer and taps.
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    juce::AudioBuffer<float> fading (fadingMain.getArrayOfWritePointers(), numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        fading.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    run (activeChoice, circuit, routing, fading, fadingTaps, selected);
    run (targetChoice, circuit, routing, buffer, taps, selected);

    crossfade (fading, buffer, numChannels, numSamples);
    for (int node = 0; node < kNumCircuitNodes; ++node)
        if (selected[(size_t) node])
            crossfade (fadingTaps[(size_t) node], taps[(size_t) node], numChannels, numSamples);

    // Done once warm-up and fade have played: with a warm-up of 21 and a fade of 240, the second
    // 256-sample block ends it (512 >= 261).
    switchPosition += numSamples;
    if (switchPosition >= switchWarmUp + fadeLength)
    {
        activeChoice = targetChoice;
        switching = false;
    }
}

void OversampledCircuit::run (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing,
                              juce::AudioBuffer<float>& main, NodeBuffers& taps, const NodeSelection& selected) noexcept
{
    if (choice == 0)
    {
        circuit.processBlock (main, taps);
        applyRoutingMix (routing, taps, main, main.getNumSamples(), false);
        return;
    }
    runRaised (choice, circuit, routing, main, taps, selected);
}

void OversampledCircuit::runRaised (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing,
                                    juce::AudioBuffer<float>& main, NodeBuffers& taps,
                                    const NodeSelection& selected) noexcept
{
    auto& path = paths[(size_t) choice];
    const auto numChannels = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();
    const auto raisedSamples = numSamples * filters[(size_t) choice].factor();
    shapeTaps (taps, numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto c = (size_t) channel;
        path.up[c].process (main.getReadPointer (channel), raisedInput.getWritePointer (channel), numSamples);
        NodeTapPointers raisedPointers {};
        for (int node = 0; node < kNumCircuitNodes; ++node)
            raisedPointers[(size_t) node] = raisedTaps[(size_t) node].getWritePointer (channel);
        circuit.process (raisedInput.getReadPointer (channel), raisedPointers, raisedSamples);
        // Node10 is the main signal; copying it lets the mix add into raisedMain while raisedTaps
        // stay intact as sources.
        raisedMain.copyFrom (channel, 0, raisedTaps[kNumCircuitNodes - 1], channel, 0, raisedSamples);
    }

    // The cables, their loop limiter and the output clip create harmonics too: mixed at the raised rate.
    juce::AudioBuffer<float> raised (raisedMain.getArrayOfWritePointers(), numChannels, raisedSamples);
    applyRoutingMix (routing, raisedTaps, raised, raisedSamples, false);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto c = (size_t) channel;
        path.downMain[c].process (raisedMain.getReadPointer (channel), main.getWritePointer (channel), numSamples);
        for (int node = 0; node < kNumCircuitNodes; ++node)
        {
            auto& tap = taps[(size_t) node];
            // A tap's decimators run only while it is selected; unselected taps are zeroed.
            if (selected[(size_t) node])
                path.downTaps[(size_t) node][c].process (raisedTaps[(size_t) node].getReadPointer (channel),
                                                         tap.getWritePointer (channel), numSamples);
            else
                tap.clear (channel, 0, numSamples);
        }
    }
}

void OversampledCircuit::startSwitch (int choice) noexcept
{
    targetChoice = choice;
    switching = true;
    switchPosition = 0;
    // The new factor's filters start empty: they are heard once their whole response has filled.
    switchWarmUp = choice == 0 ? 0 : 2 * latencyOf (choice) + 1;

    // All of the target's filters, main and taps, restart from silence, which the warm-up waits
    // out; a 1x path has no stages, so nothing resets.
    auto& path = paths[(size_t) choice];
    for (int channel = 0; channel < 2; ++channel)
    {
        path.up[(size_t) channel].reset();
        path.downMain[(size_t) channel].reset();
        for (auto& tap : path.downTaps)
            tap[(size_t) channel].reset();
    }
}

void OversampledCircuit::crossfade (const juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to, int numChannels,
                                    int numSamples) const noexcept
{
    // Where the fade starts within this block, negative once it began earlier. With a warm-up of
    // 21 and a fade of 240, block one keeps samples 0..21 old and mixes sample 141 half and half.
    // In block two fadeStart is -235, so sample 0 is 235/240 new and samples from 5 on are all
    // new.
    const auto fadeStart = switchWarmUp - switchPosition;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* old = from.getReadPointer (channel);
        auto* out = to.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto weight = std::clamp ((float) (i - fadeStart) / (float) fadeLength, 0.0f, 1.0f);
            out[i] = old[i] + weight * (out[i] - old[i]);
        }
    }
}
} // namespace tubolix
