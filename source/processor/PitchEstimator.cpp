#include "processor/PitchEstimator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tubolix
{
namespace
{
constexpr double kWindowSeconds = 0.08;
// A peak counts when it reaches this share of the highest one (McLeod's k), and the highest when
// it reaches this clarity at all: noise and chords stay below it.
constexpr double kPeakShare = 0.9;
constexpr double kClarityFloor = 0.8;

int fftOrderFor (int windowLength)
{
    // Twice the window, so that the circular correlation holds the linear one.
    return juce::roundToInt (std::log2 ((double) windowLength)) + 1;
}

int windowLengthFor (double sampleRate)
{
    return (int) juce::nextPowerOfTwo ((int) std::ceil (kWindowSeconds * sampleRate));
}

// The vertex of the parabola through three equally spaced values, as an offset from the middle one.
double vertexOffset (double before, double at, double after)
{
    const auto curvature = before - 2.0 * at + after;
    if (curvature >= 0.0)
        return 0.0;
    return std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5);
}
} // namespace

PitchEstimator::PitchEstimator (double sampleRateToUse)
    : sampleRate (sampleRateToUse)
    , length (windowLengthFor (sampleRateToUse))
    , fft (fftOrderFor (length))
    , window ((size_t) length)
    , transform ((size_t) (4 * length))
    , differences ((size_t) length)
{
}

std::optional<double> PitchEstimator::estimate (std::span<const float> samples)
{
    // The latest samples at the window's end, silence before them when there are fewer.
    const auto taken = std::min (samples.size(), (size_t) length);
    std::fill (window.begin(), window.end() - (long) taken, 0.0);
    std::copy (samples.end() - (long) taken, samples.end(), window.end() - (long) taken);
    const auto mean = std::accumulate (window.begin(), window.end(), 0.0) / length;
    for (auto& sample : window)
        sample -= mean;

    const auto energy = std::inner_product (window.begin(), window.end(), window.begin(), 0.0);
    if (energy <= 0.0 || 10.0 * std::log10 (energy / length) < kLevelFloorDb)
        return {};

    const auto shortestLag = (int) std::floor (sampleRate / kHighestHz);
    const auto longestLag = std::min (length / 2, (int) std::ceil (sampleRate / kLowestHz));
    computeDifferences (length / 2 + longestLag / 4 + 2);

    const auto peak = firstClearPeak (shortestLag, longestLag);
    if (! peak.has_value())
        return {};

    // The same peak a whole number of periods on, as far as half the window reaches.
    const auto period = refinedLag (*peak, 1);
    const auto periods = std::max (1, (int) std::floor ((length / 2) / period));
    const auto radius = std::max (1, (int) std::lround (period / 4.0));
    return sampleRate * periods / refinedLag (period * periods, radius);
}

void PitchEstimator::computeDifferences (int lastLag)
{
    // The autocorrelation as the inverse transform of the power spectrum.
    std::fill (transform.begin(), transform.end(), 0.0f);
    std::transform (window.begin(), window.end(), transform.begin(), [] (double s) { return (float) s; });
    fft.performRealOnlyForwardTransform (transform.data());
    for (int bin = 0; bin < fft.getSize(); ++bin)
    {
        const auto re = transform[(size_t) (2 * bin)], im = transform[(size_t) (2 * bin + 1)];
        transform[(size_t) (2 * bin)] = re * re + im * im;
        transform[(size_t) (2 * bin + 1)] = 0.0f;
    }
    fft.performRealOnlyInverseTransform (transform.data());

    // The square sums fall by the samples that leave the overlap at each lag.
    const auto last = std::min (lastLag, length - 1);
    const auto zeroLag = (double) transform[0];
    auto squares = 2.0 * std::inner_product (window.begin(), window.end(), window.begin(), 0.0);
    const auto scale = squares / (2.0 * zeroLag);
    for (int lag = 0; lag <= last; ++lag)
    {
        if (lag > 0)
            squares -= window[(size_t) (lag - 1)] * window[(size_t) (lag - 1)]
                       + window[(size_t) (length - lag)] * window[(size_t) (length - lag)];
        differences[(size_t) lag] = squares > 0.0 ? 2.0 * scale * transform[(size_t) lag] / squares : 0.0;
    }
    std::fill (differences.begin() + last + 1, differences.end(), 0.0);
}

double PitchEstimator::exactDifferenceAt (int lag) const
{
    double product = 0.0, squares = 0.0;
    for (int i = 0; i + lag < length; ++i)
    {
        const auto a = window[(size_t) i], b = window[(size_t) (i + lag)];
        product += a * b;
        squares += a * a + b * b;
    }
    return squares > 0.0 ? 2.0 * product / squares : 0.0;
}

std::optional<int> PitchEstimator::firstClearPeak (int shortestLag, int longestLag) const
{
    // The highest point of each positive stretch after the first fall below zero.
    std::vector<int> peaks;
    auto lag = 1;
    while (lag <= longestLag && differences[(size_t) lag] > 0.0)
        ++lag;
    while (lag <= longestLag)
    {
        while (lag <= longestLag && differences[(size_t) lag] <= 0.0)
            ++lag;
        auto best = -1;
        while (lag <= longestLag + 1 && differences[(size_t) lag] > 0.0)
        {
            if (best < 0 || differences[(size_t) lag] > differences[(size_t) best])
                best = lag;
            ++lag;
        }
        if (best >= shortestLag && best <= longestLag)
            peaks.push_back (best);
    }
    if (peaks.empty())
        return {};

    const auto highest =
        *std::max_element (peaks.begin(), peaks.end(),
                           [this] (int a, int b) { return differences[(size_t) a] < differences[(size_t) b]; });
    if (differences[(size_t) highest] < kClarityFloor)
        return {};
    for (const auto peak : peaks)
        if (differences[(size_t) peak] >= kPeakShare * differences[(size_t) highest])
            return peak;
    return highest;
}

double PitchEstimator::refinedLag (double lag, int searchRadius) const
{
    const auto centre = (int) std::lround (lag);
    const auto first = std::max (1, centre - searchRadius);
    const auto last = std::min (length - 2, centre + searchRadius);
    auto best = first;
    for (int candidate = first; candidate <= last; ++candidate)
        if (differences[(size_t) candidate] > differences[(size_t) best])
            best = candidate;
    best = std::clamp (best, 1, length - 2);
    return best + vertexOffset (exactDifferenceAt (best - 1), exactDifferenceAt (best), exactDifferenceAt (best + 1));
}
} // namespace tubolix
