#pragma once

#include "circuit/RoutingMatrix.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tubolix
{
// Readers for the values inside a state or preset document, which come from outside and are taken
// only when they hold what they claim.

inline constexpr auto kRoutingTag = "Routing";
inline constexpr auto kConnectionTag = "Connection";
inline constexpr auto kIRLoaderTag = "IRLoader";

const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const char* tag);

// Reads an integer as XmlElement::getIntAttribute does (leading white space, an optional minus
// sign, decimal digits; anything else ends the number, so text reads as 0), except that a number
// too large for an int saturates instead of wrapping into a small one.
int readInteger (const juce::XmlElement& element, const char* name, int whenMissing);

// A parameter value's text as the number it starts with (after any white space; anything after
// the number is ignored, as JUCE reads it), or nothing when it starts with no number a float can
// hold. JUCE's own reader would take text without a number as 0.
std::optional<double> parameterValueIn (const juce::String& text);

// The cables a "Routing" element lists: every "Connection" with both ends on the patchbay and
// "enabled" other than 0.
RoutingMatrix::Cells cablesIn (const juce::XmlElement& routingElement);
} // namespace tubolix
