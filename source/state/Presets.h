#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/FactoryPresets.h"
#include "state/StateDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace tubolix
{
// What the user loads and saves as presets: the factory list and preset files, both applied to the
// processor's one state document (message thread).
class Presets
{
public:
    // afterDocumentLoaded runs once a preset document has been applied, so the owner can tell the
    // host what changed with it (the latency follows the oversampling factor).
    Presets (StateDocument& document, juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing,
             std::function<void()> afterDocumentLoaded);

    // The preset document: rendered as text for a preset file, or applied from a parsed file.
    juce::String createPresetText();
    bool loadPresetDocument (const juce::XmlElement& document);

    // User preset files.
    bool saveToFile (const juce::File& file);
    bool loadFromFile (const juce::File& file);

    // Factory presets; an index outside the list changes nothing and answers false, false, 0.
    FactoryPresetHints applyFactoryPreset (int index);
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }

private:
    StateDocument& document;
    juce::AudioProcessorValueTreeState& parameters;
    RoutingMatrix& routing;
    std::function<void()> afterDocumentLoaded;
    std::vector<FactoryPreset> factoryPresets = buildFactoryPresets();
};
} // namespace tubolix
