/*
 * Checks the level statistics gathered while rendering: RMS, sample peak, true peak and integrated
 * loudness, each optional and fed block by block. A signal is a function from frame index to
 * sample. sequence chains signals in time, and measure hands a signal over in odd-sized 441-frame
 * blocks on two identical channels, as the renderer does. The tests compare levels against known
 * values within tolerances. A missing level is expected for silence, for input under the gate, and
 * for input too short for one loudness block. The last test checks that missing levels survive a
 * JSON round trip of the report.
 */
#include "RenderStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tubolix::render
{
namespace
{
constexpr double kRate = 48000.0;
// Odd, so that blocks and signal periods never line up.
constexpr int kBlock = 441;

using Signal = std::function<float (int frame)>;

// For example, 0.5 gives 20·log10(0.5) ≈ -6.02 dB, the halfScale value below.
double decibels (double amplitude)
{
    return 20.0 * std::log10 (amplitude);
}

Signal sine (double frequency, double levelDbfs, double phase = 0.0)
{
    // The dBFS level is turned into a linear amplitude, so -23 dBFS gives about 0.0708.
    const auto amplitude = std::pow (10.0, levelDbfs / 20.0);
    return [=] (int frame)
    { return (float) (amplitude * std::sin (2.0 * std::numbers::pi * frequency * frame / kRate + phase)); };
}

// Several signals one after the other, each for its number of seconds.
Signal sequence (std::vector<std::pair<Signal, double>> parts)
{
    // The parts are captured by value, so the returned function stands alone. Each call walks the
    // parts from the start, and a frame past the last part yields 0.
    return [parts] (int frame)
    {
        auto start = 0;
        for (const auto& [signal, seconds] : parts)
        {
            // For example, a 10 s part spans lround(10 × 48000) = 480000 frames.
            const auto length = (int) std::lround (seconds * kRate);
            if (frame < start + length)
                return signal (frame);
            start += length;
        }
        return 0.0f;
    };
}

// The same signal on both channels, handed over block by block as the renderer does.
SignalLevels measure (const Signal& signal, double seconds)
{
    SignalStatistics statistics (kRate);
    const auto length = (int) std::lround (seconds * kRate);
    juce::AudioBuffer<float> block (2, kBlock);
    for (int start = 0; start < length; start += kBlock)
    {
        // The last block may be short. Two seconds is 96000 frames, which is 217 full blocks of
        // 441 and a last block of 303 frames.
        const auto numSamples = std::min (kBlock, length - start);
        for (int i = 0; i < numSamples; ++i)
            block.setSample (0, i, signal (start + i));
        // Channel 1 copies channel 0, so both channels carry the same signal.
        block.copyFrom (1, 0, block, 0, 0, numSamples);
        // Only the first numSamples frames are added. Anything left in a short last block from the
        // previous block is never counted.
        statistics.add (block, 0, numSamples);
    }
    return statistics.levels();
}

void expectLevel (std::optional<double> actual, std::optional<double> expected, double tolerance, const char* what)
{
    // When no level is expected, the actual level must also be missing. value_or(0.0) serves only
    // to print something in the failure message.
    if (! expected.has_value())
    {
        EXPECT_FALSE (actual.has_value()) << what << " reads " << actual.value_or (0.0) << ", expected none";
        return;
    }
    // In a void helper, a failing ASSERT returns from the helper only, and the calling test
    // carries on with its next check.
    ASSERT_TRUE (actual.has_value()) << what << " reads none, expected " << *expected;
    EXPECT_NEAR (*actual, *expected, tolerance) << what;
}

// Both bounds are inclusive, as checked with EXPECT_GE and EXPECT_LE.
struct TruePeakRange
{
    double lowest;
    double highest;
};

struct PeakCase
{
    const char* name;
    Signal signal;
    std::optional<double> rmsDbfs;
    std::optional<double> samplePeakDbfs;
    std::optional<TruePeakRange> truePeakDbtp;
};

TEST (RenderStatistics, RmsSamplePeakAndTruePeakOfKnownSignals)
{
    // 20·log10(0.5) ≈ -6.02 dB. The square wave has this value for both RMS and sample peak,
    // because every sample is ±0.5.
    const auto halfScale = decibels (0.5);
    const std::vector<PeakCase> cases {
        // RMS is the mean square over both channels, as the editor's meters take it.
        { "full-scale sine", sine (997.0, 0.0), -3.0103, 0.0, TruePeakRange { -0.05, 0.05 } },
        // Every sample at the peak, but the band-limited wave through them overshoots at each edge.
        { "half-scale square", [] (int frame) { return (frame / 240) % 2 == 0 ? 0.5f : -0.5f; }, halfScale, halfScale,
          TruePeakRange { halfScale + 1.0, halfScale + 3.0 } },
        // Samples at 45, 135, 225 and 315 degrees: they read 1/sqrt(2), the wave between them 1. EBU Tech
        // 3341 allows a true-peak meter +0.2 / -0.4 dB.
        { "sine at a quarter of the rate, 45 degrees", sine (kRate / 4.0, 0.0, std::numbers::pi / 4.0), -3.0103,
          -3.0103, TruePeakRange { -0.4, 0.2 } },
        { "silence", [] (int) { return 0.0f; }, std::nullopt, std::nullopt, std::nullopt },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Each case is measured over 2 s, which is 96000 frames.
        const auto levels = measure (testCase.signal, 2.0);
        expectLevel (levels.rmsDbfs, testCase.rmsDbfs, 0.01, "RMS");
        expectLevel (levels.samplePeakDbfs, testCase.samplePeakDbfs, 0.01, "sample peak");
        // A case with no true-peak range requires the reading to be missing, and skips the range
        // checks.
        if (! testCase.truePeakDbtp.has_value())
        {
            EXPECT_FALSE (levels.truePeakDbtp.has_value());
            continue;
        }
        ASSERT_TRUE (levels.truePeakDbtp.has_value());
        EXPECT_GE (*levels.truePeakDbtp, testCase.truePeakDbtp->lowest);
        EXPECT_LE (*levels.truePeakDbtp, testCase.truePeakDbtp->highest);
    }
}

struct LoudnessCase
{
    const char* name;
    Signal signal;
    double seconds;
    std::optional<double> integratedLufs;
};

TEST (RenderStatistics, IntegratedLoudnessOfPublishedTestSignals)
{
    // EBU Tech 3341's minimum requirements: a 1 kHz sine on both channels, read to within 0.1 LU.
    const std::vector<LoudnessCase> cases {
        { "Tech 3341 case 1: -23 dBFS", sine (1000.0, -23.0), 20.0, -23.0 },
        { "Tech 3341 case 2: -33 dBFS", sine (1000.0, -33.0), 20.0, -33.0 },
        // The relative gate leaves the quiet parts out.
        { "Tech 3341 case 3: -36, -23, -36 dBFS",
          sequence ({ { sine (1000.0, -36.0), 10.0 }, { sine (1000.0, -23.0), 60.0 }, { sine (1000.0, -36.0), 10.0 } }),
          80.0, -23.0 },
        // The absolute gate (-70 LUFS) leaves the -72 dBFS parts out before the relative gate is set.
        { "Tech 3341 case 4: -72, -36, -23, -36, -72 dBFS",
          sequence ({ { sine (1000.0, -72.0), 10.0 },
                      { sine (1000.0, -36.0), 10.0 },
                      { sine (1000.0, -23.0), 60.0 },
                      { sine (1000.0, -36.0), 10.0 },
                      { sine (1000.0, -72.0), 10.0 } }),
          100.0, -23.0 },
        { "full-scale sine", sine (1000.0, 0.0), 5.0, 0.0 },
        { "silence", [] (int) { return 0.0f; }, 5.0, std::nullopt },
        { "below the absolute gate throughout", sine (1000.0, -80.0), 5.0, std::nullopt },
        { "shorter than one 400 ms block", sine (1000.0, -23.0), 0.3, std::nullopt },
    };

    // The last case lasts 0.3 s, which is 14400 frames, under the 19200 frames of one 400 ms block
    // at 48 kHz. No gating block completes, so no loudness can be read.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        expectLevel (measure (testCase.signal, testCase.seconds).integratedLufs, testCase.integratedLufs, 0.1,
                     "integrated loudness");
    }
}

