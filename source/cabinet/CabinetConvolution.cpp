/*
 * Loads a cabinet impulse response from a file or a buffer, trims its silent ends, resamples it to
 * the playback rate, normalises its loudness and convolves the audio with it, crossfading whenever
 * a new response arrives. Engines cross between threads only through atomic pointers: a load
 * builds one under buildLock and leaves it in `incoming`; process takes it through installPending,
 * plays old and new together over the fade, then puts the old one in a `retired` slot; the loading
 * side deletes retired engines in collectRetired. Until prepare has set a sample rate, a load only
 * stores the response, and prepare builds the engine from it.
 */
#include "cabinet/CabinetConvolution.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tubolix
{
namespace
{
// At 48 kHz a switch between responses fades over 2400 samples.
constexpr double kFadeSeconds = 0.05;
// Longer than any cabinet or room response; a header that claims more is not believed.
constexpr double kLongestResponseSeconds = 20.0;
// File rates outside this range are treated as unreadable and fall back to the single impulse.
constexpr double kLowestResponseRate = 1000.0;
constexpr double kHighestResponseRate = 1.0e6;

// A one-sample unit response, used whenever no usable response is given; after normalise it plays
// at a gain of 0.125.
juce::AudioBuffer<float> singleImpulse()
{
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    return impulse;
}

// Drops the silent start and end (below −80 dB in every channel); an all-silent response keeps
// one silent sample.
juce::AudioBuffer<float> trimmed (const juce::AudioBuffer<float>& response)
{
    // -80 dB is a gain of 0.0001. first and last are taken over all channels together so that the
    // channels stay aligned after the cut.
    const auto threshold = juce::Decibels::decibelsToGain (-80.0f);
    const auto numSamples = response.getNumSamples();
    auto first = numSamples, last = -1;
    for (int channel = 0; channel < response.getNumChannels(); ++channel)
    {
        const auto* samples = response.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (std::abs (samples[i]) >= threshold)
            {
                first = std::min (first, i);
                last = std::max (last, i);
            }
    }
    // No sample reached the threshold in any channel.
    if (last < 0)
    {
        juce::AudioBuffer<float> silent (response.getNumChannels(), 1);
        silent.clear();
        return silent;
    }
    juce::AudioBuffer<float> result (response.getNumChannels(), last - first + 1);
    for (int channel = 0; channel < response.getNumChannels(); ++channel)
        result.copyFrom (channel, 0, response, channel, first, result.getNumSamples());
    return result;
}

juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& response, double fromRate, double toRate)
{
    // A rate of 0 marks a response of unknown rate, such as the fallback impulse, which is used as
    // it stands.
    if (fromRate <= 0.0 || juce::approximatelyEqual (fromRate, toRate))
        return response;

    // Above 1 when the response has more samples per second than playback: a 96 kHz response
    // played at 48 kHz gives ratio 2 and half as many samples.
    const auto ratio = fromRate / toRate;
    // MemoryAudioSource needs a buffer it may modify, so it reads from a copy.
    auto source = response;
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, response.getNumChannels());
    // At least one sample, even for a very short response played at a much lower rate.
    const auto length = juce::roundToInt (std::max (1.0, response.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, fromRate);
    juce::AudioBuffer<float> result (response.getNumChannels(), length);
    // A single call renders the whole resampled response.
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}

// Scales every channel alike so that the loudest channel's energy is 1/64: responses recorded at
// any level play at about the same loudness.
void normalise (juce::AudioBuffer<float>& response)
{
    float largestEnergy = 0.0f;
    for (int channel = 0; channel < response.getNumChannels(); ++channel)
    {
        float energy = 0.0f;
        const auto* samples = response.getReadPointer (channel);
        for (int i = 0; i < response.getNumSamples(); ++i)
            energy += samples[i] * samples[i];
        largestEnergy = std::max (largestEnergy, energy);
    }
    // A silent response is left as it is instead of being divided by an energy near zero.
    // Otherwise, for example, an energy of 4 gives a gain of 0.0625.
    if (largestEnergy >= 1.0e-8f)
        response.applyGain (0.125f / std::sqrt (largestEnergy));
}
} // namespace

