#include "processor/OutputMute.h"

#include <algorithm>
#include <functional>

namespace tubolix
{
void OutputMute::prepare (double sampleRate) noexcept
{
    step = (float) (1.0 / std::max (1.0, kFadeSeconds * sampleRate));
}

void OutputMute::process (juce::AudioBuffer<float>& buffer, bool muted) noexcept
{
    const auto target = muted ? 0.0f : 1.0f;
    const auto numSamples = buffer.getNumSamples();
    // Exactly at the end, on purpose: the gain is clamped onto it, and there it either leaves the
    // samples alone or silences them.
    auto index = 0;
    for (; index < numSamples && ! std::equal_to<float>() (gain, target); ++index)
    {
        gain = muted ? std::max (0.0f, gain - step) : std::min (1.0f, gain + step);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.getWritePointer (channel)[index] *= gain;
    }
    if (muted && index < numSamples)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, index, numSamples - index);
}
} // namespace tubolix
