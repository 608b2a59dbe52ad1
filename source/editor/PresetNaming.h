#pragma once

#include <juce_core/juce_core.h>

namespace tubolix
{
// What the save dialog's choice becomes: the name as typed when it already ends in ".tbxpreset"
// (in any letter case), otherwise with its extension, if any, replaced by ".tbxpreset".
juce::File presetFileForSaving (const juce::File& chosen);

// The name the page shows for a preset file: its file name without the extension.
juce::String presetNameOf (const juce::File& presetFile);
} // namespace tubolix
