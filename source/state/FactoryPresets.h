#pragma once

#include "circuit/RoutingMatrix.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tubolix
{
// One built-in preset: fourteen amplifier settings, a whole patchbay, and how the page should lay
// itself out for it. Value-initialised: all positions 0, all flags off, no cables.
struct FactoryPreset
{
    juce::String name;
    // Normalised positions, 0 to 1.
    float preampGain = 0.0f;
    float bass = 0.0f;
    float middle = 0.0f;
    float treble = 0.0f;
    float presence = 0.0f;
    float masterVolume = 0.0f;
    float biasAdjust = 0.0f; // percent, 0 to 100
    int variacVoltage = 0;   // choice index, 0 to 4
    int inputDest = 0;       // choice index of input_dest
    bool modPlexiMid = false;
    bool modBeef = false;
    bool modTightBass = false;
    int modGainBoost = 0;   // choice index, 0 to 2
    int modInputWarmth = 0; // choice index, 0 to 3
    RoutingMatrix::Cells routing{};
    bool expandCircuitPanel = false;
    bool expandPatchbayPanel = false;
};

// What applying a preset tells the page.
struct FactoryPresetHints
{
    bool expandCircuitPanel = false;
    bool expandPatchbayPanel = false;
    int inputDest = 0;
};

// The seven presets, in the order the page's selector lists them.
std::vector<FactoryPreset> buildFactoryPresets();

// Sets the preset's parameters (notifying the host) and replaces the whole patchbay with its cables.
FactoryPresetHints applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& parameters,
                                       RoutingMatrix& routing);
} // namespace tubolix
