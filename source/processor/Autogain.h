#pragma once

#include "circuit/AmpCircuit.h"
#include "circuit/RoutingMatrix.h"

#include <atomic>

namespace tubolix
{
// The controls whose movement makes autogain measure again.
struct AutogainSnapshot
{
    float preampGain = 0.0f;
    float bass = 0.0f;
    float middle = 0.0f;
    float treble = 0.0f;
    float presence = 0.0f;
    float masterVolume = 0.0f;
    int modGainBoost = 0;
    int modInputWarmth = 0;
    int routingHash = 0;

    bool differsNoticeablyFrom (const AutogainSnapshot& other) const noexcept;
};

// Holds the loudness steady while gain, tone and patching move: measures the circuit with a test
// tone, applies the inverse gain, and ramps to a new gain over two seconds after each change.
class Autogain
{
public:
    enum class Phase
    {
        idle,
        measure,
        ramp,
        locked
    };

    enum Status
    {
        off = 0,
        calibrating = 1,
        locked = 2
    };

    Autogain (juce::AudioProcessorValueTreeState& parameters, AmpCircuit& circuit, const RoutingMatrix& routing);

    void reset (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;

    int getStatus() const noexcept { return autogainStatus.load (std::memory_order_relaxed); }
    Phase getPhase() const noexcept { return autogainPhase; }
    float getCurrentGain() const noexcept { return autogainGain.getCurrentValue(); }

    // The circuit's gain for a 1 kHz test tone; 1.0 when the measurement cannot be trusted.
    float measureCircuitGain() noexcept;
    static float compensationFor (float ratio) noexcept;

private:
    AutogainSnapshot takeSnapshot() const noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;

    AmpCircuit& circuit;
    const RoutingMatrix& routing;
    const std::atomic<float>& enabled;
    const std::atomic<float>& preampGain;
    const std::atomic<float>& bass;
    const std::atomic<float>& middle;
    const std::atomic<float>& treble;
    const std::atomic<float>& presence;
    const std::atomic<float>& masterVolume;
    const std::atomic<float>& modGainBoost;
    const std::atomic<float>& modInputWarmth;

    double currentSampleRate = 48000.0;
    Phase autogainPhase = Phase::idle;
    float autogainNewGain = 1.0f;
    bool autogainWasOn = false;
    AutogainSnapshot autogainSnapshot;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> autogainGain { 1.0f };
    std::atomic<int> autogainStatus { off };
};
} // namespace tubolix
