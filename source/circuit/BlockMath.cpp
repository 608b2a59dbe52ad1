/*
 * Holds the block path's arithmetic as Highway kernels. foreach_target includes this file again
 * once per instruction set, and each pass compiles the kernels into that target's namespace. The
 * HWY_ONCE section is compiled a single time: it exports the kernels into dispatch tables and
 * wraps each one in a public function that turns int counts into size_t. mapSamples and mixSamples
 * give the element-wise kernels one shape, whole vectors first and then a masked or one-lane tail.
 * chainOf runs every stage on one vector, so ChainSamples keeps each sample in registers through
 * all the nodes.
 */
#include "circuit/BlockMath.h"

#include "circuit/NodeIndex.h"

#include <algorithm>
#include <cmath>

// Compiled once per instruction set (the one-lane baseline for SSE2, then SSSE3, SSE4, AVX2,
// AVX-512); each call runs the best one the processor has.
#undef HWY_TARGET_INCLUDE
// The #undef lets this file set HWY_TARGET_INCLUDE to itself, so foreach_target can include it
// again for each enabled target.
#define HWY_TARGET_INCLUDE "circuit/BlockMath.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

// HWY_BEFORE_NAMESPACE applies the current target's compile attributes to everything up to
// HWY_AFTER_NAMESPACE.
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
    // With 4 lanes and a count of 10, this loop covers samples 0 to 7 and the tail handles the
    // remaining 2.
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (transform (d, hn::LoadU (d, in + i)), d, out + i);
    if (i == count)
        return;
#if HWY_MEM_OPS_MIGHT_FAULT
    const hn::CappedTag<float, 1> one;
    for (; i < count; ++i)
        hn::StoreU (transform (one, hn::LoadU (one, in + i)), one, out + i);
#else
    // FirstN enables only the count − i leading lanes: the masked load reads nothing beyond them,
    // and BlendedStore leaves the rest of out untouched.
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
    // Dividing tanh (1.5 x) by 1.5 keeps the slope at zero equal to 1 while bounding the result
    // within ±2/3.
    return hn::Div (hn::Tanh (d, hn::Mul (scaled, drive)), drive);
}

static void ScaleSamples (const float* in, float* out, size_t count, float gain)
{
    mapSamples (in, out, count, [gain] (auto d, auto x) { return hn::Mul (hn::Set (d, gain), x); });
}

// One stage of the chain (see StageCoefficients), in the model's grouping.
template<class D, class V>
HWY_INLINE V stage (D d, int node, V x, const StageCoefficients& c)
{
    switch (node)
    {
        case 1:
            return hn::Tanh (d, hn::Mul (hn::Set (d, c.preampDrive), x));
        case 2:
            return softClip (d, hn::Mul (hn::Set (d, c.clipperDrive), x));
        case 4:
            // The grouping is the same as toneStackStage's: first the product, then the division
            // by 3, then the scoop, so the rounding happens in the same order.
            return hn::Mul (hn::Div (hn::Mul (hn::Set (d, c.toneStackGain), x), hn::Set (d, 3.0f)),
                            hn::Set (d, c.toneStackScoop));
        case 5:
            return hn::Mul (hn::Set (d, c.presenceGain), x);
        case 6:
            return hn::Mul (hn::Set (d, c.tightBassGain), x);
        case 7:
            return hn::Mul (hn::Set (d, c.railGain), x);
        case 9:
            // masterSaturates is a coefficient, not a sample value, so every lane of the vector
            // takes the same branch.
            if (c.masterSaturates)
                return softClip (d, hn::Mul (hn::Set (d, c.masterGain), x));
            return hn::Mul (hn::Set (d, c.masterGain), x);
        default: // Node1, Node4 and Node9 are plain taps.
            return x;
    }
}

