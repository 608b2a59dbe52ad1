/*
 * Checks MIDI control of the processor: learning and binding controllers, program changes through
 * a fade, and the ProgramFade gain ramp itself. A controller sets its parameter on the audio
 * thread without allocating or locking, and the host hears of the change only when publishChanges
 * runs on the message thread. A program change starts a fade-out, switches the parameters and
 * routing once the gain reaches silence, then fades back in. Programs count the factory presets
 * first and then the user presets in browser order. TonePlayer runs two processors side by side so
 * their outputs can be compared.
 */
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/ProgramFade.h"
#include "state/StateTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// The fade length in samples at the test rate, for example the offset into the output where the
// fade-out reaches silence.
const int kFadeLength = juce::roundToInt (ProgramFade::kFadeSeconds * kRate);

// Returns a buffer holding a single controller event at the given sample position, on MIDI channel
// 1 unless another channel is given.
juce::MidiBuffer controller (int number, int value, int position, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), position);
    return midi;
}

juce::MidiBuffer programChange (int program, int position, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (channel, program), position);
    return midi;
}

// Reads the parameter's plain, unnormalised value, such as 0 to 11 for the gain.
float plain (ProcessorHarness& harness, const ParameterSpec& parameter)
{
    return valueOf (rawParameter (harness.processor.getParameters(), parameter));
}

// Counts the notifications a host (or the page's attachment) would receive for one parameter.
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    // Stores the normalised value and counts every call. Gesture calls are ignored.
    void parameterValueChanged (int, float newValue) override
    {
        ++count;
        last = newValue;
    }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
    float last = -1.0f;
};

// Blocks of a steady tone with the MIDI given to the block that starts at sample zero.
struct TonePlayer
{
    TonePlayer() { harness.processor.getCabinet().clearImpulseResponse(); }

    // Only the first block of each call gets the MIDI. The left channel of every block is appended
    // to output, so repeated calls build one continuous recording.
    void play (int blocks, juce::MidiBuffer firstBlockMidi = {})
    {
        for (int block = 0; block < blocks; ++block)
        {
            auto buffer = harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));
            juce::MidiBuffer midi;
            if (block == 0)
                midi = firstBlockMidi;
            harness.processor.processBlock (buffer, midi);
            for (int i = 0; i < kBlock; ++i)
                output.push_back (buffer.getSample (0, i));
        }
    }

    ProcessorHarness harness { kRate, kBlock };
    std::vector<float> output;
};

TEST (MidiLearn, TheFirstControllerBindsOnTheAudioThreadAndMovesTheParameterAtItsSample)
{
    ProcessorHarness harness (kRate, kBlock);
    auto& bindings = harness.processor.getMidiBindings();
    bindings.startLearning (id::indexOf (id::masterVolume));
    auto buffer = harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));
    for (int block = 0; block < 4; ++block) // warm-up
        harness.process (buffer);

    // Any channel is accepted: channel 1 binds controller 21, and channels 16 and 5 then reach the
    // same binding.
    for (const auto& [channel, value] : { std::pair { 1, 127 }, std::pair { 16, 0 }, std::pair { 5, 64 } })
    {
        auto midi = controller (21, value, 100, channel);
        RealtimeWatch watch;
        harness.processor.processBlock (buffer, midi);
        // RealtimeWatch counts allocations and locks only for the duration of the one processBlock
        // call.
        ASSERT_EQ (watch.allocations(), 0) << value;
        ASSERT_EQ (watch.locks(), 0) << value;
        EXPECT_EQ (bindings.parameterFor (21), id::indexOf (id::masterVolume)) << "on every channel";
        // The value maps onto 0 to 11, rounded to a tenth. For 64: 11 × 64 / 127 = 5.54, which
        // gives 5.5.
        EXPECT_NEAR (plain (harness, id::masterVolume), juce::roundToInt (11.0f * value / 127.0f * 10.0f) / 10.0f,
                     1e-4f);
    }
    // Later messages on other channels add no second binding.
    EXPECT_EQ (bindings.list().size(), 1u);
}

