#include "state/PreparedProgram.h"

#include "parameters/ParameterValues.h"

namespace tubolix
{
PreparedProgram prepareProgram (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& parameters)
{
    PreparedProgram program { preset.name, {}, preset.routing };
    for (const auto& setting : preset.settings)
    {
        const auto& parameter = parameterOf (parameters, *setting.parameter);
        program.settings.push_back (
            { Parameters::indexOf (*setting.parameter), parameter.convertTo0to1 (setting.plainValue) });
    }
    return program;
}
} // namespace tubolix
