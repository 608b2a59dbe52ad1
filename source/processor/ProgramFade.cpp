/*
 * Dips the output gain linearly to silence and back up around a program change, holding silence in
 * between. request starts or retargets a fade-out, samplesUntilSwitch tells the block how far it
 * may play before the change, takeSwitch hands over the new program and starts the fade-in, and
 * apply scales the next stretch of samples and moves position on.
 */
#include "processor/ProgramFade.h"

namespace tubolix
{
void ProgramFade::prepare (double sampleRate) noexcept
{
    length = juce::jmax (1, juce::roundToInt (kFadeSeconds * sampleRate));
    phase = Phase::idle;
    position = 0;
}

void ProgramFade::request (int program) noexcept
{
    pendingProgram = program;
    if (phase == Phase::fadingOut)
        return;
    // From where a fade-in stands, so that the gain never jumps.
    position = phase == Phase::fadingIn ? length - position : 0;
    phase = Phase::fadingOut;
}

int ProgramFade::samplesUntilSwitch() const noexcept
{
    return phase == Phase::fadingOut ? length - position : kNoSwitch;
}

int ProgramFade::takeSwitch() noexcept
{
    phase = Phase::fadingIn;
    position = 0;
    return pendingProgram;
}

float ProgramFade::gainAt (int fadePosition) const noexcept
{
    const auto progress = (float) fadePosition / (float) length;
    return phase == Phase::fadingOut ? 1.0f - progress : progress;
}

void ProgramFade::apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (phase == Phase::idle)
        return;

    // Clamped so that position stops at length, where a fade-out's gain reaches 0 and a fade-in's
    // reaches 1.
    const auto ramp = juce::jmin (numSamples, length - position);
    const auto startGain = gainAt (position);
    const auto endGain = gainAt (position + ramp);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGainRamp (channel, 0, ramp, startGain, endGain);
        // A fade-out that has ended holds silence until the switch is taken.
        if (phase == Phase::fadingOut && ramp < numSamples)
            buffer.clear (channel, ramp, numSamples - ramp);
    }
    position += ramp;
    if (phase == Phase::fadingIn && position >= length)
        phase = Phase::idle;
}
} // namespace tubolix
