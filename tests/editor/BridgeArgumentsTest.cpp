/*
 * Checks integerArgument and flagArgument against tables of juce::var inputs, and prints any input
 * that fails as JSON.
 */
#include "editor/BridgeArguments.h"

#include <gtest/gtest.h>

#include <limits>

namespace tubolix::test
{
// Fractions drop toward zero (2.9 gives 2, -2.9 gives -2). Values past the int range clamp to its
// limits rather than wrapping: 4294967297 is 2^32 + 1. NaN, void, arrays and non-numeric strings
// give 0.
TEST (BridgeArguments, NumbersAreTruncatedTowardZeroAndSaturate)
{
    const std::pair<juce::var, int> cases[] = {
        { 7, 7 },
        { -4, -4 },
        { 2.9, 2 },
        { -2.9, -2 },
        { juce::int64 (5), 5 },
        { juce::int64 (4294967297), std::numeric_limits<int>::max() }, // would wrap to 1
        { juce::int64 (-4294967297), std::numeric_limits<int>::min() },
        { 1.0e300, std::numeric_limits<int>::max() },
        { -1.0e300, std::numeric_limits<int>::min() },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max() },
        { "12", 12 },
        { "abc", 0 },
        { true, 1 },
        { juce::var(), 0 },
        { juce::Array<juce::var> { 3 }, 0 },
    };

    for (const auto& [argument, expected] : cases)
        EXPECT_EQ (integerArgument (argument), expected) << juce::JSON::toString (argument, true);
}

TEST (BridgeArguments, FlagsFollowTheConnectedTable)
{
    const std::pair<juce::var, bool> cases[] = {
        { true, true },         { false, false }, { 1, true },      { 0, false },      { -3, true },   { 0.5, false },
        { 1.5, true },          { "true", true }, { "yes", false }, { "True", false }, { "1", false }, { "", false },
        { juce::var(), false },
    };

    for (const auto& [argument, expected] : cases)
        EXPECT_EQ (flagArgument (argument), expected) << juce::JSON::toString (argument, true);
}
} // namespace tubolix::test
