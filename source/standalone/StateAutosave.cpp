/*
 * Polls the processor's state through the read callback on a message-thread timer and hands
 * changed blocks to the store callback. It remembers the last block stored, so polls that find
 * nothing new write nothing.
 */
#include "standalone/StateAutosave.h"

namespace tubolix
{
StateAutosave::StateAutosave (ReadState readState, StoreState storeState, int intervalMilliseconds)
    : read (std::move (readState))
    , store (std::move (storeState))
    , lastStored (read())
{
    startTimer (intervalMilliseconds);
}

StateAutosave::~StateAutosave()
{
    stopTimer();
}

bool StateAutosave::storeIfChanged()
{
    auto state = read();
    // An empty block means there is no processor, so it never overwrites what was stored.
    if (state.isEmpty() || state == lastStored)
        return false;
    store (state);
    lastStored = std::move (state);
    return true;
}

void StateAutosave::storeNow()
{
    auto state = read();
    if (state.isEmpty())
        return;
    store (state);
    lastStored = std::move (state);
}

void StateAutosave::timerCallback()
{
    storeIfChanged();
}

void writeStateToSettings (juce::PropertiesFile& settings, const juce::MemoryBlock& state)
{
    settings.setValue ("filterState", state.toBase64Encoding());
    settings.saveIfNeeded();
}
} // namespace tubolix
