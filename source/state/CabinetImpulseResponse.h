#pragma once

#include "cabinet/CabinetConvolution.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tubolix
{
// The speaker cabinet: the main output convolved with an impulse response. It starts with the
// built-in 4 x 12 response, can load any WAV or AIFF file in its place, or be cleared, which takes
// the cabinet out of the signal path. Loading and clearing happen on the message thread; the audio
// thread only reads the flag and convolves.
class CabinetImpulseResponse
{
public:
    static constexpr auto kBuiltInName = "4 x 12 Cabinet";
    static constexpr auto kBuiltInFileName = "Tubolix_default_ir.wav";

    // Writes the embedded response to the temporary folder (every time) and loads it from there.
    void loadDefaultImpulseResponse();
    // Does nothing unless the file exists and is not a folder. The file is read and prepared on the
    // calling thread; the convolution switches to it at the start of the next block.
    void loadImpulseResponseFile (const juce::File& file);
    // Takes the cabinet out of the signal path from the next block on. The convolution's state is
    // reset on the audio thread at the start of that block, never while it convolves.
    void clearImpulseResponse();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Convolves the first two channels in place while a response is loaded (audio thread).
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isLoaded() const noexcept { return irLoaded.load (std::memory_order_acquire); }
    const juce::String& getFileName() const noexcept { return irFileName; }
    const juce::String& getFilePath() const noexcept { return irFilePath; }

    static juce::File getBuiltInFile();
    static const void* getBuiltInData() noexcept;
    static size_t getBuiltInSize() noexcept;

private:
    // Reads and prepares the file on the calling thread; the audio thread picks it up without waiting.
    void startLoading (const juce::File& file);

    // Zero latency at any block size; a new response fades in over the old one.
    CabinetConvolution cabinetConvolution;
    std::atomic<bool> irLoaded { false };
    std::atomic<bool> resetPending { false };
    juce::String irFileName; // message thread only
    juce::String irFilePath; // message thread only
};
} // namespace tubolix
