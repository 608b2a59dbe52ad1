/*
 * Checks the blockmath functions inside EveryInstructionSet().run. Each elementwise kernel is
 * compared with its one-sample arithmetic for every length from 0 to 53. The level measurement is
 * compared with double-precision sums. Complex magnitudes are computed both in place and into a
 * separate array. Guard values past each array's end catch any write beyond the count.
 */
#include "support/InstructionSets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace tubolix::test
{
namespace
{
constexpr float kGuard = 1234.5f; // marks the samples past the end, which no function may touch

struct KernelCase
{
    const char* name;
    // Runs the function over source and out, in place on out where it has one array.
    std::function<void (const float* source, float* out, int count)> run;
    // The same arithmetic for one sample, with the C library's tanhf.
    std::function<float (float source, float out)> expected;
};

const KernelCase kernelCases[] {
    { "scale", [] (auto* s, auto* o, int n) { blockmath::scale (s, o, n, 0.83f); },
      [] (float s, float) { return 0.83f * s; } },
    { "add scaled", [] (auto* s, auto* o, int n) { blockmath::addScaled (s, o, n, 1.5f); },
      [] (float s, float o) { return 1.5f * s + o; } },
    { "add limited", [] (auto* s, auto* o, int n) { blockmath::addLimited (s, o, n, 2.25f, 8.0f); },
      [] (float s, float o) { return tanhf (std::clamp (s, -8.0f, 8.0f)) * 2.25f + o; } },
    { "tanh above", [] (auto*, auto* o, int n) { blockmath::tanhAbove (o, n, 1.5f); },
      [] (float, float o) { return std::abs (o) > 1.5f ? tanhf (o) : o; } },
};

// Every length up to a few vectors of the widest instruction set, so that every partial vector
// at the end is met.
void expectEveryLengthWithinBound (const KernelCase& kernel)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> distribution (-12.0f, 12.0f);
    // Count 0 checks that an empty call writes nothing, since all four guard slots must stay
    // intact.
    for (int count = 0; count <= 53; ++count)
    {
        // Only out carries four extra guard slots, so writes past the end are checked, not reads.
        std::vector<float> source ((size_t) count), out ((size_t) count + 4, kGuard);
        for (int i = 0; i < count; ++i)
        {
            source[(size_t) i] = distribution (random);
            // out is scaled to ±2.4, so tanh above meets values on both sides of its 1.5
            // threshold.
            out[(size_t) i] = distribution (random) * 0.2f;
        }
        // A copy is kept because the kernels overwrite out, and the reference needs each sample's
        // earlier value.
        const auto before = out;

        kernel.run (source.data(), out.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto expected = kernel.expected (source[(size_t) i], before[(size_t) i]);
            ASSERT_NEAR (out[(size_t) i], expected, boundAround (expected))
                << kernel.name << ", length " << count << ", sample " << i;
        }
        for (size_t i = (size_t) count; i < out.size(); ++i)
            ASSERT_EQ (out[i], kGuard) << kernel.name << " wrote past the end of a length " << count;
    }
}

TEST (BlockMath, EveryFunctionMatchesItsScalarArithmeticAtEveryLength)
{
    EveryInstructionSet().run (
        []
        {
            for (const auto& kernel : kernelCases)
                expectEveryLengthWithinBound (kernel);
        });
}

TEST (BlockMath, LevelsAreTheSumOfSquaresAndTheLargestMagnitude)
{
    EveryInstructionSet().run (
        []
        {
            for (int count = 0; count <= 53; ++count)
            {
                // Two channels measured together; the largest magnitude sits in the second.
                std::vector<float> left ((size_t) count), right ((size_t) count);
                // Double-precision sum and peak over both channels, the values measureLevels has
                // to return.
                double sum = 0.0;
                float peak = 0.0f;
                for (int i = 0; i < count; ++i)
                {
                    left[(size_t) i] = std::sin ((float) i * 1.7f);
                    // Scaling one right sample by -3 makes it negative, so the peak has to be a
                    // magnitude rather than a plain maximum.
                    right[(size_t) i] = 0.8f * std::cos ((float) i * 0.3f) * (i == count / 2 ? -3.0f : 1.0f);
                    for (const auto x : { left[(size_t) i], right[(size_t) i] })
                    {
                        sum += (double) x * x;
                        peak = std::max (peak, std::abs (x));
                    }
                }

                const float* const channels[] { left.data(), right.data() };
                const auto levels = blockmath::measureLevels (channels, 2, count);
                // The sum gets a relative tolerance of 1e-5 because the float sum may be formed in
                // another order; the peak must match exactly, since choosing a largest value
                // involves no rounding.
                EXPECT_NEAR (levels.sumOfSquares, sum, 1.0e-5 * sum) << "length " << count;
                EXPECT_EQ (levels.peak, peak) << "length " << count;
            }
        });
}

TEST (BlockMath, MagnitudesOfComplexBinsInPlaceAndApart)
{
    EveryInstructionSet().run (
        []
        {
            std::mt19937 random (5);
            std::uniform_real_distribution<float> distribution (-40.0f, 40.0f);
            for (int count = 0; count <= 53; ++count)
            {
                // Bins are interleaved real and imaginary pairs: 2*count floats, then four guards.
                std::vector<float> bins (2 * (size_t) count + 4, kGuard);
                for (int i = 0; i < 2 * count; ++i)
                    bins[(size_t) i] = distribution (random);
                std::vector<float> apart ((size_t) count + 4, kGuard);
                auto inPlace = bins;

                blockmath::magnitudes (bins.data(), apart.data(), count);
                // In place, magnitude i lands in slot i while later pairs are still unread, and it
                // must equal the separate result bit for bit.
                blockmath::magnitudes (inPlace.data(), inPlace.data(), count);

                for (int i = 0; i < count; ++i)
                {
                    const auto expected = std::hypot (bins[2 * (size_t) i], bins[2 * (size_t) i + 1]);
                    ASSERT_NEAR (apart[(size_t) i], expected, 1.0e-6f * expected)
                        << "length " << count << ", bin " << i;
                    ASSERT_EQ (inPlace[(size_t) i], apart[(size_t) i]) << "length " << count << ", bin " << i;
                }
                for (size_t i = (size_t) count; i < apart.size(); ++i)
                    ASSERT_EQ (apart[i], kGuard) << "wrote past the end of a length " << count;
                // In place, slots count to 2*count-1 keep leftover bin values, so only the guards
                // past the bins are checked.
                for (size_t i = 2 * (size_t) count; i < inPlace.size(); ++i)
                    ASSERT_EQ (inPlace[i], kGuard) << "wrote past the bins of a length " << count;
            }
        });
}
} // namespace
} // namespace tubolix::test
