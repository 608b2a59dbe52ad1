#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tubolix
{
// Two channels convolved with the same fixed impulse response, with no latency, whatever the
// block size: a host may hand over 1 to any number of samples per call, varying from call to call.
//
// The response is cut into partitions that grow along it. Which cut is cheapest depends on the
// block size the host announced:
// - Small blocks (live playing): the first 32 taps run in direct form, sample by sample; then
//   partitions of 32 samples, transformed every 32 samples; then one or more ranges of larger
//   partitions, each starting at least two partitions in. A larger partition's transforms and
//   products are spread evenly over the blocks that pass before its output is due, so no block
//   pays for a whole transform at once.
// - Large blocks (offline rendering, large host buffers): partitions of the block size from the
//   start, the first one transformed again on every call with the part of the block that has
//   arrived (the uniform scheme), then larger spread partitions for a long response.
// Either way the cost of a sample does not depend on how the host cuts the signal into blocks,
// within the announced size.
//
// Everything is built by the constructor (off the audio thread); process and reset never
// allocate, lock or wait.
class PartitionedConvolution
{
public:
    // The response must have at least one sample. maximumBlockSize is the block size the host
    // announced; larger and smaller blocks work too, only less efficiently.
    PartitionedConvolution (const float* impulse, int length, int maximumBlockSize);
    ~PartitionedConvolution();

    // out[n] = Σ impulse[k] × in[n − k] in each channel, over everything processed since
    // construction or reset. Each channel's in and out may be the same array.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;
    // Forgets all input so far, as if freshly built.
    void reset() noexcept;

    // How the response was cut, for benchmarks and tests.
    struct Layout
    {
        int tickSize = 0;    // samples between two rounds of the partitions' work
        int directTaps = 0;  // taps in direct form
        int uniformSize = 0; // the partition size of the uniform head, 0 without one
        struct Range
        {
            int partitionSize, offset, partitions;
        };
        std::vector<Range> ranges; // the partitioned ranges, in order along the response
    };
    const Layout& getLayout() const noexcept { return layout; }

    PartitionedConvolution (const PartitionedConvolution&) = delete;
    PartitionedConvolution& operator= (const PartitionedConvolution&) = delete;

private:
    struct Buffer;
    class Transform;
    struct Range;

    // The uniform head's output from the current position to the end of the piece in progress,
    // both channels interleaved.
    const float* processUniformHead() noexcept;
    void completeTick() noexcept;
    size_t historyIndex (std::int64_t samplePosition) const noexcept;

    Layout layout;
    std::unique_ptr<Buffer> history;    // the input, written twice over so that any window is contiguous
    std::unique_ptr<Buffer> pending;    // later ranges' output, added in when its time comes
    std::unique_ptr<Buffer> directTaps; // the first taps, in direct form
    std::unique_ptr<Buffer> headOutput; // their output for the piece in progress
    std::vector<std::unique_ptr<Range>> ranges;
    int historySize = 0; // in samples of each channel, a power of two
    int pendingSize = 0; // likewise
    std::int64_t position = 0;
};
} // namespace tubolix
