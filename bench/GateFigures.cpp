// Prints the noise gate's figures: what it leaves of a pickup's hum through "High Gain Lead", how
// a plucked note fades through it, and what it costs against the whole chain.
//   tubolix-gate-figures
#include "processor/NoiseGate.h"
#include "processor/TubolixAudioProcessor.h"
#include "support/PluckedString.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
// Every run, through the chain and through the gate alone, is at 48 kHz in blocks of 512.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The factory preset index passed to applyFactoryPreset.
constexpr int kHighGainLead = 2;
constexpr float kGateDb = -50.0f;
// Players built with this threshold are the ungated reference in every comparison below.
constexpr float kGateOff = -80.0f;
constexpr float kReleaseMs = 100.0f;

double decibels (double linear)
{
    // Clamped so that a zero reads as -240 dB and not as minus infinity.
    return 20.0 * std::log10 (std::max (linear, 1.0e-12));
}

// Mains hum as a single-coil pickup hears it: 50 Hz with its odd and even harmonics, scaled so
// that its peak is at the given level.
std::vector<float> hum (double seconds, float peakDb)
{
    // Amplitudes, relative to the 50 Hz fundamental, of 50, 100 … 350 Hz. Each harmonic is started
    // 0.7 rad further along, so their peaks do not all coincide.
    constexpr double harmonics[] { 1.0, 0.5, 0.6, 0.25, 0.3, 0.12, 0.15 };
    // 10 s at 48 kHz gives 480000 samples.
    std::vector<float> samples ((size_t) (seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        double sum = 0.0;
        for (size_t h = 0; h < std::size (harmonics); ++h)
            sum +=
                harmonics[h] * std::sin (2.0 * M_PI * 50.0 * (double) (h + 1) * (double) i / kRate + 0.7 * (double) h);
        samples[i] = (float) sum;
    }
    // The peak is the largest magnitude, so a negative peak counts as well.
    const auto peak = *std::max_element (samples.begin(), samples.end(),
                                         [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // Scales that magnitude to the target: -60 dB gives a peak of 0.001.
    const auto scale = std::pow (10.0f, peakDb / 20.0f) / std::abs (peak);
    for (auto& sample : samples)
        sample *= scale;
    return samples;
}

// A full processor at 48 kHz and blocks of 512, loaded with High Gain Lead and then given the gate
// settings. Setting the gate after the preset keeps the preset from overwriting it.
struct Player
{
    explicit Player (float gateDb)
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        processor.getPresets().applyFactoryPreset (kHighGainLead);
        set ("gate_threshold", gateDb);
        set ("gate_release", kReleaseMs);
    }

    void set (const char* id, float value)
    {
        // The parameter takes the plain value, converted to 0..1 through its own range.
        auto* parameter = processor.getParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The left channel of the main output.
    std::vector<float> play (const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        // One scratch buffer with every output channel the processor has; each block below is a
        // view into it, so nothing is allocated per block.
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlock);
        juce::MidiBuffer midi;
        for (size_t start = 0; start < input.size(); start += kBlock)
        {
            const auto length = (int) std::min ((size_t) kBlock, input.size() - start);
            // The last block can be shorter than 512 and covers only the samples that remain.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
            // Zeroes channels beyond the two inputs, which processBlock may write to.
            block.clear();
            // The same mono signal goes to left and right.
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input.data() + start, length);
            processor.processBlock (block, midi);
            std::copy_n (block.getReadPointer (0), length, output.begin() + (long) start);
        }
        return output;
    }

    // Declared before the processor, so JUCE is set up before the processor is built and shut down
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::TubolixAudioProcessor processor;
};

struct Level
{
    double rmsDb;
    double peakDb;
};

// RMS and peak from index `from` to the end. With from at 240000 of 480000, for example, both
// cover the last 5 s.
Level levelOf (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0, peak = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
    {
        sum += (double) samples[i] * samples[i];
        peak = std::max (peak, (double) std::abs (samples[i]));
    }
    return { decibels (std::sqrt (sum / (double) (samples.size() - from))), decibels (peak) };
}

float largestStep (const std::vector<float>& samples, size_t from, size_t to)
{
    float largest = 0.0f;
    // Starting at 1 or later keeps i - 1 in range. The largest jump between neighbouring samples
    // shows a click.
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));
    return largest;
}