TEST (MidiLearn, ABoundControllerMovesSwitchesAndChoicesAndUnboundOnesNothing)
{
    ProcessorHarness harness (kRate, kBlock);
    auto& bindings = harness.processor.getMidiBindings();
    bindings.bind (64, id::indexOf (id::modBeef));
    bindings.bind (70, id::indexOf (id::modGainBoost));
    auto buffer = harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));

    // The cases run in order on one processor, so each expectation reflects all the messages
    // before it.
    const struct
    {
        int controller, value;
        const ParameterSpec& parameter;
        float expected;
    } cases[] = { { 64, 127, id::modBeef, 1.0f },     { 64, 63, id::modBeef, 0.0f },
                  { 64, 64, id::modBeef, 1.0f },      { 70, 127, id::modGainBoost, 2.0f },
                  { 70, 64, id::modGainBoost, 1.0f }, { 70, 0, id::modGainBoost, 0.0f },
                  { 71, 127, id::bass, 5.0f } };
    for (const auto& each : cases)
    {
        auto midi = controller (each.controller, each.value, 0);
        harness.processor.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (plain (harness, each.parameter), each.expected) << each.parameter.id << " at " << each.value;
    }
}

TEST (MidiLearn, TheHostHearsOfAControllerOnlyFromTheMessageThread)
{
    ProcessorHarness harness (kRate, kBlock);
    harness.processor.getMidiBindings().bind (7, id::indexOf (id::preampGain));
    auto& gain = parameterOf (harness.processor.getParameters(), id::preampGain);
    NotificationCounter host;
    gain.addListener (&host);

    auto buffer = harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));
    auto midi = controller (7, 127, 10);
    harness.processor.processBlock (buffer, midi);
    // The plain value has already changed on the audio thread, as the next line checks, but the
    // listener has not been told.
    EXPECT_EQ (host.count, 0) << "no listener runs on the audio thread";
    EXPECT_FLOAT_EQ (plain (harness, id::preampGain), 11.0f);

    harness.processor.getMidiControl().publishChanges();
    EXPECT_EQ (host.count, 1);
    // 127 is the top of the range, so the host sees a normalised value of 1.0.
    EXPECT_FLOAT_EQ (host.last, 1.0f);
    EXPECT_FLOAT_EQ (harness.processor.getParameters().getRawParameterValue ("preamp_gain")->load(), 11.0f);
    EXPECT_EQ (harness.processor.getParameters().copyState().getChildWithProperty ("id", "preamp_gain")["value"],
               juce::var (11.0))
        << "the saved state holds what MIDI set";

    // A second publish with no new controller sends nothing more.
    harness.processor.getMidiControl().publishChanges();
    EXPECT_EQ (host.count, 1) << "each change is told once";
    gain.removeListener (&host);
}

TEST (MidiLearn, ARestoredStateWinsOverAControllerTheHostHasNotHeardOfYet)
{
    ProcessorHarness harness (kRate, kBlock);
    // The state is captured before any controller moves, so preamp gain is saved at its default.
    const auto saved = [&]
    {
        juce::MemoryBlock block;
        harness.processor.getStateInformation (block);
        return block;
    }();
    harness.processor.getMidiBindings().bind (7, id::indexOf (id::preampGain));
    auto buffer = harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));
    auto midi = controller (7, 127, 0);
    harness.processor.processBlock (buffer, midi);

    // The controller's change is still unpublished here. Publishing after the restore must not
    // write it back over the restored value.
    harness.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    harness.processor.getMidiControl().publishChanges();
    EXPECT_FLOAT_EQ (plain (harness, id::preampGain), id::preampGain.defaultValue);
}

TEST (MidiProgramChange, SwitchesThroughAFadeWithoutAllocatingOrLocking)
{
    TonePlayer run;
    run.play (4);
    auto& processor = run.harness.processor;
    constexpr int kAt = 100; // the fade-out ends in the next block
    std::vector<float> output;
    for (int block = 0; block < 2; ++block)
    {
        auto buffer = run.harness.makeBuffer (sine (220.0f, kRate, kBlock, 0.5f));
        // Program 4 arrives on channel 10 at sample 100. kAt + kFadeLength falls in the second
        // block, so the routing switches there.
        auto midi = block == 0 ? programChange (4, kAt, 10) : juce::MidiBuffer(); // Feedback Madness, channel 10
        RealtimeWatch watch;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (watch.allocations(), 0) << block;
        EXPECT_EQ (watch.locks(), 0) << block;
        EXPECT_EQ (processor.getRouting().isConnected (9, 5), block == 1) << "switched once the fade-out is over";
        for (int i = 0; i < kBlock; ++i)
            output.push_back (buffer.getSample (0, i));
    }
    EXPECT_FLOAT_EQ (plain (run.harness, id::preampGain), 6.1f);
    EXPECT_EQ (processor.getMidiControl().lastProgram(), 4);

    // Silent where the fade-out ends, and nowhere near silent before the change.
    EXPECT_EQ (output[(size_t) (kAt + kFadeLength)], 0.0f);
    float loudestBefore = 0.0f;
    for (int i = 0; i < kAt; ++i)
        loudestBefore = std::max (loudestBefore, std::abs (output[(size_t) i]));
    EXPECT_GT (loudestBefore, 0.05f);
}

