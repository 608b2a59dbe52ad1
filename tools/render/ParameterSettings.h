#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix::render
{
// Checks every --set against the parameter table: the identifier must exist and the value must lie
// in the parameter's range (a choice or switch takes a whole index). Answers the first problem, or
// an empty string when all are acceptable.
juce::String checkAssignments (const std::vector<ParameterAssignment>& assignments);

// Sets the checked values through the host-facing path, as automation would.
void applyAssignments (juce::AudioProcessorValueTreeState& parameters,
                       const std::vector<ParameterAssignment>& assignments);
} // namespace tubolix::render
