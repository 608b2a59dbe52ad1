#include "cabinet/PartitionedConvolution.h"
#include "support/InstructionSets.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tubolix::test
{
namespace
{
std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> samples ((size_t) length);
    for (auto& sample : samples)
        sample = uniform (generator);
    return samples;
}

// A decaying response like a cabinet's: loud at first, falling by 60 dB over its length.
std::vector<float> decayingResponse (int length, unsigned seed)
{
    auto response = noise (length, seed);
    for (int i = 0; i < length; ++i)
        response[(size_t) i] *= std::pow (0.001f, (float) i / (float) length);
    return response;
}

std::vector<float> directConvolution (const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<float> output (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        double sum = 0.0;
        for (size_t k = 0; k < response.size() && k <= n; ++k)
            sum += (double) response[k] * input[n - k];
        output[n] = (float) sum;
    }
    return output;
}

// Block lengths as a host might deliver them: all the same, or anything from 1 to the maximum.
std::vector<int> blockLengths (int total, int maximum, bool varying, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> length (1, maximum);
    std::vector<int> lengths;
    for (int done = 0; done < total;)
    {
        const auto next = std::min (total - done, varying ? length (generator) : maximum);
        lengths.push_back (next);
        done += next;
    }
    return lengths;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Both channels in place, in blocks of the given lengths.
Stereo convolveInBlocks (PartitionedConvolution& convolution, Stereo signal, const std::vector<int>& lengths)
{
    size_t start = 0;
    for (const auto length : lengths)
    {
        convolution.process (signal.left.data() + start, signal.right.data() + start, signal.left.data() + start,
                             signal.right.data() + start, length);
        start += (size_t) length;
    }
    return signal;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float difference = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        difference = std::max (difference, std::abs (a[i] - b[i]));
    return difference;
}

struct EquivalenceCase
{
    int responseLength;
    int preparedBlockSize;
    bool varyingBlocks;
};

std::string nameOf (const testing::TestParamInfo<EquivalenceCase>& info)
{
    return "response" + std::to_string (info.param.responseLength) + "_block"
           + std::to_string (info.param.preparedBlockSize) + (info.param.varyingBlocks ? "_varying" : "_steady");
}

class PartitionedConvolutionEquivalence : public testing::TestWithParam<EquivalenceCase>
{
};
} // namespace

// Whatever the cut, however the host slices the signal and whichever instruction set the
// processor has, the output is the convolution itself.
TEST_P (PartitionedConvolutionEquivalence, MatchesTheDirectFormConvolution)
{
    const auto [responseLength, preparedBlockSize, varyingBlocks] = GetParam();
    const auto response = decayingResponse (responseLength, 7u + (unsigned) responseLength);
    // Long enough that every range's spread work wraps round its rings several times.
    const auto total = std::max (3 * responseLength, 8192) + 77;
    const Stereo input { noise (total, 3u), noise (total, 4u) };
    const Stereo expected { directConvolution (input.left, response), directConvolution (input.right, response) };
    const auto lengths = blockLengths (total, preparedBlockSize, varyingBlocks, 11u);
    float peak = 0.0f;
    for (const auto sample : expected.left)
        peak = std::max (peak, std::abs (sample));

    EveryInstructionSet().run (
        [&]
        {
            PartitionedConvolution convolution (response.data(), responseLength, preparedBlockSize);
            const auto output = convolveInBlocks (convolution, input, lengths);
            EXPECT_LT (largestDifference (output.left, expected.left), 2.0e-6f * peak);
            EXPECT_LT (largestDifference (output.right, expected.right), 2.0e-6f * peak);

            // After a reset it starts over as if new.
            convolution.reset();
            const auto again = convolveInBlocks (convolution, input, lengths);
            EXPECT_EQ (again.left, output.left);
            EXPECT_EQ (again.right, output.right);
        });
}

// Lengths on either side of the direct-form head and of partition edges; blocks of 1 sample, the
// live sizes, sizes that are no power of two and large offline blocks (the uniform head).
INSTANTIATE_TEST_SUITE_P (, PartitionedConvolutionEquivalence,
                          testing::Values (EquivalenceCase { 1, 32, false }, EquivalenceCase { 31, 32, true },
                                           EquivalenceCase { 32, 32, false }, EquivalenceCase { 33, 32, false },
                                           EquivalenceCase { 95, 1, false }, EquivalenceCase { 511, 64, true },
                                           EquivalenceCase { 512, 32, false }, EquivalenceCase { 513, 64, false },
                                           EquivalenceCase { 1057, 32, true }, EquivalenceCase { 3414, 32, false },
                                           EquivalenceCase { 3414, 64, true }, EquivalenceCase { 3414, 512, false },
                                           EquivalenceCase { 3414, 512, true }, EquivalenceCase { 3414, 480, false },
                                           EquivalenceCase { 20000, 32, false }, EquivalenceCase { 20000, 1024, true }),
                          nameOf);

// At live sizes a direct-form head, then ranges that follow each other without gap or overlap
// to the end of the response, every range after the first starting at least two of its
// partitions in (its work spread over one partition's time); at large sizes a uniform head.
TEST (PartitionedConvolution, LiveBlocksSpreadTheLargerPartitionsAndLargeBlocksUseAUniformHead)
{
    const auto response = decayingResponse (20000, 5u);
    const PartitionedConvolution live (response.data(), 20000, 32);
    const auto& liveLayout = live.getLayout();
    EXPECT_EQ (liveLayout.tickSize, 32);
    EXPECT_GE (liveLayout.directTaps, 32);
    EXPECT_EQ (liveLayout.uniformSize, 0);
    ASSERT_GE (liveLayout.ranges.size(), 2u);
    EXPECT_EQ (liveLayout.ranges.front().offset, liveLayout.directTaps);
    EXPECT_LE (liveLayout.ranges.front().partitionSize, liveLayout.directTaps);
    for (size_t i = 1; i < liveLayout.ranges.size(); ++i)
    {
        const auto& before = liveLayout.ranges[i - 1];
        const auto& range = liveLayout.ranges[i];
        EXPECT_EQ (range.offset, before.offset + before.partitions * before.partitionSize) << i;
        EXPECT_GT (range.partitionSize, before.partitionSize) << i;
        EXPECT_GE (range.offset, 2 * range.partitionSize) << i;
    }
    const auto& last = liveLayout.ranges.back();
    EXPECT_GE (last.offset + last.partitions * last.partitionSize, 20000);
    EXPECT_LT (last.offset + (last.partitions - 1) * last.partitionSize, 20000);

    const PartitionedConvolution offline (response.data(), 20000, 512);
    EXPECT_EQ (offline.getLayout().uniformSize, 512);
    EXPECT_EQ (offline.getLayout().directTaps, 0);
    EXPECT_EQ (offline.getLayout().ranges.front().offset, 0);
}

// A unit impulse comes out as the response itself from the very first sample, in any block size,
// and each channel keeps to itself.
TEST (PartitionedConvolution, AnImpulseComesOutAtOnce)
{
    const auto response = decayingResponse (700, 9u);
    for (const auto blockSize : { 1, 32, 64, 512 })
    {
        PartitionedConvolution convolution (response.data(), 700, blockSize);
        Stereo signal { std::vector<float> (1024, 0.0f), std::vector<float> (1024, 0.0f) };
        signal.left[0] = 1.0f;
        const auto output = convolveInBlocks (convolution, signal, blockLengths (1024, blockSize, false, 1u));
        EXPECT_NEAR (output.left[0], response[0], 1.0e-6f) << blockSize;
        for (size_t i = 0; i < 1024; ++i)
        {
            ASSERT_NEAR (output.left[i], i < 700 ? response[i] : 0.0f, 1.0e-6f) << blockSize << ' ' << i;
            ASSERT_NEAR (output.right[i], 0.0f, 1.0e-6f) << blockSize << ' ' << i;
        }
    }
}

// Hosts prepare plug-in instances and load responses on threads of their own, while the spectrum's
// transforms (JUCE's, on the same FFT library) are planned elsewhere: every plan must come out
// whole, whichever threads plan at the same time.
TEST (PartitionedConvolution, ResponsesAndSpectrumTransformsPlannedOnManyThreadsAtOnceAllWork)
{
    const auto response = decayingResponse (700, 5u);
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back (
            [&, thread]
            {
                for (int round = 0; round < 40; ++round)
                {
                    const auto order = 5 + (thread + round) % 8;
                    juce::dsp::FFT transform (order);
                    std::vector<float> data (2 * (size_t) transform.getSize(), 0.0f);
                    data[0] = 1.0f;
                    transform.performFrequencyOnlyForwardTransform (data.data(), true);
                    if (std::abs (data[(size_t) transform.getSize() / 2] - 1.0f) > 1.0e-5f)
                        ++failures;

                    PartitionedConvolution convolution (response.data(), 700, round % 2 == 0 ? 32 : 512);
                    std::vector<float> left (64, 0.0f), right (64, 0.0f);
                    left[0] = 1.0f;
                    convolution.process (left.data(), right.data(), left.data(), right.data(), 64);
                    if (std::abs (left[40] - response[40]) > 1.0e-6f)
                        ++failures;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}

TEST (PartitionedConvolution, ProcessingNeverAllocatesOrLocks)
{
    const auto response = decayingResponse (20000, 13u);
    for (const auto blockSize : { 32, 512 })
    {
        PartitionedConvolution convolution (response.data(), 20000, blockSize);
        auto left = noise (48000, 17u);
        auto right = noise (48000, 18u);
        const auto lengths = blockLengths (48000, blockSize, true, 19u);
        RealtimeWatch watch;
        size_t start = 0;
        for (const auto length : lengths)
        {
            convolution.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start,
                                 length);
            start += (size_t) length;
        }
        convolution.reset();
        EXPECT_EQ (watch.allocations(), 0) << blockSize;
        EXPECT_EQ (watch.locks(), 0) << blockSize;
    }
}
} // namespace tubolix::test
