#include "parameters/ParameterLayout.h"

#include "parameters/ParameterTable.h"

namespace tubolix
{
namespace
{
constexpr int kParameterVersion = 1;

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    const juce::ParameterID id { spec.id, kParameterVersion };
    switch (spec.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (
                id, spec.name, juce::StringArray (spec.choices.data(), (int) spec.choices.size()),
                (int) spec.defaultValue);
        case ParameterKind::number:
            break;
    }
    return std::make_unique<juce::AudioParameterFloat> (
        id, spec.name, juce::NormalisableRange<float> { spec.minimum, spec.maximum, spec.step }, spec.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (spec.unit));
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
