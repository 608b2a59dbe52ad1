#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tubolix::render
{
// About eight seconds of a clean DI guitar: plucked strings playing chords and single notes,
// the same on every run, for rendering without an input file.
juce::AudioBuffer<float> makeDemoGuitarPhrase (double sampleRate);
} // namespace tubolix::render