// The whole chain for one vector of input; store (node, value) receives every node's output.
template<class D, class V, class Store>
HWY_INLINE V chainOf (D d, V input, const StageCoefficients& c, const Store& store)
{
    // Nodes ahead of the entry get zeros. The entry node holds the input after the warmth factor,
    // and only the nodes after it run their stage.
    for (int node = 0; node < c.entryNode; ++node)
        store (node, hn::Zero (d));
    auto x = hn::Mul (hn::Set (d, c.inputWarmth), input);
    store (c.entryNode, x);
    for (int node = c.entryNode + 1; node < kNumCircuitNodes; ++node)
    {
        x = stage (d, node, x, c);
        store (node, x);
    }
    // The returned value is the last node's, which ChainSamples writes to output.
    return x;
}

// Vector by vector through every stage: each sample stays in a register from input to Node10,
// and a block costs one call however short it is.
static void ChainSamples (const float* input, const StageCoefficients& c, float* const* taps, float* output,
                          size_t count)
{
    // The chain over one vector of input from sample `at` on, as many lanes as the tag has.
    const auto chainAt = [&] (auto tag, size_t at)
    {
        // The input vector is loaded before any store, which is why output may be the input.
        const auto out = chainOf (tag, hn::LoadU (tag, input + at), c,
                                  [&] (int node, auto value)
                                  {
                                      // Taps left null, as processToOutput passes them, cost no
                                      // store.
                                      if (taps[node] != nullptr)
                                          hn::StoreU (value, tag, taps[node] + at);
                                  });
        if (output != nullptr)
            hn::StoreU (out, tag, output + at);
    };

    const Tag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        chainAt (d, i);
    if (i == count)
        return;
#if HWY_MEM_OPS_MIGHT_FAULT
    for (; i < count; ++i)
        chainAt (hn::CappedTag<float, 1>(), i);
#else
    // The tail runs the whole chain on one masked vector. Lanes past count are loaded as zeros and
    // go through the stages, but they are never stored.
    const auto mask = hn::FirstN (d, count - i);
    const auto out = chainOf (d, hn::MaskedLoad (mask, d, input + i), c,
                              [&] (int node, auto value)
                              {
                                  if (taps[node] != nullptr)
                                      hn::BlendedStore (value, mask, d, taps[node] + i);
                              });
    if (output != nullptr)
        hn::BlendedStore (out, mask, d, output + i);
#endif
}

static void AddScaledSamples (const float* source, float* out, size_t count, float gain)
{
    mixSamples (source, out, count,
                [gain] (auto d, auto x, auto y) { return hn::Add (hn::Mul (hn::Set (d, gain), x), y); });
}

static void AddLimitedSamples (const float* source, float* out, size_t count, float gain, float clamp)
{
    mixSamples (source, out, count,
                [gain, clamp] (auto d, auto x, auto y)
                {
                    const auto limited = hn::Tanh (d, hn::Clamp (x, hn::Set (d, -clamp), hn::Set (d, clamp)));
                    return hn::Add (hn::Mul (limited, hn::Set (d, gain)), y);
                });
}

static void TanhAboveSamples (float* samples, size_t count, float threshold)
{
    mapSamples (samples, samples, count,
                [threshold] (auto d, auto x)
                { return hn::IfThenElse (hn::Gt (hn::Abs (x), hn::Set (d, threshold)), hn::Tanh (d, x), x); });
}

