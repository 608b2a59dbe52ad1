/*
 * Turns a preset's sound into settings the audio thread can apply, walking the parameter table in
 * order, skipping positions the sound leaves empty and converting each plain value to the
 * parameter's 0-to-1 range, and copies its cables.
 */
#include "state/PreparedProgram.h"

#include "parameters/ParameterValues.h"

namespace tubolix
{
PreparedProgram prepareProgram (const juce::String& name, const PresetSound& sound,
                                juce::AudioProcessorValueTreeState& parameters)
{
    PreparedProgram program { name, {}, sound.cables, true };
    for (size_t position = 0; position < Parameters::all.size(); ++position)
    {
        const auto value = sound.values[position];
        if (! value.has_value())
            continue;
        const auto& spec = *Parameters::all[position];
        program.settings.push_back (
            { Parameters::indexOf (spec), parameterOf (parameters, spec).convertTo0to1 (*value) });
    }
    return program;
}

PreparedProgram unplayableProgram (const juce::String& name)
{
    return { name, {}, {}, false };
}
} // namespace tubolix
