#pragma once

#include <juce_core/juce_core.h>

namespace tubolix
{
// Writes the bytes into a hidden temporary file beside the target and renames it over the target
// only once every byte is written, so that a reader finds the old file or the new one, never a
// part of it. False, leaving the target untouched, when anything fails.
bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes);
} // namespace tubolix
