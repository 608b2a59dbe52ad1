/*
 * Builds the host's parameters from the parameter table, in the table's order. Each row becomes a
 * bool, choice or float parameter under an identifier of a shared version. Numbers whose bottom is
 * a word of their own also get text conversions, so that the bottom shows and reads as that word.
 */
#include "parameters/ParameterLayout.h"

#include "parameters/ParameterTable.h"
#include "parameters/PlainValueParameters.h"

namespace tubolix
{
namespace
{
// Every parameter's identifier carries this same version.
constexpr int kParameterVersion = 1;

// A number's attributes; one whose bottom is a setting of its own shows and reads that word there,
// so that hosts print "off" rather than the number that stands for it.
juce::AudioParameterFloatAttributes numberAttributes (const ParameterSpec& spec)
{
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (spec.unit);
    if (spec.textAtMinimum == nullptr)
        return attributes;

    // A step below one shows one decimal: gate threshold -45.3 reads "-45.3", while -80 reads
    // "off".
    const auto decimals = spec.step < 1.0f ? 1 : 0;
    return attributes
        .withStringFromValueFunction (
            [&spec, decimals] (float value, int length)
            {
                const auto text =
                    spec.isAtMinimum (value) ? juce::String (spec.textAtMinimum) : juce::String (value, decimals);
                // A positive length cuts the text to that many characters, so 2 turns "off" into
                // "of".
                return length > 0 ? text.substring (0, length) : text;
            })
        .withValueFromStringFunction (
            [&spec] (const juce::String& text)
            { return text.trim().equalsIgnoreCase (spec.textAtMinimum) ? spec.minimum : text.getFloatValue(); });
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    const juce::ParameterID id { spec.id, kParameterVersion };
    switch (spec.kind)
    {
        case ParameterKind::toggle:
            // A toggle's default counts as on when above 0.5.
            return std::make_unique<PlainBoolParameter> (id, spec.name, spec.defaultValue > 0.5f);
        case ParameterKind::choice:
            return std::make_unique<PlainChoiceParameter> (
                id, spec.name, juce::StringArray (spec.choices.data(), (int) spec.choices.size()),
                (int) spec.defaultValue);
        case ParameterKind::number:
            // Numbers leave the switch and become float parameters below.
            break;
    }
    return std::make_unique<PlainFloatParameter> (
        id, spec.name, juce::NormalisableRange<float> { spec.minimum, spec.maximum, spec.step }, spec.defaultValue,
        numberAttributes (spec));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* spec : Parameters::all)
        layout.add (createParameter (*spec));
    return layout;
}
} // namespace tubolix
