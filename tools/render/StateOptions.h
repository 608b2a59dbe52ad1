#pragma once

#include "RenderOptions.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix::render
{
// Each answers an error message, or an empty string on success. A refused file changes nothing.

// A usage problem: a --preset index beyond the factory presets.
juce::String checkFactoryPreset (const TubolixAudioProcessor& processor, const RenderOptions& options);

// --state-in, --preset, --preset-file, in that order.
juce::String applyStateAndPresets (TubolixAudioProcessor& processor, const RenderOptions& options);

// --ir, --no-cabinet or --builtin-cabinet. A chosen response finishes loading when the render
// prepares the processor, so it sounds from the first sample on.
juce::String applyCabinet (TubolixAudioProcessor& processor, const RenderOptions& options);

// --save-preset and --state-out, each written completely or not at all.
juce::String writeStateFiles (TubolixAudioProcessor& processor, const RenderOptions& options);
} // namespace tubolix::render
