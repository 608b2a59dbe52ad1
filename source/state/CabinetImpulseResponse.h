#pragma once

#include <juce_dsp/juce_dsp.h>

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
    // Does nothing unless the file exists and is not a folder. The convolution reads and prepares
    // the file on its own thread and switches to it by itself.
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
    // Hands the file to the convolution's loading thread, holding commandLock.
    void startLoading (const juce::File& file);

    // Zero latency, uniform partitioning, with the framework's own loading thread.
    juce::dsp::Convolution cabinetConvolution;
    // The convolution keeps one pending command that a load (message thread) writes and every
    // block (audio thread) reads, unguarded. A load holds this lock for the few microseconds it
    // takes to queue its command; a block only tries it, and plays that one block without the
    // cabinet rather than wait.
    juce::SpinLock commandLock;
    std::atomic<bool> irLoaded { false };
    std::atomic<bool> resetPending { false };
    int preparedBlockSize = 0; // 0 until prepared; written and read only by prepare and process
    juce::String irFileName;   // message thread only
    juce::String irFilePath;   // message thread only
};
} // namespace tubolix
