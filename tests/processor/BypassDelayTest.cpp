#include "processor/BypassDelay.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// Sample n of the input: never zero, so that a sample the line never held shows.
float inputSample (int n)
{
    return 1.0f + (float) n;
}

// Remembered blocks of uneven sizes (some longer than the line, some wrapping it), then a
// delayed block: every delayed sample is the input exactly delaySamples earlier.
TEST (BypassDelay, DelayedBlockIsTheInputOfDelaySamplesEarlierAfterAnyRememberedBlocks)
{
    struct Case
    {
        int maxDelay;
        std::vector<int> rememberedBlocks;
        int delayedBlock;
        int delaySamples;
    };
    const Case cases[] = {
        { 122, { 32, 32, 32, 32, 32 }, 32, 122 }, { 122, { 512 }, 64, 103 },
        { 122, { 100, 7, 130, 1 }, 200, 116 },    { 16, { 5, 40, 3 }, 9, 0 },
        { 16, { 16, 17, 18 }, 40, 16 },
    };

    for (const auto& c : cases)
    {
        BypassDelay delay;
        delay.prepare (c.maxDelay);
        int time = 0;
        // The right channel is negated, so that a channel mix-up shows.
        auto fill = [&time] (juce::AudioBuffer<float>& buffer)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++time)
            {
                buffer.setSample (0, i, inputSample (time));
                buffer.setSample (1, i, -inputSample (time));
            }
        };
        for (const auto length : c.rememberedBlocks)
        {
            juce::AudioBuffer<float> block (2, length);
            fill (block);
            delay.remember (block, 2);
        }

        juce::AudioBuffer<float> block (2, c.delayedBlock);
        const auto blockStart = time;
        fill (block);
        delay.delay (block, 2, c.delaySamples);
        for (int i = 0; i < c.delayedBlock; ++i)
        {
            const auto source = blockStart + i - c.delaySamples;
            const auto expected = source >= 0 ? inputSample (source) : 0.0f;
            ASSERT_EQ (block.getSample (0, i), expected)
                << "max delay " << c.maxDelay << ", delay " << c.delaySamples << ", sample " << i;
            ASSERT_EQ (block.getSample (1, i), -expected);
        }
    }
}
} // namespace
} // namespace tubolix::test
