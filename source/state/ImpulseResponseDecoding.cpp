/*
 * Reads impulse responses from WAV or AIFF data, with readerFor as the one gate both callers pass:
 * it accepts a reader only when the header claims at least one frame, no more frames than the
 * stream has bytes or an int can count, at least one channel and a positive rate.
 * decodeImpulseResponse then reads the frames into a buffer, while isPlayableResponseFile stops at
 * the check.
 */
#include "state/ImpulseResponseDecoding.h"

#include "state/FileChecks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace tubolix
{
namespace
{
std::unique_ptr<juce::AudioFormatReader> readerFor (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return {};
    // Taken before the format manager takes the stream over.
    const auto numBytes = stream->getTotalLength();

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    // Every frame takes at least one byte, so a longer claim is a header that lies.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > numBytes
        || reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0
        || ! (reader->sampleRate > 0.0))
        return {};
    return reader;
}
} // namespace

std::optional<DecodedResponse> decodeImpulseResponse (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};
    const auto reader = readerFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false));
    if (reader == nullptr)
        return {};

    // At most two channels are kept (a six-channel file gives two), and the frame count fits an
    // int because readerFor refused longer responses.
    DecodedResponse decoded { juce::AudioBuffer<float> (juce::jmin (2, (int) reader->numChannels),
                                                        (int) reader->lengthInSamples),
                              reader->sampleRate };
    if (! reader->read (&decoded.samples, 0, decoded.samples.getNumSamples(), 0, true, true))
        return {};
    return decoded;
}

bool isPlayableResponseFile (const juce::File& file)
{
    if (! isRegularFile (file))
        return false;
    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() && readerFor (std::move (stream)) != nullptr;
}
} // namespace tubolix
