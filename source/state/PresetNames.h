#pragma once

#include <juce_core/juce_core.h>

namespace tubolix
{
// Why a name typed for a preset cannot become its file name, or an empty text when it can. A
// name is refused when it is empty (white space alone counts as empty), only dots, starts with a
// dot (the list leaves hidden files out), holds a path separator ("/" or "\") or a control
// character, or is too long for a file name with the ".tbxpreset" after it.
juce::String problemWithPresetName (const juce::String& name);

// The file a valid name takes in a folder.
juce::File presetFileNamed (const juce::File& folder, const juce::String& name);
} // namespace tubolix
