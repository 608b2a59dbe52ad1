// The yardstick for the renderer's speed: the amplifier's math as a plain scalar loop, each
// stage in order with the C library's tanhf, every node tap stored and the level meters measured
// per block, with no cabinet and no spectrum. Reads the same file the renderer does.
#include "support/ReferenceCircuit.h"

#include "circuit/CircuitControls.h"
#include "processor/TubolixAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr int kBlockSize = 512;

struct BlockLevels
{
    float sumOfSquares = 0.0f;
    float peak = 0.0f;
};

BlockLevels measure (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    BlockLevels levels;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            levels.sumOfSquares += samples[i] * samples[i];
            levels.peak = std::max (levels.peak, std::abs (samples[i]));
        }
    }
    return levels;
}

int run (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2)
    {
        std::cerr << "reference-loop: needs a stereo WAV file" << std::endl;
        return 1;
    }

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio (2, length);
    reader->read (&audio, 0, length, 0, true, true);

    // The controls at their defaults, as the renderer plays them without options.
    tubolix::TubolixAudioProcessor defaults;
    const tubolix::test::ReferenceCircuit circuit (tubolix::CircuitControls (defaults.getParameters()).read());

    std::array<juce::AudioBuffer<float>, 10> taps;
    for (auto& tap : taps)
        tap.setSize (2, kBlockSize);

    double checksum = 0.0;
    for (int start = 0; start < length; start += kBlockSize)
    {
        const auto numSamples = std::min (kBlockSize, length - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, numSamples);
        checksum += measure (block, numSamples).peak;
        for (int channel = 0; channel < 2; ++channel)
        {
            std::array<float*, 10> tapSamples {};
            for (size_t node = 0; node < taps.size(); ++node)
                tapSamples[node] = taps[node].getWritePointer (channel);

            auto* samples = block.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto nodes = circuit.process (samples[i]);
                for (size_t node = 0; node < nodes.size(); ++node)
                    tapSamples[node][i] = nodes[node];
                samples[i] = nodes.back();
            }
        }
        checksum += measure (block, numSamples).sumOfSquares;
    }
    std::cout << "reference-loop: " << length << " frames, checksum " << checksum << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tubolix-reference-loop INPUT.wav" << std::endl;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
