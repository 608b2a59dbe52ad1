#pragma once

#include <juce_core/juce_core.h>

namespace tubolix
{
// How the native functions read what the page passes them. The page is outside input: any value
// may arrive where a number or a flag is expected.

// A number read as an integer, a fraction truncated toward zero. Values beyond the int range
// saturate rather than wrap, so a huge number cannot come back as a small valid index; text is
// read as its leading integer and anything else as 0.
int integerArgument (const juce::var& value) noexcept;

// A flag: a boolean as itself, a number as its integer value not being 0, anything else as
// whether its text is exactly "true".
bool flagArgument (const juce::var& value);
} // namespace tubolix