size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // The index of the first sample where the two differ, or a.size() when none does; b must be at
    // least as long as a.
    return (size_t) (std::mismatch (a.begin(), a.end(), b.begin()).first - a.begin());
}

void printHum()
{
    const auto input = hum (10.0, -60.0f);
    // Only the last 5 s are measured, so the gate's release and the chain's settling are over.
    const auto settled = (size_t) (5.0 * kRate);
    const auto in = levelOf (input, settled);
    const auto off = levelOf (Player (kGateOff).play (input), settled);
    const auto gated = levelOf (Player (kGateDb).play (input), settled);
    std::printf ("hum, 50 Hz and harmonics, through High Gain Lead (the last 5 of 10 s)\n");
    std::printf ("  input:                 %7.1f dBFS RMS, %7.1f dBFS peak\n", in.rmsDb, in.peakDb);
    std::printf ("  output, gate off:      %7.1f dBFS RMS, %7.1f dBFS peak\n", off.rmsDb, off.peakDb);
    std::printf ("  output, gate at %.0f dB: %7.1f dBFS RMS, %7.1f dBFS peak\n", kGateDb, gated.rmsDb, gated.peakDb);
}

void printPluck()
{
    // A low A at -20 dBFS, falling by 60 dB in 2 s, then silence.
    auto input = tubolix::test::pluckedString (110.0, kRate, (int) (4.0 * kRate), 0.1f, 2.0);

    // The gate works in place: gatedInput is the left channel, and `right` is a throwaway copy of
    // the same block, so both channels carry the same signal.
    auto gatedInput = input;
    tubolix::NoiseGate gate;
    gate.prepare (kRate);
    for (size_t start = 0; start < gatedInput.size(); start += kBlock)
    {
        auto right = std::vector<float> (gatedInput.begin() + (long) start,
                                         gatedInput.begin() + (long) std::min (gatedInput.size(), start + kBlock));
        float* channels[] { gatedInput.data() + start, right.data() };
        gate.process (channels, 2, (int) right.size(), kGateDb, kReleaseMs);
    }
    // Up to here the gate has passed the pluck unchanged.
    const auto fadeStart = firstDifference (gatedInput, input);
    // The first exact zero after the fade began marks the gate fully closed; if there is none,
    // fadeEnd is the length of the signal.
    const auto fadeEnd = (size_t) (std::find_if (gatedInput.begin() + (long) fadeStart, gatedInput.end(),
                                                 [] (float s) { return std::equal_to<float>() (s, 0.0f); })
                                   - gatedInput.begin());
    // The linear amplitude of the threshold minus the gate's hysteresis.
    const auto closeLevel = std::pow (10.0f, (kGateDb - tubolix::NoiseGate::kHysteresisDb) / 20.0f);
    size_t lastLoud = fadeStart;
    // Walks back to the last input sample whose magnitude reached that level. The distance from it
    // to fadeStart is how long the gate waits before it fades.
    while (lastLoud > 0 && std::abs (input[lastLoud]) < closeLevel)
        --lastLoud;

    std::printf ("plucked A2 at -20 dBFS falling 30 dB a second, gate at %.0f dB, release %.0f ms\n", kGateDb,
                 kReleaseMs);
    std::printf ("  gate output identical to its input for the first %.1f ms\n", 1000.0 * (double) fadeStart / kRate);
    std::printf ("  last sample at or above %.0f dB at %.1f ms; the fade starts %.1f ms later and ends after %.1f ms\n",
                 kGateDb - tubolix::NoiseGate::kHysteresisDb, 1000.0 * (double) lastLoud / kRate,
                 1000.0 * (double) (fadeStart - lastLoud) / kRate, 1000.0 * (double) (fadeEnd - fadeStart) / kRate);
    std::printf ("  largest step between samples: %.2e while open, %.2e during the fade\n",
                 (double) largestStep (input, 1, fadeStart), (double) largestStep (gatedInput, fadeStart, fadeEnd + 1));

    const auto open = Player (kGateOff).play (input);
    const auto closing = Player (kGateDb).play (input);
    // The chain's output is checked for 0.2 s past the fade's end.
    const auto tail = fadeEnd + (size_t) (0.2 * kRate);
    std::printf (
        "  through High Gain Lead: identical for %.1f ms; largest step %.2e while open, %.2e from the fade on\n",
        1000.0 * (double) firstDifference (closing, open) / kRate, (double) largestStep (open, 1, fadeStart),
        (double) largestStep (closing, fadeStart, tail));
}

