#include "state/PresetFiles.h"

#include "state/FileChecks.h"
#include "state/FileWriting.h"
#include "state/XmlSafety.h"

#include <cstring>

namespace tubolix
{
namespace
{
// A preset is a few kilobytes; anything far larger is not one, and is not read into memory whole.
constexpr juce::int64 kMaximumPresetFileSize = 1 << 20;
} // namespace

juce::File getPresetsFolder()
{
    return getPresetsFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File getPresetsFolderLocation()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tubolix")
        .getChildFile ("Presets");
}

juce::File getPresetsFolder (const juce::File& applicationDataFolder)
{
    const auto folder = applicationDataFolder.getChildFile ("Tubolix").getChildFile ("Presets");
    if (! folder.isDirectory())
        folder.createDirectory(); // makes the missing parents too
    return folder;
}

bool writePresetFile (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    if (! bytes.writeText (text, false, false, "\r\n"))
        return false;
    return replaceFileContents (file, bytes.getData(), bytes.getDataSize());
}

PresetFileReading readPresetDocument (const juce::File& file)
{
    if (! file.exists())
        return { {}, "the file is gone" };
    if (! isRegularFile (file))
        return { {}, "not a regular file" };

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return { {}, "cannot be read: " + stream.getStatus().getErrorMessage() };

    juce::MemoryBlock content;
    stream.readIntoMemoryBlock (content, kMaximumPresetFileSize + 1);
    if (stream.getStatus().failed())
        return { {}, "cannot be read: " + stream.getStatus().getErrorMessage() };
    if ((juce::int64) content.getSize() > kMaximumPresetFileSize)
        return { {}, "too large for a preset (over " + juce::String (kMaximumPresetFileSize / 1024) + " KiB)" };
    if (content.isEmpty())
        return { {}, "the file is empty" };
    return parsePresetText (content.getData(), content.getSize());
}

PresetFileReading parsePresetText (const void* data, size_t numBytes)
{
    // Zero bytes after the end stop the text decoder from reading past it in a truncated sequence.
    juce::MemoryBlock padded (data, numBytes);
    padded.append ("\0\0\0\0", 4);

    // As File::loadFileAsString reads it: UTF-8, or UTF-16 when a byte-order mark says so.
    const auto text = juce::String::createStringFromData (padded.getData(), (int) numBytes);
    // Every byte up to the terminator is looked over: getNumBytesAsUTF8() would stop at the first
    // lead byte whose own bits are zero (the decoder reads it as the end), while the parser steps
    // on past it.
    const auto* utf8 = text.toRawUTF8();
    if (! isSafeToParse (utf8, std::strlen (utf8)))
        return { {},
                 "not a preset: malformed text (not UTF-8, too deeply nested, or with a document type "
                 "definition or processing instruction)" };

    juce::XmlDocument parser (text);
    auto document = parser.getDocumentElement();
    if (document == nullptr)
    {
        const auto error = parser.getLastParseError();
        return { {}, "not XML: " + (error.isNotEmpty() ? error : juce::String ("no element in the text")) };
    }
    return { std::move (document), {} };
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    return readPresetDocument (file).document;
}

std::unique_ptr<juce::XmlElement> parsePresetDocument (const void* data, size_t numBytes)
{
    return parsePresetText (data, numBytes).document;
}
} // namespace tubolix
