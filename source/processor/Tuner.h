#pragma once

#include "processor/PitchEstimator.h"
#include "processor/TunerReading.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tubolix
{
// The tuner's two ends. The audio thread only copies the trimmed input, both channels mixed, into
// a lock-free ring, and only while someone listens; a reader on another thread (the editor's timer,
// the renderer) takes the samples out and estimates the pitch there. Closed, it costs the audio
// thread one atomic load per block.
class Tuner
{
public:
    // About a second and a half at 44.1 kHz: the reader comes far more often than that.
    static constexpr int kRingCapacity = 1 << 16;

    Tuner();

    // The rate the audio thread runs at (prepareToPlay).
    void prepare (double sampleRate) noexcept { rate.store (sampleRate, std::memory_order_relaxed); }

    // Reader thread. Opening forgets whatever an earlier opening left behind.
    void setListening (bool listen);
    bool isListening() const noexcept { return listening.load (std::memory_order_relaxed); }

    // Audio thread.
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Reader thread: moves what the audio thread copied into the window the estimate looks at.
    void takeInput();
    // Reader thread: takes the input and names the pitch of the latest window against A4.
    TunerReading read (double referenceA4Hz);

private:
    void append (const float* samples, int count);

    juce::AbstractFifo fifo { kRingCapacity };
    std::vector<float> ring;
    std::atomic<bool> listening { false };
    std::atomic<double> rate { 48000.0 };

    std::unique_ptr<PitchEstimator> estimator;
    std::vector<float> latest; // the estimator's window, oldest first
};
} // namespace tubolix