// Played notes with hum between them: the gate opens, holds, fades and stays closed in turn.
std::vector<float> session (double seconds)
{
    auto samples = hum (seconds, -60.0f);
    // A note every 2 s; each lasts 1 s and leaves the other second to hum alone.
    for (size_t note = 0; note * 2 * (size_t) kRate < samples.size(); ++note)
    {
        const auto start = note * 2 * (size_t) kRate;
        // Cycles through 82.41 Hz times 1, 1.25, 1.5, 1.75 and 2 (note 2 gives about 123.6 Hz),
        // with a different seed for each note.
        const auto pluck = tubolix::test::pluckedString (82.41 * (1.0 + (double) (note % 5) * 0.25), kRate, (int) kRate,
                                                         0.1f, 0.6, (std::uint32_t) note + 1);
        // A note that starts near the end is cut off where the hum ends.
        for (size_t i = 0; i < pluck.size() && start + i < samples.size(); ++i)
            samples[start + i] += pluck[i];
    }
    return samples;
}

template<typename Work>
double bestSeconds (Work&& work, int repetitions)
{
    // Starts far above any real timing, so the first run replaces it.
    auto best = 1.0e9;
    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void printCost()
{
    const auto input = session (20.0);
    // Both players are built before timing, so their setup is never measured.
    Player off (kGateOff);
    Player on (kGateDb);
    std::vector<float> copy (input.size()), right (input.size());
    tubolix::NoiseGate gate;
    gate.prepare (kRate);

    double chainOff = 1.0e9, chainOn = 1.0e9, gateAlone = 1.0e9;
    for (int round = 0; round < 7; ++round) // interleaved, so that a busy moment of the machine hits all three
    {
        chainOff = std::min (chainOff, bestSeconds ([&] { off.play (input); }, 1));
        chainOn = std::min (chainOn, bestSeconds ([&] { on.play (input); }, 1));
        // The gate works in place, so each round starts again from a fresh copy of the input.
        copy = input;
        right = input;
        gateAlone = std::min (
            gateAlone, bestSeconds (
                           [&]
                           {
                               for (size_t start = 0; start < copy.size(); start += kBlock)
                               {
                                   float* channels[] { copy.data() + start, right.data() + start };
                                   // The last block takes only the samples that remain.
                                   gate.process (channels, 2, (int) std::min ((size_t) kBlock, copy.size() - start),
                                                 kGateDb, kReleaseMs);
                               }
                           },
                           1));
    }
    // Nanoseconds per stereo sample: 20 s at 48 kHz is 960000 samples.
    const auto perSample = [&] (double seconds) { return 1.0e9 * seconds / (double) input.size(); };
    std::printf (
        "cost, 20 s of notes and hum at 48 kHz in blocks of %d, High Gain Lead with the cabinet (fastest of 7)\n",
        kBlock);
    std::printf ("  chain, gate off: %.2f ns per stereo sample; gate on: %.2f ns\n", perSample (chainOff),
                 perSample (chainOn));
    std::printf ("  the gate alone: %.3f ns per stereo sample, %.1f %% of the chain\n", perSample (gateAlone),
                 100.0 * gateAlone / chainOff);
}
} // namespace

int main()
{
    printHum();
    printPluck();
    printCost();
    return 0;
}
