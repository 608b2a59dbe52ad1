#pragma once

#include "state/PreparedProgram.h"

#include <array>
#include <atomic>
#include <vector>

namespace tubolix
{
// The programs a MIDI Program Change selects, in the preset list's order. The message thread
// prepares a whole new list whenever the presets change and hands it over; the audio thread picks
// it up at the start of a block and returns the list it played before, which the message thread
// deletes later. Lists travel one way through atomic slots, so neither side ever waits.
class ProgramList
{
public:
    ProgramList() = default;
    ~ProgramList();

    // Message thread.
    void replace (std::vector<PreparedProgram> programs);
    int size() const noexcept { return latestSize.load (std::memory_order_relaxed); }
    // The name of an entry of the latest list; empty outside it.
    juce::String nameOf (int index) const;

    // Audio thread.
    void pickUpLatest() noexcept;
    // The entry of the list the audio thread plays, or nullptr outside it or where it cannot be played.
    const PreparedProgram* find (int index) const noexcept;

    ProgramList (const ProgramList&) = delete;
    ProgramList& operator= (const ProgramList&) = delete;

private:
    using Table = std::vector<PreparedProgram>;

    void collectRetired() noexcept;

    std::atomic<Table*> incoming { nullptr };
    std::array<std::atomic<Table*>, 4> retired {};
    Table* active = nullptr; // audio thread
    std::atomic<int> latestSize { 0 };
    std::vector<juce::String> latestNames; // message thread
};
} // namespace tubolix