// A mono response convolves both channels in one PartitionedConvolution; a stereo response needs
// one for each channel, each fed silence on its second input.
struct CabinetConvolution::Engine
{
    // both carries the left channel, and for a mono response the right as well; right is set only
    // for a stereo response.
    std::unique_ptr<PartitionedConvolution> both, right;
};

CabinetConvolution::CabinetConvolution() = default;

// The object owns every engine it holds, whether incoming, fading, active or retired.
CabinetConvolution::~CabinetConvolution()
{
    collectRetired();
    delete incoming.exchange (nullptr);
    delete fading;
    delete active;
}

void CabinetConvolution::loadImpulseResponse (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A file that cannot be read, or has an out-of-range rate, still installs a response: the unit
    // impulse with no resampling.
    if (reader == nullptr
        || ! (reader->sampleRate >= kLowestResponseRate && reader->sampleRate <= kHighestResponseRate))
    {
        loadImpulseResponse (singleImpulse(), 0.0);
        return;
    }

    // Caps the length at 20 s of the file's own rate. Files with more than two channels are read
    // as their first two.
    const auto longest = (juce::int64) (kLongestResponseSeconds * reader->sampleRate);
    juce::AudioBuffer<float> samples (juce::jlimit (1, 2, (int) reader->numChannels),
                                      (int) juce::jlimit ((juce::int64) 0, longest, reader->lengthInSamples));
    reader->read (samples.getArrayOfWritePointers(), samples.getNumChannels(), 0, samples.getNumSamples());
    loadImpulseResponse (samples, reader->sampleRate);
}

void CabinetConvolution::loadImpulseResponse (const juce::AudioBuffer<float>& samples, double responseSampleRate)
{
    // An empty buffer is replaced by the unit impulse, and its rate by 0 so that nothing is
    // resampled.
    auto kept = samples.getNumSamples() > 0 && samples.getNumChannels() > 0 ? trimmed (samples) : singleImpulse();
    if (samples.getNumSamples() == 0 || samples.getNumChannels() == 0)
        responseSampleRate = 0.0;

    std::unique_ptr<Engine> engine;
    {
        // The lock keeps prepare from changing the rate, block size or response while an engine is
        // built from them.
        const std::scoped_lock building (buildLock);
        response = std::move (kept);
        responseRate = responseSampleRate;
        // Before the first prepare there is no rate to build for, so only the response is stored.
        if (sampleRate > 0.0)
            engine = buildEngine();
    }
    collectRetired();
    if (engine != nullptr)
        delete incoming.exchange (engine.release()); // one the audio thread never took
}

void CabinetConvolution::prepare (double newSampleRate, int newMaximumBlockSize)
{
    const std::scoped_lock building (buildLock);
    sampleRate = newSampleRate;
    // Never less than one, so the spare channels and the fade buffer are never empty.
    maximumBlockSize = std::max (1, newMaximumBlockSize);

    collectRetired();
    delete incoming.exchange (nullptr);
    delete fading;
    fading = nullptr;
    delete active;
    // With no response loaded yet, active stays null and process leaves the audio untouched.
    active = response.getNumSamples() > 0 ? buildEngine().release() : nullptr;

    // Channel 0 of spareChannels stays silent and feeds an unused second input; channel 1 takes
    // output that is thrown away.
    fadingOutput.setSize (2, maximumBlockSize);
    spareChannels.setSize (2, maximumBlockSize);
    spareChannels.clear();
    // At least one sample, so the fade share below never divides by zero.
    fadeLength = std::max (1, juce::roundToInt (kFadeSeconds * sampleRate));
    fadePosition = 0;
}

// Works on the stored response and rates, so callers hold buildLock.
std::unique_ptr<CabinetConvolution::Engine> CabinetConvolution::buildEngine() const
{
    auto atRate = resampled (response, responseRate, sampleRate);
    normalise (atRate);

    auto engine = std::make_unique<Engine>();
    engine->both =
        std::make_unique<PartitionedConvolution> (atRate.getReadPointer (0), atRate.getNumSamples(), maximumBlockSize);
    if (atRate.getNumChannels() > 1)
        engine->right = std::make_unique<PartitionedConvolution> (atRate.getReadPointer (1), atRate.getNumSamples(),
                                                                  maximumBlockSize);
    return engine;
}

