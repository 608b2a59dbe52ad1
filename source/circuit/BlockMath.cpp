#include "circuit/BlockMath.h"

#include <cmath>

namespace tubolix::blockmath
{
namespace
{
constexpr float kSoftClipDrive = 1.5f;
} // namespace

void scale (const float* in, float* out, int numSamples, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = gain * in[i];
}

void tanhOfScaled (const float* in, float* out, int numSamples, float drive) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = std::tanh (drive * in[i]);
}

void softClipOfScaled (const float* in, float* out, int numSamples, float drive) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = std::tanh ((drive * in[i]) * kSoftClipDrive) / kSoftClipDrive;
}

void toneStack (const float* in, float* out, int numSamples, float gain, float scoop) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = ((gain * in[i]) / 3.0f) * scoop;
}
} // namespace tubolix::blockmath
