#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tubolix
{
// Looks a parameter's raw value up once, so that no reader searches by identifier while audio
// runs. Every identifier the program asks for exists.
inline const std::atomic<float>& rawParameter (juce::AudioProcessorValueTreeState& parameters, const char* identifier)
{
    auto* raw = parameters.getRawParameterValue (identifier);
    jassert (raw != nullptr);
    return *raw;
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