// Sum of squares and largest magnitude over every channel, with one reduction for them all.
static void MeasureSamples (const float* const* channels, size_t numChannels, size_t count, float* sumOfSquares,
                            float* peak)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    // whole rounds count down to a multiple of the lane count: with 4 lanes, a count of 10 gives
    // 8, and a count of 3 gives 0, which leaves every sample to the scalar loop.
    const size_t whole = count / lanes * lanes;
    auto sums = hn::Zero (d);
    auto peaks = hn::Zero (d);
    for (size_t channel = 0; channel < numChannels; ++channel)
        for (size_t i = 0; i < whole; i += lanes)
        {
            const auto x = hn::LoadU (d, channels[channel] + i);
            // The lanes accumulate across all channels, so the horizontal sum and max run once per
            // call rather than once per channel.
            sums = hn::MulAdd (x, x, sums);
            peaks = hn::Max (peaks, hn::Abs (x));
        }
    // With no channels or no samples, both results stay 0 because the accumulators start at zero.
    float sum = hn::GetLane (hn::SumOfLanes (d, sums));
    float largest = hn::GetLane (hn::MaxOfLanes (d, peaks));
    for (size_t channel = 0; channel < numChannels; ++channel)
        for (size_t i = whole; i < count; ++i)
        {
            const auto x = channels[channel][i];
            sum += x * x;
            largest = std::max (largest, std::abs (x));
        }
    *sumOfSquares = sum;
    *peak = largest;
}

// Whole vectors of bins, then the rest one by one; a vector of bins is loaded before its
// magnitudes are stored over the first half of what it read, so in place is safe.
static void MagnitudeSamples (const float* bins, float* magnitudes, size_t count)
{
    const Tag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        hn::Vec<Tag> real, imaginary;
        // LoadInterleaved2 reads 2 × lanes floats and splits the even positions into real and the
        // odd ones into imaginary.
        hn::LoadInterleaved2 (d, bins + 2 * i, real, imaginary);
        // In place with 4 lanes at i = 4, bins[8..15] are read before magnitudes[4..7] are
        // written, and no later read reaches below index 16.
        hn::StoreU (hn::Sqrt (hn::MulAdd (real, real, hn::Mul (imaginary, imaginary))), d, magnitudes + i);
    }
    for (; i < count; ++i)
        magnitudes[i] = std::sqrt (bins[2 * i] * bins[2 * i] + bins[2 * i + 1] * bins[2 * i + 1]);
}

static int64_t CompiledTarget()
{
    // HWY_TARGET is the target this copy was compiled for, so dispatching to this function reports
    // the target chosen at run time.
    return HWY_TARGET;
}
} // namespace tubolix::blockmath::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tubolix::blockmath
{
// Each export builds a table of the per-target copies, and HWY_DYNAMIC_DISPATCH picks from that
// table.
HWY_EXPORT (ScaleSamples);
HWY_EXPORT (ChainSamples);
HWY_EXPORT (AddScaledSamples);
HWY_EXPORT (AddLimitedSamples);
HWY_EXPORT (TanhAboveSamples);
HWY_EXPORT (MeasureSamples);
HWY_EXPORT (MagnitudeSamples);
HWY_EXPORT (CompiledTarget);

void scale (const float* in, float* out, int numSamples, float gain) noexcept
{
    // Counts must not be negative, since they are cast to size_t.
    HWY_DYNAMIC_DISPATCH (ScaleSamples) (in, out, (size_t) numSamples, gain);
}

void chain (const float* input, const StageCoefficients& stages, const NodeTapPointers& taps, float* output,
            int numSamples) noexcept
{
    // taps.data() gives ChainSamples one pointer per node; the empty NodeTapPointers that
    // processToOutput passes holds only nulls.
    HWY_DYNAMIC_DISPATCH (ChainSamples) (input, stages, taps.data(), output, (size_t) numSamples);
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

Levels measureLevels (const float* const* channels, int numChannels, int numSamples) noexcept
{
    Levels levels;
    HWY_DYNAMIC_DISPATCH (MeasureSamples)
    (channels, (size_t) numChannels, (size_t) numSamples, &levels.sumOfSquares, &levels.peak);
    return levels;
}

void magnitudes (const float* bins, float* out, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (MagnitudeSamples) (bins, out, (size_t) count);
}

const char* instructionSet() noexcept
{
    // TargetName turns the target bit into a name such as AVX2 or AVX3.
    return hwy::TargetName (HWY_DYNAMIC_DISPATCH (CompiledTarget)());
}
} // namespace tubolix::blockmath
#endif
