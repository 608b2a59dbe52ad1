/*
 * Checks a typed preset name against file-name rules and turns a valid one into its file in a
 * folder. The first failing rule gives the message, and presetFileNamed expects a name that has
 * already passed the check.
 */
#include "state/PresetNames.h"

#include "state/PresetFiles.h"

namespace tubolix
{
namespace
{
// The longest file name Linux file systems take, in bytes.
constexpr int kMaximumFileNameBytes = 255;
} // namespace

juce::String problemWithPresetName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "The name is empty.";
    // This is checked before the leading-dot rule, so "." or ".." gets this message rather than
    // the dot one.
    if (name.containsOnly ("."))
        return "A name cannot be only dots.";
    if (name.startsWithChar ('.'))
        return "A name cannot start with a dot.";
    if (name.containsAnyOf ("/\\"))
        return "A name cannot contain / or \\.";
    // Each character is a code point; everything below 0x20 and DEL (0x7f) is refused.
    for (const auto character : name)
        if (character < 0x20 || character == 0x7f)
            return "A name cannot contain control characters.";
    // The limit counts UTF-8 bytes of the name with the extension after it, not characters, so a
    // name of two-byte characters reaches it at about half as many characters.
    if ((int) (name + kPresetFileExtension).getNumBytesAsUTF8() > kMaximumFileNameBytes)
        return "The name is too long.";
    return {};
}

juce::File presetFileNamed (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (name + kPresetFileExtension);
}
} // namespace tubolix
