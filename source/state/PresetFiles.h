#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tubolix
{
// User preset files: ".tbxpreset", the preset document as UTF-8 text with CR LF line ends, kept by
// default in "Tubolix/Presets" under the user's application-data folder.
inline constexpr auto kPresetFileExtension = ".tbxpreset";

// The default folder, created with any missing parent when it is not there.
juce::File getPresetsFolder();
juce::File getPresetsFolder (const juce::File& applicationDataFolder);

// Writes text into a hidden temporary file beside the target and moves it over the target only
// once it was written completely; an existing file is replaced. False leaves the target untouched.
bool writePresetFile (const juce::File& file, const juce::String& text);

// The parsed document of a preset file, or nothing when the file is not a regular readable file of
// a sensible size, or its text is not XML the program can safely parse.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

// The parsing half of readPresetFile, for text already in memory.
std::unique_ptr<juce::XmlElement> parsePresetDocument (const void* data, size_t numBytes);
} // namespace tubolix
