#include "processor/TubolixAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The block path under the loads a player creates: an empty patchbay, a loop of cables, and
// autogain measuring again on every block (its worst case).
enum Scenario
{
    plainAmp,
    patchedLoop,
    autogainMeasuring
};

void setPlain (juce::AudioProcessorValueTreeState& parameters, const char* identifier, float value)
{
    auto* parameter = parameters.getParameter (identifier);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto scenario = (Scenario) state.range (1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::TubolixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    auto& parameters = processor.getParameters();

    if (scenario == patchedLoop)
    {
        processor.getRouting().setConnection (2, 5, true);
        processor.getRouting().setConnection (5, 2, true);
        processor.getRouting().setConnection (10, 4, true);
    }
    if (scenario == autogainMeasuring)
        setPlain (parameters, "autogain", 1.0f);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    int block = 0;
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);
        if (scenario == autogainMeasuring)
            setPlain (parameters, "bass", (block++ % 2) == 0 ? 2.0f : 8.0f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (processBlock)
    ->ArgsProduct ({ { 64, 512 }, { plainAmp, patchedLoop, autogainMeasuring } })
    ->ArgNames ({ "block", "scenario" });
} // namespace

BENCHMARK_MAIN();
