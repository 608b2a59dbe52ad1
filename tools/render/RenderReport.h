#pragma once

#include "RenderStatistics.h"
#include "processor/TubolixAudioProcessor.h"

#include <array>

namespace tubolix::render
{
// What the processor's displays showed at one moment: the levels, spectrum, readouts, autogain
// status and the cabinet that played.
struct DisplayReadings
{
    static DisplayReadings of (const TubolixAudioProcessor& processor);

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
};

// One JSON object with the readings and the levels of the whole render.
juce::String makeRenderReport (const DisplayReadings& readings, const RenderStatistics& statistics);
} // namespace tubolix::render
