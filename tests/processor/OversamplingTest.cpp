#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tubolix::test
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kFactors[] = { 1, 2, 4, 8 };

// A processor prepared at the oversampling choice from the start, as a host restarts it.
void prepareAt (ProcessorHarness& harness, int choice, int block = kBlock)
{
    harness.set ("oversampling", (float) choice);
    harness.processor.prepareToPlay (kRate, block);
}

// The guitar straight into the last node, no cabinet: the signal path is linear, so the output is
// the input band-limited and delayed by the oversampling filters, nothing else.
void makeLinear (ProcessorHarness& harness)
{
    harness.set ("input_dest", 11.0f);
    harness.processor.getCabinet().clearImpulseResponse();
}

// The whole input through the processor in blocks; the main output and every bus, concatenated.
juce::AudioBuffer<float> render (ProcessorHarness& harness, const std::vector<float>& input, int block = kBlock)
{
    auto whole = harness.makeBuffer (input);
    for (int start = 0; start < whole.getNumSamples(); start += block)
    {
        const auto length = juce::jmin (block, whole.getNumSamples() - start);
        juce::AudioBuffer<float> piece (whole.getNumChannels(), length);
        for (int channel = 0; channel < whole.getNumChannels(); ++channel)
            piece.copyFrom (channel, 0, whole, channel, start, length);
        harness.process (piece);
        for (int channel = 0; channel < whole.getNumChannels(); ++channel)
            whole.copyFrom (channel, start, piece, channel, 0, length);
    }
    return whole;
}

double rmsOf (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / juce::jmax (1, numSamples));
}

// The level of one frequency in a Hann-windowed stretch of signal, relative to a full-scale sine.
double levelAt (const float* samples, int numSamples, double frequency)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / numSamples);
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / kRate;
        re += window * samples[i] * std::cos (phase);
        im += window * samples[i] * std::sin (phase);
        windowSum += window;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

