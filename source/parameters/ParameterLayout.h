#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix
{
// The host-facing parameters, one per row of the parameter table and in its order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace tubolix
