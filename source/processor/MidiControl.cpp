/*
 * On the audio thread, handle decodes Control Change and Program Change bytes, sets parameters
 * without calling their listeners, and raises one flag per moved parameter. On the message thread,
 * publishChanges consumes those flags and re-sets each parameter with host notification, then
 * reports a new program switch by comparing a counter. Parameter indices from bindings and
 * programs are positions in Parameters::all, matching the objects cached here.
 */
#include "processor/MidiControl.h"

#include "parameters/ParameterValues.h"

namespace tubolix
{
namespace
{
constexpr juce::uint8 kControlChange = 0xb0;
constexpr juce::uint8 kProgramChange = 0xc0;
constexpr float kLargestControllerValue = 127.0f;

juce::uint8 kindOf (const juce::uint8* data) noexcept
{
    // The low nibble is the channel and is dropped, so every channel acts alike.
    return (juce::uint8) (data[0] & 0xf0);
}
} // namespace

MidiControl::MidiControl (juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routingToUse,
                          MidiBindings& bindingsToUse)
    : routing (routingToUse)
    , bindings (bindingsToUse)
{
    for (size_t index = 0; index < parameterObjects.size(); ++index)
        parameterObjects[index] = &parameterOf (parameters, *Parameters::all[index]);
}

void MidiControl::publishChanges()
{
    for (size_t index = 0; index < parameterObjects.size(); ++index)
    {
        // Reading and clearing in one step means a move made after the exchange leaves the flag
        // set for the next call.
        if (! movedByMidi[index].exchange (false, std::memory_order_acquire))
            continue;
        // The value already plays; setting it again reaches the host and the listeners.
        auto& parameter = *parameterObjects[index];
        parameter.setValueNotifyingHost (parameter.getValue());
    }

    // Counts are compared, not program numbers, so switching to the same program twice still
    // notifies; several switches between calls report only the last.
    if (const auto switches = programSwitchCount(); switches != publishedSwitches)
    {
        publishedSwitches = switches;
        if (programSwitched)
            programSwitched (lastProgram());
    }
}

bool MidiControl::isActionable (const juce::uint8* data, int numBytes) noexcept
{
    // A Control Change needs status, controller and value; a Program Change needs only status and
    // program.
    return (numBytes >= 3 && kindOf (data) == kControlChange) || (numBytes >= 2 && kindOf (data) == kProgramChange);
}

void MidiControl::handle (const juce::uint8* data, int numBytes, bool atOnce) noexcept
{
    if (! isActionable (data, numBytes))
        return;
    if (kindOf (data) == kControlChange)
    {
        handleController (data[1] & 0x7f, data[2] & 0x7f);
        return;
    }

    const auto program = data[1] & 0x7f;
    // An unknown program is dropped here, before any fade is requested.
    if (programs.find (program) == nullptr)
        return;
    if (atOnce)
        switchTo (program);
    else
        fade.request (program);
}

void MidiControl::handleController (int controller, int value) noexcept
{
    // The controller that teaches a binding moves its parameter at once, as it will from now on.
    bindings.learn (controller);
    // Learning comes before the lookup, so the controller being learned already drives its
    // parameter; value 127 maps to 1.0, and 64 to about 0.504.
    if (const auto parameterIndex = bindings.parameterFor (controller); parameterIndex != MidiBindings::kNone)
        setParameter (parameterIndex, (float) value / kLargestControllerValue);
}

void MidiControl::switchTo (int program) noexcept
{
    const auto* prepared = programs.find (program);
    if (prepared == nullptr)
        return;
    for (const auto& setting : prepared->settings)
        setParameter (setting.parameterIndex, setting.normalisedValue);
    if (prepared->routing.has_value())
        routing.replaceConnections (*prepared->routing);
    switchedProgram.store (program, std::memory_order_relaxed);
    // The counter is bumped only after the program number is stored, and it is what tells a reader
    // that a new switch happened.
    programSwitches.fetch_add (1, std::memory_order_release);
}

void MidiControl::setParameter (int parameterIndex, float normalisedValue) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= (int) parameterObjects.size())
        return;
    // setValue rather than setValueNotifyingHost: the value plays now, and the host hears of it
    // later through publishChanges.
    parameterObjects[(size_t) parameterIndex]->setValue (normalisedValue);
    movedByMidi[(size_t) parameterIndex].store (true, std::memory_order_release);
}
} // namespace tubolix