TEST (RenderStatistics, MeasuresOnlyTheGivenPartOfEachBlock)
{
    // The renderer hands over the part of a block it writes: what lies around it must not count.
    SignalStatistics statistics (kRate);
    const auto quiet = sine (997.0, -20.0);
    juce::AudioBuffer<float> block (2, kBlock);
    constexpr int kSkipped = 100;
    constexpr int kMeasured = 200;
    // start advances by kMeasured, so the sine continues across blocks. One second takes 48000 /
    // 200 = 240 calls to add.
    for (int start = 0; start < (int) kRate; start += kMeasured)
    {
        block.clear();
        for (int channel = 0; channel < 2; ++channel)
        {
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 1.0f, kBlock);
            for (int i = 0; i < kMeasured; ++i)
                block.setSample (channel, kSkipped + i, quiet (start + i));
        }
        statistics.add (block, kSkipped, kMeasured);
    }
    const auto levels = statistics.levels();
    // A sine's RMS is 3.0103 dB under its peak, so -20 dBFS peak gives -23.0103.
    expectLevel (levels.rmsDbfs, -23.0103, 0.01, "RMS");
    expectLevel (levels.samplePeakDbfs, -20.0, 0.01, "sample peak");
    expectLevel (levels.truePeakDbtp, -20.0, 0.05, "true peak");
}

TEST (RenderStatistics, ReportsInputAndOutputWithNullForMissingLevels)
{
    // Input and output are separate statistics on one object. The input gets silence and the
    // output gets a -23 dBFS sine.
    RenderStatistics statistics (kRate);
    juce::AudioBuffer<float> block (2, kBlock);
    for (int start = 0; start < (int) kRate; start += kBlock)
    {
        block.clear();
        // The input is added while the buffer is still clear, before the sine is written into the
        // same buffer for the output.
        statistics.input.add (block, 0, kBlock);
        for (int i = 0; i < kBlock; ++i)
            block.setSample (0, i, sine (1000.0, -23.0) (start + i));
        block.copyFrom (1, 0, block, 0, 0, kBlock);
        statistics.output.add (block, 0, kBlock);
    }

    // The report is converted to JSON text and parsed back, so the checks see what a reader of the
    // text sees.
    const auto report = juce::JSON::parse (juce::JSON::toString (describeStatistics (statistics)));
    for (const auto* field : { "rmsDbfs", "samplePeakDbfs", "truePeakDbtp", "integratedLufs" })
    {
        SCOPED_TRACE (field);
        EXPECT_TRUE (report["input"].hasProperty (field));
        // A missing level must still appear as a property and read as void, rather than being left
        // out.
        EXPECT_TRUE (report["input"][field].isVoid()) << "silence has no level";
        EXPECT_TRUE (report["output"][field].isDouble());
    }
    EXPECT_NEAR ((double) report["output"]["integratedLufs"], -23.0, 0.1);
    // A sine's sample peak equals its level, so -23 dBFS reads -23.
    EXPECT_NEAR ((double) report["output"]["samplePeakDbfs"], -23.0, 0.01);
}
} // namespace
} // namespace tubolix::render
