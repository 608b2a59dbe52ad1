/*
 * Loads a Standard MIDI File into one flat list of its non-meta events, each stamped in seconds,
 * sorted by time, and hands out the events that fall inside each render block as sample offsets.
 * read clears the list first, so a failed read leaves no events behind. Times are kept in seconds
 * and converted to samples on every lookup, so one list serves any sample rate. addEventsTo
 * depends on the sorting that read performs.
 */
#include "MidiInput.h"

#include <algorithm>
#include <cmath>

namespace tubolix::render
{
namespace
{
// A performance of a few hours is a few megabytes; this only keeps a wrong file from filling memory.
constexpr juce::int64 kLargestMidiFile = 64 << 20;

// Rounds to the nearest sample: 0.5 s at 48000 Hz is sample 24000, and 0.00001 s rounds to sample
// 0.
juce::int64 sampleOf (double seconds, double sampleRate)
{
    return (juce::int64) std::llround (seconds * sampleRate);
}
} // namespace

// The list is cleared before any check, so events from an earlier read never survive a failed one.
bool MidiInput::read (const juce::File& file, juce::String& errorMessage)
{
    events.clear();
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
    {
        errorMessage = "cannot read MIDI file " + path + ": no such file";
        return false;
    }
    // The limit is 64 << 20 bytes, that is 64 MiB, checked before anything is read.
    if (file.getSize() > kLargestMidiFile)
    {
        errorMessage = "cannot read MIDI file " + path + ": far too large for a MIDI file";
        return false;
    }

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    int fileType = 0;
    if (! stream.openedOk() || ! midiFile.readFrom (stream, true, &fileType))
    {
        errorMessage = "cannot read MIDI file " + path + ": not a Standard MIDI File";
        return false;
    }
    // A time format of zero leaves ticks without a length, so they could not be turned into
    // seconds.
    if (midiFile.getTimeFormat() == 0)
    {
        errorMessage = "cannot read MIDI file " + path + ": its header gives no time division";
        return false;
    }

    // Converting to seconds applies the file's tempo changes; events whose time is not finite are
    // dropped, and negative times are clamped to the file's start.
    midiFile.convertTimestampTicksToSeconds();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* event : *midiFile.getTrack (track))
            if (! event->message.isMetaEvent() && std::isfinite (event->message.getTimeStamp()))
                events.push_back ({ juce::jmax (0.0, event->message.getTimeStamp()), event->message });

    // Events at the same time keep their order within a track, and earlier tracks come first.
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedMessage& a, const TimedMessage& b) { return a.seconds < b.seconds; });
    return true;
}

void MidiInput::addEventsTo (juce::MidiBuffer& block, juce::int64 start, int numSamples, double sampleRate) const
{
    // Binary search for the first event at or after sample start; it works because events are
    // sorted by seconds and rounding to samples never reverses that order.
    const auto first = std::lower_bound (events.begin(), events.end(), start,
                                         [sampleRate] (const TimedMessage& event, juce::int64 sample)
                                         { return sampleOf (event.seconds, sampleRate) < sample; });
    for (auto event = first; event != events.end(); ++event)
    {
        const auto sample = sampleOf (event->seconds, sampleRate);
        // With start 512 and numSamples 512, events at samples 512 through 1023 are added, and the
        // first one at 1024 or later ends the loop.
        if (sample >= start + numSamples)
            break;
        // The offset lies in 0..numSamples-1, so the cast to int cannot overflow.
        block.addEvent (event->message, (int) (sample - start));
    }
}
} // namespace tubolix::render
