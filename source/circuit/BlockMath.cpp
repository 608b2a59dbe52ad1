#include "circuit/BlockMath.h"

#include <algorithm>
#include <cmath>

// Compiled once per instruction set (SSE2 baseline, SSSE3, SSE4, AVX2, AVX-512); each call runs
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "circuit/BlockMath.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tubolix::blockmath::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Tag = hn::ScalableTag<float>;

constexpr float kSoftClipDrive = 1.5f;

// out[i] = transform (in[i]) over whole vectors, then the last partial vector through a mask.
// in and out may be the same array.
template<class Transform>
HWY_INLINE void mapSamples (const float* in, float* out, size_t count, const Transform& transform)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (transform (d, hn::LoadU (d, in + i)), d, out + i);
    if (i == count)
        return;
#if HWY_MEM_OPS_MIGHT_FAULT
    const hn::CappedTag<float, 1> one;
    for (; i < count; ++i)
        hn::StoreU (transform (one, hn::LoadU (one, in + i)), one, out + i);
#else
    const auto mask = hn::FirstN (d, count - i);
    hn::BlendedStore (transform (d, hn::MaskedLoad (mask, d, in + i)), mask, d, out + i);
#endif
}

// out[i] = transform (source[i], out[i]), likewise.
template<class Transform>
HWY_INLINE void mixSamples (const float* source, float* out, size_t count, const Transform& transform)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (transform (d, hn::LoadU (d, source + i), hn::LoadU (d, out + i)), d, out + i);
    if (i == count)
        return;
#if HWY_MEM_OPS_MIGHT_FAULT
    const hn::CappedTag<float, 1> one;
    for (; i < count; ++i)
        hn::StoreU (transform (one, hn::LoadU (one, source + i), hn::LoadU (one, out + i)), one, out + i);
#else
    const auto mask = hn::FirstN (d, count - i);
    const auto mixed = transform (d, hn::MaskedLoad (mask, d, source + i), hn::MaskedLoad (mask, d, out + i));
    hn::BlendedStore (mixed, mask, d, out + i);
#endif
}

template<class D, class V>
HWY_INLINE V softClip (D d, V scaled)
{
    const auto drive = hn::Set (d, kSoftClipDrive);
    return hn::Div (hn::Tanh (d, hn::Mul (scaled, drive)), drive);
}

void ScaleSamples (const float* in, float* out, size_t count, float gain)
{
    mapSamples (in, out, count, [gain] (auto d, auto x) { return hn::Mul (hn::Set (d, gain), x); });
}

void TanhOfScaledSamples (const float* in, float* out, size_t count, float drive)
{
    mapSamples (in, out, count, [drive] (auto d, auto x) { return hn::Tanh (d, hn::Mul (hn::Set (d, drive), x)); });
}

void SoftClipOfScaledSamples (const float* in, float* out, size_t count, float drive)
{
    mapSamples (in, out, count, [drive] (auto d, auto x) { return softClip (d, hn::Mul (hn::Set (d, drive), x)); });
}

void ToneStackSamples (const float* in, float* out, size_t count, float gain, float scoop)
{
    mapSamples (in, out, count,
                [gain, scoop] (auto d, auto x)
                {
                    const auto stacked = hn::Div (hn::Mul (hn::Set (d, gain), x), hn::Set (d, 3.0f));
                    return hn::Mul (stacked, hn::Set (d, scoop));
                });
}

void AddScaledSamples (const float* source, float* out, size_t count, float gain)
{
    mixSamples (source, out, count,
                [gain] (auto d, auto x, auto y) { return hn::Add (hn::Mul (hn::Set (d, gain), x), y); });
}

void AddLimitedSamples (const float* source, float* out, size_t count, float gain, float clamp)
{
    mixSamples (source, out, count,
                [gain, clamp] (auto d, auto x, auto y)
                {
                    const auto limited = hn::Tanh (d, hn::Clamp (x, hn::Set (d, -clamp), hn::Set (d, clamp)));
                    return hn::Add (hn::Mul (limited, hn::Set (d, gain)), y);
                });
}

void TanhAboveSamples (float* samples, size_t count, float threshold)
{
    mapSamples (samples, samples, count,
                [threshold] (auto d, auto x)
                { return hn::IfThenElse (hn::Gt (hn::Abs (x), hn::Set (d, threshold)), hn::Tanh (d, x), x); });
}

// Sum of squares and largest magnitude.
void MeasureSamples (const float* samples, size_t count, float* sumOfSquares, float* peak)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    auto sums = hn::Zero (d);
    auto peaks = hn::Zero (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        const auto x = hn::LoadU (d, samples + i);
        sums = hn::MulAdd (x, x, sums);
        peaks = hn::Max (peaks, hn::Abs (x));
    }
    float sum = hn::GetLane (hn::SumOfLanes (d, sums));
    float largest = hn::GetLane (hn::MaxOfLanes (d, peaks));
    for (; i < count; ++i)
    {
        sum += samples[i] * samples[i];
        largest = std::max (largest, std::abs (samples[i]));
    }
    *sumOfSquares = sum;
    *peak = largest;
}

int64_t CompiledTarget()
{
    return HWY_TARGET;
}
} // namespace tubolix::blockmath::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tubolix::blockmath
{
HWY_EXPORT (ScaleSamples);
HWY_EXPORT (TanhOfScaledSamples);
HWY_EXPORT (SoftClipOfScaledSamples);
HWY_EXPORT (ToneStackSamples);
HWY_EXPORT (AddScaledSamples);
HWY_EXPORT (AddLimitedSamples);
HWY_EXPORT (TanhAboveSamples);
HWY_EXPORT (MeasureSamples);
HWY_EXPORT (CompiledTarget);

void scale (const float* in, float* out, int numSamples, float gain) noexcept
{
    HWY_DYNAMIC_DISPATCH (ScaleSamples) (in, out, (size_t) numSamples, gain);
}

void tanhOfScaled (const float* in, float* out, int numSamples, float drive) noexcept
{
    HWY_DYNAMIC_DISPATCH (TanhOfScaledSamples) (in, out, (size_t) numSamples, drive);
}

void softClipOfScaled (const float* in, float* out, int numSamples, float drive) noexcept
{
    HWY_DYNAMIC_DISPATCH (SoftClipOfScaledSamples) (in, out, (size_t) numSamples, drive);
}

void toneStack (const float* in, float* out, int numSamples, float gain, float scoop) noexcept
{
    HWY_DYNAMIC_DISPATCH (ToneStackSamples) (in, out, (size_t) numSamples, gain, scoop);
}

void addScaled (const float* source, float* out, int numSamples, float gain) noexcept
{
    HWY_DYNAMIC_DISPATCH (AddScaledSamples) (source, out, (size_t) numSamples, gain);
}

void addLimited (const float* source, float* out, int numSamples, float gain, float limit) noexcept
{
    HWY_DYNAMIC_DISPATCH (AddLimitedSamples) (source, out, (size_t) numSamples, gain, limit);
}

void tanhAbove (float* samples, int numSamples, float threshold) noexcept
{
    HWY_DYNAMIC_DISPATCH (TanhAboveSamples) (samples, (size_t) numSamples, threshold);
}

Levels measureLevels (const float* samples, int numSamples) noexcept
{
    Levels levels;
    HWY_DYNAMIC_DISPATCH (MeasureSamples) (samples, (size_t) numSamples, &levels.sumOfSquares, &levels.peak);
    return levels;
}

const char* instructionSet() noexcept
{
    return hwy::TargetName (HWY_DYNAMIC_DISPATCH (CompiledTarget)());
}
} // namespace tubolix::blockmath
#endif
