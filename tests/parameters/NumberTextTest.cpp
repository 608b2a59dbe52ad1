/*
 * Checks that readNumberPrefix returns a finite number at the start of the text, with its value
 * and the count of characters it spans, and returns no value otherwise. Each failed expectation
 * prints the input text.
 */
#include "parameters/NumberText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tubolix::test
{
namespace
{
struct PrefixCase
{
    std::string_view text;
    double value;
    std::size_t length;
};

TEST (NumberText, ReadsTheNumberAtTheStartAndHowFarItGoes)
{
    // Only the longest valid prefix counts: "7e" and "1-2" stop after the first digit, and "0x10"
    // reads just the leading 0.
    const PrefixCase cases[] {
        { "2.5", 2.5, 3 },     { "-12", -12.0, 3 }, { "+3", 3.0, 2 },
        { "1e-3", 0.001, 4 },  { ".5", 0.5, 2 },    { "3.900000095367432", 3.900000095367432, 17 },
        { "5abc", 5.0, 1 },    { "1-2", 1.0, 1 },   { "7e", 7.0, 1 },
        { "1e308", 1e308, 5 }, { "0x10", 0.0, 1 },  { "-0.0", 0.0, 4 },
    };
    for (const auto& c : cases)
    {
        const auto number = readNumberPrefix (c.text);
        // ASSERT leaves the test when no value comes back, so the dereferences below never reach
        // an empty optional.
        ASSERT_TRUE (number.has_value()) << c.text;
        EXPECT_EQ (number->value, c.value) << c.text;
        EXPECT_EQ (number->length, c.length) << c.text;
    }
}

TEST (NumberText, RefusesTextWithoutAFiniteNumberInFront)
{
    // Exponents of 2^32 - 1 and 2^32 + 1: a reader that wraps them in an int makes 0.5 and 50.
    for (const std::string_view text : { "", "loud", " 5", "+", "-", "+-5", "++5", "inf", "-inf", "nan", "infinity",
                                         "1e400", "-1e400", "5e4294967295", "5e4294967297" })
        EXPECT_FALSE (readNumberPrefix (text).has_value()) << "'" << text << "'";
}
} // namespace
} // namespace tubolix::test
