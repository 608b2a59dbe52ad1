/*
 * Maps a save dialog's choice to a preset file, and a preset file to the name the page shows, both
 * by way of kPresetFileExtension.
 */
#include "editor/PresetNaming.h"

#include "state/PresetFiles.h"

namespace tubolix
{
juce::File presetFileForSaving (const juce::File& chosen)
{
    // The extension is replaced when it differs, so "Lead.txt" becomes "Lead.tbxpreset" and "Lead"
    // gains the extension.
    return chosen.hasFileExtension (kPresetFileExtension) ? chosen : chosen.withFileExtension (kPresetFileExtension);
}

juce::String presetNameOf (const juce::File& presetFile)
{
    return presetFile.getFileNameWithoutExtension();
}
} // namespace tubolix
