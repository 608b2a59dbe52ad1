/*
 * Checks the noise gate alone and inside the processor chain. Stereo signals run in place through
 * a freshly prepared gate, in blocks of a chosen size. The gate opens at the threshold and closes
 * only below a hysteresis level. It holds for a fixed time, then fades over the release, and
 * either channel keeps both open. Its timing is counted in samples, so the block size does not
 * change the output. In the chain, the lowest threshold setting turns the gate off, reads "off" to
 * hosts, and is what older saved states restore to.
 */
#include "processor/NoiseGate.h"
#include "state/StateTestSupport.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tubolix::test
{
namespace
{
constexpr double kRate = 48000.0;
constexpr float kThresholdDb = -40.0f;
constexpr float kReleaseMs = 50.0f;
// Hold, attack and release in samples at 48 kHz. The release is 50 ms, which is 2400 samples.
const int kHold = (int) std::lround (NoiseGate::kHoldSeconds * kRate);
const int kAttack = (int) std::lround (NoiseGate::kAttackSeconds * kRate);
const int kRelease = (int) std::lround (kReleaseMs * 0.001 * kRate);

// Converts decibels to linear gain, for example -40 dB to 0.01.
float gainOf (float decibels)
{
    return std::pow (10.0f, decibels / 20.0f);
}

// A stereo signal: the left channel given, the right a copy unless given too.
struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

Stereo stereo (std::vector<float> left)
{
    auto right = left;
    return { std::move (left), std::move (right) };
}

// A steady 440 Hz tone at this peak level for the given number of samples.
std::vector<float> tone (float peakDb, int numSamples, int phaseOffset = 0)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = gainOf (peakDb) * (float) std::sin (2.0 * M_PI * 440.0 * (i + phaseOffset) / kRate);
    return samples;
}

std::vector<float> joined (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Runs the signal through a prepared gate in blocks of the given size.
Stereo gated (Stereo signal, int blockSize = 256, float thresholdDb = kThresholdDb, float releaseMs = kReleaseMs)
{
    NoiseGate gate;
    gate.prepare (kRate);
    for (size_t start = 0; start < signal.left.size(); start += (size_t) blockSize)
    {
        const auto length = (int) std::min ((size_t) blockSize, signal.left.size() - start);
        float* channels[] { signal.left.data() + start, signal.right.data() + start };
        gate.process (channels, 2, length, thresholdDb, releaseMs);
    }
    return signal;
}

// Returns the index of the first unequal sample, or a.size() when a matches the start of b. b must
// be at least as long as a.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto mismatch = std::mismatch (a.begin(), a.end(), b.begin());
    return (int) (mismatch.first - a.begin());
}

// The largest absolute difference between neighbouring samples from start (at least 1) up to end,
// exclusive.
float largestStep (const std::vector<float>& samples, int start, int end)
{
    auto largest = 0.0f;
    for (int i = std::max (1, start); i < end; ++i)
        largest = std::max (largest, std::abs (samples[(size_t) i] - samples[(size_t) i - 1]));
    return largest;
}

// Exact comparison with zero over the half-open range start to end.
bool allZero (const std::vector<float>& samples, int start, int end)
{
    return std::all_of (samples.begin() + start, samples.begin() + end,
                        [] (float s) { return std::equal_to<float>() (s, 0.0f); });
}

TEST (NoiseGate, APlayedToneOpenToTheEndPassesUntouched)
{
    const auto input = stereo (tone (-20.0f, 20000));
    // Bit-for-bit equality from the first sample means a fresh gate applies no attack to a signal
    // already above the threshold.
    EXPECT_EQ (gated (input).left, input.left);
}

TEST (NoiseGate, OpensAtTheFirstSampleThatReachesTheThresholdWithinTheAttack)
{
    // Closed after a long quiet stretch, then a tone at -30 dB starting with a large sample.
    const auto quietLength = kHold + kRelease + 1000;
    // 100 samples at 440 Hz is 11/12 of a cycle, and sin (330°) is -0.5. So the first loud sample
    // is about -36 dB, already above the -40 dB threshold.
    const auto input = stereo (joined ({ tone (-70.0f, quietLength), tone (-30.0f, 4000, 100) }));
    const auto output = gated (input);

    // The gate needs up to the hold plus the release to close; 10 samples of margin are allowed.
    EXPECT_TRUE (allZero (output.left, kHold + kRelease + 10, quietLength));
    EXPECT_EQ (output.left[(size_t) quietLength - 1], 0.0f);
    EXPECT_NE (output.left[(size_t) quietLength], 0.0f) << "the gain rises from the loud sample on";
    EXPECT_LT (std::abs (output.left[(size_t) quietLength]), std::abs (input.left[(size_t) quietLength]));
    // Open within the attack, and from there on the signal as it came.
    EXPECT_EQ (firstDifference (std::vector<float> (output.left.begin() + quietLength + kAttack + 1, output.left.end()),
                                std::vector<float> (input.left.begin() + quietLength + kAttack + 1, input.left.end())),
               4000 - kAttack - 1);
}

TEST (NoiseGate, HysteresisKeepsAnOpenGateOpenAndAClosedGateClosed)
{
    // Between the closing level (threshold - 4 dB) and the threshold.
    const auto between = kThresholdDb - NoiseGate::kHysteresisDb / 2.0f;

    const auto wasOpen = stereo (joined ({ tone (-20.0f, 2000), tone (between, 20000, 2000) }));
    EXPECT_EQ (gated (wasOpen).left, wasOpen.left);

    const auto wasClosed = stereo (joined ({ tone (-80.0f, kHold + kRelease + 100), tone (between, 20000) }));
    const auto output = gated (wasClosed);
    EXPECT_TRUE (allZero (output.left, kHold + kRelease + 10, (int) output.left.size()));

    // Just below the closing level the open gate does close.
    const auto below =
        stereo (joined ({ tone (-20.0f, 2000), tone (kThresholdDb - NoiseGate::kHysteresisDb - 0.5f, 20000, 2000) }));
    EXPECT_TRUE (allZero (gated (below).left, 2000 + kHold + kRelease + 10, 22000));
}

TEST (NoiseGate, HoldsForTheHoldTimeThenFadesOverTheRelease)
{
    // A loud tone, then a steady quiet one below the closing level.
    constexpr int loudLength = 3000;
    const auto input =
        stereo (joined ({ tone (-20.0f, loudLength), tone (-60.0f, 2 * (kHold + kRelease), loudLength) }));
    const auto output = gated (input);

    // The last sample at or above the closing level is near the end of the loud tone.
    int lastLoud = loudLength - 1;
    // Walks back from the end of the loud tone to the last sample at or above the closing level.
    // The hold counts from there.
    while (std::abs (input.left[(size_t) lastLoud]) < gainOf (kThresholdDb - NoiseGate::kHysteresisDb))
        --lastLoud;
    const auto fadeStart = lastLoud + kHold + 1;
    EXPECT_EQ (firstDifference (output.left, input.left), fadeStart);
    // Still sounding just before the release ends, and exactly silent once it has.
    EXPECT_FALSE (allZero (output.left, fadeStart + kRelease - 200, fadeStart + kRelease - 100));
    EXPECT_TRUE (allZero (output.left, fadeStart + kRelease, (int) output.left.size()));

    // Shorter holds no longer keep it open: a tenth of the release later the gain has moved.
    const auto atTenth = fadeStart + kRelease / 10;
    EXPECT_LT (std::abs (output.left[(size_t) atTenth]), std::abs (input.left[(size_t) atTenth]));
}

TEST (NoiseGate, NeitherEdgeStepsFurtherThanTheSignalItself)
{
    // A decaying pluck-like tone through the closing level, then a new loud note.
    std::vector<float> left (48000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.1f * std::exp (-(float) i / 4000.0f) * (float) std::sin (2.0 * M_PI * 110.0 * (double) i / kRate);
    const auto input = stereo (joined ({ left, tone (-20.0f, 4000) }));
    // Each release time is tried on the same decay. The step check covers the closing fade up to
    // the start of the new note.
    for (const auto releaseMs : { 10.0f, 100.0f, 500.0f })
    {
        const auto output = gated (input, 256, kThresholdDb, releaseMs);
        const auto fadeStart = firstDifference (output.left, input.left);
        ASSERT_LT (fadeStart, 48000) << "the gate closed during the decay";
        // The closing fade must never move between neighbouring samples by more than the decaying
        // input did before the fade began.
        EXPECT_LE (largestStep (output.left, fadeStart, 48000), largestStep (input.left, 1, fadeStart))
            << releaseMs << " ms";
    }
}

TEST (NoiseGate, EitherChannelOpensBothAndBothCloseTogether)
{
    const auto quietLength = kHold + kRelease + 1000;
    Stereo input { joined ({ std::vector<float> ((size_t) quietLength), tone (-60.0f, 4000) }),
                   joined ({ std::vector<float> ((size_t) quietLength), tone (-20.0f, 4000) }) };
    const auto output = gated (input);
    // The loud right channel opens the gate for both, so the -60 dB left channel passes unchanged.
    EXPECT_EQ (output.left[(size_t) quietLength + 3000], input.left[(size_t) quietLength + 3000])
        << "the quiet left channel passes while the right one plays";

    Stereo fading { joined ({ tone (-20.0f, 2000), tone (-60.0f, 18000, 2000) }), tone (-20.0f, 20000) };
    const auto both = gated (fading);
    EXPECT_EQ (both.left, fading.left) << "the right channel keeps the gate open for the quiet left one";
}

TEST (NoiseGate, TheOutputDoesNotDependOnTheBlockSize)
{
    const auto input = stereo (joined ({ tone (-20.0f, 3000), tone (-60.0f, 10000), tone (-30.0f, 3000),
                                         std::vector<float> (9000), tone (-38.0f, 5000) }));
    // Blocks of 1 sample and odd sizes such as 17 and 511 must give exactly the 4096-sample
    // result.
    const auto reference = gated (input, 4096);
    for (const auto blockSize : { 1, 17, 64, 511 })
        EXPECT_EQ (gated (input, blockSize).left, reference.left) << blockSize;
}

// In the processor: off is no gate at all, and states from before the gate play as they did.
std::vector<float> humAndNote()
{
    std::vector<float> samples (48000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.001f * (float) std::sin (2.0 * M_PI * 50.0 * (double) i / kRate)
                     + (i > 24000 ? 0.1f * (float) std::sin (2.0 * M_PI * 196.0 * (double) i / kRate) : 0.0f);
    return samples;
}

// Re-prepares the processor, then runs 512-sample views over one buffer so the whole input is
// processed in place. 48000 samples end on a 384-sample block. The channel layout comes from a
// default harness.
juce::AudioBuffer<float> render (TubolixAudioProcessor& processor, const std::vector<float>& input)
{
    processor.setRateAndBufferSizeDetails (kRate, 512);
    processor.prepareToPlay (kRate, 512);
    ProcessorHarness shape;
    auto all = shape.makeBuffer (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < all.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), all.getNumChannels(), start,
                                        std::min (512, all.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return all;
}

// Compares both channels sample by sample and stops at the first mismatch. b must have at least as
// many samples as a.
void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << channel << ", " << i;
}

// Converts the plain value to the normalised range and sets it as the host would.
void setPlain (TubolixAudioProcessor& processor, const ParameterSpec& spec, float value)
{
    auto* parameter = processor.getParameters().getParameter (spec.id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

TEST (NoiseGateInTheChain, AStateFromBeforeTheGateSwitchesItOffAndPlaysAsItDid)
{
    // What a version without the gate saved: the same document without the gate's parameters.
    TubolixAudioProcessor writer;
    writer.getPresets().applyFactoryPreset (2); // High Gain Lead
    auto document = documentOf (writer);
    // Removing the gate parameters and the later elements leaves the document without any gate
    // information.
    for (const auto* gateParameter : { &Parameters::gateThreshold, &Parameters::gateRelease })
        document->removeChildElement (document->getChildByAttribute ("id", gateParameter->id), true);
    for (const auto* laterElement : { "Tuner", "CurrentPreset" })
        if (auto* element = document->getChildByName (laterElement))
            document->removeChildElement (element, true);
    ASSERT_EQ (document->getNumChildElements(), 22); // the twenty parameters, the routing and the cabinet
    juce::MemoryBlock oldState;
    juce::AudioProcessor::copyXmlToBinary (*document, oldState);

    TubolixAudioProcessor restored;
    // The gate is set away from its defaults first, so the test shows that restoring resets these
    // values instead of keeping them.
    setPlain (restored, Parameters::gateThreshold, -45.0f);
    setPlain (restored, Parameters::gateRelease, 20.0f);
    ASSERT_TRUE (restored.restoreStateInformation (oldState.getData(), (int) oldState.getSize()));
    EXPECT_FLOAT_EQ (restored.getParameters().getRawParameterValue ("gate_threshold")->load(), -80.0f);
    EXPECT_FLOAT_EQ (restored.getParameters().getRawParameterValue ("gate_release")->load(), 100.0f);

    TubolixAudioProcessor untouched;
    untouched.getPresets().applyFactoryPreset (2);
    expectIdentical (render (restored, humAndNote()), render (untouched, humAndNote()));
}

TEST (NoiseGateInTheChain, OffOrOpenTheChainPlaysBitForBit)
{
    TubolixAudioProcessor reference;
    reference.getPresets().applyFactoryPreset (2);
    const auto expected = render (reference, humAndNote());

    // Switched on and off again: the bottom of the threshold is no gate at all, whatever the release.
    TubolixAudioProcessor offAgain;
    offAgain.getPresets().applyFactoryPreset (2);
    setPlain (offAgain, Parameters::gateThreshold, -30.0f);
    render (offAgain, humAndNote());
    setPlain (offAgain, Parameters::gateThreshold, -80.0f);
    setPlain (offAgain, Parameters::gateRelease, 10.0f);
    expectIdentical (render (offAgain, humAndNote()), expected);

    // On, but everything reaches the threshold (the hum peaks at -60 dB): open all the way through.
    TubolixAudioProcessor open;
    open.getPresets().applyFactoryPreset (2);
    setPlain (open, Parameters::gateThreshold, -70.0f);
    expectIdentical (render (open, humAndNote()), expected);
    EXPECT_FALSE (open.gateClosed());
}

TEST (NoiseGateInTheChain, TheGateSilencesTheHumBetweenNotesAndNotTheNote)
{
    TubolixAudioProcessor processor;
    processor.getPresets().applyFactoryPreset (2);
    setPlain (processor, Parameters::gateThreshold, -50.0f);
    auto input = humAndNote();
    // 20000 samples cut off before the note, leaving only the -60 dB hum.
    input.resize (20000); // the hum alone
    const auto output = render (processor, input);
    EXPECT_TRUE (processor.gateClosed());
    // Measured over the second half of the hum, after the gate has had time to close.
    EXPECT_LT (output.getMagnitude (0, 10000, 10000), gainOf (-90.0f));

    // render re-prepares the same processor. The note is measured after it starts at sample 24001.
    const auto withNote = render (processor, humAndNote());
    EXPECT_FALSE (processor.gateClosed());
    EXPECT_GT (withNote.getMagnitude (0, 30000, 10000), gainOf (-30.0f));
}

TEST (NoiseGateInTheChain, HostsShowOffAtTheBottomOfTheThreshold)
{
    TubolixAudioProcessor processor;
    auto* threshold = processor.getParameters().getParameter ("gate_threshold");
    EXPECT_EQ (threshold->getCurrentValueAsText(), "off");
    // Above the bottom, values print with one decimal place.
    EXPECT_EQ (threshold->getText (threshold->convertTo0to1 (-50.0f), 0), "-50.0");
    EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (threshold->getValueForText ("off")), -80.0f);
    EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (threshold->getValueForText ("-42.5")), -42.5f);
}
} // namespace
} // namespace tubolix::test
