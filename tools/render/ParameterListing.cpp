/*
 * Describes the processor's parameters for --list-parameters as a tab-separated table or a JSON
 * array with one object per line. describe turns each ranged parameter into a flat
 * ParameterDescription in plain units, classifying it as choice, switch or float; textLine and
 * jsonObject then format that one description. Parameters that are not RangedAudioParameter
 * objects are left out of both forms. Whole numbers appear in JSON as integers, and other values
 * go through the same six-digit text the table uses.
 */
#include "ParameterListing.h"

namespace tubolix::render
{
namespace
{
// A parameter's listing in plain units: step 0 means continuous, kind is "choice", "switch" or
// "float", and choices holds value names only for the first two kinds.
struct ParameterDescription
{
    juce::String identifier;
    juce::String name;
    juce::String unit;
    juce::String kind;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
    float defaultValue = 0.0f;
    juce::StringArray choices;
};

ParameterDescription describe (const juce::RangedAudioParameter& parameter)
{
    ParameterDescription description;
    description.identifier = parameter.getParameterID();
    // The name is asked for with up to 1024 characters, so hosts' shortened names do not apply.
    description.name = parameter.getName (1024);
    description.unit = parameter.getLabel();

    const auto& range = parameter.getNormalisableRange();
    description.minimum = range.start;
    description.maximum = range.end;
    description.step = range.interval;
    // The default is stored normalised; converting it gives the plain value, so a 0..10 linear
    // range with normalised default 0.5 lists 5.
    description.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    // Switches list their values as "off" and "on", matching indices 0 and 1 that --set takes.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        description.kind = "choice";
        description.choices = choice->choices;
    }
    else if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        description.kind = "switch";
        description.choices = { "off", "on" };
    }
    else
    {
        description.kind = "float";
    }
    // Choices and switches take whole indices, whatever interval their range carries.
    if (description.choices.size() > 0)
        description.step = 1.0f;
    return description;
}

// Six significant digits, as a person writes the value: 0.1 rather than 0.100000001490116.
juce::String numberText (float value)
{
    return juce::String (value);
}

// Whole values become JSON integers, so 2.0 prints as 2; others pass through the six-digit text,
// so 0.1f prints as 0.1.
juce::var numberValue (float value)
{
    if (juce::exactlyEqual (value, std::round (value)))
        return juce::roundToInt (value);
    return numberText (value).getDoubleValue();
}

// Columns follow the header order; a step of 0 prints "continuous", and the choice names are
// joined with '|'.
juce::String textLine (const ParameterDescription& description)
{
    return juce::StringArray { description.identifier,
                               description.name,
                               description.unit,
                               numberText (description.minimum) + ".." + numberText (description.maximum),
                               description.step > 0.0f ? numberText (description.step) : juce::String ("continuous"),
                               numberText (description.defaultValue),
                               description.choices.joinIntoString ("|") }
        .joinIntoString ("\t");
}

// The object is released into a var, which takes over its lifetime; choices is always present, as
// an empty array for floats.
juce::var jsonObject (const ParameterDescription& description)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("id", description.identifier);
    object->setProperty ("name", description.name);
    object->setProperty ("unit", description.unit);
    object->setProperty ("kind", description.kind);
    object->setProperty ("min", numberValue (description.minimum));
    object->setProperty ("max", numberValue (description.maximum));
    object->setProperty ("step", numberValue (description.step));
    object->setProperty ("default", numberValue (description.defaultValue));
    juce::Array<juce::var> choices;
    for (const auto& choice : description.choices)
        choices.add (choice);
    object->setProperty ("choices", choices);
    return object.release();
}
} // namespace

juce::String describeParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters, ListingFormat format)
{
    std::vector<ParameterDescription> descriptions;
    for (const auto* parameter : parameters)
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            descriptions.push_back (describe (*ranged));

    if (format == ListingFormat::json)
    {
        // One parameter per line, for people reading it and for line-based tools alike.
        juce::StringArray objects;
        for (const auto& description : descriptions)
            objects.add ("  " + juce::JSON::toString (jsonObject (description), true));
        // With no ranged parameters this yields "[", an empty line and "]".
        return "[\n" + objects.joinIntoString (",\n") + "\n]\n";
    }

    // The header starts with '#' so line-based tools can skip it; its columns match textLine.
    juce::String text = "# id\tname\tunit\trange\tstep\tdefault\tchoices\n";
    for (const auto& description : descriptions)
        text << textLine (description) << "\n";
    return text;
}
} // namespace tubolix::render
