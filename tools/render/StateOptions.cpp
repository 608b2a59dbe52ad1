/*
 * Applies the render tool's state options to the processor in separate steps, each returning its
 * first problem as a message. checkFactoryPreset validates a preset index before anything changes.
 * applyStateAndPresets restores a saved state, then lays a factory preset and a preset file over
 * it. applyCabinet sets the cabinet response, and writeStateFiles saves the preset and state. Each
 * function stops at its first failure, so its later steps do not run.
 */
#include "StateOptions.h"

#include "state/FileWriting.h"

namespace tubolix::render
{
namespace
{
// A saved state is a few kilobytes; this only keeps a wrong file from filling the memory.
constexpr juce::int64 kMaximumStateFileSize = 16 << 20;

juce::String pathOf (const juce::File& file)
{
    return file.getFullPathName();
}

juce::String readStateBlock (const juce::File& file, juce::MemoryBlock& block)
{
    if (! file.existsAsFile())
        return "cannot read state " + pathOf (file) + ": no such file";
    // The size is checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > kMaximumStateFileSize)
        return "cannot read state " + pathOf (file) + ": far too large for a saved state";
    if (! file.loadFileAsData (block))
        return "cannot read state " + pathOf (file);
    return {};
}
} // namespace

juce::String checkFactoryPreset (const TubolixAudioProcessor& processor, const RenderOptions& options)
{
    const auto count = (int) processor.getPresets().getFactoryPresets().size();
    // Only the upper bound is checked here, for example with 10 presets the index 10 is refused
    // with "0..9".
    if (options.factoryPreset.has_value() && *options.factoryPreset >= count)
        return "--preset " + juce::String (*options.factoryPreset) + ": the factory presets are 0.."
               + juce::String (count - 1);
    return {};
}

juce::String applyStateAndPresets (TubolixAudioProcessor& processor, const RenderOptions& options)
{
    if (options.stateIn.has_value())
    {
        juce::MemoryBlock block;
        if (const auto problem = readStateBlock (*options.stateIn, block); problem.isNotEmpty())
            return problem;
        // The cast to int holds because a state file is at most 16 MiB.
        if (! processor.restoreStateInformation (block.getData(), (int) block.getSize()))
            return "cannot restore state " + pathOf (*options.stateIn) + ": not a Tubolix state block";
    }

    // Applied after the restored state, so the preset overrides it, and a preset file below
    // overrides both.
    if (options.factoryPreset.has_value())
        processor.getPresets().applyFactoryPreset (*options.factoryPreset);

    if (options.presetFile.has_value() && ! processor.getPresets().loadFromFile (*options.presetFile))
        return "cannot load preset " + pathOf (*options.presetFile) + ": not a readable Tubolix preset file";
    return {};
}

juce::String applyCabinet (TubolixAudioProcessor& processor, const RenderOptions& options)
{
    // The steps run in this order, so when several options are given, the later one wins.
    if (options.noCabinet)
        processor.getCabinet().clearImpulseResponse();

    if (options.builtInCabinet && ! processor.getCabinet().loadDefaultImpulseResponse())
        return "cannot write the built-in cabinet response to "
               + pathOf (CabinetImpulseResponse::getBuiltInFile().getParentDirectory());

    if (options.impulseResponse.has_value())
    {
        const auto& file = *options.impulseResponse;
        // Existence is checked first so that a missing file reads differently from one in a wrong
        // format.
        if (! file.existsAsFile())
            return "cannot read impulse response " + pathOf (file) + ": no such file";
        if (! processor.getCabinet().loadImpulseResponseFile (file))
            return "cannot read impulse response " + pathOf (file) + ": not a WAV or AIFF file with audio in it";
    }
    return {};
}

juce::String writeStateFiles (TubolixAudioProcessor& processor, const RenderOptions& options)
{
    if (options.savePreset.has_value() && ! processor.getPresets().saveToFile (*options.savePreset))
        return "cannot write preset " + pathOf (*options.savePreset);

    if (options.stateOut.has_value())
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        if (! replaceFileContents (*options.stateOut, block.getData(), block.getSize()))
            return "cannot write state " + pathOf (*options.stateOut);
    }
    return {};
}
} // namespace tubolix::render
