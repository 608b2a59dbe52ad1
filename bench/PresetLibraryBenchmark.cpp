#include "processor/TubolixAudioProcessor.h"
#include "state/PresetFiles.h"
#include "state/PresetLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kNumPresets = 10000;
constexpr int kNumGroups = 20;

// A folder of real preset files as the editor writes them (every parameter and a few cables),
// spread over subfolders, made once for all the runs and removed at exit.
class PresetFolder
{
public:
    PresetFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tubolix-preset-bench", "", false))
    {
        tubolix::TubolixAudioProcessor processor;
        processor.getRouting().setConnection (2, 5, true);
        processor.getRouting().setConnection (10, 3, true);
        const auto text = processor.getPresets().createPresetText();
        for (int preset = 0; preset < kNumPresets; ++preset)
        {
            const auto group = folder.getChildFile ("Group " + juce::String (preset % kNumGroups));
            group.createDirectory();
            tubolix::writePresetFile (group.getChildFile ("Preset " + juce::String (preset) + ".tbxpreset"), text);
        }
    }
    ~PresetFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};

const PresetFolder& presetFolder()
{
    static const PresetFolder made;
    return made;
}

// What the page waits for when the list opens for the first time: every file found, read and
// parsed. (The operating system has the files in its cache after the first run, as it would
// for a folder the player browses.)
void firstScan (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto& presets = presetFolder();
    for (auto _ : state)
    {
        tubolix::PresetLibrary library (presets.folder);
        library.rescan();
        benchmark::DoNotOptimize (library.entries().data());
        if (library.entries().size() != (size_t) kNumPresets + 7 || ! library.entries().back().isSelectable())
            state.SkipWithError ("the folder did not list as made");
    }
    state.counters["presets"] = kNumPresets;
}

// Opening the list again: only files whose size or modification time changed are read.
void rescanUnchanged (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::PresetLibrary library (presetFolder().folder);
    library.rescan();
    for (auto _ : state)
    {
        library.rescan();
        benchmark::DoNotOptimize (library.entries().data());
    }
    state.counters["presets"] = kNumPresets;
}

// What opening the page's list costs the processor: the rescan, and every user preset read again
// into the programs a MIDI Program Change selects.
void rescanWithMidiPrograms (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::TubolixAudioProcessor processor;
    auto& presets = processor.getPresets();
    presets.setUserFolder (presetFolder().folder);
    for (auto _ : state)
    {
        presets.rescan();
        benchmark::DoNotOptimize (presets.getLibrary().entries().data());
    }
    state.counters["presets"] = kNumPresets;
}
} // namespace

BENCHMARK (firstScan)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (rescanUnchanged)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (rescanWithMidiPrograms)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
