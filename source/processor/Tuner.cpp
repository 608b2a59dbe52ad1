/*
 * Carries mono samples from the audio thread to a reader thread through a 65536-sample ring
 * guarded by an AbstractFifo. push mixes each input frame to mono and writes it only while
 * listening, dropping what does not fit. The reader's takeInput builds the estimator when there is
 * none or the rate has changed, then drains the ring into a window that slides, oldest first; read
 * estimates the pitch from that window. Opening the tuner throws away samples an earlier opening
 * left and zeroes the window.
 */
#include "processor/Tuner.h"

#include <algorithm>

namespace tubolix
{
Tuner::Tuner()
    : ring ((size_t) kRingCapacity)
{
}

void Tuner::setListening (bool listen)
{
    if (listen && ! isListening())
    {
        // The read covers every ready sample and is finished when its scope ends, which empties
        // the ring.
        const auto stale = fifo.read (fifo.getNumReady());
        std::fill (latest.begin(), latest.end(), 0.0f);
    }
    listening.store (listen, std::memory_order_relaxed);
}

void Tuner::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isListening() || numChannels <= 0)
        return;

    // When the reader falls behind, the newest samples wait for room: it reads a gap, never a tear.
    const auto scope = fifo.write (std::min (numSamples, fifo.getFreeSpace()));
    const auto mixInto = [&] (int ringStart, int count, int inputStart)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto left = channels[0][inputStart + i];
            // A mono input is mixed with itself, so each sample stays as it was.
            const auto right = numChannels > 1 ? channels[1][inputStart + i] : left;
            ring[(size_t) (ringStart + i)] = 0.5f * (left + right);
        }
    };
    mixInto (scope.startIndex1, scope.blockSize1, 0);
    // The ring may wrap, giving two ranges; the second continues in the input where the first
    // ended.
    mixInto (scope.startIndex2, scope.blockSize2, scope.blockSize1);
}

void Tuner::takeInput()
{
    const auto sampleRate = rate.load (std::memory_order_relaxed);
    if (estimator == nullptr || ! juce::exactlyEqual (estimator->getSampleRate(), sampleRate))
    {
        estimator = std::make_unique<PitchEstimator> (sampleRate);
        // A new estimator brings a window of its own length, filled with silence.
        latest.assign ((size_t) estimator->windowLength(), 0.0f);
    }

    const auto scope = fifo.read (fifo.getNumReady());
    append (ring.data() + scope.startIndex1, scope.blockSize1);
    append (ring.data() + scope.startIndex2, scope.blockSize2);
}

TunerReading Tuner::read (double referenceA4Hz)
{
    takeInput();
    // takeInput has just made sure an estimator exists.
    const auto frequency = estimator->estimate (latest);
    return frequency.has_value() ? TunerReading::of (*frequency, referenceA4Hz) : TunerReading {};
}

void Tuner::append (const float* samples, int count)
{
    const auto size = (int) latest.size();
    // A count as long as the window keeps only its last samples: window 4, count 6 keeps samples 2
    // to 5.
    if (count >= size)
    {
        std::copy (samples + count - size, samples + count, latest.begin());
        return;
    }
    // Otherwise the oldest count samples are dropped and the new ones end the window: window 4,
    // count 1 drops the first.
    std::move (latest.begin() + count, latest.end(), latest.begin());
    std::copy (samples, samples + count, latest.end() - count);
}
} // namespace tubolix
