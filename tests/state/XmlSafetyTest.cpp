/*
 * Checks that isSafeToParse passes only text whose bytes are strictly well-formed UTF-8. Each byte
 * sequence is placed inside an attribute value, so the encoding alone decides.
 */
#include "state/XmlSafety.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tubolix::test
{
namespace
{
bool isSafe (const std::string& text)
{
    return isSafeToParse (text.data(), text.size());
}

std::string inAttribute (const std::string& bytes)
{
    return "<Parameters note=\"" + bytes + "\"/>";
}
} // namespace

// The reader steps over a lead byte's continuation bytes without checking them, so only text that
// is UTF-8 in the strict sense may reach it.
TEST (XmlSafety, OnlyWellFormedUtf8IsParsed)
{
    // Covers the one- to four-byte forms and the edges that must pass: U+10FFFF and the code point
    // just below the surrogate block.
    const std::vector<std::pair<const char*, std::string>> wellFormed {
        { "ASCII", "abc" },
        { "two bytes", "\xc3\xa9" },
        { "three bytes", "\xe2\x82\xac" },
        { "four bytes", "\xf0\x9d\x84\x9e" },
        { "last code point", "\xf4\x8f\xbf\xbf" },
        { "just below the surrogates", "\xed\x9f\xbf" },
    };
    for (const auto& [what, bytes] : wellFormed)
        EXPECT_TRUE (isSafe (inAttribute (bytes))) << what;

    // Each entry breaks one rule: a byte that cannot start a sequence, a lead byte without its
    // continuations, a value in more bytes than needed, a surrogate, or a code point past
    // U+10FFFF.
    const std::vector<std::pair<const char*, std::string>> malformed {
        { "lone continuation byte", "\x80" },
        { "lead byte before a quote", "\xe9\"" },
        { "lead bytes without continuations", "\xe6\xe6\xe6\xe6" },
        { "overlong two bytes", "\xc0\xaf" },
        { "overlong three bytes", "\xe0\x80\xaf" },
        { "overlong four bytes", "\xf0\x80\x80\xaf" },
        { "surrogate", "\xed\xa0\x80" },
        { "above U+10FFFF", "\xf4\x90\x80\x80" },
        { "no such lead byte", "\xf8\x88\x80\x80\x80" },
        { "third byte not a continuation", "\xe2\x82x" },
    };
    for (const auto& [what, bytes] : malformed)
        EXPECT_FALSE (isSafe (inAttribute (bytes))) << what;

    EXPECT_FALSE (isSafe ("<a>\xe2\x82")) << "sequence cut off by the end of the text";
    // The explicit length keeps the zero byte in the string; the 0xff after it is never examined,
    // so the text passes.
    EXPECT_TRUE (isSafe (std::string ("<a/>\0\xff", 6))) << "a zero byte ends the text";
}
} // namespace tubolix::test
