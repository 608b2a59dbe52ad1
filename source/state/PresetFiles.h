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
// Where the default folder is, without creating it.
juce::File getPresetsFolderLocation();

// Writes text into a hidden temporary file beside the target and moves it over the target only
// once it was written completely; an existing file is replaced. False leaves the target untouched.
bool writePresetFile (const juce::File& file, const juce::String& text);

// A preset file's parsed document, or, when there is none, why: a sentence the page can show as it
// stands ("cannot be read: Permission denied", "not XML: ...").
struct PresetFileReading
{
    std::unique_ptr<juce::XmlElement> document;
    juce::String problem;
};

// The file's document when it is a regular readable file of a sensible size whose text is XML the
// program can safely parse. The root is not looked at.
PresetFileReading readPresetDocument (const juce::File& file);
PresetFileReading parsePresetText (const void* data, size_t numBytes);

// The same, without the reasons.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);
std::unique_ptr<juce::XmlElement> parsePresetDocument (const void* data, size_t numBytes);
} // namespace tubolix
