#include "editor/MeterFeed.h"
#include "editor/PageScripts.h"
#include "parameters/ParameterTable.h"
#include "processor/TubolixAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tubolix::test
{
namespace
{
juce::StringArray calledFunctions (const juce::StringArray& scripts)
{
    juce::StringArray names;
    for (const auto& script : scripts)
        names.add (
            script.fromFirstOccurrenceOf ("typeof window.", false, false).upToFirstOccurrenceOf (" ", false, false));
    return names;
}

class MeterFeedFixture : public testing::Test
{
protected:
    MeterFeedFixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, kBlock);
        processor.prepareToPlay (48000.0, kBlock);
    }

    void setSpectrumViz (bool on)
    {
        processor.getParameters().getParameter (Parameters::spectrumViz.id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // A few blocks of a loud sine, enough to fill a spectrum frame, so that every reading moves
    // away from its resting value and the four levels differ from one another.
    void playSine()
    {
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0, sample = 0; block < 8; ++block)
        {
            buffer.clear();
            for (int i = 0; i < kBlock; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) sample));
            processor.processBlock (buffer, midi);
        }
    }

    static constexpr int kBlock = 512;
    TubolixAudioProcessor processor;
    MeterFeed feed { processor };
};
} // namespace

TEST_F (MeterFeedFixture, ReadoutsGoOutOnEveryThirdTick)
{
    setSpectrumViz (true);
    const juce::StringArray everyTick { "updateMeters", "updateSpectrum" };
    const juce::StringArray thirdTick { "updateMeters", "updateSpectrum", "updateVoltageMeters",
                                        "updateAutogainStatus" };

    for (int tick = 1; tick <= 7; ++tick)
        EXPECT_EQ (calledFunctions (feed.nextTick()), tick % 3 == 0 ? thirdTick : everyTick) << "tick " << tick;
}

TEST_F (MeterFeedFixture, SpectrumOffSendsNoSpectrumButKeepsTheMeters)
{
    setSpectrumViz (false);
    for (int tick = 1; tick <= 6; ++tick)
    {
        const auto functions = calledFunctions (feed.nextTick());
        EXPECT_FALSE (functions.contains ("updateSpectrum")) << "tick " << tick;
        EXPECT_EQ (functions[0], "updateMeters");
    }
}

TEST_F (MeterFeedFixture, ScriptsCarryTheProcessorsReadingsInOrder)
{
    setSpectrumViz (true);
    playSine();
    ASSERT_NE (processor.inputRMS(), processor.inputPeak());
    ASSERT_NE (processor.inputRMS(), processor.outputRMS());

    feed.nextTick();
    feed.nextTick();
    const auto scripts = feed.nextTick();
    ASSERT_EQ (scripts.size(), 4);

    EXPECT_EQ (scripts[0], PageScripts::updateMeters (processor.inputRMS(), processor.outputRMS(),
                                                      processor.inputPeak(), processor.outputPeak()));

    std::vector<float> bands;
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        bands.push_back (processor.spectrumBand (band));
    EXPECT_EQ (scripts[1], PageScripts::updateSpectrum (bands));
    EXPECT_EQ (scripts[1]
                   .fromFirstOccurrenceOf ("[", false, false)
                   .upToFirstOccurrenceOf ("]", false, false)
                   .indexOfChar (' '),
               -1);
    EXPECT_EQ (
        juce::StringArray::fromTokens (
            scripts[1].fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false), ",", {})
            .size(),
        SpectrumAnalyser::kNumBands);

    EXPECT_EQ (scripts[2], PageScripts::updateVoltageMeters (processor.acVoltage(), processor.plateVoltage(),
                                                             processor.biasCurrent()));
    EXPECT_EQ (scripts[3], PageScripts::updateAutogainStatus (processor.autogainStatus()));
}

TEST (MeterFeed, EachFeedKeepsItsOwnRhythm)
{
    // Two editors open at once (two plug-in instances) must each get their readouts every third tick.
    TubolixAudioProcessor first, second;
    MeterFeed firstFeed { first }, secondFeed { second };

    for (int tick = 1; tick <= 6; ++tick)
    {
        const auto expectReadouts = tick % 3 == 0;
        EXPECT_EQ (calledFunctions (firstFeed.nextTick()).contains ("updateVoltageMeters"), expectReadouts);
        EXPECT_EQ (calledFunctions (secondFeed.nextTick()).contains ("updateVoltageMeters"), expectReadouts);
    }
}
} // namespace tubolix::test