TEST (MidiProgramChange, PlaysWhatTheFactoryPresetPlaysOnceTheFadeIsOver)
{
    for (const auto program : { 1, 4, 6 })
    {
        TonePlayer byMidi;
        TonePlayer byPreset;
        byPreset.harness.processor.getPresets().applyFactoryPreset (program);
        byMidi.play (1);
        byPreset.play (1);
        // Both players run one block, then the same sixteen. The MIDI player changes program at
        // the start of its second block.
        byMidi.play (16, programChange (program, 0));
        byPreset.play (16);

        // The circuit holds a little state (its filters), so the two meet a few milliseconds on.
        float largestDifference = 0.0f;
        // Comparison starts at block 9, eight blocks after the change, once the fade is over and
        // the filters have settled.
        for (size_t i = (size_t) (kBlock * 9); i < byMidi.output.size(); ++i)
            largestDifference = std::max (largestDifference, std::abs (byMidi.output[i] - byPreset.output[i]));
        EXPECT_LT (largestDifference, 1e-4f) << program;

        // Publishing brings the MIDI player's parameter tree up to date before the raw values are
        // compared.
        byMidi.harness.processor.getMidiControl().publishChanges();
        for (const auto* parameter : id::all)
            EXPECT_FLOAT_EQ (byMidi.harness.processor.getParameters().getRawParameterValue (parameter->id)->load(),
                             byPreset.harness.processor.getParameters().getRawParameterValue (parameter->id)->load())
                << program << " " << parameter->id;
        EXPECT_EQ (byMidi.harness.processor.getRouting().getConnections(),
                   byPreset.harness.processor.getRouting().getConnections());
    }
}

TEST (MidiProgramChange, ProgramsOutsideTheListAndBankSelectChangeNothing)
{
    // The user preset folder is empty, so the list holds only the factory presets.
    ScratchFolder noUserPresets;
    TonePlayer run;
    run.harness.processor.getPresets().setUserFolder (noUserPresets.folder);
    run.harness.set ("preamp_gain", 2.0f);
    juce::MidiBuffer midi;
    // Bank Select is ignored. Program 7 would be the first user preset and none exists; program
    // 127 is past the list.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 1), 0); // Bank Select
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 1);
    midi.addEvent (juce::MidiMessage::programChange (1, 127), 2);
    run.play (2, midi);
    EXPECT_FLOAT_EQ (plain (run.harness, id::preampGain), 2.0f);
    // -1 means no program change has been taken.
    EXPECT_EQ (run.harness.processor.getMidiControl().lastProgram(), -1);
    for (float sample : run.output)
        ASSERT_TRUE (std::isfinite (sample));
}

// After the seven factory presets come the user presets, in the browser's order; the file is read
// when the list is, so the audio thread only copies values. A file that cannot be read keeps its
// number and changes nothing.
TEST (MidiProgramChange, UserPresetsFollowTheFactoryOnesAndBecomeWhatPlays)
{
    // The files sort alphabetically, so A Lead becomes program 7 and B Broken program 8.
    ScratchFolder userFolder;
    userFolder.file ("A Lead.tbxpreset")
        .replaceWithText ("<Parameters><PARAM id=\"preamp_gain\" value=\"9.5\"/><PARAM id=\"bass\" value=\"1\"/>"
                          "<Routing><Connection src=\"3\" dst=\"8\" enabled=\"1\"/></Routing></Parameters>");
    userFolder.file ("B Broken.tbxpreset").replaceWithText ("<Parameters><PARAM");
    TonePlayer run;
    auto& processor = run.harness.processor;
    processor.getPresets().setUserFolder (userFolder.folder);
    run.harness.set ("treble", 2.0f);

    // The unreadable file keeps its place in the numbering but applies nothing. The hand-set
    // treble stays, and no preset becomes current.
    run.play (8, programChange (8, 0)); // the broken file
    processor.getMidiControl().publishChanges();
    EXPECT_EQ (processor.getMidiControl().lastProgram(), -1);
    EXPECT_FLOAT_EQ (plain (run.harness, id::treble), 2.0f);
    EXPECT_EQ (processor.getPresets().getCurrent().getKind(), CurrentPreset::Kind::none);

    run.play (8, programChange (7, 0));
    processor.getMidiControl().publishChanges();
    EXPECT_EQ (processor.getMidiControl().lastProgram(), 7);
    EXPECT_FLOAT_EQ (plain (run.harness, id::preampGain), 9.5f);
    EXPECT_FLOAT_EQ (plain (run.harness, id::bass), 1.0f);
    EXPECT_FLOAT_EQ (plain (run.harness, id::treble), 2.0f) << "a parameter the file does not name stays";
    // The routing is replaced, not merged: only the file's one connection remains.
    RoutingMatrix::Cells onlyTheFilesCable {};
    onlyTheFilesCable[3][8] = true;
    EXPECT_EQ (processor.getRouting().getConnections(), onlyTheFilesCable);

    const auto& playing = processor.getPresets().getCurrent();
    EXPECT_EQ (playing.getKind(), CurrentPreset::Kind::user);
    EXPECT_EQ (playing.getName(), "A Lead");
    EXPECT_FALSE (playing.isModified());
    EXPECT_EQ (processor.getPresets().currentEntryIndex(), 7);
}

