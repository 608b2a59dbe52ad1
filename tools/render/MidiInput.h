#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tubolix::render
{
// The events of a Standard MIDI File, all tracks merged, each at its time in seconds from the
// start of the file (tempo changes applied), in the order they play.
class MidiInput
{
public:
    // Reads the file, or answers why it cannot (in errorMessage) and holds no events.
    bool read (const juce::File& file, juce::String& errorMessage);

    // Adds the events that fall in [start, start + numSamples) at sampleRate to the block's buffer,
    // each at its sample within the block.
    void addEventsTo (juce::MidiBuffer& block, juce::int64 start, int numSamples, double sampleRate) const;

    bool isEmpty() const noexcept { return events.empty(); }

private:
    struct TimedMessage
    {
        double seconds;
        juce::MidiMessage message;
    };

    std::vector<TimedMessage> events;
};
} // namespace tubolix::render
