#pragma once

#include <cstddef>

namespace tubolix
{
// The framework's XML reader is trusted with the program's own documents only. A state block or a
// preset file comes from outside, so its text is looked over before it is parsed, and refused when
// it holds anything the reader is known to mishandle:
// - more than kMaximumXmlElements opening tags: the reader nests by recursion, so this bounds the
//   depth whatever quotes, comments or malformed tags surround the tags (our documents open about
//   150 elements);
// - a document type definition: its entities expand without limit;
// - a processing instruction after the XML declaration: inside an element the reader loops forever;
// - a "&#x" character reference cut off by the end of the text: the reader steps past the end;
// - malformed UTF-8: the text pointer steps over a lead byte's continuation bytes without looking
//   at them, so a lead byte near the end carries it past the terminator (the framework's own
//   validity check does not look at continuation bytes either).
inline constexpr size_t kMaximumXmlElements = 1024;

// utf8 holds numBytes of text; a zero byte ends it earlier.
bool isSafeToParse (const char* utf8, size_t numBytes) noexcept;
} // namespace tubolix
