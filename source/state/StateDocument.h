#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/CabinetImpulseResponse.h"
#include "state/CurrentPreset.h"
#include "state/MidiBindings.h"
#include "state/TunerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix
{
// The one XML document that holds the processor's state: the parameter tree (root "Parameters"),
// then one "Routing" element with a "Connection" per cable, then, in a host's saved state only, an
// "IRLoader" element naming the impulse-response file in use, a "Tuner" element with the tuner's
// reference pitch and mute switch, a "CurrentPreset" element saying which preset plays and, when any
// controller is bound, a "MidiBindings" element. Preset files hold the same document as text, with
// two version attributes on the root, and no impulse response, tuner, preset name or bindings.
// Writes and reads both forms.
class StateDocument
{
public:
    StateDocument (juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing,
                   CabinetImpulseResponse& cabinet, TunerSettings& tuner, CurrentPreset& currentPreset,
                   MidiBindings& midiBindings);

    // The saved-state block: the document wrapped by AudioProcessor::copyXmlToBinary.
    void writeState (juce::MemoryBlock& destination);
    // Restores a saved-state block. False when the block is refused (too short, wrong magic
    // number, not XML, or not a "Parameters" document); nothing has changed then. A state without
    // "MidiBindings" leaves no controller bound.
    bool restoreState (const void* data, int sizeInBytes);

    // The preset document as text (CR LF line ends, lines wrapped at 60 characters).
    juce::String createPresetText();

private:
    std::unique_ptr<juce::XmlElement> createDocument();
    void appendRouting (juce::XmlElement& root) const;
    void appendImpulseResponse (juce::XmlElement& root) const;
    void appendTuner (juce::XmlElement& root) const;
    void appendMidiBindings (juce::XmlElement& root) const;

    void replaceParameters (const juce::XmlElement& document);
    void restoreRouting (const juce::XmlElement& routingElement);
    void restoreImpulseResponse (const juce::XmlElement* irLoader);
    void restoreTuner (const juce::XmlElement* tunerElement);
    void restoreMidiBindings (const juce::XmlElement* bindingsElement);

    juce::AudioProcessorValueTreeState& parameters;
    RoutingMatrix& routing;
    CabinetImpulseResponse& cabinet;
    TunerSettings& tuner;
    CurrentPreset& currentPreset;
    MidiBindings& midiBindings;
};
} // namespace tubolix
