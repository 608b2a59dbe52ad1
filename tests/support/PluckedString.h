#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tubolix::test
{
// A plucked string (Karplus-Strong): a burst of noise circulating through a delay line with a
// two-point average, which damps the upper partials faster than the fundamental as a string does.
// A first-order allpass tunes the loop to the exact period, its coefficient solved for the phase
// delay at the fundamental itself rather than taken from the low-frequency approximation, so the
// pitch is known to a small fraction of a cent at every note.
inline std::vector<float> pluckedString (double frequency, double sampleRate, int numSamples, float peak,
                                         double secondsToFallBy60Db = 3.0, std::uint32_t seed = 1)
{
    const auto period = sampleRate / frequency;
    const auto delaySamples = (int) std::floor (period - 1.0);
    const auto allpassDelay = period - delaySamples - 0.5; // the average delays every frequency by half a sample
    const auto omega = 2.0 * M_PI * frequency / sampleRate;

    const auto phaseDelayOf = [omega] (double c)
    {
        const auto numerator = std::atan2 (-std::sin (omega), c + std::cos (omega));
        const auto denominator = std::atan2 (-c * std::sin (omega), 1.0 + c * std::cos (omega));
        return -(numerator - denominator) / omega;
    };
    // The delay falls as the coefficient rises.
    double low = -0.999, high = 0.999;
    for (int step = 0; step < 100; ++step)
    {
        const auto middle = 0.5 * (low + high);
        (phaseDelayOf (middle) > allpassDelay ? low : high) = middle;
    }
    const auto c = 0.5 * (low + high);
    const auto loopGain = std::pow (10.0, -3.0 * period / (secondsToFallBy60Db * sampleRate));

    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<double> line ((size_t) delaySamples);
    for (auto& sample : line)
        sample = noise (random);

    std::vector<double> output ((size_t) numSamples);
    double previous = 0.0, allpassIn = 0.0, allpassOut = 0.0;
    for (size_t n = 0, at = 0; n < output.size(); ++n, at = (at + 1) % line.size())
    {
        const auto oldest = line[at];
        const auto averaged = 0.5 * (oldest + previous);
        previous = oldest;
        const auto tuned = c * averaged + allpassIn - c * allpassOut;
        allpassIn = averaged;
        allpassOut = tuned;
        output[n] = oldest;
        line[at] = loopGain * tuned;
    }

    auto largest = 0.0;
    for (const auto sample : output)
        largest = std::max (largest, std::abs (sample));
    std::vector<float> scaled (output.size());
    for (size_t n = 0; n < output.size(); ++n)
        scaled[n] = (float) (output[n] * peak / largest);
    return scaled;
}
} // namespace tubolix::test
