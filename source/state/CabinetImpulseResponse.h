#pragma once

#include "cabinet/CabinetConvolution.h"
#include "state/CabinetStatus.h"
#include "state/ImpulseResponseDecoding.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace tubolix
{
// The speaker cabinet: the main output convolved with an impulse response. It starts with the
// built-in 4 x 12 response, can load any WAV or AIFF file in its place, or be cleared, which takes
// the cabinet out of the signal path. Loading, clearing and reading the status may happen on any
// thread but the audio thread (hosts restore states off the message thread); the audio thread only
// reads the flag and convolves.
class CabinetImpulseResponse
{
public:
    static constexpr auto kBuiltInName = "4 x 12 Cabinet";
    static constexpr auto kBuiltInFileName = "Tubolix_default_ir.wav";
    // The largest chosen file whose bytes are kept, so that a saved state can carry it.
    static constexpr size_t kMaximumCopySize = 4 << 20;

    // Writes the embedded response to the temporary folder (every time, aside and then renamed
    // into place, so that no reader sees it half-written) and loads it from there. False when the
    // file is neither written nor there from before; nothing changes then.
    bool loadDefaultImpulseResponse();
    // Loads a WAV or AIFF file. False, changing nothing, unless it is a regular file with audio in
    // it. A file of up to kMaximumCopySize bytes is read once and kept as the status's copy.
    bool loadImpulseResponseFile (const juce::File& file);
    // Loads the copy of a chosen file that a saved state carried, for when the file itself has
    // gone. False, changing nothing, when the bytes hold no playable response.
    bool loadImpulseResponseCopy (const juce::MemoryBlock& bytes, const juce::String& fileName,
                                  const juce::String& filePath);
    // Takes the cabinet out of the signal path from the next block on. The convolution's state is
    // reset on the audio thread at the start of that block, never while it convolves.
    void clearImpulseResponse();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Convolves the first two channels in place while a response is loaded (audio thread).
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isLoaded() const noexcept { return irLoaded.load (std::memory_order_acquire); }
    // A consistent copy of the status, from any thread but the audio thread.
    CabinetStatus getStatus() const;

    static juce::File getBuiltInFile();
    static const void* getBuiltInData() noexcept;
    static size_t getBuiltInSize() noexcept;

private:
    // Each reads and prepares the response on the calling thread; the audio thread picks it up
    // without waiting.
    void startLoading (const juce::File& file);
    void startLoading (const DecodedResponse& response);
    // Publishes a new status; the flag the audio thread reads follows it.
    void setStatus (CabinetStatus newStatus);

    // Zero latency at any block size; a new response fades in over the old one.
    CabinetConvolution cabinetConvolution;
    std::atomic<bool> irLoaded { false };
    std::atomic<bool> resetPending { false };

    // One load or clear at a time, so that the status always names the response queued last.
    // Never taken by the audio thread.
    std::mutex changeLock;
    // Guards status for the moment it takes to copy or swap it (reference counts only, no
    // allocation). Never taken by the audio thread.
    mutable juce::SpinLock statusLock;
    CabinetStatus status;
};
} // namespace tubolix
