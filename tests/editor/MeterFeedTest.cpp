#include "editor/MeterFeed.h"
#include "editor/PageScripts.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tubolix::test
{
namespace
{
// The page functions a tick's script calls, in order.
juce::StringArray calledFunctions (const juce::String& script)
{
    juce::StringArray names;
    for (auto rest = script.fromFirstOccurrenceOf ("typeof window.", false, false); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("typeof window.", false, false))
        names.add (rest.upToFirstOccurrenceOf (" ", false, false));
    return names;
}

const juce::StringArray everyUpdate { "updateMeters", "updateSpectrum", "updateVoltageMeters", "updateAutogainStatus" };

class MeterFeedFixture : public testing::Test
{
protected:
    // A tone of exactly 43 cycles a spectrum frame: every frame, and so every band, reads the same
    // once the cabinet's response has filled, and nothing but the controls moves the readings.
    void playSteadyTone (int numFrames)
    {
        for (int frame = 0; frame < numFrames; ++frame)
            for (int block = 0; block < SpectrumAnalyser::kFrameSize / kBlock; ++block)
            {
                std::vector<float> samples (kBlock);
                for (int i = 0; i < kBlock; ++i)
                    samples[(size_t) i] =
                        0.3f
                        * (float) std::sin (juce::MathConstants<double>::twoPi * 43.0 * (double) (block * kBlock + i)
                                            / SpectrumAnalyser::kFrameSize);
                harness.process (samples);
            }
    }

    void playSilence (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
            harness.process (std::vector<float> (kBlock, 0.0f));
    }

    static constexpr int kBlock = 512;
    ProcessorHarness harness { 48000.0, kBlock };
    MeterFeed feed { harness.processor };
};
} // namespace

TEST_F (MeterFeedFixture, FirstTickSendsEverythingAsOneScriptThenAStillPageGetsNothing)
{
    const auto first = feed.nextTick();
    EXPECT_EQ (calledFunctions (first), everyUpdate);

    auto& processor = harness.processor;
    std::vector<float> bands;
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        bands.push_back (processor.spectrumBand (band));
    EXPECT_EQ (first, juce::StringArray (PageScripts::updateMeters (processor.inputRMS(), processor.outputRMS(),
                                                                    processor.inputPeak(), processor.outputPeak()),
                                         PageScripts::updateSpectrum (bands),
                                         PageScripts::updateVoltageMeters (
                                             processor.acVoltage(), processor.plateVoltage(), processor.biasCurrent()),
                                         PageScripts::updateAutogainStatus (processor.autogainStatus()))
                          .joinIntoString ("\n"));

    // Silence after silence: the meters, the bands and the readouts all hold still.
    for (int tick = 0; tick < 5; ++tick)
    {
        playSilence (3);
        EXPECT_EQ (feed.nextTick(), juce::String()) << "tick " << tick;
    }
}

TEST_F (MeterFeedFixture, OnlyWhatMovedGoesOut)
{
    feed.nextTick();

    playSteadyTone (12);
    EXPECT_EQ (calledFunctions (feed.nextTick()), juce::StringArray ("updateMeters", "updateSpectrum"));

    harness.set ("variac_voltage", 1.0f);
    playSilence (1);
    EXPECT_TRUE (calledFunctions (feed.nextTick()).contains ("updateVoltageMeters"));
    harness.set ("variac_voltage", 1.0f);
    playSilence (1);
    EXPECT_FALSE (calledFunctions (feed.nextTick()).contains ("updateVoltageMeters"));

    harness.set ("autogain", 1.0f);
    playSilence (1);
    EXPECT_TRUE (calledFunctions (feed.nextTick()).contains ("updateAutogainStatus"));
}

TEST_F (MeterFeedFixture, AMeterMovesOnceItsMovesAddUpToWhatThePageCanDraw)
{
    // Master at zero keeps the output silent, so that only the input's held peak moves.
    harness.set ("master_volume", 0.0f);
    harness.process (std::vector<float> (kBlock, 0.5f));
    playSilence (1);
    feed.nextTick();

    // The held peak now falls by 0.0043 dB a block and the page needs 0.05 dB to move a bar: the
    // first eleven blocks of the fall show nothing, the thirteenth does.
    for (int block = 1; block <= 11; ++block)
    {
        playSilence (1);
        EXPECT_FALSE (calledFunctions (feed.nextTick()).contains ("updateMeters")) << "block " << block;
    }
    playSilence (2);
    EXPECT_TRUE (calledFunctions (feed.nextTick()).contains ("updateMeters"));
}

TEST_F (MeterFeedFixture, TheSpectrumGoesOutWhenABandMovesByMoreThanAQuarterDecibel)
{
    playSteadyTone (12);
    feed.nextTick();

    struct TrimCase
    {
        float outputTrimDb;
        bool spectrumSent;
    };
    // Each move from what the page was last sent: 0.2 dB is below the page's resolution, 0.3 dB
    // above it, then 0.2 dB again from the level sent last.
    for (const auto& trimCase :
         { TrimCase { 0.2f, false }, TrimCase { 0.3f, true }, TrimCase { 0.5f, false }, TrimCase { 0.0f, true } })
    {
        harness.set ("output_trim", trimCase.outputTrimDb);
        playSteadyTone (2);
        EXPECT_EQ (calledFunctions (feed.nextTick()).contains ("updateSpectrum"), trimCase.spectrumSent)
            << "output trim " << trimCase.outputTrimDb << " dB";
    }
}

TEST_F (MeterFeedFixture, SpectrumSwitchedOffSendsNoBands)
{
    harness.set ("spectrum_viz", 0.0f);
    EXPECT_FALSE (calledFunctions (feed.nextTick()).contains ("updateSpectrum"));
    playSteadyTone (4);
    EXPECT_EQ (calledFunctions (feed.nextTick()), juce::StringArray ("updateMeters"));
}

TEST_F (MeterFeedFixture, APageThatMayHaveMissedUpdatesGetsEverythingOnce)
{
    feed.nextTick();
    playSteadyTone (2);
    feed.nextTick();

    feed.resendEverything();
    EXPECT_EQ (calledFunctions (feed.nextTick()), everyUpdate);
    EXPECT_EQ (feed.nextTick(), juce::String());
}

TEST (MeterFeed, EachFeedRemembersWhatItsOwnPageShows)
{
    // Two editors open at once (two plug-in instances): each page gets its own first full update.
    ProcessorHarness first, second;
    MeterFeed firstFeed { first.processor }, secondFeed { second.processor };

    EXPECT_EQ (calledFunctions (firstFeed.nextTick()), everyUpdate);
    EXPECT_EQ (calledFunctions (secondFeed.nextTick()), everyUpdate);
    EXPECT_EQ (firstFeed.nextTick(), juce::String());
    EXPECT_EQ (secondFeed.nextTick(), juce::String());
}
} // namespace tubolix::test
