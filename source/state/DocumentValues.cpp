/*
 * Reads values out of a saved state's XML leniently: missing or malformed attributes fall back to
 * defaults instead of failing. Integers are parsed by hand with saturation, and connection
 * elements rebuild the routing cells.
 */
#include "state/DocumentValues.h"

#include "parameters/NumberText.h"

#include <cmath>
#include <limits>

namespace tubolix
{
const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const char* tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName() == tag) // XML names are case-sensitive
            return child;
    return nullptr;
}

int readInteger (const juce::XmlElement& element, const char* name, int whenMissing)
{
    if (! element.hasAttribute (name))
        return whenMissing;

    // Leading whitespace and one minus sign are skipped, and the digits stop at the first
    // non-digit, so "12ab" reads 12 and "ab" reads 0.
    auto text = element.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    const auto negative = *text == '-';
    if (negative)
        ++text;

    // Capping the magnitude at INT_MAX + 1 keeps long digit strings from overflowing int64 and
    // still lets "-2147483648" reach INT_MIN; "99999999999" becomes INT_MAX.
    constexpr auto limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
        magnitude = juce::jmin (limit, magnitude * 10 + (c - '0'));

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -magnitude : magnitude);
}

std::optional<double> parameterValueIn (const juce::String& text)
{
    const auto number = readNumberPrefix (text.trimStart().toStdString());
    // Finiteness is tested on the value narrowed to float, so a NaN or infinity returns nothing.
    if (! number.has_value() || ! std::isfinite ((float) number->value))
        return {};
    return number->value;
}

RoutingMatrix::Cells cablesIn (const juce::XmlElement& routingElement)
{
    RoutingMatrix::Cells cells {};
    for (const auto* connection : routingElement.getChildIterator())
    {
        if (connection->getTagName() != kConnectionTag)
            continue;
        const auto source = readInteger (*connection, "src", -1);
        const auto destination = readInteger (*connection, "dst", -1);
        const auto enabled = readInteger (*connection, "enabled", 0);
        // A missing src or dst reads as -1, and a missing or zero enabled sets no cell; a repeated
        // connection sets the same cell again.
        if (isNodeIndex (source) && isNodeIndex (destination) && enabled != 0)
            cells[(size_t) source][(size_t) destination] = true;
    }
    return cells;
}
} // namespace tubolix
