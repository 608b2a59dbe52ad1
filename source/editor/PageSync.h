#pragma once

#include "circuit/RoutingMatrix.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tubolix
{
class TubolixAudioProcessor;

// Keeps the page's patchbay, cabinet row and preset name in step with the processor. Besides the page's own
// gestures, the patch and the cabinet change behind its back: a host restores a state, a preset
// replaces the patch, a host automates the input destination. The editor's timer asks for the
// scripts that bring the page up to date; the page's own calls say what the page already shows,
// so that its gestures are not echoed back to it.
class PageSync
{
public:
    explicit PageSync (TubolixAudioProcessor& processor);

    // Scripts for whatever differs from what the page last showed, in the order to push them.
    juce::StringArray changes();

    // The page has made the current patch itself, or has been told the cabinet's status.
    void patchShown();
    void cabinetShown();

private:
    struct Patch
    {
        RoutingMatrix::Cells connections {};
        int inputDestination = 0;
        bool operator== (const Patch&) const = default;
    };

    struct Cabinet
    {
        bool loaded = false;
        juce::String fileName;
        bool operator== (const Cabinet&) const = default;
    };

    // What the page's header shows; the list number is looked up only when this changes.
    struct PlayingPreset
    {
        int kind = 0;
        juce::String name;
        juce::String file;
        bool modified = false;
        bool operator== (const PlayingPreset&) const = default;
    };

    Patch currentPatch() const;
    Cabinet currentCabinet() const;
    PlayingPreset playingPreset() const;

    TubolixAudioProcessor& processor;
    const std::atomic<float>& inputDestination;
    Patch shownPatch;
    Cabinet shownCabinet;
    PlayingPreset shownPreset;
};
} // namespace tubolix