// Under bypass there is nothing to fade, so the switch lands in the same block as the message.
TEST (MidiProgramChange, ABypassedBlockSwitchesAtOnce)
{
    TonePlayer run;
    run.harness.set ("bypass", 1.0f);
    run.play (1, programChange (5, 0));
    EXPECT_TRUE (run.harness.processor.getRouting().isConnected (2, 5));
    EXPECT_TRUE (run.harness.processor.getRouting().isConnected (4, 7));
    EXPECT_FLOAT_EQ (plain (run.harness, id::masterVolume), 3.9f);
}

TEST (ProgramFade, TheGainFallsToSilenceHoldsAndRisesWithoutAJump)
{
    ProgramFade fade;
    fade.prepare (kRate);
    // The buffer is filled with ones, so each output sample equals the gain the fade applied.
    juce::AudioBuffer<float> ones (1, 1000);
    ones.clear();
    for (int i = 0; i < ones.getNumSamples(); ++i)
        ones.setSample (0, i, 1.0f);

    std::vector<float> gains;
    const auto play = [&] (int samples)
    {
        juce::AudioBuffer<float> copy;
        copy.makeCopyOf (ones);
        fade.apply (copy, samples);
        for (int i = 0; i < samples; ++i)
            gains.push_back (copy.getSample (0, i));
    };

    fade.request (3);
    // Nothing is playing yet, so the switch comes a whole fade length ahead.
    EXPECT_EQ (fade.samplesUntilSwitch(), kFadeLength);
    play (kFadeLength / 2);
    // The target changes to 5, but the fade-out keeps its progress and is not restarted.
    fade.request (5); // retargets, the fade-out goes on
    play (fade.samplesUntilSwitch());
    ASSERT_TRUE (fade.isSwitchDue());
    // The gain holds at zero until takeSwitch is called, however long that takes.
    play (10); // held: nothing switches before the switch is taken
    EXPECT_EQ (gains.back(), 0.0f);
    EXPECT_EQ (fade.takeSwitch(), 5);
    EXPECT_EQ (fade.samplesUntilSwitch(), ProgramFade::kNoSwitch);
    play (kFadeLength / 3);
    fade.request (2); // turns back from where the fade-in stands
    // A third of the way into the fade-in, the gain is at a third. Turning back, it falls at the
    // same rate, so reaching zero takes kFadeLength / 3 samples.
    EXPECT_EQ (fade.samplesUntilSwitch(), kFadeLength / 3);
    play (fade.samplesUntilSwitch());
    EXPECT_EQ (fade.takeSwitch(), 2);
    play (kFadeLength + 50);

    const auto step = 1.0f / (float) kFadeLength;
    EXPECT_FLOAT_EQ (gains.front(), 1.0f);
    EXPECT_FLOAT_EQ (gains.back(), 1.0f);
    // From start to end, no step is larger than one fade step of 1 / kFadeLength, allowing 1 % for
    // rounding.
    for (size_t i = 1; i < gains.size(); ++i)
        ASSERT_LE (std::abs (gains[i] - gains[i - 1]), step * 1.01f) << "sample " << i;
}
} // namespace
} // namespace tubolix::test
