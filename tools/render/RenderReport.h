#pragma once

#include "processor/TubolixAudioProcessor.h"

namespace tubolix::render
{
// One JSON object with the levels, spectrum, readouts, autogain status and cabinet the processor holds.
juce::String makeRenderReport (const TubolixAudioProcessor& processor);
} // namespace tubolix::render
