/*
 * Tests the pitch estimator, the note reading built from a frequency, and the processor's tuner
 * and mute-while-tuning paths. Helpers turn MIDI note numbers into equal-tempered frequencies and
 * measured frequencies into cents, and build sine windows sized to the estimator's window length.
 * The estimator tests sweep every note from B0 to E6. They expect no value for silence, noise and
 * input under the level floor. The reading tests check names, octaves and cents against several
 * references and the var form of a reading. The processor tests drive a harness block by block,
 * opening and closing the tuner while watching allocations, locks and the output fade.
 */
#include "processor/OutputMute.h"
#include "processor/PitchEstimator.h"
#include "processor/TunerReading.h"
#include "support/PluckedString.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tubolix::test
{
namespace
{
constexpr int kLowestNote = 23;  // B0, a five-string bass's low B and a drop-tuned guitar's
constexpr int kHighestNote = 88; // E6, the top fret of the high E string

// Note 69 is the reference A4 and each semitone is a factor of 2^(1/12). Note 23 gives
// 440·2^(-46/12) ≈ 30.87 Hz, and note 88 gives 440·2^(19/12) ≈ 1318.5 Hz.
double frequencyOf (int midiNote, double referenceA4 = 440.0)
{
    return referenceA4 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// Positive when the measurement is sharp. For example, 445 against 440 gives 1200·log2(1.01136) ≈
// 19.56 cents, the figure the reading table expects.
double centsBetween (double measured, double actual)
{
    return 1200.0 * std::log2 (measured / actual);
}

// The 0.3 rad phase starts the wave off a zero crossing, so the window does not begin at exactly
// zero.
std::vector<float> sineAt (double frequency, double sampleRate, int numSamples, float peak)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = peak * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate + 0.3);
    return samples;
}

TEST (PitchEstimator, SteadySinesReadWithinACentFromB0ToE6)
{
    // Every note is read at each of three rates, since the window length and lags depend on the
    // rate.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        // A fresh estimator for each rate, because the rate is fixed at construction.
        PitchEstimator estimator (sampleRate);
        for (int note = kLowestNote; note <= kHighestNote; ++note)
        {
            const auto frequency = frequencyOf (note);
            // The window holds exactly windowLength() samples at peak 0.1.
            const auto estimate = estimator.estimate (sineAt (frequency, sampleRate, estimator.windowLength(), 0.1f));
            // ASSERT ends the test at the first note with no estimate, so the cents check never
            // dereferences an empty optional.
            ASSERT_TRUE (estimate.has_value()) << note << " at " << sampleRate;
            EXPECT_NEAR (centsBetween (*estimate, frequency), 0.0, 1.0) << note << " at " << sampleRate;
        }
    }
}

TEST (PitchEstimator, APluckedStringReadsWithinThreeCents150MsAfterTheAttack)
{
    constexpr double sampleRate = 48000.0;
    PitchEstimator estimator (sampleRate);
    // 0.15 × 48000 = 7200 samples, so each pluck holds the attack and the 150 ms after it.
    const auto attackAndAfter = (int) (0.15 * sampleRate);
    for (int note = kLowestNote; note <= kHighestNote; ++note)
    {
        const auto frequency = frequencyOf (note);
        const auto pluck = pluckedString (frequency, sampleRate, attackAndAfter, 0.3f, 2.5, (std::uint32_t) note);
        const auto estimate = estimator.estimate (pluck);
        ASSERT_TRUE (estimate.has_value()) << note;
        // The tolerance is three cents here against one for steady sines, because a pluck is not a
        // steady tone.
        EXPECT_NEAR (centsBetween (*estimate, frequency), 0.0, 3.0) << note;
    }
}

