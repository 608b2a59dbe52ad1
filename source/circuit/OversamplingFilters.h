#pragma once

#include "circuit/Halfband.h"

#include <cstddef>

#include <array>

namespace tubolix
{
inline constexpr int kMaxOversamplingStages = 3; // 8x

// The halfband stages of one oversampling factor, 2^stages, with delays chosen so that the round
// trip up and down again delays the signal by a whole number of samples at the base rate.
struct OversamplingFilters
{
    int stages = 0;
    std::array<HalfbandDesign, kMaxOversamplingStages> up;
    std::array<HalfbandDesign, kMaxOversamplingStages> down;
    std::array<int, kMaxOversamplingStages> upDelay {};
    std::array<int, kMaxOversamplingStages> downDelay {};
    int latency = 0; // base-rate samples

    int factor() const noexcept { return 1 << stages; }
};

// Stage 0 works at twice the base rate and needs the steepest filters: its transition band lies
// right at the base rate's Nyquist frequency. Later stages leave more room.
OversamplingFilters designOversamplingFilters (int stages);

// Raises one channel to the factor's rate.
class UpsamplingChain
{
public:
    void prepare (const OversamplingFilters& filters, int maxInputSamples);
    void reset() noexcept;
    // numSamples in, numSamples × factor out.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    int stages = 0;
    std::array<HalfbandInterpolator, kMaxOversamplingStages> interpolators;
    std::array<std::vector<float>, kMaxOversamplingStages - 1> between;
};

// Brings one channel back to the base rate.
class DownsamplingChain
{
public:
    void prepare (const OversamplingFilters& filters, int maxOutputSamples);
    void reset() noexcept;
    // numSamples × factor in, numSamples out.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    int stages = 0;
    std::array<HalfbandDecimator, kMaxOversamplingStages> decimators;
    std::array<std::vector<float>, kMaxOversamplingStages - 1> between;
};
} // namespace tubolix
