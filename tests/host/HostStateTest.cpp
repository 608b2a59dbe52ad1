/*
 * Round-trips the processor's saved state the way hosts do: save, restore into the same instance
 * or a new one, and save again. A session saved this way must reproduce its bytes exactly and
 * render identical audio. The state is also restored repeatedly on one thread while another thread
 * runs blocks, and the last restore has to win. Finally, thousands of randomly damaged states are
 * checked: each one is either refused with the state byte-for-byte unchanged, or taken and then
 * completely replaced by the next valid restore. The fixture writes a short impulse-response WAV
 * into a scratch folder, and dressAsSession loads it into each session.
 */
#include "host/HostDriving.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tubolix::test
{
namespace
{
constexpr int kBlock = 256;

// Fixes the processor at 48 kHz and 256-sample blocks; renderSine expects this to have been
// called.
void prepare (TubolixAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, kBlock);
    processor.prepareToPlay (48000.0, kBlock);
}

// Renders eight 256-sample blocks (2048 samples) of a sine in place and returns the result.
juce::AudioBuffer<float> renderSine (TubolixAudioProcessor& processor)
{
    std::mt19937 random (1);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlock * 8);
    fillHostBuffer (buffer, processor, HostSignal::fullScaleSine, 0, 48000.0, random);
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += kBlock)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, kBlock);
        processor.processBlock (block, midi);
    }
    return buffer;
}

// A session as a user leaves it: a factory preset, a cable through the cabinet, trims, and an
// impulse response chosen from a file.
void dressAsSession (TubolixAudioProcessor& processor, int factoryPreset, const juce::File& impulseResponse)
{
    processor.getPresets().applyFactoryPreset (factoryPreset);
    // The cable's destination is the preset index modulo kNumCircuitNodes, so different presets
    // get different cables.
    processor.getRouting().setConnection (10, factoryPreset % kNumCircuitNodes, true);
    // The trim depends on the preset; for example, preset 6 gets -9.
    setPlain (processor, Parameters::outputTrim, -1.5f * (float) factoryPreset);
    processor.getCabinet().loadImpulseResponseFile (impulseResponse);
}

class HostState : public ::testing::Test
{
protected:
    // A five-tap impulse response. A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE (writeWav (impulseResponse, { 1.0f, 0.55f, -0.3f, 0.12f, -0.05f })); }

    // Declared before impulseResponse, so the scratch folder exists when `file` is called in that
    // member's initialiser.
    ScratchFolder scratch;
    const juce::File impulseResponse = scratch.file ("room cab.wav");
};

TEST_F (HostState, EveryFactoryPresetSessionSavesRestoresAndSavesAgainByteForByte)
{
    const auto numPresets = (int) TubolixAudioProcessor().getPresets().getFactoryPresets().size();
    // The count is pinned at 7, the same number the restore test below uses.
    ASSERT_EQ (numPresets, 7);

    for (int preset = 0; preset < numPresets; ++preset)
    {
        SCOPED_TRACE (testing::Message() << "factory preset " << preset);
        TubolixAudioProcessor session;
        dressAsSession (session, preset, impulseResponse);
        const auto saved = stateOf (session);

        // The same instance (a host's undo or A/B compare) and a new one (a project reopened).
        ASSERT_TRUE (restore (session, saved));
        EXPECT_EQ (stateOf (session), saved);
        TubolixAudioProcessor reopened;
        ASSERT_TRUE (restore (reopened, saved));
        EXPECT_EQ (stateOf (reopened), saved);

        prepare (session);
        prepare (reopened);
        // Both instances are prepared identically and fed the same sine, so any difference comes
        // from the restored state.
        const auto before = renderSine (session);
        const auto after = renderSine (reopened);
        ASSERT_GT (before.getMagnitude (0, 0, before.getNumSamples()), 0.01f);
        for (int channel = 0; channel < before.getNumChannels(); ++channel)
            for (int i = 0; i < before.getNumSamples(); ++i)
                ASSERT_EQ (after.getSample (channel, i), before.getSample (channel, i))
                    << "channel " << channel << ", sample " << i;
    }
}

