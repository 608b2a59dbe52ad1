#pragma once

#include "parameters/ParameterTable.h"
#include "parameters/PlainValueParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tubolix
{
// The parameter object of a table row. Every row has one.
inline juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& parameters,
                                                const ParameterSpec& spec)
{
    auto* parameter = parameters.getParameter (spec.id);
    jassert (parameter != nullptr);
    return *parameter;
}

// Looks a parameter's plain value up once, so that no reader searches by identifier while audio
// runs. It is the parameter's own value: it moves the moment anyone sets the parameter, a MIDI
// controller on the audio thread included.
inline const std::atomic<float>& rawParameter (juce::AudioProcessorValueTreeState& parameters,
                                               const ParameterSpec& spec)
{
    auto* source = dynamic_cast<PlainValueSource*> (parameters.getParameter (spec.id));
    jassert (source != nullptr);
    return source->plainValue();
}

// Sets a plain value (a number in its unit, a choice's index, a toggle's 0 or 1) through the
// parameter's own conversion, notifying the host as automation would.
inline void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// How raw values are read: a switch is on above one half, and a choice index is the raw value
// truncated toward zero.
inline bool isOn (const std::atomic<float>& raw) noexcept
{
    return raw.load (std::memory_order_relaxed) > 0.5f;
}

inline int choiceIndex (const std::atomic<float>& raw) noexcept
{
    return static_cast<int> (raw.load (std::memory_order_relaxed));
}

inline float valueOf (const std::atomic<float>& raw) noexcept
{
    return raw.load (std::memory_order_relaxed);
}
} // namespace tubolix
