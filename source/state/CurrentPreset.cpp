/*
 * Tracks which factory or user preset plays and takes a reference of the parameters that preset
 * names, plus the routing cables; isModified compares the live values against that reference. The
 * preset's identity and reference go into a saved state element and come back without touching the
 * sound. The program number keeps the last factory index across user presets and forget.
 */
#include "state/CurrentPreset.h"

#include "parameters/ParameterValues.h"
#include "state/DocumentValues.h"

#include <cmath>

namespace tubolix
{
namespace
{
constexpr auto kNoPresetName = "\xe2\x80\x94"; // an em dash

// Far below any step a control or the host can make, far above float rounding in the conversions.
constexpr float kSameValueTolerance = 1.0e-4f;

bool isComparedParameter (const ParameterSpec& parameter)
{
    // Compares addresses against Parameters::bypass and Parameters::spectrumViz, so these two are
    // left out of every reference.
    return &parameter != &Parameters::bypass && &parameter != &Parameters::spectrumViz;
}
} // namespace

const char* CurrentPreset::kindName (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::factory:
            return "factory";
        case Kind::user:
            return "user";
        case Kind::none:
            break;
    }
    return "none";
}

CurrentPreset::CurrentPreset (juce::AudioProcessorValueTreeState& parameterState, RoutingMatrix& routingMatrix)
    : parameters (parameterState)
    , routing (routingMatrix)
{
}

void CurrentPreset::factoryPresetApplied (int index, const juce::String& name, const PresetSound& sound)
{
    kind = Kind::factory;
    factoryIndex = index;
    factoryName = name;
    file = juce::File();
    // program is set only here and in restoreFrom, so user presets and forget leave the host's
    // last factory program in place.
    program = index;
    takeReference (sound);
}

void CurrentPreset::userPresetApplied (const juce::File& presetFile, const PresetSound& sound)
{
    kind = Kind::user;
    factoryIndex = -1;
    file = presetFile;
    takeReference (sound);
}

void CurrentPreset::userPresetSaved (const juce::File& presetFile)
{
    // Any value marks a parameter as named, so filling every slot makes takeReference read back
    // all compared parameters.
    PresetSound everything;
    for (size_t position = 0; position < Parameters::all.size(); ++position)
        everything.values[position] = 0.0f;
    userPresetApplied (presetFile, everything);
}

void CurrentPreset::userPresetRenamed (const juce::File& newFile)
{
    if (kind == Kind::user)
        file = newFile;
}

void CurrentPreset::forget()
{
    kind = Kind::none;
    factoryIndex = -1;
    file = juce::File();
}

// Only which parameters the sound names matters: their values are read back from the processor,
// as the parameters' own conversions left them.
void CurrentPreset::takeReference (const PresetSound& sound)
{
    // Clearing first leaves the parameters the sound does not name empty, so isModified never
    // looks at them.
    reference = {};
    for (size_t position = 0; position < Parameters::all.size(); ++position)
    {
        const auto& parameter = *Parameters::all[position];
        if (sound.values[position].has_value() && isComparedParameter (parameter))
            reference.values[position] = valueOf (rawParameter (parameters, parameter));
    }
    reference.cables = routing.getConnections();
}

juce::String CurrentPreset::getName() const
{
    switch (kind)
    {
        case Kind::factory:
            return factoryName;
        case Kind::user:
            return file.getFileNameWithoutExtension();
        case Kind::none:
            break;
    }
    return juce::String::fromUTF8 (kNoPresetName);
}

bool CurrentPreset::isModified() const
{
    if (kind == Kind::none)
        return false;
    for (size_t position = 0; position < Parameters::all.size(); ++position)
    {
        const auto& expected = reference.values[position];
        const auto now = valueOf (rawParameter (parameters, *Parameters::all[position]));
        // A difference of at most 1e-4 counts as the same value, so float rounding in the
        // conversions never sets the mark.
        if (expected.has_value() && std::abs (now - *expected) > kSameValueTolerance)
            return true;
    }
    // Cables count only when the reference holds them; a reference without cables compares
    // parameters alone.
    return reference.cables.has_value() && routing.getConnections() != *reference.cables;
}

void CurrentPreset::writeTo (juce::XmlElement& stateRoot) const
{
    auto* element = stateRoot.createNewChildElement (kStateTag);
    element->setAttribute ("kind", kindName (kind));
    element->setAttribute ("program", program);
    if (kind == Kind::factory)
    {
        element->setAttribute ("factoryIndex", factoryIndex);
        element->setAttribute ("name", factoryName);
    }
    if (kind == Kind::user)
        element->setAttribute ("file", file.getFullPathName());
    if (kind != Kind::none)
        appendSound (reference, *element);
}

void CurrentPreset::restoreFrom (const juce::XmlElement* element)
{
    forget();
    // Reset before the null check, so a state without the element plays program 0 and names no
    // preset.
    program = 0;
    if (element == nullptr)
        return;

    // A negative saved program is clamped to 0, and a missing one reads as 0.
    program = juce::jmax (0, readInteger (*element, "program", 0));
    const auto kindText = element->getStringAttribute ("kind");
    const auto path = element->getStringAttribute ("file");
    if (kindText == "factory")
    {
        kind = Kind::factory;
        factoryIndex = readInteger (*element, "factoryIndex", -1);
        factoryName = element->getStringAttribute ("name");
    }
    else if (kindText == "user" && juce::File::isAbsolutePath (path))
    {
        kind = Kind::user;
        file = juce::File (path);
    }
    else
        return;

    // The reference comes from the saved element, not from the processor; bypass and the spectrum
    // switch are then dropped in case the element holds them.
    reference = soundIn (*element);
    for (size_t position = 0; position < Parameters::all.size(); ++position)
        if (! isComparedParameter (*Parameters::all[position]))
            reference.values[position].reset();
}
} // namespace tubolix
