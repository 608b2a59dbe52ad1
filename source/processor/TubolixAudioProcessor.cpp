#include "processor/TubolixAudioProcessor.h"

#include "circuit/BlockMath.h"
#include "circuit/RoutingMix.h"
#include "editor/TubolixAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterValues.h"
#include "state/PresetFiles.h"

namespace tubolix
{
TubolixAudioProcessor::TubolixAudioProcessor()
    : AudioProcessor (createBuses())
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
    , circuitControls (parameters)
    , bypass (rawParameter (parameters, ParameterIds::bypass))
    , autogainSwitch (rawParameter (parameters, ParameterIds::autogain))
    , inputTrim (rawParameter (parameters, ParameterIds::inputTrim))
    , outputTrim (rawParameter (parameters, ParameterIds::outputTrim))
    , spectrumViz (rawParameter (parameters, ParameterIds::spectrumViz))
    , variacVoltage (rawParameter (parameters, ParameterIds::variacVoltage))
    , biasAdjust (rawParameter (parameters, ParameterIds::biasAdjust))
{
    factoryPresets = buildFactoryPresets();
    loadDefaultImpulseResponse();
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
    for (auto& tap : nodeBuffers)
    {
        tap.setSize (getTotalNumOutputChannels(), samplesPerBlock);
        tap.clear();
    }
    autogain.reset (sampleRate);
    cabinet.prepare (sampleRate, samplesPerBlock, getTotalNumOutputChannels());
}

void TubolixAudioProcessor::releaseResources()
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
        nodeBuffers[(size_t) node].setSize (0, 0);
}

void TubolixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (getTotalNumInputChannels(), 2, buffer.getNumChannels());

    const auto lastOutputChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto channel = getTotalNumInputChannels(); channel < lastOutputChannel; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (isOn (bypass))
        return;

    // Every step of the block plays the controls as they were when it started.
    const AmpCircuit circuit (circuitControls.read());

    applyTrim (buffer, numChannels, valueOf (inputTrim));
    inputMeter.measure (buffer, numChannels, numSamples);
    circuit.processBlock (buffer, nodeBuffers);
    copyTapsToNodeBuses (buffer, numSamples);
    applyRoutingMix (routing, nodeBuffers, buffer, numSamples, false);
    autogain.process (isOn (autogainSwitch), circuit, buffer, numSamples, numChannels);
    cabinet.process (buffer, numSamples);
    applyTrim (buffer, buffer.getNumChannels(), valueOf (outputTrim));
    copyCabinetTap (buffer, numChannels, numSamples);
    applyRoutingMix (routing, nodeBuffers, buffer, numSamples, true);
    outputMeter.measure (buffer, numChannels, numSamples);
    if (isOn (spectrumViz) && numChannels > 0)
        spectrum.push (buffer.getReadPointer (0), numSamples, currentSampleRate);
    readouts.update (valueOf (variacVoltage), valueOf (biasAdjust));
}

void TubolixAudioProcessor::applyTrim (juce::AudioBuffer<float>& buffer, int numChannels, float decibels) noexcept
{
    const auto gain = juce::Decibels::decibelsToGain (decibels);
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.applyGain (channel, 0, buffer.getNumSamples(), gain);
}

void TubolixAudioProcessor::copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        const auto busIndex = node + 1;
        const auto* bus = getBus (false, busIndex);
        if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() == 0)
            continue;
        // A buffer narrower than the bus layout (never from a conforming host) cannot hold the bus.
        if (getChannelIndexInProcessBlockBuffer (false, busIndex, 0) + bus->getNumberOfChannels()
            > buffer.getNumChannels())
            continue;

        auto busBuffer = getBusBuffer (buffer, false, busIndex);
        const auto& tap = nodeBuffers[(size_t) node];
        const auto channels = juce::jmin (tap.getNumChannels(), busBuffer.getNumChannels());
        for (int channel = 0; channel < channels; ++channel)
            busBuffer.copyFrom (channel, 0, tap, channel, 0, numSamples);
    }
}

void TubolixAudioProcessor::copyCabinetTap (const juce::AudioBuffer<float>& buffer, int numChannels,
                                            int numSamples) noexcept
{
    auto& tap = nodeBuffers[kCabinetNode];
    // A host may deliver a longer block than it prepared for; the tap follows rather than overrun.
    if (tap.getNumChannels() < numChannels || tap.getNumSamples() < numSamples)
        tap.setSize (juce::jmax (numChannels, tap.getNumChannels()), juce::jmax (numSamples, tap.getNumSamples()), true,
                     false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        tap.copyFrom (channel, 0, buffer, channel, 0, numSamples);
}

juce::AudioProcessorEditor* TubolixAudioProcessor::createEditor()
{
    return new TubolixAudioProcessorEditor (*this);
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
    return stateDocument.restoreState (data, sizeInBytes);
}

juce::String TubolixAudioProcessor::createPresetText()
{
    return stateDocument.createPresetText();
}

bool TubolixAudioProcessor::loadPresetDocument (const juce::XmlElement& document)
{
    return stateDocument.loadPresetDocument (document);
}

juce::File TubolixAudioProcessor::getPresetsFolder()
{
    return tubolix::getPresetsFolder();
}

bool TubolixAudioProcessor::savePresetToFile (const juce::File& file)
{
    return writePresetFile (file, createPresetText());
}

bool TubolixAudioProcessor::loadPresetFromFile (const juce::File& file)
{
    const auto document = readPresetFile (file);
    return document != nullptr && loadPresetDocument (*document);
}

FactoryPresetHints TubolixAudioProcessor::applyFactoryPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return {};
    return tubolix::applyFactoryPreset (factoryPresets[(size_t) index], parameters, routing);
}

void TubolixAudioProcessor::loadDefaultImpulseResponse()
{
    cabinet.loadDefaultImpulseResponse();
}

void TubolixAudioProcessor::loadImpulseResponseFile (const juce::File& file)
{
    cabinet.loadImpulseResponseFile (file);
}

void TubolixAudioProcessor::clearImpulseResponse()
{
    cabinet.clearImpulseResponse();
}
} // namespace tubolix

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tubolix::TubolixAudioProcessor();
}
