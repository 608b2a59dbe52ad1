#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tubolix::render
{
// Where the guitar comes from: an audio file or the built-in demo phrase. Always delivers two
// channels; a mono source feeds both.
class InputSignal
{
public:
    virtual ~InputSignal() = default;

    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLengthInSamples() const = 0;
    // Fills channels 0 and 1 of destination with numSamples samples from position on.
    virtual void read (juce::AudioBuffer<float>& destination, juce::int64 position, int numSamples) = 0;
};

std::unique_ptr<InputSignal> makeDemoInput (double sampleRate);

// Opens a WAV or AIFF file, or answers why it cannot (in errorMessage).
std::unique_ptr<InputSignal> openInputFile (const juce::File& file, juce::String& errorMessage);
} // namespace tubolix::render
