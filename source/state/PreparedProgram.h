#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/PresetSound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace tubolix
{
// A preset made ready, on the message thread, for the audio thread to apply without reading,
// parsing or allocating anything: each parameter it sets with its normalised value, and the whole
// patchbay when the preset has one. An entry of the preset list that cannot be read keeps its
// place (the numbers a Program Change counts stay those of the list) but cannot be played.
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
    bool playable = true;
};

// What applying the sound sets: the same values, the same cables.
PreparedProgram prepareProgram (const juce::String& name, const PresetSound& sound,
                                juce::AudioProcessorValueTreeState& parameters);
// The place of a list entry that cannot be read.
PreparedProgram unplayableProgram (const juce::String& name);
} // namespace tubolix
