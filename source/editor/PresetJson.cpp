#include "editor/PresetJson.h"

namespace tubolix::PresetJson
{
namespace
{
juce::String asciiJson (const juce::var& value)
{
    // No spacing keeps the answer on one line, with no whitespace between tokens.
    return juce::JSON::toString (value, juce::JSON::FormatOptions {}
                                            .withEncoding (juce::JSON::Encoding::ascii)
                                            .withSpacing (juce::JSON::Spacing::none));
}
} // namespace

juce::String list (const PresetLibrary& library)
{
    juce::Array<juce::var> entries;
    for (const auto& entry : library.entries())
    {
        // The var takes shared ownership of the reference-counted object, so the object is
        // released together with the array.
        auto* object = new juce::DynamicObject();
        object->setProperty ("index", entry.index);
        object->setProperty ("name", entry.name);
        object->setProperty ("group", entry.group);
        // Only the factory kind is written as "factory"; every other kind is written as "user".
        object->setProperty ("kind", entry.kind == PresetEntry::Kind::factory ? "factory" : "user");
        object->setProperty ("selectable", entry.isSelectable());
        object->setProperty ("reason", entry.problem);
        entries.add (juce::var (object));
    }
    return asciiJson (entries);
}

juce::String current (const Presets& presets)
{
    const auto& playing = presets.getCurrent();
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", playing.getName());
    object->setProperty ("kind", CurrentPreset::kindName (playing.getKind()));
    // -1 when currentEntryIndex holds no value, that is when the last listed list does not hold
    // the playing preset.
    object->setProperty ("index", presets.currentEntryIndex().value_or (-1));
    object->setProperty ("modified", playing.isModified());
    return asciiJson (juce::var (object));
}

juce::String outcome (const PresetOutcome& result, bool withHints)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("ok", result.done);
    // A failure carries reason and exists. A success carries the three hints only when withHints
    // is set; otherwise the answer is just {"ok":true}.
    if (! result.done)
    {
        object->setProperty ("reason", result.problem);
        object->setProperty ("exists", result.nameTaken);
    }
    else if (withHints)
    {
        object->setProperty ("expandCircuitPanel", result.hints.expandCircuitPanel);
        object->setProperty ("expandPatchbayPanel", result.hints.expandPatchbayPanel);
        object->setProperty ("inputDest", result.hints.inputDest);
    }
    return asciiJson (juce::var (object));
}
} // namespace tubolix::PresetJson
