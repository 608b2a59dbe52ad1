#include "state/XmlSafety.h"

#include <cctype>

namespace tubolix
{
namespace
{
bool startsWithIgnoringCase (const char* text, size_t remaining, const char* keyword) noexcept
{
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
    return i >= remaining || text[i] == 0;
}
} // namespace

bool isSafeToParse (const char* utf8, size_t numBytes) noexcept
{
    if (utf8 == nullptr)
        return false;

    size_t length = 0;
    while (length < numBytes && utf8[length] != 0)
        ++length;

    size_t start = 0;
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
