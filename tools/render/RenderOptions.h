#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tubolix::render
{
struct ParameterAssignment
{
    juce::String identifier;
    float value = 0.0f;
};

struct Cable
{
    int source = 0;
    int destination = 0;
};

enum class SampleFormat
{
    float32,
    pcm24
};

enum class ListingFormat
{
    text,
    json
};

struct RenderOptions
{
    std::optional<juce::File> input;
    juce::File output;
    double demoSampleRate = 48000.0;
    std::vector<ParameterAssignment> assignments;
    std::vector<Cable> cables;
    juce::String busName = "Main";
    int busIndex = 0;
    int blockSize = 512;
    SampleFormat format = SampleFormat::float32;
    bool report = false;
    bool showHelp = false;
    bool showVersion = false;
    std::optional<ListingFormat> listParameters;
    bool listPresets = false;
    // The user preset folder that --list-presets reads, instead of the editor's.
    std::optional<juce::File> presetFolder;

    // State, presets and cabinet, applied in this order before --set and --cable (state, factory
    // preset, preset file) and after them (impulse response or no cabinet).
    std::optional<juce::File> stateIn;
    std::optional<int> factoryPreset;
    std::optional<juce::File> presetFile;
    std::optional<juce::File> impulseResponse;
    bool noCabinet = false;
    bool builtInCabinet = false;
    // Written once everything is applied, before rendering.
    std::optional<juce::File> savePreset;
    std::optional<juce::File> stateOut;
    // A Standard MIDI File whose program changes and bound controllers play at their times.
    std::optional<juce::File> midiFile;
};

struct ParsedOptions
{
    RenderOptions options;
    juce::String error; // empty when the command line was understood
};

// Reads the command line (without the program name). Paths are resolved against workingDirectory.
ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

juce::String usageText();
} // namespace tubolix::render
