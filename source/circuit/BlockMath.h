#pragma once

namespace tubolix::blockmath
{
// The arithmetic of the block path, each function over a whole array of samples. Output arrays
// may be the input arrays (in place); otherwise they must not overlap. Every product and quotient
// is single precision in the grouping written.

// out = gain × in
void scale (const float* in, float* out, int numSamples, float gain) noexcept;
// out = tanh (drive × in)
void tanhOfScaled (const float* in, float* out, int numSamples, float drive) noexcept;
// out = tanh ((drive × in) × 1.5) / 1.5: within ±2/3
void softClipOfScaled (const float* in, float* out, int numSamples, float drive) noexcept;
// out = ((gain × in) / 3) × scoop
void toneStack (const float* in, float* out, int numSamples, float gain, float scoop) noexcept;
} // namespace tubolix::blockmath
