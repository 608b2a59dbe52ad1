#include "cabinet/PartitionedConvolution.h"

#include "cabinet/ConvolutionKernels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace tubolix
{
namespace
{
namespace kernels = convolutionkernels;

// Between rounds of partition work while playing live; also the length of the direct-form head.
constexpr int kLiveTickSize = 32;
constexpr size_t kAlignment = 64;
constexpr size_t kFloatsPerAlignment = kAlignment / sizeof (float);
constexpr int kLargestPartition = 4096;

// What the work costs for both channels, in nanoseconds, measured with FFTW 3.3 on an AVX-512
// machine: the forward and inverse complex transform of 2 × size points, one bin of one
// partition's product, one direct-form tap of one sample. The layout with the smallest sum per
// sample wins.
double transformPairCost (int partitionSize)
{
    switch (partitionSize)
    {
        case 32:
            return 100.0;
        case 64:
            return 185.0;
        case 128:
            return 390.0;
        case 256:
            return 830.0;
        case 512:
            return 1800.0;
        case 1024:
            return 4000.0;
        case 2048:
            return 8500.0;
        default:
            return 19000.0;
    }
}
constexpr double kBinCost = 0.15;
constexpr double kTapCost = 0.054;

int nextPowerOfTwo (int n)
{
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

int roundUp (int n, int multiple)
{
    return (n + multiple - 1) / multiple * multiple;
}

// FFTW's planner is not reentrant, and more than our own code plans with it: JUCE's FFT for the
// spectrum does too. Hosts prepare instances and load responses on threads of their own, so FFTW's
// own lock around every plan and every plan's destruction is switched on as the program loads,
// before anything can plan.
[[maybe_unused]] const bool plannerIsThreadSafe = []
{
    fftwf_make_planner_thread_safe();
    return true;
}();

// Cuts [offset, length) into ranges of the given partition sizes, in order. Each range after the
// first starts at least two of its partitions in, a whole number of them, so that its work can
// be spread over one partition's time. Returns false when a later size is not needed.
bool cutRanges (int length, int offset, const std::vector<int>& sizes,
                std::vector<PartitionedConvolution::Layout::Range>& ranges)
{
    ranges.clear();
    for (size_t k = 0; k < sizes.size(); ++k)
    {
        const auto size = sizes[k];
        int partitions = 0;
        if (k + 1 < sizes.size())
        {
            const auto next = sizes[k + 1];
            const auto nextOffset = std::max (2 * next, roundUp (offset, next));
            if (nextOffset >= length)
                return false;
            partitions = (nextOffset - offset) / size;
        }
        else
        {
            partitions = (length - offset + size - 1) / size;
        }
        ranges.push_back ({ size, offset, partitions });
        offset += partitions * size;
    }
    return true;
}

double costOfRanges (const std::vector<PartitionedConvolution::Layout::Range>& ranges, size_t first)
{
    double cost = 0.0;
    for (size_t k = first; k < ranges.size(); ++k)
        cost += (transformPairCost (ranges[k].partitionSize)
                 + kBinCost * ranges[k].partitions * 2 * ranges[k].partitionSize)
                / ranges[k].partitionSize;
    return cost;
}

// The cheapest ranges that follow a first range of the given size at the given offset: every
// subset of the larger sizes is tried.
double bestRanges (int length, int offset, int firstSize, std::vector<PartitionedConvolution::Layout::Range>& best)
{
    std::vector<int> larger;
    for (int size = firstSize * 2; size <= kLargestPartition; size *= 2)
        larger.push_back (size);

    double bestCost = -1.0;
    std::vector<PartitionedConvolution::Layout::Range> ranges;
    for (unsigned subset = 0; subset < (1u << larger.size()); ++subset)
    {
        std::vector<int> sizes { firstSize };
        for (size_t i = 0; i < larger.size(); ++i)
            if ((subset >> i) & 1u)
                sizes.push_back (larger[i]);
        if (! cutRanges (length, offset, sizes, ranges))
            continue;
        const auto cost = costOfRanges (ranges, 0);
        if (bestCost < 0.0 || cost < bestCost)
        {
            bestCost = cost;
            best = ranges;
        }
    }
    return bestCost;
}

PartitionedConvolution::Layout chooseLayout (int length, int maximumBlockSize)
{
    // Live: a direct-form head, then partitions from a size no longer than the head on; the
    // first range's work falls on the tick its partition completes, the later ones' is spread.
    PartitionedConvolution::Layout best;
    best.tickSize = kLiveTickSize;
    best.directTaps = length;
    auto bestCost = length <= 4 * kLiveTickSize ? kTapCost * length : -1.0;
    if (length > kLiveTickSize)
    {
        for (const auto directTaps : { kLiveTickSize, 2 * kLiveTickSize, 4 * kLiveTickSize })
        {
            for (auto firstSize = kLiveTickSize; firstSize <= directTaps && directTaps < length; firstSize *= 2)
            {
                PartitionedConvolution::Layout live;
                live.tickSize = kLiveTickSize;
                live.directTaps = directTaps;
                const auto cost = kTapCost * directTaps + bestRanges (length, directTaps, firstSize, live.ranges);
                if (bestCost < 0.0 || cost < bestCost)
                {
                    bestCost = cost;
                    best = live;
                }
            }
        }
    }

    // Large blocks: the uniform head pays for a whole transform on every call, however short.
    const auto blockSize = std::max (1, maximumBlockSize);
    auto headSize = kLiveTickSize;
    while (headSize * 2 <= std::min (blockSize, kLargestPartition))
        headSize *= 2;
    if (headSize <= kLiveTickSize)
        return best;

    PartitionedConvolution::Layout uniform;
    uniform.tickSize = headSize;
    uniform.uniformSize = headSize;
    auto uniformCost = bestRanges (length, 0, headSize, uniform.ranges);
    // A block that is not a whole partition mostly straddles two: twice the transforms.
    if (blockSize != headSize)
        uniformCost += transformPairCost (headSize) / headSize;
    return uniformCost < bestCost ? uniform : best;
}
} // namespace

struct PartitionedConvolution::Buffer
{
    // Aligned for the widest vector: at least what FFTW's own arrays get, as its plans require.
    explicit Buffer (size_t numFloats)
        : data (static_cast<float*> (
            std::aligned_alloc (kAlignment, (numFloats + kFloatsPerAlignment) / kFloatsPerAlignment * kAlignment)))
        , size (numFloats)
    {
        if (data == nullptr)
            throw std::bad_alloc();
        clear();
    }
    ~Buffer() { std::free (data); }
    void clear() noexcept { std::fill_n (data, size, 0.0f); }

    float* const data;
    const size_t size;

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;
};

// A complex transform of a fixed number of points and its inverse (unscaled), run on any arrays
// aligned like FFTW's own. The two channels travel together as the real and imaginary parts of one
// complex signal: for short transforms FFTW's complex transform of both costs about half as much
// as its real transform of each.
class PartitionedConvolution::Transform
{
public:
    explicit Transform (int points)
    {
        Buffer time (2 * (size_t) points), spectrum (2 * (size_t) points);
        forwardPlan =
            fftwf_plan_dft_1d (points, asComplex (time.data), asComplex (spectrum.data), FFTW_FORWARD, FFTW_ESTIMATE);
        inversePlan =
            fftwf_plan_dft_1d (points, asComplex (spectrum.data), asComplex (time.data), FFTW_BACKWARD, FFTW_ESTIMATE);
        if (forwardPlan == nullptr || inversePlan == nullptr)
            throw std::bad_alloc();
    }

    ~Transform()
    {
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
    }

    void forward (const float* time, float* spectrum) const noexcept
    {
        // An out-of-place complex plan only reads its input; FFTW's signature is not const.
        fftwf_execute_dft (forwardPlan, asComplex (const_cast<float*> (time)), asComplex (spectrum));
    }
    // May overwrite the spectrum.
    void inverse (float* spectrum, float* time) const noexcept
    {
        fftwf_execute_dft (inversePlan, asComplex (spectrum), asComplex (time));
    }

    Transform (const Transform&) = delete;
    Transform& operator= (const Transform&) = delete;

private:
    static fftwf_complex* asComplex (float* data) noexcept { return reinterpret_cast<fftwf_complex*> (data); }

    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

// Partitions of one size over a range of the response, with their spectra and the spectra of the
// input's last few partitions (overlap-save: each input spectrum covers two partitions of input).
struct PartitionedConvolution::Range
{
    struct Step
    {
        enum Kind
        {
            forward,  // the spectrum of the partition of input just completed
            multiply, // partitions [first, last) times the matching past input spectra
            inverse   // back to time, added to the pending output
        } kind;
        int first = 0, last = 0;
    };

    Range (const float* impulse, int length, const Layout::Range& cut, int tickSize)
        : size (cut.partitionSize)
        , offset (cut.offset)
        , partitions (cut.partitions)
        , ticksPerPartition (std::max (1, size / tickSize))
        , stride (4 * size) // 2 × size complex bins
        , transform (2 * size)
        , responses ((size_t) partitions * 2 * (size_t) stride)
        , spectra ((size_t) partitions * (size_t) stride)
        , sum ((size_t) stride)
        , rest ((size_t) stride)
        , output (4 * (size_t) size)
        , inputTerms ((size_t) partitions)
        , responseTerms ((size_t) partitions)
    {
        // Each partition's spectrum, scaled for the unscaled inverse transform and stored as the
        // product kernel wants it: real parts twice, then imaginary parts as (−im, im).
        Buffer time ((size_t) stride), spectrum ((size_t) stride);
        const auto scale = 1.0f / (float) (2 * size);
        for (int partition = 0; partition < partitions; ++partition)
        {
            time.clear();
            const auto start = offset + partition * size;
            for (int i = 0; i < size && start + i < length; ++i)
                time.data[2 * i] = impulse[start + i] * scale;
            transform.forward (time.data, spectrum.data);

            auto* real = responses.data + (size_t) partition * 2 * (size_t) stride;
            auto* imaginary = real + stride;
            for (int bin = 0; bin < 2 * size; ++bin)
            {
                real[2 * bin] = real[2 * bin + 1] = spectrum.data[2 * bin];
                imaginary[2 * bin] = -spectrum.data[2 * bin + 1];
                imaginary[2 * bin + 1] = spectrum.data[2 * bin + 1];
            }
        }
        for (int partition = 0; partition < partitions; ++partition)
            responseTerms[(size_t) partition] = responses.data + (size_t) partition * 2 * (size_t) stride;

        scheduleSteps (tickSize);
    }

    // The work for one partition of input, spread in order (transform, products, inverse) over
    // the ticks that pass before its output is due, in proportion to what each step costs.
    void scheduleSteps (int tickSize)
    {
        const auto ticks = std::min (ticksPerPartition, (offset - size) / tickSize + 1);
        schedule.assign ((size_t) ticksPerPartition, {});
        const auto transformCost = transformPairCost (size) / 2.0;
        const auto partitionCost = kBinCost * 2 * size;
        const auto total = 2.0 * transformCost + partitionCost * partitions;
        const auto tickOf = [&] (double costBefore)
        { return std::clamp ((int) (costBefore / total * ticks), 0, std::max (0, ticks - 1)); };

        schedule[0].push_back ({ Step::forward });
        for (int partition = 0; partition < partitions; ++partition)
        {
            auto& steps = schedule[(size_t) tickOf (transformCost + partitionCost * partition)];
            if (! steps.empty() && steps.back().kind == Step::multiply && steps.back().last == partition)
                steps.back().last = partition + 1;
            else
                steps.push_back ({ Step::multiply, partition, partition + 1 });
        }
        schedule[(size_t) tickOf (total - transformCost)].push_back ({ Step::inverse });
    }

    float* spectrumOf (std::int64_t partitionOfInput) noexcept
    {
        return spectra.data + (size_t) (partitionOfInput % partitions) * (size_t) stride;
    }

    // sum (+)= Σ spectrumOf (latest − p) × response p, for p in [first, last).
    void multiply (std::int64_t latest, int first, int last, bool addToSum) noexcept
    {
        // One division for the whole round: the slots run backwards from the latest one's.
        auto slot = (int) ((latest - first + partitions) % partitions);
        for (int p = first; p < last; ++p)
        {
            inputTerms[(size_t) (p - first)] = spectra.data + (size_t) slot * (size_t) stride;
            slot = slot == 0 ? partitions - 1 : slot - 1;
        }
        kernels::multiplyAccumulate (sum.data, inputTerms.data(), responseTerms.data() + first, (size_t) (last - first),
                                     (size_t) stride, addToSum);
    }

    const int size, offset, partitions, ticksPerPartition, stride;
    Transform transform;
    Buffer responses, spectra, sum, rest, output;
    std::vector<const float*> inputTerms, responseTerms;
    std::vector<std::vector<Step>> schedule; // the steps of each tick within a partition's time
};

PartitionedConvolution::PartitionedConvolution (const float* impulse, int length, int maximumBlockSize)
{
    length = std::max (1, length);
    layout = chooseLayout (length, maximumBlockSize);

    int largest = layout.tickSize, furthest = 0;
    for (const auto& cut : layout.ranges)
    {
        ranges.push_back (std::make_unique<Range> (impulse, length, cut, layout.tickSize));
        largest = std::max (largest, cut.partitionSize);
        furthest = std::max (furthest, cut.offset + cut.partitionSize);
    }

    // Both channels interleaved, as the real and imaginary parts of one complex signal.
    historySize = nextPowerOfTwo (4 * largest);
    history = std::make_unique<Buffer> (4 * (size_t) historySize + kernels::kMaxLanes);
    pendingSize = nextPowerOfTwo (furthest + largest + layout.tickSize);
    pending = std::make_unique<Buffer> (2 * (size_t) pendingSize);
    headOutput = std::make_unique<Buffer> (2 * (size_t) layout.tickSize + kernels::kMaxLanes);
    directTaps = std::make_unique<Buffer> ((size_t) std::max (1, layout.directTaps));
    std::copy_n (impulse, layout.directTaps, directTaps->data);
}

PartitionedConvolution::~PartitionedConvolution() = default;

void PartitionedConvolution::reset() noexcept
{
    history->clear();
    pending->clear();
    for (auto& range : ranges)
    {
        range->spectra.clear();
        range->rest.clear();
    }
    position = 0;
}

size_t PartitionedConvolution::historyIndex (std::int64_t samplePosition) const noexcept
{
    return 2 * (size_t) (samplePosition & (historySize - 1));
}

void PartitionedConvolution::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int numSamples) noexcept
{
    const auto tick = layout.tickSize;
    const auto ringFloats = 2 * (size_t) historySize;
    for (int done = 0; done < numSamples;)
    {
        // A piece never crosses a tick, so that it lies in one stretch of each ring.
        const auto count = std::min (numSamples - done, tick - (int) (position & (tick - 1)));
        auto* recent = history->data + historyIndex (position);
        for (int i = 0; i < count; ++i)
        {
            recent[2 * i] = recent[ringFloats + 2 * (size_t) i] = inLeft[done + i];
            recent[2 * i + 1] = recent[ringFloats + 2 * (size_t) i + 1] = inRight[done + i];
        }

        const float* head = headOutput->data;
        if (layout.uniformSize > 0)
            head = processUniformHead();
        else
            kernels::directForm (recent + ringFloats, 2, directTaps->data, (size_t) layout.directTaps, headOutput->data,
                                 2 * (size_t) count);

        auto* due = pending->data + 2 * (size_t) (position & (pendingSize - 1));
        for (int i = 0; i < count; ++i)
        {
            outLeft[done + i] = head[2 * i] + due[2 * i];
            outRight[done + i] = head[2 * i + 1] + due[2 * i + 1];
        }
        std::fill_n (due, 2 * count, 0.0f);

        position += count;
        done += count;
        if ((position & (tick - 1)) == 0)
            completeTick();
    }
}

const float* PartitionedConvolution::processUniformHead() noexcept
{
    // The partition in progress, with what has not arrived yet still zero, against the first
    // partition of the response; the earlier partitions' share was summed when it began.
    auto& head = *ranges.front();
    const auto size = head.size;
    const auto start = position & ~(std::int64_t) (size - 1);
    auto* spectrum = head.spectrumOf (start / size);
    head.transform.forward (history->data + historyIndex (start + size) + 2 * (size_t) historySize - 4 * (size_t) size,
                            spectrum);

    std::copy_n (head.rest.data, head.stride, head.sum.data);
    const float* input = spectrum;
    kernels::multiplyAccumulate (head.sum.data, &input, head.responseTerms.data(), 1, (size_t) head.stride, true);
    head.transform.inverse (head.sum.data, head.output.data);
    return head.output.data + 2 * (size + (position - start));
}

void PartitionedConvolution::completeTick() noexcept
{
    const auto tickIndex = position / layout.tickSize;
    const auto ringFloats = 2 * (size_t) historySize;
    auto first = ranges.begin();
    if (layout.uniformSize > 0)
    {
        // A partition of input is complete: sum the earlier partitions' share of the next one
        // and clear the history it will be written into.
        auto& head = **first++;
        const auto completed = position / head.size - 1;
        if (head.partitions > 1)
        {
            head.multiply (completed + 1, 1, head.partitions, false);
            std::copy_n (head.sum.data, head.stride, head.rest.data);
        }
        auto* next = history->data + historyIndex (position);
        std::fill_n (next, 2 * head.size, 0.0f);
        std::fill_n (next + ringFloats, 2 * head.size, 0.0f);
    }

    for (auto it = first; it != ranges.end(); ++it)
    {
        auto& range = **it;
        const auto tickInPartition = (int) (tickIndex & (range.ticksPerPartition - 1));
        const auto end = position - (std::int64_t) tickInPartition * layout.tickSize;
        if (end <= 0)
            continue;
        const auto latest = end / range.size - 1; // the partition of input this round works on

        for (const auto& step : range.schedule[(size_t) tickInPartition])
        {
            switch (step.kind)
            {
                case Range::Step::forward:
                    range.transform.forward (history->data + historyIndex (end) + ringFloats - 4 * (size_t) range.size,
                                             range.spectrumOf (latest));
                    break;
                case Range::Step::multiply:
                    range.multiply (latest, step.first, step.last, step.first > 0);
                    break;
                case Range::Step::inverse:
                {
                    range.transform.inverse (range.sum.data, range.output.data);
                    // Overlap-save: the second half holds the output of [end − size, end) + offset.
                    auto* due = pending->data + 2 * (size_t) ((end - range.size + range.offset) & (pendingSize - 1));
                    const auto* valid = range.output.data + 2 * (size_t) range.size;
                    for (int i = 0; i < 2 * range.size; ++i)
                        due[i] += valid[i];
                    break;
                }
            }
        }
    }
}
} // namespace tubolix
