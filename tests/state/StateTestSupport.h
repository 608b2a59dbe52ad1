#pragma once

#include "parameters/ParameterTable.h"
#include "processor/TubolixAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tubolix::test
{
// A folder of its own under the temporary folder, removed again with the object. Its name is
// random: CTest runs the cases as processes of their own, two at a time, and a name found free
// can be taken by the other process before this one creates it.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tubolix-state-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File folder;
};

// Writes a mono 24-bit WAV holding the given samples.
inline bool writeWav (const juce::File& file, const std::vector<float>& samples, double sampleRate = 48000.0)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}

inline juce::MemoryBlock stateOf (TubolixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> documentOf (TubolixAudioProcessor& processor)
{
    const auto block = stateOf (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Wraps document text the way a host receives a saved state.
inline juce::MemoryBlock blockOf (const juce::String& documentText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (documentText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

inline bool restore (TubolixAudioProcessor& processor, const juce::MemoryBlock& block)
{
    return processor.restoreStateInformation (block.getData(), (int) block.getSize());
}

// The parameters as a host sees them, in index order.
inline const juce::Array<juce::AudioProcessorParameter*>& hostParametersOf (TubolixAudioProcessor& processor)
{
    return static_cast<juce::AudioProcessor&> (processor).getParameters();
}

inline float plainValue (TubolixAudioProcessor& processor, const ParameterSpec& parameter)
{
    return processor.getParameters().getRawParameterValue (parameter.id)->load();
}

inline void setPlain (TubolixAudioProcessor& processor, const ParameterSpec& parameter, float value)
{
    auto* host = processor.getParameters().getParameter (parameter.id);
    host->setValueNotifyingHost (host->convertTo0to1 (value));
}

inline std::vector<std::pair<int, int>> cablesOf (TubolixAudioProcessor& processor)
{
    std::vector<std::pair<int, int>> cables;
    for (int source = 0; source < kNumNodes; ++source)
        for (int destination = 0; destination < kNumNodes; ++destination)
            if (processor.getRouting().isConnected (source, destination))
                cables.emplace_back (source, destination);
    return cables;
}

// A document like a saved state, with the given text inside "Routing" (and after it).
inline juce::String documentWith (const juce::String& routingChildren, const juce::String& after = {})
{
    return "<Parameters><PARAM id=\"preamp_gain\" value=\"7.0\"/><Routing>" + routingChildren + "</Routing>" + after
           + "</Parameters>";
}
} // namespace tubolix::test
