#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
constexpr int kBlock = 256;

// Every step of the block runs: cables including a loop and the cabinet source, autogain
// measuring again, spectrum frames completing, trims and mods, the gate opening and closing.
void exerciseEveryStep (ProcessorHarness& harness, int block)
{
    auto& routing = harness.processor.getRouting();
    routing.setConnection (2, 5, true);
    routing.setConnection (5, 2, true);
    routing.setConnection (10, 4, true);
    harness.set ("input_trim", 3.0f);
    harness.set ("output_trim", -3.0f);
    harness.set ("mod_beef", 1.0f);
    harness.set ("autogain", block % 2 == 0 ? 1.0f : 0.0f);
    harness.set ("bass", block % 3 == 0 ? 2.0f : 7.0f);
    // The gate opens on the tone, closes on the silence between and switches off now and then.
    harness.set ("gate_threshold", block % 5 == 4 ? -80.0f : -30.0f);
    harness.set ("gate_release", block % 2 == 0 ? 10.0f : 200.0f);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksInSteadyState)
{
    ProcessorHarness harness (48000.0, kBlock);
    auto buffer = harness.makeBuffer (sine (330.0f, 48000.0, kBlock, 0.7f));
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block) // warm-up: lazily built tables, first frames
        harness.process (buffer);

    for (int block = 0; block < 64; ++block)
    {
        exerciseEveryStep (harness, block);
        auto shorter = juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                                 block % 4 == 0 ? kBlock / 3 : kBlock);
        RealtimeWatch watch;
        harness.processor.processBlock (shorter, midi);
        ASSERT_EQ (watch.allocations(), 0) << "block " << block;
        ASSERT_EQ (watch.locks(), 0) << "block " << block;
    }
}

TEST (RealtimeSafety, BlocksLongerThanPreparedNeitherAllocateNorLock)
{
    ProcessorHarness harness (48000.0, kBlock);
    juce::MidiBuffer midi;
    for (const auto length : { kBlock + 1, 2 * kBlock, 5 * kBlock + 17 })
    {
        auto buffer = harness.makeBuffer (sine (330.0f, 48000.0, length, 0.7f));
        for (int block = 0; block < 4; ++block)
        {
            exerciseEveryStep (harness, block);
            RealtimeWatch watch;
            harness.processor.processBlock (buffer, midi);
            ASSERT_EQ (watch.allocations(), 0) << length << " samples, block " << block;
            ASSERT_EQ (watch.locks(), 0) << length << " samples, block " << block;
        }
    }
}

TEST (RealtimeSafety, WatchSeesAllocationsAndLocks)
{
    RealtimeWatch watch;
    auto allocated = std::make_unique<int> (3);
    std::mutex mutex;
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_GE (watch.allocations(), 1);
    EXPECT_GE (watch.locks(), 1);
}
} // namespace
} // namespace tubolix::test