TEST (Oversampling, LatencyGrowsWithTheFactorAndTheOutputLinesUpWithIt)
{
    int previousLatency = -1;
    for (int choice = 0; choice < 4; ++choice)
    {
        ProcessorHarness harness (kRate, kBlock);
        makeLinear (harness);
        prepareAt (harness, choice);
        const auto latency = harness.processor.getLatencySamples();
        if (choice == 0)
        {
            EXPECT_EQ (latency, 0);
        }
        EXPECT_GT (latency, previousLatency) << kFactors[choice] << "x";
        previousLatency = latency;

        // An impulse peaks, and a step crosses half way, exactly the latency later, on the main
        // output and on the Node10 bus alike.
        constexpr int at = 300;
        std::vector<float> impulse (4 * kBlock, 0.0f);
        impulse[at] = 0.5f;
        auto output = render (harness, impulse);
        for (const auto channel : { 0, harness.processor.getChannelIndexInProcessBlockBuffer (false, 10, 0) })
        {
            const auto* samples = output.getReadPointer (channel);
            const auto peak = std::max_element (samples, samples + output.getNumSamples(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (peak - samples, at + latency) << kFactors[choice] << "x, channel " << channel;
        }

        std::vector<float> step (4 * kBlock, 0.0f);
        std::fill (step.begin() + at, step.end(), 0.5f);
        output = render (harness, step);
        const auto* main = output.getReadPointer (0);
        EXPECT_EQ (main[at - 1], 0.0f) << kFactors[choice] << "x";
        EXPECT_NEAR (main[at + 2 * latency + 4], 0.5f, 0.01f) << kFactors[choice] << "x";
        // Linear phase: half way up between the latency's sample and the one before.
        EXPECT_LT (main[at + latency - 1], 0.25f) << kFactors[choice] << "x";
        EXPECT_GT (main[at + latency], 0.25f) << kFactors[choice] << "x";
    }
}

// Bypass passes the input delayed by the latency, so that it lines up with the processed sound
// as the host compensates it; the samples just before a bypassed block come from the processed one.
TEST (Oversampling, BypassIsDelayedByTheLatency)
{
    for (int choice = 0; choice < 4; ++choice)
    {
        ProcessorHarness harness (kRate, kBlock);
        prepareAt (harness, choice);
        const auto latency = harness.processor.getLatencySamples();

        std::vector<float> ramp (2 * kBlock);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = 0.001f * (float) (i + 1);
        auto first = harness.makeBuffer ({ ramp.begin(), ramp.begin() + kBlock });
        harness.process (first);

        harness.set ("bypass", 1.0f);
        auto second = harness.makeBuffer ({ ramp.begin() + kBlock, ramp.end() });
        harness.process (second);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (second.getSample (channel, i), ramp[(size_t) (kBlock + i - latency)])
                    << kFactors[choice] << "x, sample " << i;
        for (int channel = 2; channel < second.getNumChannels(); ++channel)
            EXPECT_EQ (second.getMagnitude (channel, 0, kBlock), 0.0f);
    }
}

// Cables (two of them a loop through the limiter), taps and buses mean the same at every factor:
// a mildly driven tone, below the output clip, sounds as at 1x, only later by the latency. A bus
// the host switched off leaves the others alone.
TEST (Oversampling, PatchbayAndNodeBusesSoundTheSameAtEveryFactor)
{
    const auto input = sine (150.0f, kRate, 8 * kBlock, 0.1f);
    auto renderAt = [&] (int choice, int& latency)
    {
        ProcessorHarness harness (kRate, kBlock);
        auto layout = harness.processor.getBusesLayout();
        layout.outputBuses.getReference (4) = juce::AudioChannelSet::disabled();
        EXPECT_TRUE (harness.processor.setBusesLayout (layout));
        harness.set ("preamp_gain", 0.0f);
        harness.processor.getCabinet().clearImpulseResponse();
        harness.processor.getRouting().setConnection (2, 5, true);
        harness.processor.getRouting().setConnection (5, 2, true);
        harness.processor.getRouting().setConnection (0, 9, true);
        prepareAt (harness, choice);
        latency = harness.processor.getLatencySamples();

        auto output = render (harness, input);
        std::vector<juce::AudioBuffer<float>> buses;
        for (int bus = 0; bus <= 10; ++bus)
            if (bus != 4)
                buses.emplace_back().makeCopyOf (harness.processor.getBusBuffer (output, false, bus));
        return buses;
    };

    int noLatency = 0;
    const auto plain = renderAt (0, noLatency);
    for (int choice = 1; choice < 4; ++choice)
    {
        int latency = 0;
        const auto raised = renderAt (choice, latency);
        const auto compared = 8 * kBlock - 2 * kBlock;
        for (size_t bus = 0; bus < plain.size(); ++bus)
            for (int channel = 0; channel < 2; ++channel)
            {
                std::vector<float> difference ((size_t) compared);
                const auto* a = plain[bus].getReadPointer (channel, kBlock);
                const auto* b = raised[bus].getReadPointer (channel, kBlock + latency);
                for (int i = 0; i < compared; ++i)
                    difference[(size_t) i] = b[i] - a[i];
                const auto reference = rmsOf (a, compared);
                ASSERT_GT (reference, 0.01) << "bus " << bus;
                EXPECT_LT (rmsOf (difference.data(), compared), 0.005 * reference)
                    << kFactors[choice] << "x, bus index " << bus << " of the enabled ones, channel " << channel;
            }
    }
}

// A hard-driven 5 kHz tone: at 1x its 7th, 9th and 11th harmonics fold back to 13, 3 and 7 kHz;
// oversampling keeps them out.
TEST (Oversampling, CutsTheAliasesOfADrivenTone)
{
    const auto input = sine (5000.0f, kRate, 16 * kBlock, 0.3f);
    auto aliasLevel = [&] (int choice)
    {
        ProcessorHarness harness (kRate, kBlock);
        harness.processor.getCabinet().clearImpulseResponse();
        prepareAt (harness, choice);
        const auto output = render (harness, input);
        const auto* tail = output.getReadPointer (0, 8 * kBlock);
        const auto fundamental = levelAt (tail, 8 * kBlock, 5000.0);
        double aliases = 0.0;
        for (const auto frequency : { 3000.0, 7000.0, 13000.0 })
            aliases += std::pow (levelAt (tail, 8 * kBlock, frequency), 2.0);
        return juce::Decibels::gainToDecibels ((float) (std::sqrt (aliases) / fundamental));
    };

    const auto plain = aliasLevel (0);
    EXPECT_GT (plain, -30.0f) << "the tone must alias at 1x for the comparison to mean anything";
    // At 2x and 4x the tone's higher harmonics still fold back from the raised rate's Nyquist
    // frequency; at 8x they are too weak to matter.
    constexpr float kLeastReduction[] = { 0.0f, 20.0f, 20.0f, 60.0f };
    for (int choice = 1; choice < 4; ++choice)
        EXPECT_LT (aliasLevel (choice), plain - kLeastReduction[choice]) << kFactors[choice] << "x";
}

// Autogain's measurement, the meters and the spectrum see the same sound at every factor.
TEST (Oversampling, AutogainMetersAndSpectrumWorkAtEveryFactor)
{
    const auto input = sine (440.0f, kRate, (int) kRate / 2, 0.4f);
    struct Readings
    {
        int autogainStatus;
        float outputRms;
        int loudestBand;
    };
    auto readAt = [&] (int choice)
    {
        ProcessorHarness harness (kRate, kBlock);
        harness.processor.getCabinet().clearImpulseResponse();
        harness.set ("autogain", 1.0f);
        prepareAt (harness, choice);
        render (harness, input);
        int loudest = 0;
        for (int band = 1; band < 31; ++band)
            if (harness.processor.spectrumBand (band) > harness.processor.spectrumBand (loudest))
                loudest = band;
        return Readings { harness.processor.autogainStatus(), harness.processor.outputRMS(), loudest };
    };

    const auto plain = readAt (0);
    ASSERT_EQ (plain.autogainStatus, 2);
    for (int choice = 1; choice < 4; ++choice)
    {
        const auto raised = readAt (choice);
        EXPECT_EQ (raised.autogainStatus, 2) << kFactors[choice] << "x";
        EXPECT_NEAR (raised.outputRms, plain.outputRms, 0.5f) << kFactors[choice] << "x";
        EXPECT_EQ (raised.loudestBand, plain.loudestBand) << kFactors[choice] << "x";
    }
}

// The largest step between neighbouring samples, against the steepest slope of the tone itself.
float largestJumpOverSlope (const std::vector<float>& samples, float slope)
{
    float largest = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));
    return largest / slope;
}

