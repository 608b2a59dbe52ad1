/*
 * Drives the processor the way an automating host does and requires every output sample, on every
 * bus, to stay finite and not denormal. The first test cuts each 512-sample host block into
 * 32-sample pieces, moving every parameter before each piece and toggling a cable every fourth
 * piece. The second test runs two BusyThread writers, one for parameters and one for the patchbay,
 * against a separate audio thread that watches each block for allocations and locks. The audio
 * thread is started only once both writers are running, and it is joined before they are stopped,
 * so its blocks overlap the writers from start to end. Seeds are fixed, so the values drawn repeat
 * even though the thread interleaving does not.
 */
#include "host/HostDriving.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tubolix::test
{
namespace
{
// Divides the 512-sample host block into 16 pieces.
constexpr int kAutomationInterval = 32;

TEST (HostAutomation, EveryParameterMovingEvery32SamplesKeepsEveryBusClean)
{
    constexpr int kHostBlock = 512;
    ProcessorHarness harness (48000.0, kHostBlock);
    std::mt19937 random (21);
    juce::AudioBuffer<float> buffer (harness.processor.getTotalNumOutputChannels(), kHostBlock);
    juce::MidiBuffer midi;
    int blocks = 0;

    // A host with sample-accurate automation cuts its block at every automation point.
    for (int hostBlock = 0; hostBlock < 200; ++hostBlock)
    {
        // Host blocks 3, 7, 11 and so on are silent, so the tails left behind by loud noise are
        // checked for denormals.
        const auto signal = hostBlock % 4 == 3 ? HostSignal::silence : HostSignal::noiseBeyondFullScale;
        // The whole host block is filled before it is sliced, so every piece sees one continuous
        // stretch of input.
        fillHostBuffer (buffer, harness.processor, signal, hostBlock * kHostBlock, 48000.0, random);
        for (int start = 0; start < kHostBlock; start += kAutomationInterval)
        {
            automateAllParameters (harness.processor, random);
            // Only starts 0, 128, 256 and 384 match, so there are four cable toggles per host
            // block.
            if (start % 128 == 0)
                toggleRandomCable (harness.processor.getRouting(), random);
            // The piece refers to the buffer's own memory at offset `start`, so processing writes
            // in place and the check below covers all 16 pieces.
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            kAutomationInterval);
            harness.processor.processBlock (piece, midi);
            ++blocks;
        }
        ASSERT_TRUE (isCleanOutput (buffer)) << "host block " << hostBlock;
    }
    RecordProperty ("blocks", blocks);
}

// Runs `body` over and over on its own thread until told to stop, counting the rounds.
class BusyThread
{
public:
    // The thread is declared last, so body, stopRequested and rounds are already built when the
    // lambda starts reading them through `this`.
    explicit BusyThread (std::function<void()> bodyToRun)
        : body (std::move (bodyToRun))
        , thread (
              [this]
              {
                  while (! stopRequested.load())
                  {
                      body();
                      // A round is counted only after the body returns, so a nonzero count means
                      // at least one change has been completed.
                      rounds.fetch_add (1);
                      // Yielding keeps a writer from starving the audio thread on a machine with
                      // few cores.
                      std::this_thread::yield();
                  }
              })
    {
    }

    // Joining here is required, because destroying a joinable std::thread calls std::terminate.
    ~BusyThread() { stop(); }

    // Calling this twice is harmless: the second call finds the thread no longer joinable.
    void stop()
    {
        stopRequested.store (true);
        if (thread.joinable())
            thread.join();
    }

    int getRounds() const { return rounds.load(); }

private:
    std::function<void()> body;
    std::atomic<bool> stopRequested { false };
    std::atomic<int> rounds { 0 };
    std::thread thread;
};

TEST (HostAutomation, ParametersAndCablesChangedFromOtherThreadsWhileBlocksRun)
{
    constexpr int kBlock = 128;
    constexpr int kMinBlocks = 3000;
    constexpr int kMaxBlocks = 1000000;
    constexpr int kWriterRounds = 1000;
    constexpr int kWarmUpBlocks = 16; // lazily built tables, first spectrum frames
    ProcessorHarness harness (48000.0, kBlock);
    auto& processor = harness.processor;

    std::mt19937 automationRandom (31);
    BusyThread automation ([&] { automateAllParameters (processor, automationRandom); });

    std::mt19937 patchingRandom (32);
    // This counter is touched only on the patching thread, so it needs no atomic.
    int patchingRound = 0;
    BusyThread patching (
        [&]
        {
            auto& routing = processor.getRouting();
            // Mostly single cables, as the patchbay sends them; now and then a whole new patch.
            if (++patchingRound % 50 == 0)
            {
                RoutingMatrix::Cells cells {};
                for (auto& row : cells)
                    for (auto& cell : row)
                        cell = std::uniform_int_distribution<int> (0, 9) (patchingRandom) == 0;
                routing.replaceConnections (cells);
            }
            else if (patchingRound % 97 == 0)
            {
                routing.clearConnections();
            }
            else
            {
                toggleRandomCable (routing, patchingRandom);
            }
        });

    // Blocks start only after both writers have finished a round, so the first measured block
    // already overlaps both of them.
    while (automation.getRounds() == 0 || patching.getRounds() == 0)
        std::this_thread::yield();

    // The audio thread: its blocks overlap both writers from the first to the last, and it runs
    // until each writer has made a good number of changes (within a bound, should one stall).
    // Whatever the writers do, a block never allocates or takes a lock.
    std::atomic<int> blocks { 0 };
    // -1 means no block was unclean, and any other value is the index of the first unclean block.
    std::atomic<int> uncleanBlock { -1 };
    std::atomic<int> blockingBlocks { 0 }; // blocks that allocated or locked
    std::thread audio (
        [&]
        {
            std::mt19937 random (33);
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlock);
            juce::MidiBuffer midi;
            auto writersBusy = [&]
            { return automation.getRounds() < kWriterRounds || patching.getRounds() < kWriterRounds; };
            // Runs at least 3000 blocks, keeps going while either writer has fewer than 1000
            // rounds, and stops at 1,000,000 blocks in any case.
            for (int block = 0; block < kMaxBlocks && (block < kMinBlocks || writersBusy()); ++block)
            {
                fillHostBuffer (buffer, processor, HostSignal::noiseBeyondFullScale, block * kBlock, 48000.0, random);
                {
                    // The watch covers only processBlock, so filling the buffer and checking its
                    // output are not counted.
                    RealtimeWatch watch;
                    processor.processBlock (buffer, midi);
                    // The first 16 blocks are excluded from the check as warm-up.
                    if (block >= kWarmUpBlocks && (watch.allocations() > 0 || watch.locks() > 0))
                        blockingBlocks.fetch_add (1);
                }
                blocks.fetch_add (1);
                if (! isCleanOutput (buffer))
                {
                    uncleanBlock.store (block);
                    // Stops at the first unclean block; `blocks` has already counted it.
                    return;
                }
            }
        });
    // The writers are stopped only after the audio thread ends, so they keep changing things
    // through the very last block.
    audio.join();
    automation.stop();
    patching.stop();

    EXPECT_EQ (uncleanBlock.load(), -1);
    EXPECT_EQ (blockingBlocks.load(), 0);
    EXPECT_GE (blocks.load(), kMinBlocks);
    EXPECT_GE (automation.getRounds(), kWriterRounds);
    EXPECT_GE (patching.getRounds(), kWriterRounds);
    RecordProperty ("blocks", blocks.load());
    RecordProperty ("automationRounds", automation.getRounds());
    RecordProperty ("patchingRounds", patching.getRounds());
}
} // namespace
} // namespace tubolix::test
