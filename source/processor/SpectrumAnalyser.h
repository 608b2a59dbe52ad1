#pragma once

#include "processor/Decibels.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace tubolix
{
// Third-octave band levels of the output: collects 2048-sample frames (no overlap) and analyses
// each one on the audio thread as soon as it is complete.
class SpectrumAnalyser
{
public:
    static constexpr int kNumBands = 31;
    static constexpr int kFftOrder = 11;
    static constexpr int kFrameSize = 1 << kFftOrder;
    static constexpr std::array<float, kNumBands> kBandCentres {
        20.0f,   25.0f,   31.5f,   40.0f,   50.0f,   63.0f,    80.0f,    100.0f,   125.0f,  160.0f,  200.0f,
        250.0f,  315.0f,  400.0f,  500.0f,  630.0f,  800.0f,   1000.0f,  1250.0f,  1600.0f, 2000.0f, 2500.0f,
        3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f
    };

    SpectrumAnalyser();

    void push (const float* samples, int numSamples, double sampleRate) noexcept;
    float getBandLevel (int band) const noexcept
    {
        return spectrumBands[(size_t) band].load (std::memory_order_relaxed);
    }

    // The bins [first, last) whose mean makes up a band at the given bin width; an empty range
    // (first == last) for a band that lies above half the sample rate.
    static std::pair<int, int> binRangeOfBand (int band, float binWidth) noexcept;

private:
    void analyseFrame (double sampleRate) noexcept;

    juce::dsp::FFT forwardFFT { kFftOrder };
    juce::dsp::WindowingFunction<float> spectrumWindow { (size_t) kFrameSize, juce::dsp::WindowingFunction<float>::hann,
                                                         true };
    std::array<float, 2 * kFrameSize> fftData {};
    int fifoIndex = 0;
    std::array<std::atomic<float>, kNumBands> spectrumBands {};
};
} // namespace tubolix
