#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace tubolix
{
// Keeps the Standalone's saved state close to what the user hears, so that a session ended by a
// crash, a power cut or a kill loses at most a few seconds of changes. On the message thread, at
// every interval, it reads the processor's state and stores it when it differs from what it last
// stored; a session that changes nothing writes nothing. Reading the state takes no lock the audio
// thread takes, so audio never waits for it.
class StateAutosave : private juce::Timer
{
public:
    // Answers the processor's state block, or an empty block when there is no processor.
    using ReadState = std::function<juce::MemoryBlock()>;
    // Puts the block where the next start restores it from, and writes that to disk.
    using StoreState = std::function<void (const juce::MemoryBlock&)>;

    // The state at construction counts as stored: it is what the last session saved.
    StateAutosave (ReadState readState, StoreState storeState, int intervalMilliseconds);
    ~StateAutosave() override;

    // Stores the state if it changed since it was last stored; answers whether it stored it.
    bool storeIfChanged();

    // Stores the state now, changed or not: the session is ending.
    void storeNow();

private:
    void timerCallback() override;

    ReadState read;
    StoreState store;
    juce::MemoryBlock lastStored;
};

// Stores a state block in the Standalone's settings file as JUCE's standalone wrapper stores and
// restores it ("filterState", in the framework's base-64 form), and writes the file at once.
void writeStateToSettings (juce::PropertiesFile& settings, const juce::MemoryBlock& state);
} // namespace tubolix
