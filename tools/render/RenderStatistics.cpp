/*
 * Measures the stereo levels for the render report. Each SignalStatistics folds block after block
 * into a running sum of squares and a libebur128 state. levels() then turns those into optional
 * decibel values, and describeStatistics wraps the input's and the output's levels in one JSON
 * object, with null wherever a level is empty. add interleaves the two channels into a reused
 * buffer because libebur128 takes interleaved frames.
 */
#include "RenderStatistics.h"

#include <cmath>
#include <new>

namespace tubolix::render
{
namespace
{
constexpr int kNumChannels = 2;

std::optional<double> amplitudeToDecibels (double amplitude)
{
    // Written as a negated comparison so that a NaN amplitude gives an empty level, just as zero
    // (silence) does.
    if (! (amplitude > 0.0))
        return std::nullopt;
    // Amplitude to dBFS, for example 0.5 gives 20 × log10 (0.5) ≈ -6.02 dB.
    return 20.0 * std::log10 (amplitude);
}

juce::var toJson (std::optional<double> level)
{
    return level.has_value() ? juce::var (*level) : juce::var();
}

juce::var describeLevels (const SignalLevels& levels)
{
    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("rmsDbfs", toJson (levels.rmsDbfs));
    description->setProperty ("samplePeakDbfs", toJson (levels.samplePeakDbfs));
    description->setProperty ("truePeakDbtp", toJson (levels.truePeakDbtp));
    description->setProperty ("integratedLufs", toJson (levels.integratedLufs));
    // The var takes over the reference-counted object, so ownership leaves the unique_ptr here.
    return juce::var (description.release());
}
} // namespace

SignalStatistics::SignalStatistics (double sampleRate)
    // The true-peak mode brings the sample peak along.
    : loudness (
        ebur128_init (kNumChannels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK))
{
    // libebur128 takes every rate the renderer reads (8 to 768 kHz): only memory can fail it.
    if (loudness == nullptr)
        throw std::bad_alloc();
}

void SignalStatistics::add (const juce::AudioBuffer<float>& block, int startSample, int numSamples)
{
    if (numSamples <= 0)
        return;
    // The buffer only ever holds the current block, laid out L0 R0 L1 R1 and so on.
    interleaved.resize ((size_t) (numSamples * kNumChannels));
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        const auto* samples = block.getReadPointer (channel, startSample);
        for (int i = 0; i < numSamples; ++i)
        {
            // Frame i, channel c lands at i × 2 + c, for example frame 3 of the right channel at
            // index 7.
            interleaved[(size_t) (i * kNumChannels + channel)] = samples[i];
            // Squares are summed in double so that small samples still count after millions of
            // them.
            sumOfSquares += (double) samples[i] * (double) samples[i];
        }
    }
    numSamplesMeasured += numSamples;
    if (ebur128_add_frames_float (loudness.get(), interleaved.data(), (size_t) numSamples) != EBUR128_SUCCESS)
        throw std::bad_alloc(); // its only failure: no room for the next loudness block
}

SignalLevels SignalStatistics::levels() const
{
    double samplePeak = 0.0;
    double truePeak = 0.0;
    for (unsigned int channel = 0; channel < kNumChannels; ++channel)
    {
        double value = 0.0;
        ebur128_sample_peak (loudness.get(), channel, &value);
        samplePeak = std::max (samplePeak, value);
        ebur128_true_peak (loudness.get(), channel, &value);
        truePeak = std::max (truePeak, value);
    }

    SignalLevels levels;
    if (numSamplesMeasured > 0 && sumOfSquares > 0.0)
        levels.rmsDbfs = 10.0 * std::log10 (sumOfSquares / (double) (numSamplesMeasured * kNumChannels));
    levels.samplePeakDbfs = amplitudeToDecibels (samplePeak);
    levels.truePeakDbtp = amplitudeToDecibels (truePeak);

    // Minus infinity when no block passed the gates.
    double integrated = 0.0;
    // Anything but a finite figure, such as minus infinity for an ungated signal, leaves the level
    // empty.
    if (ebur128_loudness_global (loudness.get(), &integrated) == EBUR128_SUCCESS && std::isfinite (integrated))
        levels.integratedLufs = integrated;
    return levels;
}

juce::var describeStatistics (const RenderStatistics& statistics)
{
    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("input", describeLevels (statistics.input.levels()));
    description->setProperty ("output", describeLevels (statistics.output.levels()));
    return juce::var (description.release());
}
} // namespace tubolix::render