TEST_F (HostState, RestoringOnTheMessageThreadWhileBlocksRunEndsInTheLastRestoredState)
{
    // Seven dressed sessions plus an untouched instance, eight states in all.
    std::vector<juce::MemoryBlock> states;
    for (int preset = 0; preset < 7; ++preset)
    {
        TubolixAudioProcessor session;
        dressAsSession (session, preset, impulseResponse);
        // Presets 1 and 4 are saved with the cabinet cleared.
        if (preset % 3 == 1)
            session.getCabinet().clearImpulseResponse(); // a state without a cabinet
        states.push_back (stateOf (session));
    }
    TubolixAudioProcessor untouched;
    states.push_back (stateOf (untouched)); // the built-in cabinet

    TubolixAudioProcessor processor;
    prepare (processor);
    std::atomic<bool> restoring { true };
    std::atomic<int> blocksDuringRestores { 0 };
    std::atomic<int> uncleanBlock { -1 };
    std::thread audio (
        [&]
        {
            std::mt19937 random (2);
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlock);
            juce::MidiBuffer midi;
            // Keeps processing until the restoring loop has finished.
            for (int block = 0; restoring.load(); ++block)
            {
                fillHostBuffer (buffer, processor, HostSignal::noiseBeyondFullScale, block * kBlock, 48000.0, random);
                processor.processBlock (buffer, midi);
                blocksDuringRestores.fetch_add (1);
                if (! isCleanOutput (buffer))
                {
                    uncleanBlock.store (block);
                    return;
                }
            }
        });

    // The message thread restores and, as hosts do for their autosave, saves in between.
    constexpr int kRestores = 300;
    int refused = 0;
    for (int round = 0; round < kRestores; ++round)
    {
        // The states are taken in turn, round modulo 8.
        const auto& state = states[(size_t) round % states.size()];
        refused += restore (processor, state) ? 0 : 1;
        // Every tenth round saves, and throws the result away, to mix saves in with the restores.
        if (round % 10 == 0)
            stateOf (processor);
        std::this_thread::yield();
    }
    // Round 299 uses states[299 % 8], which is states[3].
    const auto& last = states[(size_t) (kRestores - 1) % states.size()];
    restoring.store (false);
    audio.join();

    EXPECT_EQ (refused, 0);
    EXPECT_EQ (uncleanBlock.load(), -1);
    EXPECT_GT (blocksDuringRestores.load(), 0);
    // Checked after the audio thread has joined, so no block is running when the state is
    // compared.
    EXPECT_EQ (stateOf (processor), last);
    RecordProperty ("restores", kRestores);
    RecordProperty ("blocks", blocksDuringRestores.load());
}

// Damage as it happens to stored sessions: flipped bits, lost tails, stray bytes, a damaged header.
std::string corrupt (std::string bytes, std::mt19937& random)
{
    // Returns a uniform index from 0 to limit - 1.
    auto below = [&] (size_t limit) { return std::uniform_int_distribution<size_t> (0, limit - 1) (random); };
    // Picks one of six kinds of damage; case 5 falls to the default.
    switch (below (6))
    {
        case 0:
            // Flips one to eight single bits at random positions, possibly the same byte more than
            // once.
            for (auto flips = 1 + below (8); flips > 0; --flips)
                bytes[below (bytes.size())] ^= (char) (1 << below (8));
            break;
        case 1:
            // Truncates the state to a strictly shorter length, which may be zero.
            bytes.resize (below (bytes.size()));
            break;
        case 2:
            // Inserts 1 to 16 copies of one random byte at any position, including the end.
            bytes.insert (below (bytes.size() + 1), 1 + below (16), (char) below (256));
            break;
        case 3:
        {
            const auto at = below (bytes.size());
            // Zeroes a run of 1 to 32 bytes, clipped at the end of the state.
            std::fill (bytes.begin() + (long) at, bytes.begin() + (long) juce::jmin (bytes.size(), at + 1 + below (32)),
                       '\0');
            break;
        }
        case 4:
            // Each of the first eight bytes is replaced with probability 1 in 3.
            for (size_t i = 0; i < 8 && i < bytes.size(); ++i)
                if (below (3) == 0)
                    bytes[i] = (char) below (256);
            break;
        default:
            // Overwrites one byte with one of the eleven listed characters.
            bytes[below (bytes.size())] = "<>/\"=- 0129"[below (11)];
            break;
    }
    return bytes;
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    // Copies the block's bytes so that states can be compared byte by byte and damaged.
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

TEST_F (HostState, CorruptedStatesAreRefusedWithoutAChangeOrLeaveNothingBehind)
{
    TubolixAudioProcessor processor;
    dressAsSession (processor, 5, impulseResponse);
    prepare (processor);
    const auto valid = bytesOf (stateOf (processor));

    constexpr int kCorruptions = 3000;
    std::mt19937 random (4);
    int refused = 0;
    int taken = 0;
    for (int round = 0; round < kCorruptions; ++round)
    {
        // Taken again each round and compared against after a refusal.
        const auto before = bytesOf (stateOf (processor));
        const auto damaged = corrupt (valid, random);
        // Calls restoreStateInformation directly, so its own refuse-or-accept result decides which
        // branch runs.
        if (! processor.restoreStateInformation (damaged.data(), (int) damaged.size()))
        {
            ++refused;
            // A refused state must leave the saved bytes exactly as they were before the attempt.
            ASSERT_EQ (bytesOf (stateOf (processor)), before) << "refused corruption " << round << " changed the state";
            continue;
        }

        // What was taken is replaced completely by the next good state, as when the user reloads.
        ++taken;
        // A taken damaged state must still render only finite, non-denormal samples.
        ASSERT_TRUE (isCleanOutput (renderSine (processor))) << "corruption " << round;
        ASSERT_TRUE (restore (processor, juce::MemoryBlock (valid.data(), valid.size())));
        // Saving again after the valid restore must give exactly the valid bytes, so nothing from
        // the damaged state survives.
        ASSERT_EQ (bytesOf (stateOf (processor)), valid) << "corruption " << round << " left something behind";
    }

    // More than 300 of the 3000 must fall on each side, so both the refused and the taken paths
    // are exercised.
    EXPECT_GT (refused, kCorruptions / 10);
    EXPECT_GT (taken, kCorruptions / 10);
    RecordProperty ("corruptions", kCorruptions);
    RecordProperty ("refused", refused);
    RecordProperty ("taken", taken);
}
} // namespace
} // namespace tubolix::test
