/*
 * Checks the parameter list that a freshly built TubolixAudioProcessor hands to hosts against a
 * fixed table of identifiers, names, ranges, defaults and labels, in table order. It also checks
 * that a choice parameter's raw value is the index of the chosen entry, and that looking up an
 * unknown identifier gives null. Each test builds its own processor, so every value read is a
 * default unless the test sets it.
 */
#include "processor/TubolixAudioProcessor.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// One row of the expected table: minimum and maximum are compared with the normalisable range's
// start and end, defaultValue with the raw value of an untouched processor, and label with
// getLabel().
struct ExpectedParameter
{
    const char* identifier;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* label;
};

// The order is the order hosts list them in: the gate's two came after the first twenty, which
// keep their places.
const ExpectedParameter expectedParameters[] {
    { "bypass", "Bypass", 0, 1, 0, "" },
    { "input_dest", "Input Destination", 0, 11, 0, "" },
    { "preamp_gain", "Preamp Gain", 0, 11, 5, "" },
    { "bass", "Bass", 0, 10, 5, "" },
    { "middle", "Middle", 0, 10, 5, "" },
    { "treble", "Treble", 0, 10, 5, "" },
    { "presence", "Presence", 0, 10, 5, "" },
    { "master_volume", "Master Volume", 0, 11, 3, "" },
    { "variac_voltage", "Variac Voltage", 0, 4, 4, "" },
    { "bias_adjust", "Bias Adjust (RV1)", 0, 100, 50, "%" },
    { "mod_gain_boost", "Gain Boost Mod", 0, 2, 0, "" },
    { "mod_plexi_mid", "Plexi Mid Mod", 0, 1, 0, "" },
    { "mod_input_warmth", "Input Warmth Mod", 0, 3, 0, "" },
    { "mod_beef", "Beef Mod", 0, 1, 0, "" },
    { "mod_tight_bass", "Tight Bass Mod", 0, 1, 0, "" },
    { "autogain", "Autogain", 0, 1, 0, "" },
    { "oversampling", "Oversampling", 0, 3, 0, "" },
    { "spectrum_viz", "Spectrum Analyzers", 0, 1, 1, "" },
    { "input_trim", "Input Trim", -12, 12, 0, "dB" },
    { "output_trim", "Output Trim", -12, 12, 0, "dB" },
    { "gate_threshold", "Gate Threshold", -80, -20, -80, "dB" },
    { "gate_release", "Gate Release", 10, 500, 100, "ms" },
};

// The size check comes first and is fatal, so the indexed loop below never reads past the table. A
// parameter inserted anywhere shifts every following row and fails at its identifier.
TEST (ParameterLayout, HostsSeeEveryParameterInOrderWithTheirDefaults)
{
    TubolixAudioProcessor processor;
    // The list is read from the processor that the state tree is attached to, in the order a host
    // enumerates it.
    const auto& parameters = processor.getParameters().processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        // Every parameter must be a ranged one; any other kind gives null here and ends the test
        // at the next line.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        // Tags every failure below with the row's identifier, since the index alone would not say
        // which parameter broke.
        SCOPED_TRACE (expected.identifier);

        EXPECT_EQ (parameter->getParameterID(), expected.identifier);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // Asks for up to 100 characters, so no expected name in the table is shortened by the
        // request.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, expected.minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, expected.maximum);
        // The default is read as a raw value in the parameter's own units, not normalised:
        // gate_release must read 100, not a 0..1 fraction.
        EXPECT_FLOAT_EQ (processor.getParameters().getRawParameterValue (expected.identifier)->load(),
                         expected.defaultValue);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
    }
}

// Each choice is set by the index of its named entry, passed through the 0..1 scale as a host
// would. The raw value must then come back as that index, not as a normalised fraction.
TEST (ParameterLayout, ChoiceRawValuesAreTheirIndices)
{
    TubolixAudioProcessor processor;
    auto& tree = processor.getParameters();

    const std::pair<const char*, juce::String> choices[] { { "input_dest", "Cabinet" },
                                                           { "oversampling", "8x" },
                                                           { "variac_voltage", "90V" },
                                                           { "mod_input_warmth", "VeryDark" } };
    for (const auto& [identifier, text] : choices)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (identifier));
        ASSERT_NE (choice, nullptr);
        const auto index = choice->choices.indexOf (text);
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
        EXPECT_FLOAT_EQ (tree.getRawParameterValue (identifier)->load(), (float) index) << identifier;
    }
    // These two pin the indices themselves: "Cabinet" must be entry 11 of input_dest and "8x"
    // entry 3 of oversampling, so reordering either choice list fails here.
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("input_dest")->load(), 11.0f);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("oversampling")->load(), 3.0f);
}

// Lookup is by exact identifier and is case-sensitive: "Preamp_Gain" differs from "preamp_gain"
// only in case and still gives null.
TEST (ParameterLayout, UnknownIdentifiersHaveNoValue)
{
    TubolixAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().getRawParameterValue ("gain"), nullptr);
    EXPECT_EQ (processor.getParameters().getRawParameterValue ("Preamp_Gain"), nullptr);
}
} // namespace
} // namespace tubolix::test
