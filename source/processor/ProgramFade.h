#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace tubolix
{
// The short dip a program change plays through: the output fades out, the new program's settings
// take over in silence, and the output fades back in. Jumping from one sound to the next in the
// middle of a waveform would click, and both sounds at once (a crossfade) would need a second
// amplifier running. A change that arrives while the output fades in turns back from the gain it has
// reached; one that arrives while it fades out only changes where it ends up. Audio thread only.
class ProgramFade
{
public:
    static constexpr double kFadeSeconds = 0.005; // each way

    void prepare (double sampleRate) noexcept;
    void request (int program) noexcept;

    // Samples the block may still play before the program is due to change; none while no fade-out
    // runs.
    int samplesUntilSwitch() const noexcept;
    bool isSwitchDue() const noexcept { return samplesUntilSwitch() == 0; }
    // The program to change to now; the output then fades back in.
    int takeSwitch() noexcept;

    // Applies the fade's gain to the block's first numSamples samples and moves the fade on.
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    static constexpr int kNoSwitch = std::numeric_limits<int>::max();

private:
    enum class Phase
    {
        idle,
        fadingOut,
        fadingIn
    };

    float gainAt (int fadePosition) const noexcept;

    Phase phase = Phase::idle;
    int position = 0;
    int length = 240;
    int pendingProgram = 0;
};
} // namespace tubolix
