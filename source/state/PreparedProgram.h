#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace tubolix
{
// A preset made ready, on the message thread, for the audio thread to apply without reading,
// parsing or allocating anything: each parameter it sets with its normalised value, and the whole
// patchbay when the preset has one.
struct PreparedProgram
{
    struct Setting
    {
        int parameterIndex = 0; // the place in the parameter table
        float normalisedValue = 0.0f;
    };

    juce::String name;
    std::vector<Setting> settings;
    std::optional<RoutingMatrix::Cells> routing; // none: the patching stays as it is
};

// What applying the factory preset sets: the same values, the same cables.
PreparedProgram prepareProgram (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& parameters);
} // namespace tubolix
