/*
 * Scans outside text before it reaches the XML reader. It first checks the UTF-8 encoding up to
 * the first zero byte. It then walks the text once, refusing a cut-off hex character reference, a
 * processing instruction anywhere but the very start, a DOCTYPE, or too many opening tags. Closing
 * tags are skipped, so they never count toward the limit.
 */
#include "state/XmlSafety.h"

#include <cctype>

namespace tubolix
{
namespace
{
bool startsWithIgnoringCase (const char* text, size_t remaining, const char* keyword) noexcept
{
    // The text is uppercased and the keyword is not, so every keyword passed in must be uppercase;
    // running out of text first fails.
    for (size_t i = 0; keyword[i] != 0; ++i)
        if (i >= remaining || std::toupper ((unsigned char) text[i]) != keyword[i])
            return false;
    return true;
}

// "&#x" followed by hex digits up to the end of the text, with no ';' to close it.
bool isCutOffHexReference (const char* text, size_t remaining) noexcept
{
    if (! startsWithIgnoringCase (text, remaining, "&#X"))
        return false;
    size_t i = 3;
    while (i < remaining && text[i] != 0 && std::isxdigit ((unsigned char) text[i]))
        ++i;
    // True only when the hex digits run to the end or to a zero byte: "&#x4" at the end is
    // refused, "&#x4;" is not.
    return i >= remaining || text[i] == 0;
}

// UTF-8 as RFC 3629 defines it: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, and every sequence complete.
bool isWellFormedUtf8 (const unsigned char* text, size_t length) noexcept
{
    for (size_t i = 0; i < length;)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t continuations = 0;
        unsigned char secondLow = 0x80, secondHigh = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;
            // After E0 the second byte must be A0 to BF, which rules out overlong forms; after ED
            // it must be at most 9F, which rules out surrogates.
            secondLow = lead == 0xe0 ? 0xa0 : 0x80;
            secondHigh = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;
            secondLow = lead == 0xf0 ? 0x90 : 0x80;
            secondHigh = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        // "length - i <= continuations" catches a sequence cut off by the end; only the second
        // byte has a narrowed range.
        if (length - i <= continuations || text[i + 1] < secondLow || text[i + 1] > secondHigh)
            return false;
        for (size_t k = 2; k <= continuations; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += continuations + 1;
    }
    return true;
}
} // namespace

bool isSafeToParse (const char* utf8, size_t numBytes) noexcept
{
    if (utf8 == nullptr)
        return false;

    size_t length = 0;
    while (length < numBytes && utf8[length] != 0)
        ++length;

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (utf8), length))
        return false;

    size_t start = 0;
    // Leading whitespace is skipped so that an XML declaration after it still counts as the start.
    while (start < length && std::isspace ((unsigned char) utf8[start]))
        ++start;

    size_t openings = 0;
    for (size_t i = start; i < length; ++i)
    {
        const auto* here = utf8 + i;
        const auto remaining = length - i;

        if (*here == '&' && isCutOffHexReference (here, remaining))
            return false;
        if (*here != '<' || (remaining > 1 && here[1] == '/'))
            continue;
        if (remaining > 1 && here[1] == '?' && i != start)
            return false;
        if (startsWithIgnoringCase (here, remaining, "<!DOCTYPE") || ++openings > kMaximumXmlElements)
            return false;
    }
    return true;
}
} // namespace tubolix
