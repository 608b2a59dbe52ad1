/*
 * Keeps output loudness steady by running a precomputed 1 kHz test tone through a copy of the
 * amplifier chain, taking the inverse of its RMS gain, and applying that as a linearly smoothed
 * gain on the real block. Each block, process drives a small phase machine: switching on measures
 * and locks at once; a noticeable move of gain, tone, mod switches or patchbay sends locked back
 * to measure, which starts a two-second ramp, and ramp turns into locked once the ramp ends. reset
 * must run before process: until then the test tone is all zeros, so every measurement gives 1.0.
 * The status atomic lets another thread read the phase without locking.
 */
#include "processor/Autogain.h"

#include "circuit/BlockMath.h"

#include <cmath>
#include <functional>

namespace tubolix
{
namespace
{
constexpr float kTestToneFrequency = 1000.0f;
constexpr float kTestToneAmplitude = 0.25f;
constexpr double kRampSeconds = 2.0;
// The compensation is clamped to 0.1…10, that is, at most 20 dB of cut or boost.
constexpr float kMinimumCompensation = 0.1f;
constexpr float kMaximumCompensation = 10.0f;
// Tone controls must move by about two knob steps, the gain knob a little more, to count.
constexpr float kToneControlTolerance = 0.19999999f;
constexpr float kPreampGainTolerance = 0.22f;

// Strictly greater, so a move exactly equal to the tolerance does not count.
bool movedBeyond (float a, float b, float tolerance) noexcept
{
    return std::abs (a - b) > tolerance;
}
} // namespace

bool AutogainSnapshot::differsNoticeablyFrom (const AutogainSnapshot& other) const noexcept
{
    // Switches and patch cells compare exactly; knobs count only past their tolerance, so small
    // jitter does not start a new measurement. For example, bass 2.0 to 2.3 triggers one, and
    // preampGain 3.0 to 3.2 does not.
    return modInputWarmth != other.modInputWarmth || modGainBoost != other.modGainBoost
           || movedBeyond (masterVolume, other.masterVolume, kToneControlTolerance)
           || movedBeyond (presence, other.presence, kToneControlTolerance)
           || movedBeyond (treble, other.treble, kToneControlTolerance)
           || movedBeyond (middle, other.middle, kToneControlTolerance)
           || movedBeyond (bass, other.bass, kToneControlTolerance)
           || movedBeyond (preampGain, other.preampGain, kPreampGainTolerance) || connections != other.connections;
}

// Only a reference is kept, so the routing matrix must outlive this object.
Autogain::Autogain (const RoutingMatrix& routingMatrix)
    : routing (routingMatrix)
{
}

// Returns to unity gain with no ramp, and clears autogainWasOn, so the next block with the switch
// on counts as switching on and measures again.
void Autogain::reset (double sampleRate)
{
    currentSampleRate = sampleRate;
    autogainGain.reset (sampleRate, kRampSeconds);
    autogainGain.setCurrentAndTargetValue (1.0f);
    autogainPhase = Phase::idle;
    autogainNewGain = 1.0f;
    autogainWasOn = false;
    autogainSnapshot = {}; // switching on takes the first real one
    autogainStatus.store (off, std::memory_order_relaxed);

    // The test tone depends on the rate only: computed here, once, rather than in the block.
    const auto phaseStep = juce::MathConstants<float>::twoPi * kTestToneFrequency;
    testToneSumOfSquares = 0.0f;
    for (int i = 0; i < kTestToneLength; ++i)
    {
        // Sample i is 0.25·sin(2π·1000·i/rate); at 48 kHz one cycle spans 48 samples, so the 512
        // samples hold about 10.7 cycles, with an RMS near 0.177.
        const auto x = kTestToneAmplitude * std::sin (phaseStep * (float) i / (float) currentSampleRate);
        testTone[(size_t) i] = x;
        testToneSumOfSquares += x * x;
    }
}

void Autogain::process (bool on, const AmpCircuit& circuit, juce::AudioBuffer<float>& buffer, int numSamples,
                        int numChannels) noexcept
{
    const auto& settings = circuit.getSettings();

    // Rising edge: it measures and goes straight to locked, skipping the ramp phase.
    if (on && ! autogainWasOn)
    {
        // Switching on applies the measured compensation at once, without a ramp.
        autogainGain.setCurrentAndTargetValue (compensationFor (measureCircuitGain (circuit)));
        autogainPhase = Phase::locked;
        autogainSnapshot = takeSnapshot (settings);
    }
    else if (! on && autogainWasOn)
    {
        autogainPhase = Phase::idle;
        autogainGain.setTargetValue (1.0f);
    }
    autogainWasOn = on;

    // While off, the block is touched only until the ramp back to unity has finished.
    if (! on)
    {
        autogainStatus.store (off, std::memory_order_relaxed);
        if (autogainGain.isSmoothing())
            applyGain (buffer, numSamples, numChannels);
        return;
    }

    // The comparison is against the snapshot of the last measurement; a move found here is handled
    // by the measure case in this same block.
    if (autogainPhase == Phase::locked && takeSnapshot (settings).differsNoticeablyFrom (autogainSnapshot))
        autogainPhase = Phase::measure;

    switch (autogainPhase)
    {
        case Phase::idle:
            autogainPhase = Phase::measure;
            break;
        // Resetting the smoothed value snaps it to its previous target and sets the ramp to 2 s
        // (96000 steps at 48 kHz), so the new ramp starts from there.
        case Phase::measure:
            autogainStatus.store (calibrating, std::memory_order_relaxed);
            autogainNewGain = compensationFor (measureCircuitGain (circuit));
            autogainGain.reset (currentSampleRate, kRampSeconds);
            autogainGain.setTargetValue (autogainNewGain);
            autogainPhase = Phase::ramp;
            // The snapshot is taken at measurement time, so later moves are compared against the
            // settings this gain was measured for.
            autogainSnapshot = takeSnapshot (settings);
            break;
        // Settings are not compared during the ramp; a move made now is noticed once the phase is
        // locked.
        case Phase::ramp:
            autogainStatus.store (calibrating, std::memory_order_relaxed);
            if (! autogainGain.isSmoothing())
                autogainPhase = Phase::locked;
            break;
        case Phase::locked:
            autogainStatus.store (locked, std::memory_order_relaxed);
            break;
    }

    applyGain (buffer, numSamples, numChannels);
}

float Autogain::measureCircuitGain (const AmpCircuit& circuit) noexcept
{
    // The tone is processed in a copy, so testTone stays unchanged for the next measurement.
    measuredTone = testTone;
    circuit.processToOutput (measuredTone.data(), kTestToneLength);

    const float* const tone[] { measuredTone.data() };
    const auto sumOut = blockmath::measureLevels (tone, 1, kTestToneLength).sumOfSquares;

    const auto rmsIn = std::sqrt (testToneSumOfSquares / (float) kTestToneLength);
    const auto rmsOut = std::sqrt (sumOut / (float) kTestToneLength);
    // Gives 1.0 when the input is near silent (tone not yet built), the output is silent, or the
    // ratio falls outside 0.01…100. A ratio of 4 yields compensation 0.25.
    if (rmsIn > 0.001f && rmsOut > 0.0f)
    {
        const auto ratio = rmsOut / rmsIn;
        if (ratio > 0.01f)
            return ratio < 100.0f ? ratio : 1.0f;
    }
    return 1.0f;
}

float Autogain::compensationFor (float ratio) noexcept
{
    // For example, ratio 20 gives 0.05, raised to 0.1; ratio 0.05 gives 20, lowered to 10.
    const auto gain = 1.0f / ratio;
    return gain < kMinimumCompensation ? kMinimumCompensation : juce::jmin (gain, kMaximumCompensation);
}

AutogainSnapshot Autogain::takeSnapshot (const CircuitSettings& settings) const noexcept
{
    // This aggregate initialiser follows the field order of AutogainSnapshot, so gainBoost fills
    // modGainBoost and inputWarmth fills modInputWarmth; reordering the fields would silently
    // shift values.
    return { settings.preampGain, settings.bass,        settings.middle,
             settings.treble,     settings.presence,    settings.masterVolume,
             settings.gainBoost,  settings.inputWarmth, routing.getConnections() };
}

void Autogain::applyGain (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept
{
    if (! autogainGain.isSmoothing())
    {
        const auto gain = autogainGain.getTargetValue();
        // Exactly one, on purpose: only then does skipping the multiply leave every sample as it is.
        if (! std::equal_to<float>() (gain, 1.0f))
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gain, numSamples);
        return;
    }

    // The ramp advances sample by sample, exactly as the smoothed value defines it; every channel
    // takes the same gains.
    for (int start = 0; start < numSamples; start += kRampChunk)
    {
        const auto count = juce::jmin (kRampChunk, numSamples - start);
        for (int i = 0; i < count; ++i)
            rampGains[(size_t) i] = autogainGain.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel) + start, rampGains.data(), count);
    }
}
} // namespace tubolix
