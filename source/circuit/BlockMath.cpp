#include "circuit/BlockMath.h"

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

const char* instructionSet() noexcept
{
    return hwy::TargetName (HWY_DYNAMIC_DISPATCH (CompiledTarget)());
}
} // namespace tubolix::blockmath
#endif
