#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tubolix
{
// Silences every output while the player tunes, fading out and back in so that neither edge
// clicks. Unmuted and faded in, the samples pass untouched.
class OutputMute
{
public:
    static constexpr double kFadeSeconds = 0.02;

    void prepare (double sampleRate) noexcept;
    void process (juce::AudioBuffer<float>& buffer, bool muted) noexcept;

private:
    float step = 1.0f;
    float gain = 1.0f;
};
} // namespace tubolix
