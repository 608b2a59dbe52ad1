#pragma once

#include "circuit/RoutingMatrix.h"
#include "parameters/ParameterTable.h"
#include "processor/ProgramFade.h"
#include "processor/ProgramList.h"
#include "state/MidiBindings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace tubolix
{
// What MIDI does to the processor, on every channel alike. A Control Change moves the parameter
// bound to its controller (or binds the parameter waiting to learn); a Program Change n selects
// entry n of the program list, through a short fade. Bank Select is ignored.
//
// The audio thread sets a parameter's value at once (the block plays it from that sample on) but
// never calls its listeners: they lock and may allocate. It marks the parameter instead, and the
// message thread tells the host and every listener (the page, the state tree) within a few
// milliseconds, as if the host had set the value itself.
class MidiControl
{
public:
    MidiControl (juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing, MidiBindings& bindings);

    // Message thread.
    ProgramList& getPrograms() noexcept { return programs; }
    const ProgramList& getPrograms() const noexcept { return programs; }
    // Notifies the host and the listeners of every parameter MIDI moved since the last call, then
    // the program listener of a program switched to since then.
    void publishChanges();
    void onProgramSwitched (std::function<void (int program)> listener) { programSwitched = std::move (listener); }
    // The last program a Program Change switched to (-1: none yet), and how many switches there
    // have been, so that a reader can tell a new one from the last.
    int lastProgram() const noexcept { return switchedProgram.load (std::memory_order_relaxed); }
    unsigned int programSwitchCount() const noexcept { return programSwitches.load (std::memory_order_relaxed); }

    // Audio thread.
    void prepare (double sampleRate) noexcept { fade.prepare (sampleRate); }
    void beginBlock() noexcept { programs.pickUpLatest(); }
    // Whether the message is one this class acts on (a Control Change or a Program Change).
    static bool isActionable (const juce::uint8* data, int numBytes) noexcept;
    // Acts on one message. A program change fades, unless it is to sound at once (a bypassed block).
    void handle (const juce::uint8* data, int numBytes, bool atOnce) noexcept;
    ProgramFade& getFade() noexcept { return fade; }
    // Sets the program's parameters and patchbay now; an index outside the list changes nothing.
    void switchTo (int program) noexcept;

private:
    void handleController (int controller, int value) noexcept;
    void setParameter (int parameterIndex, float normalisedValue) noexcept;

    std::array<juce::RangedAudioParameter*, Parameters::all.size()> parameterObjects {};
    std::array<std::atomic<bool>, Parameters::all.size()> movedByMidi {};
    RoutingMatrix& routing;
    MidiBindings& bindings;
    ProgramList programs;
    ProgramFade fade;
    std::atomic<int> switchedProgram { -1 };
    std::atomic<unsigned int> programSwitches { 0 };
    unsigned int publishedSwitches = 0; // message thread
    std::function<void (int)> programSwitched;
};
} // namespace tubolix
