#pragma once

#include <cstddef>

namespace tubolix::convolutionkernels
{
// The inner loops of the partitioned convolution, vectorised with Highway and dispatched at run
// time to the best instruction set the processor has.

// The widest vector, in floats, that any instruction set reads at once: arrays that the kernels
// read past their last sample must have this many readable floats beyond it.
constexpr size_t kMaxLanes = 16;

// out[i] = Σ taps[k] × history[i − k × step] for k < numTaps, i < count: a short filter in direct
// form, over step channels interleaved. history[−(numTaps − 1) × step] .. history[count − 1 +
// kMaxLanes] must be readable.
void directForm (const float* history, size_t step, const float* taps, size_t numTaps, float* out,
                 size_t count) noexcept;

// The complex products of spectra stored as FFTW stores them (real and imaginary parts
// interleaved), summed over numTerms: sum += Σ inputs[t] × responses[t] (or sum = ... when
// addToSum is false). Each response holds numFloats floats of its real parts, each written twice
// (re, re), followed by numFloats of its imaginary parts as (−im, im): prepared that way once, the
// product needs no shuffling of the response. numFloats is a multiple of kMaxLanes; every array
// is aligned to kMaxLanes floats.
void multiplyAccumulate (float* sum, const float* const* inputs, const float* const* responses, size_t numTerms,
                         size_t numFloats, bool addToSum) noexcept;
} // namespace tubolix::convolutionkernels
