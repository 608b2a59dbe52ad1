#pragma once

#include <juce_dsp/juce_dsp.h>

#include <optional>
#include <span>
#include <vector>

namespace tubolix
{
// The fundamental of a guitar's note, from 30 Hz (a low B tuned down) to 1.5 kHz (the high frets),
// by the McLeod pitch method: the normalised square difference of the window with itself, whose
// first peak near the highest one is the period. That first peak is the fundamental's even when an
// overtone is stronger, which a plucked string's attack often makes it. The period is then read off
// the peak at the largest multiple of it that fits into half the window, with the lags around it
// summed exactly, so that a small error in the lag is shared out over many periods.
// Not for the audio thread: it allocates when made and takes a few tens of microseconds a window.
class PitchEstimator
{
public:
    static constexpr double kLowestHz = 29.0;
    static constexpr double kHighestHz = 1600.0;
    // Quieter windows (RMS, full scale 1) read as no note.
    static constexpr double kLevelFloorDb = -60.0;

    explicit PitchEstimator (double sampleRate);

    // The window the estimate looks at: about 85 ms, enough for two and a half periods of the lowest note.
    int windowLength() const noexcept { return length; }
    double getSampleRate() const noexcept { return sampleRate; }

    // The fundamental in Hz of the last windowLength() samples (fewer count as silence before
    // them), or nothing when they are too quiet or hold no clear period.
    std::optional<double> estimate (std::span<const float> samples);

private:
    // The normalised square difference at each lag up to the given one, from the FFT.
    void computeDifferences (int lastLag);
    double exactDifferenceAt (int lag) const;
    std::optional<int> firstClearPeak (int shortestLag, int longestLag) const;
    double refinedLag (double lag, int searchRadius) const;

    double sampleRate;
    int length;
    juce::dsp::FFT fft;
    std::vector<double> window;
    std::vector<float> transform;
    std::vector<double> differences;
};
} // namespace tubolix
