#pragma once

#include "circuit/CircuitSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tubolix
{
// The amplifier's controls as the circuit reads them: handles to the parameters' atomic raw
// values, looked up once, so that a block reads its settings without searching by identifier.
class CircuitControls
{
public:
    explicit CircuitControls (juce::AudioProcessorValueTreeState& parameters);

    CircuitSettings read() const noexcept;

private:
    const std::atomic<float>& inputDest;
    const std::atomic<float>& modInputWarmth;
    const std::atomic<float>& preampGain;
    const std::atomic<float>& modGainBoost;
    const std::atomic<float>& variacVoltage;
    const std::atomic<float>& modPlexiMid;
    const std::atomic<float>& bass;
    const std::atomic<float>& middle;
    const std::atomic<float>& treble;
    const std::atomic<float>& modBeef;
    const std::atomic<float>& presence;
    const std::atomic<float>& modTightBass;
    const std::atomic<float>& masterVolume;
    const std::atomic<float>& biasAdjust;
};
} // namespace tubolix