// Switching the factor, by the control or by restoring a state, while audio runs: no allocation or
// lock in any block, no click (the old and new rates' outputs cross-fade once the new filters have
// filled) and the new latency reported.
class OversamplingSwitch : public testing::Test
{
protected:
    static constexpr float kAmplitude = 0.5f;
    static constexpr float kFrequency = 100.0f;

    void SetUp() override
    {
        makeLinear (harness);
        prepareAt (harness, 0);
        for (int block = 0; block < 4; ++block)
            runBlock (false);
    }

    void runBlock (bool keep)
    {
        // The tone continues across blocks.
        std::vector<float> tone ((size_t) kBlock);
        for (auto& sample : tone)
            sample = kAmplitude
                     * (float) std::sin (juce::MathConstants<double>::twoPi * kFrequency * (double) position++ / kRate);
        auto buffer = harness.makeBuffer (tone);
        juce::MidiBuffer midi;
        RealtimeWatch watch;
        harness.processor.processBlock (buffer, midi);
        ASSERT_EQ (watch.allocations(), 0);
        ASSERT_EQ (watch.locks(), 0);
        if (keep)
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
    }

    float steepestSlope() const { return kAmplitude * juce::MathConstants<float>::twoPi * kFrequency / (float) kRate; }

    ProcessorHarness harness { kRate, kBlock };
    juce::int64 position = 0;
    std::vector<float> output;
};

TEST_F (OversamplingSwitch, ChangingTheControlCrossfadesWithoutAllocatingOrClicking)
{
    for (const auto choice : { 3, 1, 2, 0, 3, 0 })
    {
        harness.set ("oversampling", (float) choice);
        for (int block = 0; block < 6; ++block)
            ASSERT_NO_FATAL_FAILURE (runBlock (true)) << "switching to " << kFactors[choice] << "x";
    }
    EXPECT_LT (largestJumpOverSlope (output, steepestSlope()), 1.5f);
}

TEST_F (OversamplingSwitch, RestoringAStateWithAnotherFactorDoesTheSame)
{
    ProcessorHarness saved;
    makeLinear (saved);
    prepareAt (saved, 2);
    juce::MemoryBlock state;
    saved.processor.getStateInformation (state);

    ASSERT_TRUE (harness.processor.restoreStateInformation (state.getData(), (int) state.getSize()));
    EXPECT_EQ (harness.processor.getLatencySamples(), saved.processor.getLatencySamples());
    EXPECT_GT (harness.processor.getLatencySamples(), 0);
    for (int block = 0; block < 6; ++block)
        ASSERT_NO_FATAL_FAILURE (runBlock (true));
    EXPECT_LT (largestJumpOverSlope (output, steepestSlope()), 1.5f);
}
} // namespace
} // namespace tubolix::test
