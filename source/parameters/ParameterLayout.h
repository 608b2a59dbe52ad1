#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix
{
// The twenty parameters in the order hosts list them, with their ranges, choices and defaults.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace tubolix
