// Prints the tuner's figures: how close it reads steady sines and plucked strings from B0 to E6,
// how soon after a pluck it reads within three cents, that silence and noise read no note, and
// what one estimate costs.
//   tubolix-tuner-figures
#include "processor/PitchEstimator.h"
#include "support/PluckedString.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
using tubolix::PitchEstimator;

constexpr int kLowestNote = 23;  // B0
constexpr int kHighestNote = 88; // E6
constexpr double kRate = 48000.0;
// The editor reads the tuner on every tick of its timer.
constexpr double kReadingsPerSecond = 30.0;

double frequencyOf (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

double centsOff (double measured, double actual)
{
    // Always positive: 441 Hz read for 440 Hz is about 3.93 cents.
    return std::abs (1200.0 * std::log2 (measured / actual));
}

std::vector<float> sine (double frequency, double sampleRate, int length)
{
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = 0.1f * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate + 0.3);
    return samples;
}

// The window the editor would read at `end` samples after the attack: the latest windowLength()
// samples, silence before the attack.
std::vector<float> windowEndingAt (const std::vector<float>& pluck, int end, int length)
{
    // Zero-filled, so window samples before the attack, or past the pluck's end, stay silent.
    std::vector<float> window ((size_t) length, 0.0f);
    for (int i = 0; i < length; ++i)
        if (const auto source = end - length + i; source >= 0 && source < (int) pluck.size())
            window[(size_t) i] = pluck[(size_t) source];
    return window;
}

void printSines()
{
    // Notes 23 to 88 inclusive are 66.
    std::printf ("steady sines, B0 to E6 (66 notes), worst error\n");
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        PitchEstimator estimator (rate);
        double worst = 0.0;
        int missed = 0;
        for (int note = kLowestNote; note <= kHighestNote; ++note)
        {
            // Each note is read from a single window of exactly the estimator's length; a window
            // with no reading counts as missed.
            const auto estimate = estimator.estimate (sine (frequencyOf (note), rate, estimator.windowLength()));
            if (! estimate)
                ++missed;
            else
                worst = std::max (worst, centsOff (*estimate, frequencyOf (note)));
        }
        std::printf ("  %6.1f kHz: %.3f cents, %d notes without a reading\n", rate / 1000.0, worst, missed);
    }
}

void printPlucks()
{
    PitchEstimator estimator (kRate);
    const auto length = estimator.windowLength();
    // Readings every 240 samples (5 ms), up to 24000 samples (0.5 s), which is also the pluck's
    // length.
    const auto stepSamples = (int) (0.005 * kRate);
    const auto lastEnd = (int) (0.5 * kRate);
    double worstAt150 = 0.0;
    double latestSettle = 0.0;
    std::vector<double> settleTimes;
    for (int note = kLowestNote; note <= kHighestNote; ++note)
    {
        const auto frequency = frequencyOf (note);
        const auto pluck = tubolix::test::pluckedString (frequency, kRate, lastEnd, 0.3f, 2.5, (std::uint32_t) note);
        // The window ending 7200 samples (150 ms) after the attack.
        const auto at150 = estimator.estimate (windowEndingAt (pluck, (int) (0.15 * kRate), length));
        // No reading counts as 1200 cents, a full octave, so it always sets the worst figure.
        worstAt150 = std::max (worstAt150, at150 ? centsOff (*at150, frequency) : 1200.0);

        // From when on every later reading (every 5 ms up to half a second) is within three cents.
        double settledAt = -1.0;
        // Walks back from 0.5 s in 5 ms steps and stops at the first reading that is missing or
        // more than three cents off. settledAt is then the earliest end from which every later
        // step was within three cents, or -1 if even the 0.5 s reading fails.
        for (int end = lastEnd; end > 0; end -= stepSamples)
        {
            const auto estimate = estimator.estimate (windowEndingAt (pluck, end, length));
            if (! estimate || centsOff (*estimate, frequency) > 3.0)
                break;
            settledAt = end / kRate;
        }
        settleTimes.push_back (settledAt);
        // A note that never settles pushes the latest time to 1e9.
        latestSettle = std::max (latestSettle, settledAt < 0.0 ? 1.0e9 : settledAt);
    }
    // Sorted so that the middle element, index 33 of 66, is the median.
    std::sort (settleTimes.begin(), settleTimes.end());
    std::printf ("plucked strings (Karplus-Strong, peak -10.5 dBFS), B0 to E6 at 48 kHz\n");
    std::printf ("  worst error 150 ms after the attack: %.2f cents\n", worstAt150);
    std::printf ("  within 3 cents from then on: median %.0f ms, latest %.0f ms after the attack\n",
                 1000.0 * settleTimes[settleTimes.size() / 2], 1000.0 * latestSettle);
}

void printNoNote()
{
    PitchEstimator estimator (kRate);
    // A fixed seed makes the noise, and so the count, the same on every run.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    int readings = 0;
    constexpr int kTrials = 200;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        std::vector<float> samples ((size_t) estimator.windowLength());
        for (auto& sample : samples)
            sample = noise (random);
        readings += estimator.estimate (samples).has_value() ? 1 : 0;
    }
    // A window of zeros.
    const auto silence = estimator.estimate (std::vector<float> ((size_t) estimator.windowLength()));
    std::printf ("no note: silence %s; white noise read a note in %d of %d windows\n",
                 silence ? "READ A NOTE" : "reads none", readings, kTrials);
}

void printCost()
{
    PitchEstimator estimator (kRate);
    // Note 40 is about 82.41 Hz.
    const auto window = sine (frequencyOf (40), kRate, estimator.windowLength());
    double fastest = 1.0e9;
    for (int run = 0; run < 7; ++run)
    {
        constexpr int kEstimates = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEstimates; ++i)
            (void) estimator.estimate (window);
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        // The time per estimate of the fastest of the seven runs of 200.
        fastest = std::min (fastest, elapsed.count() / kEstimates);
    }
    std::printf ("cost, off the audio thread: %.1f us per estimate (fastest of 7), %.2f %% of a core at %.0f "
                 "readings a second while the tuner is open; nothing while it is closed\n",
                 fastest, fastest * kReadingsPerSecond / 1.0e4, kReadingsPerSecond);
}
} // namespace

int main()
{
    printSines();
    printPlucks();
    printNoNote();
    printCost();
    return 0;
}
