#pragma once

#include <cstddef>

namespace tubolix
{
// The framework's XML reader follows nested elements by recursion, and expands the entities of a
// document type definition without limit. A state block or a preset file comes from outside the
// program, so its text is looked over before it is parsed: it may open at most
// kMaximumXmlElements elements and may not declare a document type. Counting every '<' that does
// not start a closing tag bounds how deep the reader can nest, whatever quotes, comments or
// malformed tags surround it. The program's own documents open about 150 elements.
inline constexpr size_t kMaximumXmlElements = 1024;

// utf8 holds numBytes of text; a zero byte ends it earlier.
bool isSafeToParse (const char* utf8, size_t numBytes) noexcept;
} // namespace tubolix
