#include "state/XmlSafety.h"

#include <cctype>

namespace tubolix
{
namespace
{
bool declaresDocumentType (const char* text, size_t remaining) noexcept
{
    constexpr char keyword[] = "<!DOCTYPE";
    for (size_t i = 0; i + 1 < sizeof (keyword); ++i)
        if (i >= remaining || std::toupper ((unsigned char) text[i]) != keyword[i])
            return false;
    return true;
}
} // namespace

bool isSafeToParse (const char* utf8, size_t numBytes) noexcept
{
    if (utf8 == nullptr)
        return false;

    size_t openings = 0;
    for (size_t i = 0; i < numBytes && utf8[i] != 0; ++i)
    {
        if (utf8[i] != '<' || (i + 1 < numBytes && utf8[i + 1] == '/'))
            continue;
        if (declaresDocumentType (utf8 + i, numBytes - i) || ++openings > kMaximumXmlElements)
            return false;
    }
    return true;
}
} // namespace tubolix
