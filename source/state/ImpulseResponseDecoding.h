#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace tubolix
{
// An impulse response read into memory: one or two channels at the file's own rate.
struct DecodedResponse
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// The response in the bytes of a WAV or AIFF file; nothing when they hold no audio that a
// cabinet could play (not WAV or AIFF, no frames, no rate, or a header that claims more frames
// than the bytes can hold).
std::optional<DecodedResponse> decodeImpulseResponse (const void* data, size_t numBytes);

// True for a regular WAV or AIFF file with audio in it, by the same rules.
bool isPlayableResponseFile (const juce::File& file);
} // namespace tubolix
