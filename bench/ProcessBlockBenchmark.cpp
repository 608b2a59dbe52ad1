#include "circuit/BlockMath.h"
#include "processor/TubolixAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The block path under the loads a player creates: an empty patchbay, a loop of cables with the
// Cabinet as a source, and autogain measuring again (switched on every other 512 samples, so that
// each measurement is shared by the same number of samples whatever the block size); and the
// empty patchbay without the cabinet, which shows what the cabinet's convolution costs.
enum Scenario
{
    emptyPatchbay,
    patchedLoop,
    autogainMeasuring,
    withoutCabinet
};

enum Drive
{
    defaultGain,
    extremeGain
};

void setPlain (juce::AudioProcessorValueTreeState& parameters, const char* identifier, float value)
{
    auto* parameter = parameters.getParameter (identifier);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void driveToExtremes (juce::AudioProcessorValueTreeState& parameters)
{
    setPlain (parameters, "preamp_gain", 11.0f);
    setPlain (parameters, "mod_gain_boost", 2.0f);
    setPlain (parameters, "master_volume", 11.0f);
    setPlain (parameters, "variac_voltage", 0.0f);
    setPlain (parameters, "bias_adjust", 100.0f);
    setPlain (parameters, "mod_plexi_mid", 1.0f);
}

void processBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto scenario = (Scenario) state.range (1);
    const auto drive = (Drive) state.range (2);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::TubolixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    auto& parameters = processor.getParameters();

    if (drive == extremeGain)
        driveToExtremes (parameters);
    if (scenario == withoutCabinet)
        processor.getCabinet().clearImpulseResponse();
    if (scenario == patchedLoop)
    {
        processor.getRouting().setConnection (2, 5, true);
        processor.getRouting().setConnection (5, 2, true);
        processor.getRouting().setConnection (10, 4, true);
    }

    // A second of noise, played in turn: copying a block in costs next to nothing.
    constexpr int kNoiseLength = 48000;
    constexpr int kSecondChannelOffset = 997;
    std::vector<float> noise (kNoiseLength);
    juce::Random random (1);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    constexpr int kAutogainSwitchInterval = 512;
    std::int64_t played = 0;
    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize + kSecondChannelOffset > kNoiseLength)
            position = 0;
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, noise.data() + position + channel * kSecondChannelOffset, blockSize);
        position += blockSize;
        if (scenario == autogainMeasuring)
            setPlain (parameters, "autogain", (played / kAutogainSwitchInterval) % 2 == 0 ? 1.0f : 0.0f);
        played += blockSize;

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (processBlock)
    ->ArgsProduct ({ { 32, 64, 512 },
                     { emptyPatchbay, patchedLoop, autogainMeasuring, withoutCabinet },
                     { defaultGain, extremeGain } })
    ->ArgNames ({ "block", "scenario", "gain" });

enum NodeBuses
{
    mainOnly,
    everyNodeBus
};

// The block at each oversampling factor (choice 0..3: 1x, 2x, 4x, 8x), with the patched loop at
// extreme gain, once with only the main output enabled and once with every node bus brought back
// to the base rate as well.
void oversampledBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto choice = (float) state.range (1);
    const auto buses = (NodeBuses) state.range (2);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tubolix::TubolixAudioProcessor processor;
    if (buses == mainOnly)
    {
        auto layout = processor.getBusesLayout();
        for (int bus = 1; bus <= 10; ++bus)
            layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
        processor.setBusesLayout (layout);
    }
    auto& parameters = processor.getParameters();
    setPlain (parameters, "oversampling", choice);
    driveToExtremes (parameters);
    processor.getRouting().setConnection (2, 5, true);
    processor.getRouting().setConnection (5, 2, true);
    processor.getRouting().setConnection (10, 4, true);
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    std::vector<float> tone ((size_t) blockSize);
    for (int i = 0; i < blockSize; ++i)
        tone[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, tone.data(), blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (oversampledBlock)
    ->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3 }, { mainOnly, everyNodeBus } })
    ->ArgNames ({ "block", "factor", "buses" });
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::AddCustomContext ("instruction set", tubolix::blockmath::instructionSet());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
