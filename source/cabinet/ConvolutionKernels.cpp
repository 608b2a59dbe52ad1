#include "cabinet/ConvolutionKernels.h"

// Compiled once per instruction set (the one-lane baseline for SSE2, then SSSE3 up to AVX-512);
// each call runs the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cabinet/ConvolutionKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tubolix::convolutionkernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Tag = hn::ScalableTag<float>;

template<class D>
HWY_INLINE hn::Vec<D> filteredVector (D d, const float* history, size_t step, const float* taps, size_t numTaps)
{
    // Four sums in turn, so that each multiply-add waits on the one four taps back, not the last.
    auto sum0 = hn::Zero (d), sum1 = hn::Zero (d), sum2 = hn::Zero (d), sum3 = hn::Zero (d);
    size_t k = 0;
    for (; k + 4 <= numTaps; k += 4)
    {
        sum0 = hn::MulAdd (hn::Set (d, taps[k]), hn::LoadU (d, history - k * step), sum0);
        sum1 = hn::MulAdd (hn::Set (d, taps[k + 1]), hn::LoadU (d, history - (k + 1) * step), sum1);
        sum2 = hn::MulAdd (hn::Set (d, taps[k + 2]), hn::LoadU (d, history - (k + 2) * step), sum2);
        sum3 = hn::MulAdd (hn::Set (d, taps[k + 3]), hn::LoadU (d, history - (k + 3) * step), sum3);
    }
    for (; k < numTaps; ++k)
        sum0 = hn::MulAdd (hn::Set (d, taps[k]), hn::LoadU (d, history - k * step), sum0);
    return hn::Add (hn::Add (sum0, sum1), hn::Add (sum2, sum3));
}

static void DirectForm (const float* history, size_t step, const float* taps, size_t numTaps, float* out, size_t count)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (filteredVector (d, history + i, step, taps, numTaps), d, out + i);
    if (i == count)
        return;
    // The last partial vector: computed whole (its history is readable), only its first lanes kept.
    HWY_ALIGN float partial[hn::MaxLanes (d)];
    hn::Store (filteredVector (d, history + i, step, taps, numTaps), d, partial);
    for (size_t lane = 0; i < count; ++i, ++lane)
        out[i] = partial[lane];
}

static void MultiplyAccumulate (float* sum, const float* const* inputs, const float* const* responses, size_t numTerms,
                                size_t numFloats, bool addToSum)
{
#if HWY_TARGET == HWY_SCALAR
    // The baseline for a processor without SSSE3 has one lane, which holds no pair to swap: the
    // same product, a bin at a time.
    for (size_t i = 0; i < numFloats; i += 2)
    {
        auto real = addToSum ? sum[i] : 0.0f;
        auto imaginary = addToSum ? sum[i + 1] : 0.0f;
        for (size_t term = 0; term < numTerms; ++term)
        {
            const auto* input = inputs[term] + i;
            const auto* response = responses[term] + i;
            real += input[0] * response[0] + input[1] * response[numFloats];
            imaginary += input[1] * response[1] + input[0] * response[numFloats + 1];
        }
        sum[i] = real;
        sum[i + 1] = imaginary;
    }
#else
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    for (size_t i = 0; i < numFloats; i += lanes)
    {
        auto total = addToSum ? hn::Load (d, sum + i) : hn::Zero (d);
        for (size_t term = 0; term < numTerms; ++term)
        {
            // (a + ib)(c + id) = (ac − bd) + i(bc + ad): (a, b)·(c, c) + (b, a)·(−d, d).
            const auto input = hn::Load (d, inputs[term] + i);
            total = hn::MulAdd (input, hn::Load (d, responses[term] + i), total);
            total = hn::MulAdd (hn::Reverse2 (d, input), hn::Load (d, responses[term] + numFloats + i), total);
        }
        hn::Store (total, d, sum + i);
    }
#endif
}
} // namespace tubolix::convolutionkernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tubolix::convolutionkernels
{
HWY_EXPORT (DirectForm);
HWY_EXPORT (MultiplyAccumulate);

void directForm (const float* history, size_t step, const float* taps, size_t numTaps, float* out,
                 size_t count) noexcept
{
    HWY_DYNAMIC_DISPATCH (DirectForm) (history, step, taps, numTaps, out, count);
}

void multiplyAccumulate (float* sum, const float* const* inputs, const float* const* responses, size_t numTerms,
                         size_t numFloats, bool addToSum) noexcept
{
    HWY_DYNAMIC_DISPATCH (MultiplyAccumulate) (sum, inputs, responses, numTerms, numFloats, addToSum);
}
} // namespace tubolix::convolutionkernels
#endif
