#pragma once

#include <vector>

namespace tubolix
{
// A linear-phase halfband lowpass, the filter of one doubling or halving of the rate. Every tap at
// an even distance from the centre but the centre itself is zero, so besides the centre only the
// taps at odd distances cost a multiplication.
struct HalfbandDesign
{
    float centreTap = 0.5f;
    // The taps at odd distances reach, reach - 2, ..., -reach from the centre (the response is
    // symmetric, so the order only matters for reading).
    std::vector<float> oddTaps;

    int reach() const noexcept { return (int) oddTaps.size() - 1; }
    // The smallest delay, in samples of the doubled rate, that keeps the filter causal both ways.
    int minimumDelay() const noexcept { return reach() + 1; }
};

// An equiripple halfband design (JUCE's filter design): transition width as a fraction of the
// doubled rate, stopband attenuation in dB (negative).
HalfbandDesign designHalfband (float transitionWidth, float stopbandDecibels);

// Doubles the rate of one channel: zero-stuffing and the halfband lowpass, run as its two phases.
class HalfbandInterpolator
{
public:
    // Allocates; delay is in samples of the doubled rate, at least the design's minimum.
    void prepare (const HalfbandDesign& design, int delay, int maxInputSamples);
    void reset() noexcept;
    // numSamples in, 2 × numSamples out; in and out must not overlap.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    std::vector<float> taps;
    std::vector<float> line; // the last history samples of the input, then the block
    std::vector<float> filtered;
    float centreGain = 1.0f;
    int history = 0;
    int firstTapOffset = 0;
    int filteredPhase = 0;
    int centreLag = 0;
};

// Halves the rate of one channel: the halfband lowpass, computed only at the kept samples.
class HalfbandDecimator
{
public:
    void prepare (const HalfbandDesign& design, int delay, int maxOutputSamples);
    void reset() noexcept;
    // 2 × numSamples in, numSamples out; in and out must not overlap.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    std::vector<float> taps;
    std::vector<float> evenLine; // the input's even samples, history first
    std::vector<float> oddLine;
    float centreTap = 0.5f;
    int history = 0;
    int firstTapOffset = 0;
    bool centreOnEven = true;
    int centreLag = 0;
};
} // namespace tubolix
