/*
 * Turns factory presets and parsed preset XML into one PresetSound, writes a sound back as PARAM
 * and Routing children, and applies it to the parameters and patchbay. Each value slot sits at its
 * parameter's position in Parameters::all, found by positionOf. An empty slot or empty cables
 * means that part is left as it is when applied.
 */
#include "state/PresetSound.h"

#include "parameters/ParameterValues.h"
#include "state/DocumentValues.h"

namespace tubolix
{
namespace
{
// Matches by address, not by id, in a linear scan of the table, so only the specs held in
// Parameters::all are found.
std::optional<size_t> positionOf (const ParameterSpec& parameter) noexcept
{
    for (size_t position = 0; position < Parameters::all.size(); ++position)
        if (Parameters::all[position] == &parameter)
            return position;
    return {};
}
} // namespace

std::optional<float> PresetSound::valueOf (const ParameterSpec& parameter) const noexcept
{
    const auto position = positionOf (parameter);
    // A parameter outside the table and one the sound leaves alone both give nothing.
    return position.has_value() ? values[*position] : std::nullopt;
}

void PresetSound::set (const ParameterSpec& parameter, float plainValue) noexcept
{
    // A spec outside the table is ignored, and nothing is stored.
    if (const auto position = positionOf (parameter))
        values[*position] = plainValue;
}

PresetSound soundOf (const FactoryPreset& preset)
{
    PresetSound sound;
    for (const auto& setting : preset.settings)
        sound.set (*setting.parameter, setting.plainValue);
    // The factory routing becomes the sound's cables as it is.
    sound.cables = preset.routing;
    return sound;
}

std::optional<PresetSound> soundOf (const juce::XmlElement& presetDocument)
{
    if (presetDocument.getTagName() != "Parameters")
        return {};
    return soundIn (presetDocument);
}

PresetSound soundIn (const juce::XmlElement& element)
{
    PresetSound sound;
    for (const auto* child : element.getChildIterator())
    {
        // These children are not parameters: routing is read below, and the impulse response is
        // never read into a sound.
        if (child->getTagName() == kRoutingTag || child->getTagName() == kIRLoaderTag)
            continue;
        const auto* parameter = Parameters::find (child->getStringAttribute ("id").toStdString());
        // An unknown id, or a spec outside the table, is skipped without touching any slot.
        const auto position = parameter != nullptr ? positionOf (*parameter) : std::nullopt;
        if (! position.has_value())
            continue;

        // Elements are read in order, so a later one for the same id overrides an earlier one. For
        // example, "0.5" and then "abc" for one id leaves the slot empty, because reset clears the
        // 0.5.
        if (! child->hasAttribute ("value"))
            sound.values[*position] = parameter->defaultValue;
        else if (const auto number = parameterValueIn (child->getStringAttribute ("value")))
            sound.values[*position] = (float) *number;
        else
            sound.values[*position].reset();
    }

    // Only the first Routing child is read.
    if (const auto* routingElement = firstChildNamed (element, kRoutingTag))
        sound.cables = cablesIn (*routingElement);
    return sound;
}

void appendSound (const PresetSound& sound, juce::XmlElement& element)
{
    // Writes slots in table order and skips empty ones, so a parameter the sound leaves alone gets
    // no PARAM element.
    for (size_t position = 0; position < Parameters::all.size(); ++position)
    {
        if (! sound.values[position].has_value())
            continue;
        auto* child = element.createNewChildElement ("PARAM");
        child->setAttribute ("id", Parameters::all[position]->id);
        child->setAttribute ("value", *sound.values[position]);
    }
    if (! sound.cables.has_value())
        return;

    auto* routingElement = element.createNewChildElement (kRoutingTag);
    // Writes one Connection for each set cell, with node indices from 0 to kNumNodes - 1. Unlike
    // the state document's routing, it has no isValid or hasFeedback attributes.
    for (int source = 0; source < kNumNodes; ++source)
        for (int destination = 0; destination < kNumNodes; ++destination)
            if ((*sound.cables)[(size_t) source][(size_t) destination])
            {
                auto* connection = routingElement->createNewChildElement (kConnectionTag);
                connection->setAttribute ("src", source);
                connection->setAttribute ("dst", destination);
                connection->setAttribute ("enabled", 1);
            }
}

void applySound (const PresetSound& sound, juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing)
{
    // Empty slots are skipped, so the host hears only of the parameters the sound names.
    for (size_t position = 0; position < Parameters::all.size(); ++position)
        if (const auto value = sound.values[position])
            setPlainValue (parameterOf (parameters, *Parameters::all[position]), *value);

    if (sound.cables.has_value())
        routing.replaceConnections (*sound.cables);
}
} // namespace tubolix
