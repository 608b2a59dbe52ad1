/*
 * Reads values that arrive from the page as integers and flags. Doubles and 64-bit integers pass
 * through a saturating truncation before any narrowing cast, and every other kind goes through
 * juce::var's own conversion.
 */
#include "editor/BridgeArguments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tubolix
{
int integerArgument (const juce::var& value) noexcept
{
    if (value.isDouble() || value.isInt64())
    {
        const auto number = static_cast<double> (value);
        // NaN needs its own case: std::clamp hands NaN back unchanged, and casting it to int is
        // undefined.
        if (std::isnan (number))
            return 0;

        constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
        // The clamp is done in double before the cast, so 3e10 becomes INT_MAX and -inf becomes
        // INT_MIN instead of an undefined conversion.
        return static_cast<int> (std::clamp (std::trunc (number), lowest, highest));
    }

    return static_cast<int> (value);
}

bool flagArgument (const juce::var& value)
{
    if (value.isBool())
        return static_cast<bool> (value);
    if (value.isInt() || value.isInt64() || value.isDouble())
        return integerArgument (value) != 0;
    return value.toString() == "true";
}
} // namespace tubolix
