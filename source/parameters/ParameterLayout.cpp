#include "parameters/ParameterLayout.h"

#include "parameters/ParameterIds.h"

namespace tubolix
{
namespace
{
constexpr int kParameterVersion = 1;

juce::ParameterID idOf (const char* identifier)
{
    return { identifier, kParameterVersion };
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* identifier, const char* name, float minimum,
                                                      float maximum, float defaultValue, const char* label = "")
{
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (identifier), name, juce::NormalisableRange<float> { minimum, maximum, 0.1f }, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label));
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* identifier, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (idOf (identifier), name, choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const char* identifier, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (identifier), name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeBool (id::bypass, "Bypass", false),
                makeChoice (id::inputDest, "Input Destination",
                            { "Normal", "Node1", "Node2", "Node3", "Node4", "Node5", "Node6", "Node7", "Node8", "Node9",
                              "Node10", "Cabinet" },
                            0),
                makeFloat (id::preampGain, "Preamp Gain", 0.0f, 11.0f, 5.0f),
                makeFloat (id::bass, "Bass", 0.0f, 10.0f, 5.0f), makeFloat (id::middle, "Middle", 0.0f, 10.0f, 5.0f),
                makeFloat (id::treble, "Treble", 0.0f, 10.0f, 5.0f),
                makeFloat (id::presence, "Presence", 0.0f, 10.0f, 5.0f),
                makeFloat (id::masterVolume, "Master Volume", 0.0f, 11.0f, 3.0f),
                makeChoice (id::variacVoltage, "Variac Voltage", { "90V", "100V", "110V", "115V", "120V" }, 4),
                makeFloat (id::biasAdjust, "Bias Adjust (RV1)", 0.0f, 100.0f, 50.0f, "%"),
                makeChoice (id::modGainBoost, "Gain Boost Mod", { "Off", "Moderate", "Insane" }, 0),
                makeBool (id::modPlexiMid, "Plexi Mid Mod", false),
                makeChoice (id::modInputWarmth, "Input Warmth Mod", { "Stock", "Classic", "Dark", "VeryDark" }, 0),
                makeBool (id::modBeef, "Beef Mod", false), makeBool (id::modTightBass, "Tight Bass Mod", false),
                makeBool (id::autogain, "Autogain", false),
                makeChoice (id::oversampling, "Oversampling", { "1x", "2x", "4x", "8x" }, 0),
                makeBool (id::spectrumViz, "Spectrum Analyzers", true),
                makeFloat (id::inputTrim, "Input Trim", -12.0f, 12.0f, 0.0f, "dB"),
                makeFloat (id::outputTrim, "Output Trim", -12.0f, 12.0f, 0.0f, "dB"));
    return layout;
}
} // namespace tubolix
