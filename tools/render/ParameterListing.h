#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix::render
{
// Describes every parameter of a processor as hosts see it: identifier, name, unit, range, step,
// default and, for choices and switches, the names of their values. The text form has one
// tab-separated line per parameter after a header line starting with '#'; the JSON form is one
// array of objects. Values are in the parameter's own units, as --set takes them.
juce::String describeParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters, ListingFormat format);
} // namespace tubolix::render
