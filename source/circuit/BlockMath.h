#pragma once

#include "circuit/NodeIndex.h"
#include "circuit/StageCoefficients.h"

#include <array>

namespace tubolix::blockmath
{
// The arithmetic of the block path, each function over a whole array of samples, vectorised with
// Highway: every function is compiled for each instruction set from SSE2 up to AVX-512 and runs
// the best one the processor has. Output arrays may be the input arrays (in place); otherwise
// they must not overlap. Every product and quotient is single precision in the grouping written.
// tanh is Highway's, within 4 units in the last place of the exact value: the chain stays within
// 1e-5 relative plus 1e-6 absolute of the same chain with the C library's tanhf at every node.

// out = gain × in
void scale (const float* in, float* out, int numSamples, float gain) noexcept;

// The ten node stages one after the other, as the coefficients describe them. taps[node]
// receives that node's output, zeros for the nodes before the entry; a null tap is skipped.
// output, when not null, receives Node10's output too, and may be the input (in place).
void chain (const float* input, const StageCoefficients& stages, const NodeTapPointers& taps, float* output,
            int numSamples) noexcept;

// out = gain × source + out
void addScaled (const float* source, float* out, int numSamples, float gain) noexcept;
// out = tanh (clamp (source, −limit, limit)) × gain + out
void addLimited (const float* source, float* out, int numSamples, float gain, float limit) noexcept;
// Every sample of magnitude above the threshold becomes its tanh; the others stay as they are.
void tanhAbove (float* samples, int numSamples, float threshold) noexcept;

struct Levels
{
    float sumOfSquares = 0.0f;
    float peak = 0.0f; // the largest magnitude
};
// Over the first numSamples samples of every one of the channels together.
Levels measureLevels (const float* const* channels, int numChannels, int numSamples) noexcept;

// out[i] = |bins[i]| for count complex bins stored as (real, imaginary) pairs. out may be bins:
// the magnitudes then fill its first count floats.
void magnitudes (const float* bins, float* out, int count) noexcept;

// The instruction set the functions run with ("AVX3" is AVX-512; "SCALAR", one lane at a time, is
// the baseline for a processor without SSSE3).
// The first call chooses it; call it before audio runs so that no block pays for the choice.
const char* instructionSet() noexcept;
} // namespace tubolix::blockmath
