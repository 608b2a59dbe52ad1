#pragma once

#include "cabinet/PartitionedConvolution.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tubolix
{
// The cabinet's convolution of up to two channels with a mono or stereo impulse response, with no
// latency. A response is read, trimmed of its silent ends, resampled to the processing rate and
// normalised, then cut into partitions (PartitionedConvolution), all on the thread that hands it
// over; the audio thread picks the result up at the start of a block, without waiting, and fades
// from the previous response to it over 50 ms.
class CabinetConvolution
{
public:
    CabinetConvolution();
    ~CabinetConvolution();

    // Any thread but the audio thread. A file that cannot be read as audio becomes a single
    // impulse (a plain level change), as before.
    void loadImpulseResponse (const juce::File& file);
    void loadImpulseResponse (const juce::AudioBuffer<float>& response, double responseSampleRate);

    // While no block runs: builds the convolution for this rate and block size from the last
    // response given, in use from the next block on, with no fade.
    void prepare (double sampleRate, int maximumBlockSize);

    // Audio thread: convolves the first numChannels (at most two) channels in place, any number
    // of samples. Does nothing until a response has been given and prepared.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    // Audio thread: forgets all input so far, so that no tail of it sounds from now on.
    void reset() noexcept;

    CabinetConvolution (const CabinetConvolution&) = delete;
    CabinetConvolution& operator= (const CabinetConvolution&) = delete;

private:
    struct Engine;

    std::unique_ptr<Engine> buildEngine() const; // holds buildLock
    void collectRetired() noexcept;              // not the audio thread
    void installPending() noexcept;              // audio thread
    void retire (Engine* engine) noexcept;       // audio thread
    void convolve (Engine& engine, const float* const* in, float* const* out, int numChannels, int count) noexcept;

    // The response as read and trimmed, at its own rate, and what it is built for.
    std::mutex buildLock;
    juce::AudioBuffer<float> response;
    double responseRate = 0.0;
    double sampleRate = 0.0;
    int maximumBlockSize = 0;

    // Engines travel one way, through these slots: built off the audio thread into incoming,
    // installed by the audio thread, handed back through retired, deleted off the audio thread.
    std::atomic<Engine*> incoming { nullptr };
    std::array<std::atomic<Engine*>, 4> retired {};

    // Audio thread only (and prepare, while no block runs).
    Engine* active = nullptr;
    Engine* fading = nullptr;
    int fadePosition = 0;
    int fadeLength = 0;
    juce::AudioBuffer<float> fadingOutput;
    juce::AudioBuffer<float> spareChannels; // silence in, and somewhere for unwanted output
};
} // namespace tubolix
