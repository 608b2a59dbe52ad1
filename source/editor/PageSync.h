#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/MidiBindings.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tubolix
{
class TubolixAudioProcessor;

// Keeps the page's patchbay, cabinet row, preset name and MIDI bindings in step with the processor.
// Besides the page's own gestures, they change behind its back: a host restores a state, a preset or
// a MIDI Program Change replaces the patch, a host automates the input destination, a controller is
// learned on the audio thread. The editor's timer asks for the
// scripts that bring the page up to date; the page's own calls say what the page already shows,
// so that its gestures are not echoed back to it.
class PageSync
{
public:
    explicit PageSync (TubolixAudioProcessor& processor);

    // Scripts for whatever differs from what the page last showed, in the order to push them.
    juce::StringArray changes();

    // The page has made the current patch itself, or has been told the cabinet's status or the
    // MIDI bindings.
    void patchShown();
    void cabinetShown();
    void midiBindingsShown();

private:
    struct Patch
    {
        RoutingMatrix::Cells connections {};
        int inputDestination = 0;
        bool operator== (const Patch&) const = default;
    };

    struct MidiBindingsView
    {
        std::vector<MidiBindings::Binding> bindings;
        int learning = MidiBindings::kNone;
        bool operator== (const MidiBindingsView&) const = default;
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
    MidiBindingsView currentBindings() const;
    Cabinet currentCabinet() const;
    PlayingPreset playingPreset() const;

    TubolixAudioProcessor& processor;
    const std::atomic<float>& inputDestination;
    Patch shownPatch;
    Cabinet shownCabinet;
    PlayingPreset shownPreset;
    MidiBindingsView shownBindings;
    unsigned int shownProgramSwitches = 0;
};
} // namespace tubolix
