#pragma once

#include "RenderStatistics.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix::render
{
// One JSON object with the levels, spectrum, readouts, autogain status and cabinet the processor holds,
// and the levels of the whole render.
juce::String makeRenderReport (const TubolixAudioProcessor& processor, const RenderStatistics& statistics);
} // namespace tubolix::render