TEST (PitchEstimator, SilenceNoiseAndNotesBelowTheFloorReadAsNoNote)
{
    PitchEstimator estimator (48000.0);
    const auto length = estimator.windowLength();
    // An all-zero window and an empty vector must both read as no note.
    EXPECT_FALSE (estimator.estimate (std::vector<float> ((size_t) length)).has_value());
    EXPECT_FALSE (estimator.estimate ({}).has_value());

    // A fixed seed of 7 makes the 20 noise windows the same on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    for (int trial = 0; trial < 20; ++trial)
    {
        std::vector<float> samples ((size_t) length);
        for (auto& sample : samples)
            sample = noise (random);
        EXPECT_FALSE (estimator.estimate (samples).has_value()) << "white noise, trial " << trial;
    }

    // 110 Hz whose RMS is 3 dB under and 3 dB over the floor.
    const auto peakFor = [] (double rmsDb) { return (float) (std::sqrt (2.0) * std::pow (10.0, rmsDb / 20.0)); };
    // Both sines have the same frequency and length and sit 6 dB apart, so only their level
    // decides the outcome. A sine's RMS is peak/√2, so peakFor(-40) gives √2·0.01 ≈ 0.0141.
    EXPECT_FALSE (estimator.estimate (sineAt (110.0, 48000.0, length, peakFor (PitchEstimator::kLevelFloorDb - 3.0)))
                      .has_value());
    EXPECT_TRUE (estimator.estimate (sineAt (110.0, 48000.0, length, peakFor (PitchEstimator::kLevelFloorDb + 3.0)))
                     .has_value());
}

TEST (TunerReading, NamesTheNearestNoteAndItsCentsAgainstTheReference)
{
    struct Case
    {
        double hz;
        double reference;
        const char* note;
        int octave;
        double cents;
    };
    // Moving the reference moves every note. Against 466, G#4 lies at 466·2^(-1/12) ≈ 439.85 Hz,
    // so 440 reads G# +0.6. Against 415, A#4 lies at ≈ 439.68 Hz, so 440 reads A# +1.26.
    const Case cases[] {
        { 440.0, 440.0, "A", 4, 0.0 },    { 82.4069, 440.0, "E", 2, 0.0 },   { 30.8677, 440.0, "B", 0, 0.0 },
        { 261.6256, 440.0, "C", 4, 0.0 }, { 277.1826, 440.0, "C#", 4, 0.0 }, { 1318.51, 440.0, "E", 6, 0.0 },
        { 445.0, 440.0, "A", 4, 19.56 },  { 435.0, 440.0, "A", 4, -19.79 },  { 440.0, 432.0, "A", 4, 31.77 },
        { 432.0, 432.0, "A", 4, 0.0 },    { 466.0, 466.0, "A", 4, 0.0 },     { 440.0, 466.0, "G#", 4, 0.6 },
        { 415.0, 415.0, "A", 4, 0.0 },    { 440.0, 415.0, "A#", 4, 1.26 },
    };
    for (const auto& c : cases)
    {
        const auto reading = TunerReading::of (c.hz, c.reference);
        SCOPED_TRACE (juce::String (c.hz) + " Hz against " + juce::String (c.reference));
        ASSERT_TRUE (reading.hasNote());
        EXPECT_EQ (reading.noteName(), c.note);
        EXPECT_EQ (reading.octave(), c.octave);
        EXPECT_NEAR (reading.cents, c.cents, 0.05);
    }
    // A frequency of 0 Hz gives a reading with no note.
    EXPECT_FALSE (TunerReading::of (0.0, 440.0).hasNote());
    // A default reading converts to a void var rather than an object with empty fields.
    EXPECT_TRUE (TunerReading {}.toVar().isVoid());
    const auto reading = TunerReading::of (445.0, 440.0).toVar();
    EXPECT_EQ (reading["note"], juce::var ("A"));
    EXPECT_EQ (reading["octave"], juce::var (4));
    // The reading holds 19.56 cents but the var holds exactly 19.6, so toVar gives cents to one
    // decimal while hz stays unrounded.
    EXPECT_DOUBLE_EQ ((double) reading["cents"], 19.6);
    EXPECT_DOUBLE_EQ ((double) reading["hz"], 445.0);
}

// The processor's tuner: it hears the trimmed input only while open, and the mute fades.
std::vector<float> sineBlock (double frequency, int block, float peak = 0.1f)
{
    // The sample index counts from the block number, so consecutive blocks join without a phase
    // jump. The rate is fixed at 48 kHz and the length at 512 samples.
    std::vector<float> samples (512);
    for (int i = 0; i < 512; ++i)
        samples[(size_t) i] = peak * (float) std::sin (2.0 * M_PI * frequency * (block * 512 + i) / 48000.0);
    return samples;
}

