/*
 * Checks the level meter, the spectrum analyser and the supply readouts, each on its own and
 * through the processor harness. The level meter reads RMS and a held peak in decibels, and the
 * hold falls by elapsed time, not by block count. The spectrum analyser stays at the display floor
 * until a whole frame has been pushed, then averages FFT bins into fixed bands, and band 17 holds
 * 1 kHz. The supply readouts turn the variac setting and the bias trimmer into whole-number
 * readings, and the processor refreshes them on every block.
 */
#include "processor/LevelMeter.h"
#include "processor/SpectrumAnalyser.h"
#include "processor/SupplyReadouts.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace tubolix::test
{
namespace
{
// Copies one mono vector into both channels, so each meter test feeds identical left and right
// signals.
juce::AudioBuffer<float> stereo (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (2, (int) samples.size());
    for (int channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < samples.size(); ++i)
            buffer.setSample (channel, (int) i, samples[i]);
    return buffer;
}

// A full-scale sine has an RMS of 1/√2, and 20 log10 (0.7071) is -3.0103 dB. Its crest of exactly
// 1.0 reads 0 dB.
TEST (LevelMeter, FullScaleSineReadsMinusThreeRmsAndZeroPeak)
{
    LevelMeter meter;
    // 1 kHz at 48 kHz: 48 samples a cycle; 4800 samples hold whole cycles and the crest.
    const auto block = stereo (sine (1000.0f, 48000.0, 4800));
    meter.measure (block, 2, 4800);
    EXPECT_NEAR (meter.getRmsDb(), -3.0103f, 0.01f);
    EXPECT_NEAR (meter.getPeakDb(), 0.0f, 0.001f);
}

// The single sample of 1.0 sets the hold to full scale before the silence starts.
TEST (LevelMeter, SilenceAndEmptyBlocksReadTheFloorWhileThePeakFallsAsItAlwaysHasAt512SamplesAnd48kHz)
{
    LevelMeter meter;
    meter.prepare (48000.0);
    meter.measure (stereo ({ 1.0f }), 2, 1);
    const auto silence = stereo (std::vector<float> (512, 0.0f));

    // The hold falls by 0.9995 per 512-sample block, to the bit, and reads the floor once at or
    // below 0.001.
    float hold = 1.0f;
    int blocks = 0;
    // The model repeats the meter's float arithmetic step for step, so the equality holds only if
    // the meter multiplies by the same factor once per 512 samples at 48 kHz. ln (0.001) / ln
    // (0.9995) is about 13812 blocks.
    while (hold > 0.001f)
    {
        meter.measure (silence, 2, 512);
        hold *= 0.9995f;
        ++blocks;
        ASSERT_EQ (meter.getRmsDb(), -60.0f);
        ASSERT_EQ (meter.getPeakDb(), toDisplayDecibels (hold)) << "block " << blocks;
    }
    EXPECT_EQ (meter.getPeakDb(), -60.0f);
    EXPECT_NEAR (blocks, 13813, 20);

    // An empty block takes no time: the hold stays where it is.
    meter.measure (stereo ({ 0.5f }), 2, 1);
    const auto held = meter.getPeakDb();
    // Zero channels and zero samples: the RMS still reads the floor, and the hold does not decay.
    meter.measure (silence, 0, 0);
    EXPECT_EQ (meter.getRmsDb(), -60.0f);
    EXPECT_EQ (meter.getPeakDb(), held);
}

TEST (LevelMeter, PeakHoldFallsByTimeWhateverTheBlockSizeAndRate)
{
    // 0.9995 per 512 samples at 48 kHz is 20 log10 (0.9995) dB per 10.67 ms, about -0.41 dB a second.
    const auto fallDbPerSecond = 20.0 * std::log10 (0.9995) * 48000.0 / 512.0;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 32, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            LevelMeter meter;
            meter.prepare (rate);
            meter.measure (stereo ({ 1.0f }), 2, 1);

            const auto silence = stereo (std::vector<float> ((size_t) blockSize, 0.0f));
            juce::int64 elapsed = 0;
            while (elapsed < (juce::int64) (2.0 * rate))
            {
                meter.measure (silence, 2, blockSize);
                elapsed += blockSize;
            }
            EXPECT_NEAR (meter.getPeakDb(), fallDbPerSecond * (double) elapsed / rate, 0.01);
        }
}

// Re-preparing at a new rate changes only the decay timing, not the value already held.
TEST (LevelMeter, ANewRateKeepsTheHold)
{
    LevelMeter meter;
    meter.prepare (48000.0);
    meter.measure (stereo ({ 0.5f }), 2, 1);
    meter.prepare (96000.0);
    EXPECT_EQ (meter.getPeakDb(), toDisplayDecibels (0.5f));
}

// Three 512-sample blocks are 1536 samples, which is less than a frame, so every band stays at the
// floor. The fourth block completes 2048 samples, and the 1 kHz band then rises.
TEST (Spectrum, BandsReadSilenceUntilTheFirstFrameIsAnalysed)
{
    ProcessorHarness harness (48000.0, 512);
    const auto tone = sine (1000.0f, 48000.0, 512);
    for (int block = 0; block < 3; ++block)
        harness.process (tone);

    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        EXPECT_EQ (harness.processor.spectrumBand (band), kDisplayFloorDb) << "band " << band;

    harness.process (tone);
    EXPECT_GT (harness.processor.spectrumBand (17), kDisplayFloorDb);
}

// The second argument is the bin width, nyquist / 1024: 21.53 Hz at 44.1 kHz. Band 17 then spans
// bins 41 to 52 (end exclusive), about 883 to 1120 Hz. Bands narrower than a bin, such as 0 and 3,
// fall back to bin 1 alone. Band 30 at 44.1 kHz is cut off at bin 1024.
TEST (Spectrum, BandsAverageTheBinsAroundTheirCentres)
{
    struct BandCase
    {
        float rate;
        int band;
        int firstBin;
        int endBin;
    };
    const BandCase cases[] { { 44100.0f, 0, 1, 2 },       { 44100.0f, 3, 1, 2 },      { 44100.0f, 17, 41, 52 },
                             { 44100.0f, 30, 827, 1024 }, { 48000.0f, 30, 760, 957 }, { 48000.0f, 17, 38, 47 } };
    for (const auto& bandCase : cases)
    {
        const auto [first, end] = SpectrumAnalyser::binRangeOfBand (bandCase.band, bandCase.rate * 0.5f / 1024.0f);
        EXPECT_EQ (first, bandCase.firstBin) << bandCase.rate << " Hz, band " << bandCase.band;
        EXPECT_EQ (end, bandCase.endBin) << bandCase.rate << " Hz, band " << bandCase.band;
    }
}

TEST (Spectrum, BandsAboveHalfTheRateReadTheFloorAndNoneReadsPastTheSpectrum)
{
    // A band's lower edge lies a sixth of an octave below its centre, a factor of 2^(1/6).
    const auto edgeFactor = std::pow (2.0f, 1.0f / 6.0f);
    // A fixed seed gives the same noise frame on every run. Noise fills every bin, so any band
    // with bins must read above the floor.
    std::mt19937 random (2);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> frame (SpectrumAnalyser::kFrameSize);
    for (auto& sample : frame)
        sample = noise (random);

    for (const auto rate :
         { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 35000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        const auto nyquist = (float) rate * 0.5f;
        SpectrumAnalyser analyser;
        analyser.push (frame.data(), (int) frame.size(), rate);

        for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        {
            const auto [first, end] = SpectrumAnalyser::binRangeOfBand (band, nyquist / 1024.0f);
            EXPECT_GE (first, 1) << "band " << band;
            EXPECT_LE (first, end) << "band " << band;
            EXPECT_LE (end, 1024) << "band " << band;

            // A band whose lower edge is at or above nyquist must get an empty range, first ==
            // end, and read exactly the floor.
            if (SpectrumAnalyser::kBandCentres[(size_t) band] / edgeFactor >= nyquist)
            {
                EXPECT_EQ (first, end) << "band " << band;
                EXPECT_EQ (analyser.getBandLevel (band), kDisplayFloorDb) << "band " << band;
            }
            else
            {
                EXPECT_LT (first, end) << "band " << band;
                EXPECT_GT (analyser.getBandLevel (band), kDisplayFloorDb) << "band " << band;
            }
        }
    }
}

TEST (Spectrum, SineLightsItsOwnBandOnceAFrameIsComplete)
{
    SpectrumAnalyser analyser;
    const auto tone = sine (1000.0f, 48000.0, 2048);
    // One sample short of a frame: nothing is analysed yet.
    analyser.push (tone.data(), 2047, 48000.0);
    EXPECT_EQ (analyser.getBandLevel (17), kDisplayFloorDb);

    analyser.push (tone.data() + 2047, 1, 48000.0);
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
    {
        if (band != 17)
        {
            EXPECT_LT (analyser.getBandLevel (band), analyser.getBandLevel (17)) << "band " << band;
        }
    }
    EXPECT_GT (analyser.getBandLevel (17), -15.0f);
    EXPECT_EQ (analyser.getBandLevel (0), -60.0f);
}

// With 1024-sample blocks, two blocks make the first 2048-sample frame.
TEST (Spectrum, FreezesWhileTheAnalyserIsSwitchedOff)
{
    ProcessorHarness harness (48000.0, 1024);
    harness.process (sine (1000.0f, 48000.0, 1024, 0.5f));
    harness.process (sine (1000.0f, 48000.0, 1024, 0.5f));
    const auto analysed = harness.processor.spectrumBand (17);
    ASSERT_GT (analysed, kDisplayFloorDb);

    // Four louder 100 Hz blocks would fill two more frames, yet band 17 keeps the value it had
    // when the analyser was switched off.
    harness.set ("spectrum_viz", 0.0f);
    for (int block = 0; block < 4; ++block)
        harness.process (sine (100.0f, 48000.0, 1024, 0.9f));
    EXPECT_EQ (harness.processor.spectrumBand (17), analysed);
}

TEST (SupplyReadouts, FollowTheVariacAndTheBiasTrimmer)
{
    struct ReadoutCase
    {
        float variac;
        float bias;
        int mains;
        int plate;
        int current;
    };
    // The plate reading is four times the mains reading in every case: 90 gives 360, 115 gives
    // 460. A variac of 9 reads like 4, and -3 reads like 0, so settings outside 0 to 4 are
    // clamped.
    const ReadoutCase cases[] { { 0, 50, 90, 360, 32 },     { 1, 0, 100, 400, 25 },  { 2, 100, 110, 440, 40 },
                                { 3, 33.3f, 115, 460, 29 }, { 4, 50, 120, 480, 32 }, { 9, 50, 120, 480, 32 },
                                { -3, 50, 90, 360, 32 } };
    for (const auto& readoutCase : cases)
    {
        SupplyReadouts readouts;
        readouts.update (readoutCase.variac, readoutCase.bias);
        EXPECT_EQ (readouts.getAcVoltage(), readoutCase.mains) << "variac " << readoutCase.variac;
        EXPECT_EQ (readouts.getPlateVoltage(), readoutCase.plate) << "variac " << readoutCase.variac;
        EXPECT_EQ (readouts.getBiasCurrent(), readoutCase.current) << "bias " << readoutCase.bias;
    }
}

TEST (SupplyReadouts, ProcessorUpdatesThemEveryBlock)
{
    ProcessorHarness harness (48000.0, 16);
    // The readout already holds 120 before any block is processed. The new settings reach it only
    // through the block that follows.
    EXPECT_EQ (harness.processor.acVoltage(), 120);
    harness.set ("variac_voltage", 3.0f);
    harness.set ("bias_adjust", 33.3f);
    harness.process (std::vector<float> (16, 0.0f));
    EXPECT_EQ (harness.processor.acVoltage(), 115);
    EXPECT_EQ (harness.processor.plateVoltage(), 460);
    EXPECT_EQ (harness.processor.biasCurrent(), 29);
}
} // namespace
} // namespace tubolix::test
