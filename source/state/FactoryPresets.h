#pragma once

#include "circuit/RoutingMatrix.h"
#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tubolix
{
// A parameter of the table and the plain value a preset gives it.
struct PresetSetting
{
    const ParameterSpec* parameter;
    float plainValue;
};

// One built-in preset: fourteen amplifier settings, a whole patchbay, and how the page should lay
// itself out for it.
struct FactoryPreset
{
    juce::String name;
    std::vector<PresetSetting> settings; // in the order they are set
    RoutingMatrix::Cells routing {};
    bool expandCircuitPanel = false;
    bool expandPatchbayPanel = false;
};

// What applying a factory preset tells the page.
struct FactoryPresetHints
{
    bool expandCircuitPanel = false;
    bool expandPatchbayPanel = false;
    int inputDest = 0;
};

// The seven presets, in the order the page's selector lists them.
std::vector<FactoryPreset> buildFactoryPresets();

} // namespace tubolix
