#include "processor/TubolixAudioProcessor.h"

#include "circuit/BlockMath.h"
#include "circuit/RoutingMix.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"

namespace tubolix
{
namespace
{
constexpr int kLatencyWatchIntervalMs = 50;
} // namespace

TubolixAudioProcessor::TubolixAudioProcessor()
    : AudioProcessor (createBuses())
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
    , circuitControls (parameters)
    , bypass (rawParameter (parameters, Parameters::bypass))
    , autogainSwitch (rawParameter (parameters, Parameters::autogain))
    , inputTrim (rawParameter (parameters, Parameters::inputTrim))
    , outputTrim (rawParameter (parameters, Parameters::outputTrim))
    , spectrumViz (rawParameter (parameters, Parameters::spectrumViz))
    , variacVoltage (rawParameter (parameters, Parameters::variacVoltage))
    , biasAdjust (rawParameter (parameters, Parameters::biasAdjust))
    , oversampling (rawParameter (parameters, Parameters::oversampling))
{
    cabinet.loadDefaultImpulseResponse();
    latencyWatch.startTimer (kLatencyWatchIntervalMs);
}

TubolixAudioProcessor::~TubolixAudioProcessor() = default;

juce::AudioProcessor::BusesProperties TubolixAudioProcessor::createBuses()
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (int node = 1; node <= kNumCircuitNodes; ++node)
        buses = buses.withOutput ("Node" + juce::String (node), juce::AudioChannelSet::stereo(), true);
    return buses.withOutput ("Cabinet", juce::AudioChannelSet::stereo(), true);
}

const juce::String TubolixAudioProcessor::getName() const
{
    return "Tubolix";
}

void TubolixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The vector code picks its instruction set on first use: here rather than in the first block.
    blockmath::instructionSet();

    currentSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    // Room for every channel and sample a block may use, so that no block ever needs more.
    const auto tapChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    for (auto& tap : nodeBuffers)
    {
        tap.setSize (tapChannels, preparedBlockSize);
        tap.clear();
    }
    autogain.reset (sampleRate);
    cabinet.prepare (sampleRate, samplesPerBlock, getTotalNumOutputChannels());
    oversampledCircuit.prepare (sampleRate, samplesPerBlock, choiceIndex (oversampling));
    bypassDelay.prepare (oversampledCircuit.latencyOf (OversampledCircuit::kNumChoices - 1));
    setLatencySamples (oversampledCircuit.latencyOf (oversampledCircuit.getActiveChoice()));
}

void TubolixAudioProcessor::reportLatency()
{
    setLatencySamples (oversampledCircuit.latencyOf (choiceIndex (oversampling)));
}

void TubolixAudioProcessor::releaseResources()
{
    preparedBlockSize = 0;
    for (auto& tap : nodeBuffers)
        tap.setSize (0, 0);
}

void TubolixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    const auto lastOutputChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto channel = getTotalNumInputChannels(); channel < lastOutputChannel; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Nothing has room for a block before prepareToPlay: silence rather than allocate here.
    if (preparedBlockSize == 0)
    {
        if (! isOn (bypass))
            buffer.clear();
        return;
    }

    const auto inputChannels = juce::jmin (getTotalNumInputChannels(), 2, buffer.getNumChannels());
    if (isOn (bypass))
    {
        bypassDelay.delay (buffer, inputChannels, oversampledCircuit.latencyOf (choiceIndex (oversampling)));
        return;
    }
    bypassDelay.remember (buffer, inputChannels);

    // Every step of the block plays the controls as they were when it started.
    const BlockControls controls { AmpCircuit (circuitControls.read()),
                                   valueOf (inputTrim),
                                   valueOf (outputTrim),
                                   isOn (autogainSwitch),
                                   isOn (spectrumViz),
                                   choiceIndex (oversampling) };

    // A host may deliver a longer block than it prepared for: it plays as the same samples cut
    // into prepared-size blocks would, inside the room that prepareToPlay made.
    if (numSamples <= preparedBlockSize)
        processPiece (buffer, controls);
    else
        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (preparedBlockSize, numSamples - start));
            processPiece (piece, controls);
        }

    readouts.update (valueOf (variacVoltage), valueOf (biasAdjust));
}

void TubolixAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, const BlockControls& controls) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (getTotalNumInputChannels(), 2, buffer.getNumChannels());

    applyTrim (buffer, numChannels, controls.inputTrimDb);
    inputMeter.measure (buffer, numChannels, numSamples);
    oversampledCircuit.process (controls.oversamplingChoice, controls.circuit, routing, buffer, nodeBuffers,
                                nodesOnEnabledBuses (buffer));
    copyTapsToNodeBuses (buffer, numSamples);
    autogain.process (controls.autogainOn, controls.circuit, buffer, numSamples, numChannels);
    cabinet.process (buffer, numSamples);
    applyTrim (buffer, buffer.getNumChannels(), controls.outputTrimDb);
    copyCabinetTap (buffer, numSamples);
    applyRoutingMix (routing, nodeBuffers, buffer, numSamples, true);
    outputMeter.measure (buffer, numChannels, numSamples);
    if (controls.spectrumOn && numChannels > 0)
        spectrum.push (buffer.getReadPointer (0), numSamples, currentSampleRate);
}

void TubolixAudioProcessor::applyTrim (juce::AudioBuffer<float>& buffer, int numChannels, float decibels) noexcept
{
    const auto gain = juce::Decibels::decibelsToGain (decibels);
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.applyGain (channel, 0, buffer.getNumSamples(), gain);
}

bool TubolixAudioProcessor::nodeBusTakesTap (int node, const juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto busIndex = node + 1;
    const auto* bus = getBus (false, busIndex);
    if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() == 0)
        return false;
    // A buffer narrower than the bus layout (never from a conforming host) cannot hold the bus.
    return getChannelIndexInProcessBlockBuffer (false, busIndex, 0) + bus->getNumberOfChannels()
           <= buffer.getNumChannels();
}

NodeSelection TubolixAudioProcessor::nodesOnEnabledBuses (const juce::AudioBuffer<float>& buffer) const noexcept
{
    NodeSelection selected {};
    for (int node = 0; node < kNumCircuitNodes; ++node)
        selected[(size_t) node] = nodeBusTakesTap (node, buffer);
    return selected;
}

void TubolixAudioProcessor::copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        if (! nodeBusTakesTap (node, buffer))
            continue;

        const auto busIndex = node + 1;
        auto busBuffer = getBusBuffer (buffer, false, busIndex);
        const auto& tap = nodeBuffers[(size_t) node];
        const auto channels = juce::jmin (tap.getNumChannels(), busBuffer.getNumChannels());
        for (int channel = 0; channel < channels; ++channel)
            busBuffer.copyFrom (channel, 0, tap, channel, 0, numSamples);
    }
}

void TubolixAudioProcessor::copyCabinetTap (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Every channel the Cabinet cables read, so that none of them carries an older block.
    auto& tap = nodeBuffers[kCabinetNode];
    const auto channels = juce::jmin (buffer.getNumChannels(), 2, tap.getNumChannels());
    for (int channel = 0; channel < channels; ++channel)
        tap.copyFrom (channel, 0, buffer, channel, 0, numSamples);
}

void TubolixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    stateDocument.writeState (destination);
}

void TubolixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes);
}

bool TubolixAudioProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = stateDocument.restoreState (data, sizeInBytes);
    reportLatency();
    return restored;
}
} // namespace tubolix
