#include "RenderSession.h"

#include "ProgressBar.h"

namespace tubolix::render
{
namespace
{
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                          double sampleRate, SampleFormat format)
{
    juce::WavAudioFormat wav;
    const auto bitsPerSample = format == SampleFormat::float32 ? 32 : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, 2, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns the stream from here on
    return writer;
}

// The renderer writes one bus: it turns the other node buses off, as a host would, so that
// oversampling brings no tap back to the base rate that nobody listens to.
void enableOnlyWrittenNodeBus (TubolixAudioProcessor& processor, int busIndex)
{
    auto layout = processor.getBusesLayout();
    for (int node = 1; node <= kNumCircuitNodes; ++node)
        if (node != busIndex)
            layout.outputBuses.getReference (node) = juce::AudioChannelSet::disabled();
    processor.setBusesLayout (layout);
}

juce::AudioBuffer<float> busView (TubolixAudioProcessor& processor, juce::AudioBuffer<float>& block, int busIndex)
{
    if (busIndex == 0)
        return juce::AudioBuffer<float> (block.getArrayOfWritePointers(), 2, block.getNumSamples());
    return processor.getBusBuffer (block, false, busIndex);
}
} // namespace

juce::String renderToFile (TubolixAudioProcessor& processor, InputSignal& input, const MidiInput& midiInput,
                           const RenderOptions& options, RenderStatistics& statistics,
                           const std::function<void()>& onInputRendered)
{
    const auto sampleRate = input.getSampleRate();
    const auto totalSamples = input.getLengthInSamples();

    juce::TemporaryFile temporary (options.output);
    std::unique_ptr<juce::OutputStream> stream;
    {
        auto fileStream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (fileStream->failedToOpen())
            return "cannot write " + options.output.getFullPathName() + ": "
                   + fileStream->getStatus().getErrorMessage();
        stream = std::move (fileStream);
    }
    auto writer = createWavWriter (stream, sampleRate, options.format);
    if (writer == nullptr)
        return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";

    enableOnlyWrittenNodeBus (processor, options.busIndex);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    ProgressBar progress;

    // Oversampling delays the output: the first latency samples are dropped and the input runs on
    // by as many silent samples, so that the file lines up sample for sample with the input.
    const auto latency = (juce::int64) processor.getLatencySamples();
    const auto renderBlocks = [&] (juce::int64 start, juce::int64 end) -> juce::String
    {
        for (juce::int64 position = start; position < end; position += options.blockSize)
        {
            // The last block is simply shorter, as a host may deliver it.
            const auto blockLength = (int) juce::jmin ((juce::int64) options.blockSize, end - position);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, blockLength);
            block.clear();
            const auto inputLength =
                (int) juce::jlimit ((juce::int64) 0, (juce::int64) blockLength, totalSamples - position);
            if (inputLength > 0)
                input.read (block, position, inputLength);
            statistics.input.add (block, 0, inputLength);

            // An event's time counts on the input's time line, which the processing follows sample for
            // sample (the latency only shifts what is written).
            midi.clear();
            midiInput.addEventsTo (midi, position, blockLength, sampleRate);
            processor.processBlock (block, midi);
            // Every block, before the ring fills up, so that the tuner's window ends with the input.
            processor.getTuner().takeInput();

            const auto dropped = (int) juce::jlimit ((juce::int64) 0, (juce::int64) blockLength, latency - position);
            const auto bus = busView (processor, block, options.busIndex);
            if (dropped < blockLength && ! writer->writeFromAudioSampleBuffer (bus, dropped, blockLength - dropped))
                return "cannot write " + options.output.getFullPathName() + ": the disk refused the audio data";
            statistics.output.add (bus, dropped, blockLength - dropped);
            progress.show (juce::jmin (position + blockLength, totalSamples), totalSamples);
        }
        return {};
    };

    // The input's last block ends with the input, so that it holds none of the silence after it.
    if (const auto problem = renderBlocks (0, totalSamples); problem.isNotEmpty())
        return problem;
    onInputRendered();
    if (const auto problem = renderBlocks (totalSamples, totalSamples + latency); problem.isNotEmpty())
        return problem;
    progress.finish();
    processor.releaseResources();

    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the rendered audio into " + options.output.getFullPathName();
    return {};
}
} // namespace tubolix::render
