#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/PresetSound.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix
{
// Which preset plays, and whether the sound has moved away from it. The reference is what the
// controls and cables were right after the preset was applied (or saved), so moving a control back
// to where the preset left it clears the mark: values are compared, not gestures counted.
//
// Compared: the parameters the preset sets, the input destination among them, and the whole
// patchbay. Bypass and the spectrum display's switch are not part of a sound and never mark it.
//
// The host's program number follows too: the factory preset chosen last (by the page, the host's
// menu or a restored session), kept when a user preset or nothing plays, so that a host that
// selects the program it was last told about changes nothing.
//
// Message thread.
class CurrentPreset
{
public:
    enum class Kind
    {
        none,
        factory,
        user
    };

    CurrentPreset (juce::AudioProcessorValueTreeState& parameters, RoutingMatrix& routing);

    // The preset that now plays, taking the processor's present controls and cables as its reference.
    void factoryPresetApplied (int factoryIndex, const juce::String& name, const PresetSound& sound);
    void userPresetApplied (const juce::File& file, const PresetSound& sound);
    // The whole sound was just written to this file (so every compared parameter counts).
    void userPresetSaved (const juce::File& file);
    // The file of the playing user preset has a new name; nothing else changes.
    void userPresetRenamed (const juce::File& newFile);
    // Nothing named plays any more; the sound stays as it is.
    void forget();

    Kind getKind() const noexcept { return kind; }
    // The factory preset's name, the user preset's file name without extension, or "—".
    juce::String getName() const;
    int getFactoryIndex() const noexcept { return kind == Kind::factory ? factoryIndex : -1; }
    const juce::File& getFile() const noexcept { return file; }
    bool isModified() const;
    int getProgram() const noexcept { return program; }

    // In a saved state, and back, without applying anything: the restored session plays as saved
    // and keeps its name, mark and program number. A state without the element restores "—".
    void writeTo (juce::XmlElement& stateRoot) const;
    void restoreFrom (const juce::XmlElement* element);

    static constexpr auto kStateTag = "CurrentPreset";
    // "none", "factory" or "user", as saved states and the page's answers spell the kinds.
    static const char* kindName (Kind kind) noexcept;

private:
    void takeReference (const PresetSound& sound);

    juce::AudioProcessorValueTreeState& parameters;
    RoutingMatrix& routing;
    Kind kind = Kind::none;
    juce::String factoryName;
    int factoryIndex = -1;
    juce::File file;
    PresetSound reference;
    int program = 0;
};
} // namespace tubolix
