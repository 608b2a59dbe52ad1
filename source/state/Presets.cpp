#include "state/Presets.h"

#include "state/PresetFiles.h"

namespace tubolix
{
Presets::Presets (StateDocument& stateDocument, juce::AudioProcessorValueTreeState& parameterState,
                  RoutingMatrix& routingMatrix, std::function<void()> afterLoad)
    : document (stateDocument)
    , parameters (parameterState)
    , routing (routingMatrix)
    , afterDocumentLoaded (std::move (afterLoad))
{
}

juce::String Presets::createPresetText()
{
    return document.createPresetText();
}

bool Presets::loadPresetDocument (const juce::XmlElement& presetDocument)
{
    const auto loaded = document.loadPresetDocument (presetDocument);
    if (afterDocumentLoaded)
        afterDocumentLoaded();
    return loaded;
}

bool Presets::saveToFile (const juce::File& file)
{
    return writePresetFile (file, createPresetText());
}

bool Presets::loadFromFile (const juce::File& file)
{
    const auto presetDocument = readPresetFile (file);
    return presetDocument != nullptr && loadPresetDocument (*presetDocument);
}

FactoryPresetHints Presets::applyFactoryPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return {};
    return tubolix::applyFactoryPreset (factoryPresets[(size_t) index], parameters, routing);
}
} // namespace tubolix
