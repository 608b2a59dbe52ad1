#pragma once

#include "RenderStatistics.h"
#include "processor/TubolixAudioProcessor.h"

#include <array>

namespace tubolix::render
{
// What the processor's displays showed at one moment: the levels, spectrum, readouts, autogain
// status, the cabinet that played and the tuner's reading.
struct DisplayReadings
{
    // Not const: reading the tuner takes what the audio thread left in its ring.
    static DisplayReadings of (TubolixAudioProcessor& processor);

    float inputRMS = 0.0f;
    float outputRMS = 0.0f;
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    std::array<float, SpectrumAnalyser::kNumBands> spectrumBands {};
    int acVoltage = 0;
    int plateVoltage = 0;
    int biasCurrent = 0;
    int autogainStatus = 0;
    juce::String cabinet;
    // {"note":"A","octave":4,"cents":0.3,"hz":440.08}, or null when the input ends silent or pitchless.
    juce::var tuner;
};

// One JSON object with the readings and the levels of the whole render.
juce::String makeRenderReport (const DisplayReadings& readings, const RenderStatistics& statistics);
} // namespace tubolix::render
