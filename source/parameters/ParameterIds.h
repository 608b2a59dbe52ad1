#pragma once

// Parameter identifiers, in the order hosts see them. Shared by the processor, the circuit,
// the state document, the presets and the editor bindings.
namespace tubolix::ParameterIds
{
inline constexpr auto bypass = "bypass";
inline constexpr auto inputDest = "input_dest";
inline constexpr auto preampGain = "preamp_gain";
inline constexpr auto bass = "bass";
inline constexpr auto middle = "middle";
inline constexpr auto treble = "treble";
inline constexpr auto presence = "presence";
inline constexpr auto masterVolume = "master_volume";
inline constexpr auto variacVoltage = "variac_voltage";
inline constexpr auto biasAdjust = "bias_adjust";
inline constexpr auto modGainBoost = "mod_gain_boost";
inline constexpr auto modPlexiMid = "mod_plexi_mid";
inline constexpr auto modInputWarmth = "mod_input_warmth";
inline constexpr auto modBeef = "mod_beef";
inline constexpr auto modTightBass = "mod_tight_bass";
inline constexpr auto autogain = "autogain";
inline constexpr auto oversampling = "oversampling";
inline constexpr auto spectrumViz = "spectrum_viz";
inline constexpr auto inputTrim = "input_trim";
inline constexpr auto outputTrim = "output_trim";
} // namespace tubolix::ParameterIds
