#include "host/HostDriving.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tubolix::test
{
namespace
{
constexpr int kBlock = 256;

juce::AudioBuffer<float> renderSine (TubolixAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, kBlock);
    processor.prepareToPlay (48000.0, kBlock);
    std::mt19937 random (1);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlock * 16);
    fillHostBuffer (buffer, processor, HostSignal::fullScaleSine, 0, 48000.0, random);
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += kBlock)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, kBlock);
        processor.processBlock (block, midi);
    }
    return buffer;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples())
            != 0)
            return false;
    return true;
}
} // namespace

// A session left on a changed factory preset, with a program selected by the host around the
// restore the way different hosts do it (the VST3 wrapper hands the program it reported back
// after the state; others select a program first, or select "the current one" again). The
// restored instance plays, sample for sample, what the saved one played.
TEST (HostPrograms, ARestoredSessionPlaysAsSavedWhateverProgramTheHostSelectsAroundTheRestore)
{
    TubolixAudioProcessor original;
    original.setCurrentProgram (2);
    setPlain (original, Parameters::preampGain, 3.0f);
    original.getRouting().setConnection (10, 4, true);
    const auto saved = stateOf (original);
    const auto savedProgram = original.getCurrentProgram();
    const auto expected = renderSine (original);

    for (const auto programBefore : { -1, 0, 2, 5 })
        for (const auto selectAfter : { false, true })
        {
            TubolixAudioProcessor restored;
            restored.setCurrentProgram (6);
            if (programBefore >= 0)
                restored.setCurrentProgram (programBefore);
            ASSERT_TRUE (restore (restored, saved));
            if (selectAfter)
                restored.setCurrentProgram (savedProgram);
            EXPECT_TRUE (sameAudio (renderSine (restored), expected))
                << "program " << programBefore << " before, saved program after: " << selectAfter;
        }
}

// Choosing in the host's menu plays exactly what choosing in the page plays.
TEST (HostPrograms, AProgramFromTheHostSoundsLikeThePresetFromThePage)
{
    for (int program = 0; program < 7; ++program)
    {
        TubolixAudioProcessor fromHost;
        TubolixAudioProcessor fromPage;
        fromHost.setCurrentProgram ((program + 1) % 7);
        fromHost.setCurrentProgram (program);
        fromPage.getPresets().loadEntry (program);
        EXPECT_TRUE (sameAudio (renderSine (fromHost), renderSine (fromPage))) << program;
    }
}
} // namespace tubolix::test