TEST (Tuner, ReadsTheTrimmedInputOnlyWhileOpenAndWithoutAllocatingOnTheAudioThread)
{
    ProcessorHarness harness;
    auto& tuner = harness.processor.getTuner();
    // The tuner is closed for 20 blocks of 220 Hz, so the read below must find nothing.
    for (int block = 0; block < 20; ++block)
        harness.process (sineBlock (220.0, block));
    EXPECT_FALSE (tuner.read (440.0).hasNote()) << "closed, the tuner hears nothing";

    harness.processor.setTunerOpen (true);
    // The tuner hears the trimmed input (-12 dB leaves it well above the floor), from the opening on.
    harness.set ("input_trim", -12.0f);
    // 20 blocks × 512 samples = 10240 samples, about 213 ms of 110 Hz.
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = harness.makeBuffer (sineBlock (110.0, block));
        juce::MidiBuffer midi;
        // The watch is created per block, so its counts cover only this one processBlock call.
        RealtimeWatch watch;
        harness.processor.processBlock (buffer, midi);
        // ASSERT stops at the first block that allocated or locked.
        ASSERT_EQ (watch.allocations(), 0);
        ASSERT_EQ (watch.locks(), 0);
    }
    const auto reading = tuner.read (440.0);
    ASSERT_TRUE (reading.hasNote());
    EXPECT_EQ (reading.noteName(), "A");
    // 110 Hz is A2 against a 440 Hz reference.
    EXPECT_EQ (reading.octave(), 2);
    EXPECT_NEAR (reading.cents, 0.0, 1.0);

    // Closing and reopening with no audio in between must drop the reading gathered before.
    harness.processor.setTunerOpen (false);
    harness.processor.setTunerOpen (true);
    EXPECT_FALSE (tuner.read (440.0).hasNote()) << "a new opening forgets the last one";
}

TEST (Tuner, MuteWhileTuningFadesTheOutputOutAndBackInWhileTheViewIsOpen)
{
    // Two harnesses fed the same input differ only in the mute setting, so any difference in
    // output comes from it.
    ProcessorHarness muted;
    ProcessorHarness reference;
    muted.processor.getTunerSettings().setMuteWhileTuning (true);
    const auto input = sine (220.0f, 48000.0, 512, 0.3f);

    // Closed, the switch changes nothing.
    auto a = muted.process (input);
    auto b = reference.process (input);
    // The comparison is exact, because a closed tuner must leave the output bit for bit unchanged.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));

    muted.processor.setTunerOpen (true);
    a = muted.process (input);
    b = reference.process (input);
    // The largest step is the biggest jump between neighbouring samples on channel 0. A gain that
    // changes abruptly would show up as a larger jump than the reference has.
    const auto largestStep = [] (const juce::AudioBuffer<float>& buffer)
    {
        auto largest = 0.0f;
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (buffer.getSample (0, i) - buffer.getSample (0, i - 1)));
        return largest;
    };
    EXPECT_LE (largestStep (a), largestStep (b)) << "the fade adds no step the sound did not have";
    // Samples 400 to 511 of the first open block must lie below 0.7 of the reference, so the fade
    // is already under way within this block.
    EXPECT_LT (a.getMagnitude (0, 400, 112), 0.7f * b.getMagnitude (0, 400, 112));

    // The fade takes 20 ms: the next block is silent on every output.
    a = muted.process (input);
    b = reference.process (input);
    // The check starts where the fade ends inside this second block. If kFadeSeconds is 0.02, that
    // is 960 − 512 = 448, so samples 448 to 511 must be exactly zero on every channel.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = (int) std::lround (OutputMute::kFadeSeconds * 48000.0) - 512; i < 512; ++i)
            ASSERT_EQ (a.getSample (channel, i), 0.0f) << channel << ", " << i;

    muted.processor.setTunerOpen (false);
    for (int block = 0; block < 3; ++block) // 20 ms to fade in again, and a whole block after it
    {
        a = muted.process (input);
        b = reference.process (input);
    }
    // After three blocks, 1536 samples or 32 ms, the muted output must again match the reference
    // exactly.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "faded back in, the output is as it was";
}
} // namespace
} // namespace tubolix::test
