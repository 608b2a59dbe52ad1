#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tubolix
{
class TubolixAudioProcessor;

// What the editor's timer tells the page about the guitar's front end, the gate and the tuner:
// the gate's LED and the tuner's settings whenever they differ from what the page was last told,
// and while the tuner view is open a reading on every tick. The pitch is estimated here, on the
// message thread, never on the audio thread.
class FrontEndFeed
{
public:
    explicit FrontEndFeed (TubolixAudioProcessor& processor);

    // The scripts of the next tick, in the order the page is to receive them.
    juce::StringArray nextTick();

    // Forgets what the page was told: a page that has just loaded, or comes back into sight after
    // being sent nothing, gets the LED and the settings on the next tick.
    void resendEverything();

    // The latest reading as the page receives it: null without a note, and while the view is closed.
    juce::var lastReading() const { return reading; }

private:
    struct TunerShown
    {
        float referenceHz;
        bool muteWhileTuning;
        bool open;
        bool operator== (const TunerShown&) const = default;
    };

    TubolixAudioProcessor& processor;
    std::optional<bool> gateClosedShown;
    std::optional<TunerShown> tunerShown;
    juce::var reading;
};
} // namespace tubolix
