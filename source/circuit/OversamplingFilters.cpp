/*
 * Designs the halfband stages of each oversampling factor and runs them as cascades that raise one
 * channel to that rate and bring it back. The design fixes each stage's filter and delays, and the
 * chains size their stages and scratch buffers from it in prepare. process passes each stage's
 * output to the next stage as input. Blocks may not exceed the lengths given to prepare.
 */
#include "circuit/OversamplingFilters.h"

namespace tubolix
{
namespace
{
struct HalfbandStageDesign
{
    float transitionWidth;
    float stopbandDecibels;
};

// Index 0 is the stage next to the base rate.
constexpr std::array<HalfbandStageDesign, kMaxOversamplingStages> kUpStages {
    { { 0.05f, -90.0f }, { 0.1f, -80.0f }, { 0.1f, -70.0f } }
};
constexpr std::array<HalfbandStageDesign, kMaxOversamplingStages> kDownStages {
    { { 0.02f, -90.0f }, { 0.1f, -75.0f }, { 0.1f, -65.0f } }
};
} // namespace

OversamplingFilters designOversamplingFilters (int stages)
{
    OversamplingFilters filters;
    filters.stages = stages;
    // With stages 0 the loop is skipped: factor 1, latency 0.
    for (int stage = 0; stage < stages; ++stage)
    {
        const auto s = (std::size_t) stage;
        filters.up[s] = designHalfband (kUpStages[s].transitionWidth, kUpStages[s].stopbandDecibels);
        filters.down[s] = designHalfband (kDownStages[s].transitionWidth, kDownStages[s].stopbandDecibels);

        // Stage s runs at 2^(s+1) times the base rate: its round trip is whole base-rate samples
        // when the two delays add up to a multiple of that ratio. The decimator takes the padding.
        const auto ratio = 2 << stage;
        filters.upDelay[s] = filters.up[s].minimumDelay();
        // E.g. stage 1 (ratio 4) with minimum delays of 5 up and 6 down pads the down delay to 7:
        // a round trip of 12 raised samples, which adds 3 base-rate samples of latency.
        auto downDelay = filters.down[s].minimumDelay();
        while ((filters.upDelay[s] + downDelay) % ratio != 0)
            ++downDelay;
        filters.downDelay[s] = downDelay;
        filters.latency += (filters.upDelay[s] + downDelay) / ratio;
    }
    return filters;
}

void UpsamplingChain::prepare (const OversamplingFilters& filters, int maxInputSamples)
{
    stages = filters.stages;
    for (int stage = 0; stage < stages; ++stage)
    {
        // Stage s takes 2^s times the base block and writes twice that to between[s], except the
        // last stage, which writes out.
        const auto inputLength = maxInputSamples << stage;
        interpolators[(std::size_t) stage].prepare (filters.up[(std::size_t) stage],
                                                    filters.upDelay[(std::size_t) stage], inputLength);
        if (stage < stages - 1)
            between[(std::size_t) stage].assign ((std::size_t) inputLength * 2, 0.0f);
    }
}

void UpsamplingChain::reset() noexcept
{
    for (int stage = 0; stage < stages; ++stage)
        interpolators[(std::size_t) stage].reset();
}

void UpsamplingChain::process (const float* in, float* out, int numSamples) noexcept
{
    for (int stage = 0; stage < stages; ++stage)
    {
        const auto last = stage == stages - 1;
        auto* stageOut = last ? out : between[(std::size_t) stage].data();
        // E.g. 64 samples at 8x: 64 to 128, 128 to 256, then 256 to the 512 written to out.
        interpolators[(std::size_t) stage].process (in, stageOut, numSamples << stage);
        in = stageOut;
    }
}

void DownsamplingChain::prepare (const OversamplingFilters& filters, int maxOutputSamples)
{
    stages = filters.stages;
    for (int stage = 0; stage < stages; ++stage)
    {
        // Stage s writes 2^s times the base block into between[s - 1], the input of stage s - 1;
        // stage 0 writes out.
        const auto outputLength = maxOutputSamples << stage;
        decimators[(std::size_t) stage].prepare (filters.down[(std::size_t) stage],
                                                 filters.downDelay[(std::size_t) stage], outputLength);
        if (stage > 0)
            between[(std::size_t) stage - 1].assign ((std::size_t) outputLength, 0.0f);
    }
}

void DownsamplingChain::reset() noexcept
{
    for (int stage = 0; stage < stages; ++stage)
        decimators[(std::size_t) stage].reset();
}

void DownsamplingChain::process (const float* in, float* out, int numSamples) noexcept
{
    // From the top rate down: stage s writes the rate below it.
    for (int stage = stages - 1; stage >= 0; --stage)
    {
        auto* stageOut = stage == 0 ? out : between[(std::size_t) stage - 1].data();
        decimators[(std::size_t) stage].process (in, stageOut, numSamples << stage);
        in = stageOut;
    }
}
} // namespace tubolix
