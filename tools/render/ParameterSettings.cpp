#include "ParameterSettings.h"

namespace tubolix::render
{
namespace
{
bool takesWholeIndex (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}
} // namespace

juce::String checkAssignments (juce::AudioProcessorValueTreeState& parameters,
                               const std::vector<ParameterAssignment>& assignments)
{
    for (const auto& assignment : assignments)
    {
        auto* parameter = parameters.getParameter (assignment.identifier);
        if (parameter == nullptr)
            return "unknown parameter '" + assignment.identifier + "'";

        const auto& range = parameter->getNormalisableRange();
        const auto text = juce::String (assignment.value);
        if (assignment.value < range.start || assignment.value > range.end)
            return "value " + text + " for " + assignment.identifier + " is outside " + juce::String (range.start)
                   + ".." + juce::String (range.end);
        if (takesWholeIndex (*parameter) && ! juce::exactlyEqual (assignment.value, std::floor (assignment.value)))
            return "value " + text + " for " + assignment.identifier + " must be a whole index";
    }
    return {};
}

void applyAssignments (juce::AudioProcessorValueTreeState& parameters,
                       const std::vector<ParameterAssignment>& assignments)
{
    for (const auto& assignment : assignments)
    {
        auto* parameter = parameters.getParameter (assignment.identifier);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (assignment.value));
    }
}
} // namespace tubolix::render
