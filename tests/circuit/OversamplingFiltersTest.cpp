/*
 * Tests the oversampling filter chains. designOversamplingFilters gives the filters for a stage
 * count, UpsamplingChain raises a block to the factor's rate, and DownsamplingChain brings it
 * back; each chain is prepared with the filters and a block size before use. The parameterised
 * tests run at 2x, 4x and 8x. They check that an in-band tone returns as the input delayed by the
 * reported latency, and that tones above the base Nyquist frequency fall below -70 dB. A separate
 * test checks that reset clears every stored sample.
 */
#include "circuit/OversamplingFilters.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace tubolix::test
{
namespace
{
// 96-sample blocks, twelve of them; the checks skip the first four as settling time.
constexpr int kBlock = 96;
constexpr int kBlocks = 12;

// Frequency is in cycles per sample of the rate being generated, so 0.5 is that rate's Nyquist
// frequency.
std::vector<float> sineAt (double cyclesPerSample, int numSamples, float amplitude)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i);
    return samples;
}

// Up to the factor's rate and straight back down, block by block, as the circuit path runs it.
std::vector<float> roundTrip (int stages, const std::vector<float>& input)
{
    const auto filters = designOversamplingFilters (stages);
    UpsamplingChain up;
    DownsamplingChain down;
    up.prepare (filters, kBlock);
    down.prepare (filters, kBlock);

    // One raised block holds factor times kBlock samples and is reused for every block, so the
    // input length must be a whole number of blocks.
    std::vector<float> raised ((size_t) (kBlock * filters.factor()));
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += kBlock)
    {
        up.process (input.data() + start, raised.data(), kBlock);
        down.process (raised.data(), output.data() + start, kBlock);
    }
    return output;
}

class OversamplingFilters : public testing::TestWithParam<int>
{
};

// A tone well inside the band comes back unchanged apart from the reported whole-sample delay.
TEST_P (OversamplingFilters, RoundTripIsTheInputDelayedByTheLatency)
{
    const auto stages = GetParam();
    // Latency is in whole base-rate samples: output i is compared with input i minus the latency.
    const auto latency = designOversamplingFilters (stages).latency;
    ASSERT_GT (latency, 0);

    // All three tones lie below 0.5, inside the base band.
    for (const auto frequency : { 0.01, 0.1, 0.37 })
    {
        const auto input = sineAt (frequency, kBlock * kBlocks, 0.8f);
        const auto output = roundTrip (stages, input);
        float worst = 0.0f;
        // Comparison starts at sample 384, four blocks in, once the filters have filled.
        for (size_t i = 4 * kBlock; i < output.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - input[i - (size_t) latency]));
        EXPECT_LT (worst, 2e-3f) << (1 << stages) << "x at " << frequency << " of the rate";
    }
}

// What the circuit adds above the base rate's Nyquist frequency must not fold back into the band.
TEST_P (OversamplingFilters, DecimationRemovesEverythingAboveTheBaseBand)
{
    const auto stages = GetParam();
    const auto filters = designOversamplingFilters (stages);
    const auto factor = filters.factor();

    // At the raised rate: just past the base band, and far above it.
    for (const auto baseRateFrequency : { 0.56, 0.9, 0.5 * factor - 0.2 })
    {
        DownsamplingChain down;
        down.prepare (filters, kBlock);
        const auto raised = sineAt (baseRateFrequency / factor, kBlock * kBlocks * factor, 1.0f);
        std::vector<float> output ((size_t) (kBlock * kBlocks));
        for (int block = 0; block < kBlocks; ++block)
            down.process (raised.data() + block * kBlock * factor, output.data() + block * kBlock, kBlock);

        double energy = 0.0;
        for (size_t i = 4 * kBlock; i < output.size(); ++i)
            energy += (double) output[i] * output[i];
        const auto rms = std::sqrt (energy / (double) (output.size() - 4 * kBlock));
        // The RMS after settling must lie below -70 dB relative to the full-scale input tone.
        EXPECT_LT (juce::Decibels::gainToDecibels ((float) rms), -70.0f)
            << factor << "x, a tone at " << baseRateFrequency << " of the base rate";
    }
}

// The parameter is the stage count; the factor, and the test name, is 1 << stages: 2x, 4x and 8x.
INSTANTIATE_TEST_SUITE_P (Factors, OversamplingFilters, testing::Values (1, 2, 3),
                          [] (const auto& testCase) { return std::to_string (1 << testCase.param) + "x"; });

TEST (OversamplingFiltersReset, ResetForgetsThePreviousSignal)
{
    const auto filters = designOversamplingFilters (3);
    UpsamplingChain up;
    DownsamplingChain down;
    up.prepare (filters, kBlock);
    down.prepare (filters, kBlock);
    std::vector<float> raised ((size_t) (kBlock * 8));
    std::vector<float> output ((size_t) kBlock);

    const auto loud = sineAt (0.05, kBlock, 1.0f);
    up.process (loud.data(), raised.data(), kBlock);
    down.process (raised.data(), output.data(), kBlock);
    // Both chains are reset between signals: a loud block followed by silence must yield exact
    // zeros, so no stored sample survives.
    up.reset();
    down.reset();

    const std::vector<float> silence ((size_t) kBlock, 0.0f);
    up.process (silence.data(), raised.data(), kBlock);
    down.process (raised.data(), output.data(), kBlock);
    for (const auto sample : output)
        ASSERT_EQ (sample, 0.0f);
}
} // namespace
} // namespace tubolix::test
