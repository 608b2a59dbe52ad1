#include "processor/SpectrumAnalyser.h"

#include "circuit/BlockMath.h"

namespace tubolix
{
namespace
{
constexpr int kHalfFrame = SpectrumAnalyser::kFrameSize / 2;
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    // Nothing has played yet: every band reads silence until the first frame is analysed.
    for (auto& band : spectrumBands)
        band.store (kDisplayFloorDb, std::memory_order_relaxed);
}

void SpectrumAnalyser::push (const float* samples, int numSamples, double sampleRate) noexcept
{
    while (numSamples > 0)
    {
        const auto count = juce::jmin (numSamples, kFrameSize - fifoIndex);
        std::copy (samples, samples + count, fftData.begin() + fifoIndex);
        fifoIndex += count;
        samples += count;
        numSamples -= count;
        if (fifoIndex == kFrameSize)
        {
            fifoIndex = 0;
            analyseFrame (sampleRate);
        }
    }
}

std::pair<int, int> SpectrumAnalyser::binRangeOfBand (int band, float binWidth) noexcept
{
    // Band edges a sixth of an octave either side of the centre.
    const auto edgeFactor = std::pow (2.0f, 1.0f / 6.0f);
    const auto centre = kBandCentres[(size_t) band];
    const auto first = juce::jmax (1, (int) (centre / edgeFactor / binWidth));
    // Bins past half the sample rate mirror the ones below it: a band starting there has none.
    if (first >= kHalfFrame)
        return { kHalfFrame, kHalfFrame };
    auto last = juce::jmin (kHalfFrame, (int) (centre * edgeFactor / binWidth));
    if (last <= first)
        last = first + 1;
    return { first, last };
}

void SpectrumAnalyser::analyseFrame (double sampleRate) noexcept
{
    spectrumWindow.multiplyWithWindowingTable (fftData.data(), (size_t) kFrameSize);
    // The bands read bins below half the frame only: the mirrored half is neither made nor measured.
    forwardFFT.performRealOnlyForwardTransform (fftData.data(), true);
    blockmath::magnitudes (fftData.data(), fftData.data(), kHalfFrame);

    const auto binWidth = (float) sampleRate * 0.5f / (float) kHalfFrame;
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto [first, last] = binRangeOfBand (band, binWidth);
        if (first == last)
        {
            spectrumBands[(size_t) band].store (kDisplayFloorDb, std::memory_order_relaxed);
            continue;
        }
        float sum = 0.0f;
        for (int bin = first; bin < last; ++bin)
            sum += fftData[(size_t) bin] / (float) kHalfFrame;

        // Twice the mean magnitude: a full-scale sine inside one band reads about 0 dB.
        const auto level = 2.0f * (sum / (float) (last - first));
        spectrumBands[(size_t) band].store (toDisplayDecibels (level), std::memory_order_relaxed);
    }
}
} // namespace tubolix
