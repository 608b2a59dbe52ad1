#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tubolix
{
// The plain value a parameter holds (a number in its unit, a choice's index, a switch's 0 or 1),
// in an atomic of the parameter's own that follows every setValue at once. The tree's copy of the
// value follows only through the parameter's listeners, which a MIDI controller on the audio thread
// must not call: the block plays this one, so a value set there sounds in the same block.
class PlainValueSource
{
public:
    const std::atomic<float>& plainValue() const noexcept { return plain; }

protected:
    void storePlain (float value) noexcept { plain.store (value, std::memory_order_relaxed); }

private:
    std::atomic<float> plain { 0.0f };
};

class PlainFloatParameter final : public juce::AudioParameterFloat, public PlainValueSource
{
public:
    template<typename... Arguments>
    explicit PlainFloatParameter (Arguments&&... arguments)
        : juce::AudioParameterFloat (std::forward<Arguments> (arguments)...)
    {
        storePlain (get());
    }

private:
    void valueChanged (float newValue) override { storePlain (newValue); }
};

class PlainChoiceParameter final : public juce::AudioParameterChoice, public PlainValueSource
{
public:
    template<typename... Arguments>
    explicit PlainChoiceParameter (Arguments&&... arguments)
        : juce::AudioParameterChoice (std::forward<Arguments> (arguments)...)
    {
        storePlain ((float) getIndex());
    }

private:
    void valueChanged (int newIndex) override { storePlain ((float) newIndex); }
};

class PlainBoolParameter final : public juce::AudioParameterBool, public PlainValueSource
{
public:
    template<typename... Arguments>
    explicit PlainBoolParameter (Arguments&&... arguments)
        : juce::AudioParameterBool (std::forward<Arguments> (arguments)...)
    {
        storePlain (get() ? 1.0f : 0.0f);
    }

private:
    void valueChanged (bool on) override { storePlain (on ? 1.0f : 0.0f); }
};
} // namespace tubolix
