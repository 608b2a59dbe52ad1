#pragma once

#include "processor/TubolixAudioProcessor.h"

#include <cmath>

namespace tubolix::fuzz
{
// One prepared processor for the whole run, as a host keeps one while restoring states.
inline TubolixAudioProcessor& processor()
{
    struct Fixture
    {
        Fixture()
        {
            instance.setRateAndBufferSizeDetails (48000.0, 64);
            instance.prepareToPlay (48000.0, 64);
        }
        juce::ScopedJuceInitialiser_GUI juce;
        TubolixAudioProcessor instance;
    };
    static Fixture fixture;
    return fixture.instance;
}

// Whatever was read, the processor stays consistent and its audio stays finite; anything else
// stops the run like a crash.
inline void checkConsistent (TubolixAudioProcessor& processor)
{
    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
    {
        const auto value = parameter->getValue();
        if (! (std::isfinite (value) && value >= 0.0f && value <= 1.0f))
            __builtin_trap();
    }

    int cells = 0;
    for (int source = 0; source < kNumNodes; ++source)
        for (int destination = 0; destination < kNumNodes; ++destination)
            cells += processor.getRouting().isConnected (source, destination) ? 1 : 0;
    if (cells != processor.getRouting().getConnectionCount())
        __builtin_trap();

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
    buffer.clear();
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.2f * (float) i));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        if (! std::isfinite (buffer.getSample (0, i)))
            __builtin_trap();

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (! processor.restoreStateInformation (state.getData(), (int) state.getSize()))
        __builtin_trap();
}
} // namespace tubolix::fuzz
