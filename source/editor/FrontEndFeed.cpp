/*
 * Builds each timer tick's page scripts from the processor. The gate LED and the tuner settings go
 * out only when they differ from the last values sent. Those values are held in optionals that
 * resendEverything empties, and an empty optional never compares equal. A fresh tuner reading
 * follows only while the view is open.
 */
#include "editor/FrontEndFeed.h"

#include "editor/PageScripts.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix
{
FrontEndFeed::FrontEndFeed (TubolixAudioProcessor& processorToRead)
    : processor (processorToRead)
{
}

void FrontEndFeed::resendEverything()
{
    gateClosedShown.reset();
    tunerShown.reset();
}

juce::StringArray FrontEndFeed::nextTick()
{
    juce::StringArray scripts;
    if (const auto closed = processor.gateClosed(); gateClosedShown != closed)
    {
        gateClosedShown = closed;
        scripts.add (PageScripts::updateGateLed (closed));
    }

    const auto& settings = processor.getTunerSettings();
    // The open state is part of the compared value, so opening or closing the view also resends
    // the settings.
    const TunerShown tuner { settings.getReferenceHz(), settings.getMuteWhileTuning(), processor.isTunerOpen() };
    if (tunerShown != tuner)
    {
        tunerShown = tuner;
        scripts.add (PageScripts::updateTunerSettings (tuner.referenceHz, tuner.muteWhileTuning, tuner.open));
    }

    if (! tuner.open)
    {
        reading = juce::var();
        return scripts;
    }
    reading = processor.getTuner().read (tuner.referenceHz).toVar();
    scripts.add (PageScripts::updateTuner (reading));
    return scripts;
}
} // namespace tubolix
