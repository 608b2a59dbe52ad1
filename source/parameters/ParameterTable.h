#pragma once

#include <array>
#include <span>
#include <string_view>

// The one table of the parameters: identifier, name, kind, range or choices, step, default, unit
// and, for a number whose bottom switches its feature off, the text shown there. The host's layout, the page's relays,
// the factory presets and the renderer's options are all built from it; nothing else spells an identifier.
namespace tubolix
{
enum class ParameterKind
{
    toggle, // off 0, on 1
    choice, // the plain value is the choice's index
    number
};

// How the page's control is bound to the parameter; none is set only through native calls.
enum class PageControl
{
    none,
    slider,
    toggleButton,
    comboBox
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    PageControl control;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f; // numbers only
    float defaultValue = 0.0f;
    const char* unit = ""; // numbers only
    std::span<const char* const> choices {};
    const char* textAtMinimum = nullptr; // numbers only: the bottom of the range reads as this word

    constexpr bool isAtMinimum (float plainValue) const noexcept { return plainValue <= minimum; }

    static constexpr ParameterSpec toggle (const char* id, const char* name, bool defaultOn)
    {
        return {
            id, name, ParameterKind::toggle, PageControl::toggleButton, 0.0f, 1.0f, 0.0f, defaultOn ? 1.0f : 0.0f
        };
    }

    static constexpr ParameterSpec number (const char* id, const char* name, float minimum, float maximum, float step,
                                           float defaultValue, const char* unit = "")
    {
        return { id, name, ParameterKind::number, PageControl::slider, minimum, maximum, step, defaultValue, unit };
    }

    // A number whose lowest value is not a number but a setting of its own ("off").
    static constexpr ParameterSpec numberWithBottom (const char* id, const char* name, float minimum, float maximum,
                                                     float step, float defaultValue, const char* unit,
                                                     const char* textAtMinimum)
    {
        auto spec = number (id, name, minimum, maximum, step, defaultValue, unit);
        spec.textAtMinimum = textAtMinimum;
        return spec;
    }

    static constexpr ParameterSpec choice (const char* id, const char* name, std::span<const char* const> choices,
                                           int defaultIndex, PageControl control = PageControl::comboBox)
    {
        return {
            id, name,   ParameterKind::choice, control, 0.0f, (float) choices.size() - 1.0f, 0.0f, (float) defaultIndex,
            "", choices
        };
    }
};

namespace ParameterChoices
{
inline constexpr const char* inputDestinations[] { "Normal", "Node1", "Node2", "Node3", "Node4",  "Node5",
                                                   "Node6",  "Node7", "Node8", "Node9", "Node10", "Cabinet" };
inline constexpr const char* variacVoltages[] { "90V", "100V", "110V", "115V", "120V" };
inline constexpr const char* gainBoosts[] { "Off", "Moderate", "Insane" };
inline constexpr const char* inputWarmths[] { "Stock", "Classic", "Dark", "VeryDark" };
inline constexpr const char* oversamplingFactors[] { "1x", "2x", "4x", "8x" };
} // namespace ParameterChoices

// Plain values: a number in its unit, a choice by index, a toggle 0 or 1.
namespace Parameters
{
using Spec = ParameterSpec;

inline constexpr auto bypass = Spec::toggle ("bypass", "Bypass", false);
// Set only by native calls, presets and the host: the page moves it with the guitar cable.
inline constexpr auto inputDest =
    Spec::choice ("input_dest", "Input Destination", ParameterChoices::inputDestinations, 0, PageControl::none);
inline constexpr auto preampGain = Spec::number ("preamp_gain", "Preamp Gain", 0.0f, 11.0f, 0.1f, 5.0f);
inline constexpr auto bass = Spec::number ("bass", "Bass", 0.0f, 10.0f, 0.1f, 5.0f);
inline constexpr auto middle = Spec::number ("middle", "Middle", 0.0f, 10.0f, 0.1f, 5.0f);
inline constexpr auto treble = Spec::number ("treble", "Treble", 0.0f, 10.0f, 0.1f, 5.0f);
inline constexpr auto presence = Spec::number ("presence", "Presence", 0.0f, 10.0f, 0.1f, 5.0f);
inline constexpr auto masterVolume = Spec::number ("master_volume", "Master Volume", 0.0f, 11.0f, 0.1f, 3.0f);
// The page turns the variac with a knob that steps over the five voltages.
inline constexpr auto variacVoltage =
    Spec::choice ("variac_voltage", "Variac Voltage", ParameterChoices::variacVoltages, 4, PageControl::slider);
inline constexpr auto biasAdjust = Spec::number ("bias_adjust", "Bias Adjust (RV1)", 0.0f, 100.0f, 0.1f, 50.0f, "%");
inline constexpr auto modGainBoost = Spec::choice ("mod_gain_boost", "Gain Boost Mod", ParameterChoices::gainBoosts, 0);
inline constexpr auto modPlexiMid = Spec::toggle ("mod_plexi_mid", "Plexi Mid Mod", false);
inline constexpr auto modInputWarmth =
    Spec::choice ("mod_input_warmth", "Input Warmth Mod", ParameterChoices::inputWarmths, 0);
inline constexpr auto modBeef = Spec::toggle ("mod_beef", "Beef Mod", false);
inline constexpr auto modTightBass = Spec::toggle ("mod_tight_bass", "Tight Bass Mod", false);
inline constexpr auto autogain = Spec::toggle ("autogain", "Autogain", false);
inline constexpr auto oversampling =
    Spec::choice ("oversampling", "Oversampling", ParameterChoices::oversamplingFactors, 0);
inline constexpr auto spectrumViz = Spec::toggle ("spectrum_viz", "Spectrum Analyzers", true);
inline constexpr auto inputTrim = Spec::number ("input_trim", "Input Trim", -12.0f, 12.0f, 0.1f, 0.0f, "dB");
inline constexpr auto outputTrim = Spec::number ("output_trim", "Output Trim", -12.0f, 12.0f, 0.1f, 0.0f, "dB");
// The noise gate in front of the circuit. Its bottom is "off", the default, so that states and
// presets from before the gate play exactly as they did.
inline constexpr auto gateThreshold =
    Spec::numberWithBottom ("gate_threshold", "Gate Threshold", -80.0f, -20.0f, 0.1f, -80.0f, "dB", "off");
inline constexpr auto gateRelease = Spec::number ("gate_release", "Gate Release", 10.0f, 500.0f, 1.0f, 100.0f, "ms");

// In the order hosts list them. New parameters go at the end: hosts that keep automation by index
// find the older ones where they were.
inline constexpr std::array<const ParameterSpec*, 22> all { &bypass,         &inputDest,   &preampGain,   &bass,
                                                            &middle,         &treble,      &presence,     &masterVolume,
                                                            &variacVoltage,  &biasAdjust,  &modGainBoost, &modPlexiMid,
                                                            &modInputWarmth, &modBeef,     &modTightBass, &autogain,
                                                            &oversampling,   &spectrumViz, &inputTrim,    &outputTrim,
                                                            &gateThreshold,  &gateRelease };

// The entry with this identifier, or nullptr.
constexpr const ParameterSpec* find (std::string_view id) noexcept
{
    for (const auto* spec : all)
        if (id == spec->id)
            return spec;
    return nullptr;
}

// The entry's place in the table (the order hosts list them), or -1 for one not in it.
constexpr int indexOf (const ParameterSpec& spec) noexcept
{
    for (size_t index = 0; index < all.size(); ++index)
        if (all[index] == &spec)
            return (int) index;
    return -1;
}
} // namespace Parameters
} // namespace tubolix
