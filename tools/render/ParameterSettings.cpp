/*
 * Checks --set values against the processor's parameter table and then applies them.
 * checkAssignments must pass before applyAssignments runs, because applying looks each identifier
 * up again and uses the result without a null check.
 */
#include "ParameterSettings.h"

#include "parameters/ParameterValues.h"

namespace tubolix::render
{
namespace
{
// Looks the identifier up in the parameter table; a null result means no parameter has that
// identifier.
const ParameterSpec* specOf (const ParameterAssignment& assignment)
{
    return Parameters::find (assignment.identifier.toStdString());
}
} // namespace

juce::String checkAssignments (const std::vector<ParameterAssignment>& assignments)
{
    for (const auto& assignment : assignments)
    {
        const auto* spec = specOf (assignment);
        if (spec == nullptr)
            return "unknown parameter '" + assignment.identifier + "'";

        const auto text = juce::String (assignment.value);
        // The range is inclusive at both ends, so the minimum and maximum themselves are accepted.
        if (assignment.value < spec->minimum || assignment.value > spec->maximum)
            return "value " + text + " for " + assignment.identifier + " is outside " + juce::String (spec->minimum)
                   + ".." + juce::String (spec->maximum);
        // Only number parameters take fractions: for a choice, 2.0 passes and 1.5 is rejected.
        if (spec->kind != ParameterKind::number
            && ! juce::exactlyEqual (assignment.value, std::floor (assignment.value)))
            return "value " + text + " for " + assignment.identifier + " must be a whole index";
    }
    return {};
}

void applyAssignments (juce::AudioProcessorValueTreeState& parameters,
                       const std::vector<ParameterAssignment>& assignments)
{
    // The spec is dereferenced without a check, so every identifier here must already have passed
    // checkAssignments.
    for (const auto& assignment : assignments)
        setPlainValue (parameterOf (parameters, *specOf (assignment)), assignment.value);
}
} // namespace tubolix::render
