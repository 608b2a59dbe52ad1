#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tubolix
{
// A finite decimal number at the start of some text, as people and JUCE write one: an optional sign,
// digits with or without a point, an optional exponent ("-2.5", "+3", "1e-3").
struct NumberPrefix
{
    double value = 0.0;
    std::size_t length = 0; // the characters the number took
};

// Nothing when the text starts with no such number, or with one that no double holds ("inf",
// "nan", "1e400"). Outside text is read here rather than by JUCE's String::getDoubleValue, which
// keeps the exponent in an int that wraps: "5e4294967297" would read as 50.
std::optional<NumberPrefix> readNumberPrefix (std::string_view text) noexcept;
} // namespace tubolix
