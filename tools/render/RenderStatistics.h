#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <memory>
#include <optional>
#include <vector>

namespace tubolix::render
{
// What a signal amounted to over the whole render. A level is empty where the signal gives it no
// value: silence has no RMS or peak in decibels, and a signal shorter than one loudness block
// (400 ms), or below the absolute gate (-70 LUFS) throughout, has no integrated loudness.
struct SignalLevels
{
    std::optional<double> rmsDbfs;
    std::optional<double> samplePeakDbfs;
    std::optional<double> truePeakDbtp;
    std::optional<double> integratedLufs;
};

// Measures a stereo signal handed over block by block, keeping no audio beyond one block: the mean
// square over both channels (a full-scale sine reads -3.01 dBFS, as the editor's meters read it), and
// through libebur128 the sample peak, the true peak and the integrated loudness of EBU R128.
class SignalStatistics
{
public:
    explicit SignalStatistics (double sampleRate);

    // Channels 0 and 1 of block, numSamples samples from startSample on.
    void add (const juce::AudioBuffer<float>& block, int startSample, int numSamples);
    SignalLevels levels() const;

private:
    struct LoudnessStateDeleter
    {
        void operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }
    };

    std::unique_ptr<ebur128_state, LoudnessStateDeleter> loudness;
    std::vector<float> interleaved;
    double sumOfSquares = 0.0;
    juce::int64 numSamplesMeasured = 0;
};

// The render's input as it was read, before processing, and its output as it was written, after the
// oversampling latency was dropped.
struct RenderStatistics
{
    explicit RenderStatistics (double sampleRate)
        : input (sampleRate)
        , output (sampleRate)
    {
    }

    SignalStatistics input;
    SignalStatistics output;
};

// The report's view: {"input": levels, "output": levels}, each level in decibels or, where it is
// empty, null (JSON has no minus infinity).
juce::var describeStatistics (const RenderStatistics& statistics);
} // namespace tubolix::render
