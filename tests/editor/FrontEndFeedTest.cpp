/*
 * Checks the feed that turns processor state into page scripts on each timer tick, and the tuner
 * calls the page makes through NativeBridge. The fixture runs a real processor at 48 kHz in
 * 512-sample blocks, and play feeds it a sine. The bridge's calls change the processor, which the
 * feed notices on its next tick. nextTick returns only what changed since the last tick, so tests
 * drain the first full tick before looking for a change.
 */
#include "editor/FrontEndFeed.h"
#include "editor/NativeBridge.h"
#include "editor/PageScripts.h"
#include "processor/TubolixAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tubolix::test
{
namespace
{
juce::Array<juce::var> args (std::initializer_list<juce::var> values)
{
    return juce::Array<juce::var> (values);
}

class FrontEndFixture : public testing::Test
{
protected:
    FrontEndFixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, kBlock);
        processor.prepareToPlay (48000.0, kBlock);
    }

    void play (float frequency, float amplitude, int blocks)
    {
        // The buffer must cover every channel the processor reads or writes; the tone goes into
        // the first two only.
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, kBlock);
        juce::MidiBuffer midi;
        // played counts blocks across calls, so the sine's phase carries on from one play to the
        // next instead of restarting.
        for (int block = 0; block < blocks; ++block, ++played)
        {
            buffer.clear();
            for (int i = 0; i < kBlock; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (
                        channel, i,
                        amplitude * (float) std::sin (2.0 * M_PI * frequency * (played * kBlock + i) / 48000.0));
            processor.processBlock (buffer, midi);
        }
    }

    static constexpr int kBlock = 512;
    int played = 0;
    TubolixAudioProcessor processor;
    FrontEndFeed feed { processor };
    juce::StringArray pushed;
    NativeBridge bridge { processor, [this] (const juce::String& script) { pushed.add (script); } };
};
} // namespace

TEST_F (FrontEndFixture, TheGateLedAndTheTunerSettingsGoOutWhenTheyChange)
{
    EXPECT_EQ (feed.nextTick(), (juce::StringArray { PageScripts::updateGateLed (false),
                                                     PageScripts::updateTunerSettings (440.0f, false, false) }));
    EXPECT_TRUE (feed.nextTick().isEmpty());

    // A normalised 0.5 raises the gate threshold; under it, a tone of 0.0001 amplitude turns the
    // LED's state true.
    processor.getParameters().getParameter ("gate_threshold")->setValueNotifyingHost (0.5f);
    play (110.0f, 0.0001f, 10);
    EXPECT_EQ (feed.nextTick(), juce::StringArray { PageScripts::updateGateLed (true) });

    EXPECT_EQ (bridge.setTunerReference (args ({ 432.5 })), juce::var (432.5f));
    EXPECT_EQ (bridge.setMuteWhileTuning (args ({ true })), juce::var (true));
    // Both tuner changes made since the last tick go out together as one settings script.
    EXPECT_EQ (feed.nextTick(), juce::StringArray { PageScripts::updateTunerSettings (432.5f, true, false) });
    EXPECT_EQ (bridge.getTunerSettings(), juce::var (R"({"referenceHz":432.5,"muteWhileTuning":true,"open":false})"));
}

// A page that has just loaded, or comes back into sight, missed whatever went out before.
TEST_F (FrontEndFixture, AfterResendingEverythingTheNextTickTellsTheLedAndTheSettingsAgain)
{
    const auto everything = feed.nextTick();
    ASSERT_EQ (everything.size(), 2);
    EXPECT_TRUE (feed.nextTick().isEmpty());

    feed.resendEverything();
    EXPECT_EQ (feed.nextTick(), everything);
    EXPECT_TRUE (feed.nextTick().isEmpty());
}

TEST_F (FrontEndFixture, WhileTheViewIsOpenEveryTickCarriesTheReading)
{
    EXPECT_EQ (bridge.setTunerOpen (args ({ true })), juce::var (true));
    EXPECT_TRUE (processor.isTunerOpen());
    feed.nextTick();

    // Twelve blocks are 6144 samples, 128 ms at 48 kHz, of a steady 110 Hz tone for the tuner to
    // read.
    play (110.0f, 0.2f, 12);
    const auto scripts = feed.nextTick();
    // Only the reading goes out, because the LED and the settings haven't changed since the
    // drained tick.
    ASSERT_EQ (scripts.size(), 1);
    const auto reading = feed.lastReading();
    EXPECT_EQ (reading["note"], juce::var ("A"));
    EXPECT_EQ (reading["octave"], juce::var (2));
    EXPECT_NEAR ((double) reading["cents"], 0.0, 1.0);
    EXPECT_NEAR ((double) reading["hz"], 110.0, 0.1);
    EXPECT_EQ (scripts[0], PageScripts::updateTuner (reading));

    // A new reference renames the same pitch.
    bridge.setTunerReference (args ({ 415 }));
    feed.nextTick();
    // With A4 at 415 Hz, A2 is 103.75 Hz, and 110 Hz lies about 101 cents above it, so the same
    // pitch is now named A#.
    EXPECT_EQ (feed.lastReading()["note"], juce::var ("A#"));

    bridge.setTunerOpen (args ({ false }));
    EXPECT_EQ (feed.nextTick(), juce::StringArray { PageScripts::updateTunerSettings (415.0f, false, false) });
    // Closing the view sends only the settings and clears the last reading instead of leaving it
    // stale.
    EXPECT_TRUE (feed.lastReading().isVoid());
}

TEST_F (FrontEndFixture, TunerCallsWithoutUsableArgumentsChangeNothing)
{
    EXPECT_EQ (bridge.setTunerOpen ({}), juce::var (false));
    EXPECT_EQ (bridge.setMuteWhileTuning ({}), juce::var (false));
    // Each refused value leaves the reference as it was and answers it: an empty list or the
    // string "432" keeps 440, 1000 is clamped to 466, and NaN then keeps 466.
    EXPECT_EQ (bridge.setTunerReference ({}), juce::var (440.0f));
    EXPECT_EQ (bridge.setTunerReference (args ({ "432" })), juce::var (440.0f));
    EXPECT_EQ (bridge.setTunerReference (args ({ 1000 })), juce::var (466.0f));
    EXPECT_EQ (bridge.setTunerReference (args ({ std::nan ("") })), juce::var (466.0f));
    EXPECT_FALSE (processor.isTunerOpen());
    EXPECT_FALSE (processor.getTunerSettings().getMuteWhileTuning());
}

TEST (FrontEndScripts, TheTunerScriptsCallTheirFunctionsWithJson)
{
    EXPECT_EQ (PageScripts::updateTuner ({}),
               "if (typeof window.updateTuner === 'function') { window.updateTuner(null); }");
    // At A4 = 440 Hz, E2 is about 82.41 Hz, and 1200 × log2(82 / 82.41) ≈ -8.6 cents.
    EXPECT_EQ (PageScripts::updateTuner (TunerReading::of (82.0, 440.0).toVar()),
               "if (typeof window.updateTuner === 'function') { "
               "window.updateTuner({\"note\":\"E\",\"octave\":2,\"cents\":-8.6,\"hz\":82.0}); }");
    EXPECT_EQ (PageScripts::updateGateLed (true),
               "if (typeof window.updateGateLed === 'function') { window.updateGateLed(true); }");
    EXPECT_EQ (PageScripts::updateTunerSettings (440.0f, false, true),
               "if (typeof window.updateTunerSettings === 'function') { "
               "window.updateTunerSettings({\"referenceHz\":440,\"muteWhileTuning\":false,\"open\":true}); }");
}
} // namespace tubolix::test
