#pragma once

#include "circuit/RoutingMatrix.h"
#include "parameters/ParameterTable.h"
#include "state/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace tubolix
{
// What loading a preset sets, as plain values (a number in its unit, a choice's index, a switch's
// 0 or 1): the parameters it names, the input destination among them, and the whole patchbay.
// Factory presets and preset files become the same value, so that every way of choosing a preset
// (the page's list, the host's program menu, a MIDI program change, the renderer) plays it alike.
// Fixed in size and free of the heap: a sound read ahead of time on the message thread can be
// copied to and stored by another thread without allocating.
struct PresetSound
{
    // By position in Parameters::all; empty where the preset leaves the parameter as it is.
    std::array<std::optional<float>, Parameters::all.size()> values {};
    // Empty when the preset leaves the cables as they are (a preset file without "Routing").
    std::optional<RoutingMatrix::Cells> cables;

    std::optional<float> valueOf (const ParameterSpec& parameter) const noexcept;
    void set (const ParameterSpec& parameter, float plainValue) noexcept;

    bool operator== (const PresetSound&) const = default;
};

// A factory preset's fourteen settings and its patchbay.
PresetSound soundOf (const FactoryPreset& preset);

// The sound of a parsed preset document, read exactly as a saved state's parameters are read: a
// parameter element with a number sets it, one without a "value" sets its default, and one whose
// value is not a number leaves the parameter alone (a later element for the same parameter wins).
// Nothing when the root is not "Parameters".
std::optional<PresetSound> soundOf (const juce::XmlElement& presetDocument);

// The same reading for any element holding "PARAM" and "Routing" children, whatever its tag.
PresetSound soundIn (const juce::XmlElement& element);
// Writes the sound as such children: a "PARAM" per value and, when it has cables, a "Routing".
void appendSound (const PresetSound& sound, juce::XmlElement& element);

// Sets every parameter the sound names (notifying the host, as automation would) and, when the
// sound has cables, replaces the whole patchbay. Message thread; allocates nothing itself, though
// the host's parameter listeners run inside it.
void applySound (const PresetSound& sound, juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing);
} // namespace tubolix
