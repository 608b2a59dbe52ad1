/*
 * Supplies guitar audio to the renderer from one of two InputSignal sources. One is the generated
 * demo phrase, built once at the chosen rate; the other is a WAV or AIFF file read through a JUCE
 * reader. Both fill channels 0 and 1, so the destination needs at least two channels. For the
 * demo, position plus numSamples must stay within the phrase's length.
 */
#include "InputSignal.h"

#include "DemoSignal.h"

namespace tubolix::render
{
namespace
{
class DemoInput final : public InputSignal
{
public:
    explicit DemoInput (double rate)
        : sampleRate (rate)
        , phrase (makeDemoGuitarPhrase (rate))
    {
    }

    double getSampleRate() const override { return sampleRate; }
    juce::int64 getLengthInSamples() const override { return phrase.getNumSamples(); }

    void read (juce::AudioBuffer<float>& destination, juce::int64 position, int numSamples) override
    {
        // The phrase has a single channel, so both outputs copy channel 0 from position on.
        for (int channel = 0; channel < 2; ++channel)
            destination.copyFrom (channel, 0, phrase, 0, (int) position, numSamples);
    }

private:
    double sampleRate;
    juce::AudioBuffer<float> phrase;
};

class FileInput final : public InputSignal
{
public:
    explicit FileInput (std::unique_ptr<juce::AudioFormatReader> fileReader)
        : reader (std::move (fileReader))
    {
    }

    double getSampleRate() const override { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const override { return reader->lengthInSamples; }

    void read (juce::AudioBuffer<float>& destination, juce::int64 position, int numSamples) override
    {
        // Both reader channels are requested; for a mono file channel 1 is then overwritten with
        // channel 0.
        reader->read (&destination, 0, numSamples, position, true, true);
        if (reader->numChannels == 1)
            destination.copyFrom (1, 0, destination, 0, 0, numSamples);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace

std::unique_ptr<InputSignal> makeDemoInput (double sampleRate)
{
    return std::make_unique<DemoInput> (sampleRate);
}

std::unique_ptr<InputSignal> openInputFile (const juce::File& file, juce::String& errorMessage)
{
    // Each check in turn sets errorMessage and returns null; errorMessage is left unchanged when
    // an input is returned.
    if (! file.existsAsFile())
    {
        errorMessage = "input file not found: " + file.getFullPathName();
        return nullptr;
    }

    juce::AudioFormatManager formats;
    // WAV is registered as the default format.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        errorMessage = "cannot read " + file.getFullPathName() + " as WAV or AIFF audio";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        errorMessage =
            "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo files are supported";
        return nullptr;
    }
    // The negated range test also refuses a NaN rate, for which both comparisons are false.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
    {
        errorMessage = "input sample rate " + juce::String (reader->sampleRate) + " Hz is not supported";
        return nullptr;
    }
    return std::make_unique<FileInput> (std::move (reader));
}
} // namespace tubolix::render
