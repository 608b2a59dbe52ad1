#pragma once

#include "circuit/AmpCircuit.h"
#include "circuit/RoutingMatrix.h"

#include <array>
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
    RoutingMatrix::Cells connections {};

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

    explicit Autogain (const RoutingMatrix& routing);

    void reset (double sampleRate);
    // One block: on is the autogain switch and circuit the amplifier as the block plays it.
    void process (bool on, const AmpCircuit& circuit, juce::AudioBuffer<float>& buffer, int numSamples,
                  int numChannels) noexcept;

    int getStatus() const noexcept { return autogainStatus.load (std::memory_order_relaxed); }
    Phase getPhase() const noexcept { return autogainPhase; }
    float getCurrentGain() const noexcept { return autogainGain.getCurrentValue(); }

    // The circuit's gain for a 1 kHz test tone; 1.0 when the measurement cannot be trusted. The
    // tone runs through a chain of its own: the node taps are left as they are.
    float measureCircuitGain (const AmpCircuit& circuit) noexcept;
    static float compensationFor (float ratio) noexcept;

private:
    static constexpr int kTestToneLength = 512;

    AutogainSnapshot takeSnapshot (const CircuitSettings& settings) const noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;

    const RoutingMatrix& routing;

    double currentSampleRate = 48000.0;
    std::array<float, kTestToneLength> testTone {};
    float testToneSumOfSquares = 0.0f;
    std::array<float, kTestToneLength> measuredTone {};
    static constexpr int kRampChunk = 256;
    std::array<float, kRampChunk> rampGains {};
    Phase autogainPhase = Phase::idle;
    float autogainNewGain = 1.0f;
    bool autogainWasOn = false;
    AutogainSnapshot autogainSnapshot;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> autogainGain { 1.0f };
    std::atomic<int> autogainStatus { off };
};
} // namespace tubolix