// Runs on the loading side, in prepare and in the destructor, never from process.
void CabinetConvolution::collectRetired() noexcept
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
}

void CabinetConvolution::retire (Engine* engine) noexcept
{
    // installPending makes sure a slot is free for every engine that leaves.
    for (auto& slot : retired)
    {
        Engine* empty = nullptr;
        // Claims the first empty slot; an engine goes into one slot only.
        if (slot.compare_exchange_strong (empty, engine))
            return;
    }
}

void CabinetConvolution::installPending() noexcept
{
    // While a fade runs, the next response waits, so at most two engines play at once. The relaxed
    // load is only a quick check before the acquiring steps below.
    if (fading != nullptr || incoming.load (std::memory_order_relaxed) == nullptr)
        return;
    const auto freeSlots =
        std::count_if (retired.begin(), retired.end(),
                       [] (const auto& slot) { return slot.load (std::memory_order_acquire) == nullptr; });
    if (freeSlots == 0)
        return; // the last ones are not collected yet: keep playing the current response a little longer

    // The exchange gives the audio thread sole ownership of the new engine.
    auto* next = incoming.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    // If nothing was active, fading becomes null and the new response starts at once with no fade.
    fading = active;
    active = next;
    fadePosition = 0;
}

// Ends any fade at once and clears the convolution histories, keeping the active response.
void CabinetConvolution::reset() noexcept
{
    if (fading != nullptr)
    {
        retire (fading);
        fading = nullptr;
    }
    if (active != nullptr)
    {
        active->both->reset();
        if (active->right != nullptr)
            active->right->reset();
    }
}

void CabinetConvolution::convolve (Engine& engine, const float* const* in, float* const* out, int numChannels,
                                   int count) noexcept
{
    const auto* silence = spareChannels.getReadPointer (0);
    auto* discarded = spareChannels.getWritePointer (1);
    // A mono engine takes both channels through its two inputs; with one channel, the second input
    // hears silence and its output is thrown away.
    if (engine.right == nullptr)
    {
        engine.both->process (in[0], numChannels > 1 ? in[1] : silence, out[0], numChannels > 1 ? out[1] : discarded,
                              count);
        return;
    }
    // Each stereo engine uses only its first input and output.
    engine.both->process (in[0], silence, out[0], discarded, count);
    if (numChannels > 1)
        engine.right->process (in[1], silence, out[1], discarded, count);
}

void CabinetConvolution::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    installPending();
    if (active == nullptr || numChannels <= 0)
        return;
    // Channels past the second pass through unchanged.
    numChannels = std::min (numChannels, 2);

    // In pieces no longer than the spare channels, which a host's longer block may exceed.
    for (int start = 0; start < numSamples;)
    {
        // Hosts may send blocks longer than the prepared size, so processing goes in pieces no
        // longer than the spare channels.
        auto count = std::min (numSamples - start, spareChannels.getNumSamples());
        if (fading != nullptr)
            count = std::min (count, fadeLength - fadePosition);
        const float* in[2] {};
        float* out[2] {};
        float* previous[2] {};
        for (int channel = 0; channel < numChannels; ++channel)
        {
            // Processing is in place, so input and output are the same memory.
            in[channel] = out[channel] = channels[channel] + start;
            previous[channel] = fadingOutput.getWritePointer (channel);
        }

        if (fading == nullptr)
        {
            convolve (*active, in, out, numChannels, count);
        }
        else
        {
            // Both responses hear the same input; the old one's share falls to nothing over the fade.
            convolve (*fading, in, previous, numChannels, count);
            convolve (*active, in, out, numChannels, count);
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < count; ++i)
                {
                    // Falls linearly to zero: with fadeLength 2400 the first sample keeps
                    // 2399/2400 of the old output and sample 2399 keeps none.
                    const auto previousShare = 1.0f - (float) (fadePosition + i + 1) / (float) fadeLength;
                    // A linear blend: out becomes share × previous + (1 − share) × out.
                    out[channel][i] += previousShare * (previous[channel][i] - out[channel][i]);
                }
            fadePosition += count;
            if (fadePosition >= fadeLength)
            {
                // The finished engine goes to a slot for the loading side to delete; process never
                // frees memory.
                retire (fading);
                fading = nullptr;
            }
        }
        start += count;
    }
}
} // namespace tubolix
