/*
 * Hands prepared program tables from the message thread to the audio thread through one incoming
 * slot, and back through four retired slots. replace publishes a new table, deleting any the audio
 * thread never took, and frees the returned ones. pickUpLatest swaps a waiting table in only when
 * a retired slot is free, so the audio thread never deletes one itself.
 */
#include "processor/ProgramList.h"

#include <algorithm>

namespace tubolix
{
ProgramList::~ProgramList()
{
    collectRetired();
    delete incoming.exchange (nullptr);
    delete active;
}

void ProgramList::replace (std::vector<PreparedProgram> programs)
{
    collectRetired();
    latestNames.clear();
    for (const auto& program : programs)
        latestNames.push_back (program.name);
    latestSize.store ((int) programs.size(), std::memory_order_relaxed);
    delete incoming.exchange (new Table (std::move (programs)), std::memory_order_acq_rel); // one never taken
}

juce::String ProgramList::nameOf (int index) const
{
    return index >= 0 && index < (int) latestNames.size() ? latestNames[(size_t) index] : juce::String();
}

void ProgramList::collectRetired() noexcept
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);
}

void ProgramList::pickUpLatest() noexcept
{
    // A cheap peek that skips the slot search when nothing waits; ownership passes only through
    // the exchange below.
    if (incoming.load (std::memory_order_relaxed) == nullptr)
        return;
    // The list that leaves needs a free slot to go back through; without one it plays on a while.
    auto freeSlot = std::find_if (retired.begin(), retired.end(),
                                  [] (const auto& slot) { return slot.load (std::memory_order_acquire) == nullptr; });
    if (freeSlot == retired.end())
        return;

    auto* next = incoming.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    // The first table taken has no predecessor to send back.
    if (active != nullptr)
        freeSlot->store (active, std::memory_order_release);
    active = next;
}

const PreparedProgram* ProgramList::find (int index) const noexcept
{
    if (active == nullptr || index < 0 || index >= (int) active->size())
        return nullptr;
    const auto& program = (*active)[(size_t) index];
    return program.playable ? &program : nullptr;
}
} // namespace tubolix
