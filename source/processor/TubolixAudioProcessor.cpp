/*
 * Ties the parameter tree, presets, MIDI control and saved state to the amp chain, and plays each
 * host block through it. processBlock settles bypass and preparation first, playWithMidi cuts the
 * block into segments at acting MIDI messages and due program switches, playSegment reads the
 * controls once and cuts over-long segments into prepared-size pieces, and processPiece runs the
 * chain on each piece. nodeBuffers hold each node's tap, sized in prepareToPlay, while
 * nodeBusChannels, remapped on every layout change, say where each node's extra output bus sits in
 * the host buffer. Latency follows the oversampling choice and is reported again after
 * prepareToPlay, a preset, a restored state or the message-thread watch.
 */
#include "processor/TubolixAudioProcessor.h"

#include "circuit/BlockMath.h"
#include "circuit/RoutingMix.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "state/PreparedProgram.h"

#include <functional>

namespace tubolix
{
TubolixAudioProcessor::TubolixAudioProcessor()
    : AudioProcessor (createBuses())
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
    , circuitControls (parameters)
    , bypass (rawParameter (parameters, Parameters::bypass))
    , autogainSwitch (rawParameter (parameters, Parameters::autogain))
    , inputTrim (rawParameter (parameters, Parameters::inputTrim))
    , outputTrim (rawParameter (parameters, Parameters::outputTrim))
    , gateThreshold (rawParameter (parameters, Parameters::gateThreshold))
    , gateRelease (rawParameter (parameters, Parameters::gateRelease))
    , spectrumViz (rawParameter (parameters, Parameters::spectrumViz))
    , variacVoltage (rawParameter (parameters, Parameters::variacVoltage))
    , biasAdjust (rawParameter (parameters, Parameters::biasAdjust))
    , oversampling (rawParameter (parameters, Parameters::oversampling))
{
    cabinet.loadDefaultImpulseResponse();
    // Registered before the rescan, so any list change that the rescan reports already builds the
    // MIDI programs.
    presets.onListChanged ([this] { prepareMidiPrograms(); });
    // A program that MIDI switches to reaches the presets as the entry number it played.
    midiControl.onProgramSwitched ([this] (int program) { presets.entryPlayed (program); });
    presets.rescan();
}

TubolixAudioProcessor::~TubolixAudioProcessor() = default;

juce::AudioProcessor::BusesProperties TubolixAudioProcessor::createBuses()
{
    // Output bus 0 is Main, buses 1 to kNumCircuitNodes are Node1 onward, and Cabinet comes last;
    // mapNodeBuses relies on node n sitting at output bus n + 1.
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
    mapNodeBuses();
    // Never 0 once prepared, since 0 marks an unprepared processor: a host that prepares for 0
    // samples gets 1, and longer segments are then cut into one-sample pieces.
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    // Room for every channel and sample a block may use, so that no block ever needs more.
    const auto tapChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    for (auto& tap : nodeBuffers)
    {
        tap.setSize (tapChannels, preparedBlockSize);
        tap.clear();
    }
    inputMeter.prepare (sampleRate);
    outputMeter.prepare (sampleRate);
    autogain.reset (sampleRate);
    noiseGate.prepare (sampleRate);
    tuner.prepare (sampleRate);
    outputMute.prepare (sampleRate);
    cabinet.prepare (sampleRate, samplesPerBlock, getTotalNumOutputChannels());
    oversampledCircuit.prepare (sampleRate, samplesPerBlock, choiceIndex (oversampling));
    midiControl.prepare (sampleRate);
    // Sized for the largest latency of every choice, so bypass can match whichever choice is
    // active without reallocating.
    bypassDelay.prepare (oversampledCircuit.latencyOf (OversampledCircuit::kNumChoices - 1));
    setLatencySamples (oversampledCircuit.latencyOf (oversampledCircuit.getActiveChoice()));
}

void TubolixAudioProcessor::reportLatency()
{
    // Reads the parameter's choice as it stands now, so a choice moved by a preset or a restored
    // state reaches the host.
    setLatencySamples (oversampledCircuit.latencyOf (choiceIndex (oversampling)));
}

void TubolixAudioProcessor::setTunerOpen (bool open)
{
    tuner.setListening (open);
    tunerOpen.store (open, std::memory_order_relaxed);
}

// Program Change n plays entry n of the preset list. Every entry is read here, ahead of time, so
// that the audio thread only copies values it already holds.
void TubolixAudioProcessor::prepareMidiPrograms()
{
    const auto& library = presets.getLibrary();
    std::vector<PreparedProgram> programs;
    programs.reserve (library.entries().size());
    for (const auto& entry : library.entries())
    {
        if (entry.kind == PresetEntry::Kind::factory)
        {
            // Factory entries come from the factory table by their index; every other entry is
            // read from its file.
            const auto& preset = library.getFactoryPresets()[(size_t) entry.factoryIndex];
            programs.push_back (prepareProgram (entry.name, soundOf (preset), parameters));
            continue;
        }
        const auto reading = entry.isSelectable() ? readPresetSound (entry.file) : PresetReading {};
        // An unreadable or unselectable entry still takes a slot as an unplayable program, so
        // Program Change n keeps naming entry n.
        programs.push_back (reading.sound.has_value() ? prepareProgram (entry.name, *reading.sound, parameters)
                                                      : unplayableProgram (entry.name));
    }
    midiControl.getPrograms().replace (std::move (programs));
}

// The host hears of the program too, so that its program menu shows the preset the page chose.
void TubolixAudioProcessor::presetApplied()
{
    reportLatency();
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

int TubolixAudioProcessor::getNumPrograms()
{
    // Only the factory presets count here, although MIDI programs cover every entry of the list.
    return presets.getLibrary().getNumFactoryPresets();
}

int TubolixAudioProcessor::getCurrentProgram()
{
    // A stored program past the factory range is clamped into it: program 7 with five factory
    // presets reports 4.
    return juce::jlimit (0, getNumPrograms() - 1, currentPreset.getProgram());
}

void TubolixAudioProcessor::setCurrentProgram (int index)
{
    presets.selectProgram (index);
}

const juce::String TubolixAudioProcessor::getProgramName (int index)
{
    const auto& factoryPresets = presets.getFactoryPresets();
    // An index outside the factory list names no program and gets an empty string.
    return juce::isPositiveAndBelow (index, (int) factoryPresets.size()) ? factoryPresets[(size_t) index].name
                                                                         : juce::String();
}

void TubolixAudioProcessor::releaseResources()
{
    // With the size back at 0, processBlock silences blocks until the next prepareToPlay; the taps
    // give up their memory.
    preparedBlockSize = 0;
    for (auto& tap : nodeBuffers)
        tap.setSize (0, 0);
}

void TubolixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Tells the watch that the audio thread is running.
    messageThreadWatch.blockRan();
    midiControl.beginBlock();

    // Bypassed, an empty selection spares no channel, so every output past the inputs, node buses
    // included, is cleared.
    const auto bypassed = isOn (bypass);
    if (bypassed)
        clearChannelsPastInputs (buffer, {});
    // Nothing has room for a block before prepareToPlay: silence rather than allocate here.
    if (preparedBlockSize == 0)
    {
        handleMidiAtOnce (midi);
        // Bypassed, the input channels are left to pass as they came; otherwise the whole block is
        // silent.
        if (! bypassed)
            buffer.clear();
        return;
    }

    // The chain is at most stereo: a mono input gives 1, and a buffer narrower than the inputs
    // gives its own width.
    const auto inputChannels = juce::jmin (getTotalNumInputChannels(), 2, buffer.getNumChannels());
    if (bypassed)
    {
        // The dry signal plays whatever the program: a change sounds once bypass is off.
        handleMidiAtOnce (midi);
        // The dry signal is held back by the active choice's latency, so switching bypass keeps
        // the same timing as the reported latency.
        bypassDelay.delay (buffer, inputChannels, oversampledCircuit.latencyOf (choiceIndex (oversampling)));
        outputMute.process (buffer, tuningMuted());
        return;
    }

    playWithMidi (buffer, midi, inputChannels);
    // The readouts follow the variac and bias controls only while the amp plays, not while
    // bypassed.
    readouts.update (valueOf (variacVoltage), valueOf (biasAdjust));
}

void TubolixAudioProcessor::handleMidiAtOnce (const juce::MidiBuffer& midi) noexcept
{
    // Each message is handled at once, whatever its sample position in the block.
    for (const auto event : midi)
        midiControl.handle (event.data, event.numBytes, true);
}

void TubolixAudioProcessor::playWithMidi (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                          int inputChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    auto& fade = midiControl.getFade();
    auto event = midi.cbegin();
    // Positions are clamped into the block, so a message stamped past its end acts at the last
    // boundary rather than being lost.
    const auto positionOf = [numSamples] (const juce::MidiMessageMetadata& metadata)
    { return juce::jlimit (0, numSamples, metadata.samplePosition); };

    // An empty block still plays as one empty segment: the meters measure it as such.
    for (int start = 0, segments = 0;; ++segments)
    {
        // Messages at or before the segment's start act now; messages that do not act inside a
        // segment are not boundaries and are handled when the next segment starts.
        for (; event != midi.cend() && positionOf (*event) <= start; ++event)
            midiControl.handle ((*event).data, (*event).numBytes, false);
        if (fade.isSwitchDue())
            midiControl.switchTo (fade.takeSwitch());
        // Stops once the block is covered, but only after at least one segment, so a block of 0
        // samples still plays once.
        if (start >= numSamples && segments > 0)
            break;

        // A segment ends at the block's end, at the fade's switch point, or at the first acting
        // message after its start, whichever comes first. Example: 512 samples, an acting message
        // at 100 and no switch due give segments 0 to 100 and 100 to 512.
        auto end = start + juce::jmin (numSamples - start, fade.samplesUntilSwitch());
        for (auto next = event; next != midi.cend() && positionOf (*next) < end; ++next)
            if (MidiControl::isActionable ((*next).data, (*next).numBytes))
            {
                end = positionOf (*next);
                break;
            }

        // The segment refers to the host's own sample memory, so playing it writes straight into
        // the block.
        juce::AudioBuffer<float> segment (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                          end - start);
        playSegment (segment, inputChannels);
        fade.apply (segment, end - start);
        start = end;
    }
}

void TubolixAudioProcessor::playSegment (juce::AudioBuffer<float>& buffer, int inputChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // Which nodes are tapped depends on this buffer's width, so it is worked out for every
    // segment.
    const auto tappedNodes = nodesOnEnabledBuses (buffer);
    clearChannelsPastInputs (buffer, tappedNodes);
    // The dry input is kept in the bypass delay while the effect plays, before the chain
    // overwrites it.
    bypassDelay.remember (buffer, inputChannels);

    // Every step of the segment plays the controls as they were when it started.
    if (const auto settings = circuitControls.read(); settings != playingCircuit.getSettings())
        playingCircuit = AmpCircuit (settings);
    const auto gateThresholdDb = valueOf (gateThreshold);
    // Every piece of the segment shares these values, even when it is cut into several pieces
    // below.
    const BlockControls controls { playingCircuit,
                                   valueOf (inputTrim),
                                   valueOf (outputTrim),
                                   ! Parameters::gateThreshold.isAtMinimum (gateThresholdDb),
                                   gateThresholdDb,
                                   valueOf (gateRelease),
                                   isOn (autogainSwitch),
                                   isOn (spectrumViz),
                                   tuningMuted(),
                                   choiceIndex (oversampling),
                                   tappedNodes };
    // Off, the gate is out of the path and waits open, so that switching it on starts from the signal.
    if (! controls.gateOn)
        noiseGate.reset();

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
}

void TubolixAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, const BlockControls& controls) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // The chain, meters and tuner use at most the first two input channels.
    const auto numChannels = juce::jmin (getTotalNumInputChannels(), 2, buffer.getNumChannels());

    applyTrim (buffer, numChannels, controls.inputTrimDb);
    inputMeter.measure (buffer, numChannels, numSamples);
    // The tuner hears the trimmed input before the gate can silence it.
    tuner.push (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    if (controls.gateOn)
        noiseGate.process (buffer.getArrayOfWritePointers(), numChannels, numSamples, controls.gateThresholdDb,
                           controls.gateReleaseMs);
    oversampledCircuit.process (controls.oversamplingChoice, controls.circuit, routing, buffer, nodeBuffers,
                                controls.tappedNodes);
    // Node buses take their taps only after the circuit has filled nodeBuffers for this piece.
    copyTapsToNodeBuses (buffer, controls.tappedNodes, numSamples);
    autogain.process (controls.autogainOn, controls.circuit, buffer, numSamples, numChannels);
    cabinet.process (buffer, numSamples);
    // The output trim scales every channel of the buffer, node buses included, not only the main
    // pair.
    applyTrim (buffer, buffer.getNumChannels(), controls.outputTrimDb);
    // The Cabinet tap is taken after the output trim, so it carries the level the main output
    // plays.
    copyCabinetTap (buffer, numSamples);
    applyRoutingMix (routing, nodeBuffers, buffer, numSamples, true);
    outputMute.process (buffer, controls.tuningMuted);
    outputMeter.measure (buffer, numChannels, numSamples);
    if (controls.spectrumOn && numChannels > 0)
        spectrum.push (buffer.getReadPointer (0), numSamples, currentSampleRate);
}

void TubolixAudioProcessor::applyTrim (juce::AudioBuffer<float>& buffer, int numChannels, float decibels) noexcept
{
    // A trim of 0 dB gives a gain of exactly 1.
    const auto gain = juce::Decibels::decibelsToGain (decibels);
    // Exactly one, on purpose: only then does skipping the multiply leave every sample as it is.
    if (std::equal_to<float>() (gain, 1.0f))
        return;
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.applyGain (channel, 0, buffer.getNumSamples(), gain);
}

void TubolixAudioProcessor::processorLayoutsChanged()
{
    // Layouts change only between blocks, so the map is rebuilt here rather than looked up on
    // every block.
    mapNodeBuses();
}

void TubolixAudioProcessor::mapNodeBuses()
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        const auto busIndex = node + 1;
        const auto* bus = getBus (false, busIndex);
        const auto enabled = bus != nullptr && bus->isEnabled();
        // A missing or disabled bus is stored with no channels, which nodeBusTakesTap takes to
        // mean no tap.
        nodeBusChannels[(size_t) node] = { enabled ? getChannelIndexInProcessBlockBuffer (false, busIndex, 0) : 0,
                                           enabled ? bus->getNumberOfChannels() : 0 };
    }
}

bool TubolixAudioProcessor::nodeBusTakesTap (int node, const juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto& bus = nodeBusChannels[(size_t) node];
    // A buffer narrower than the bus layout (never from a conforming host) cannot hold the bus.
    return bus.numChannels > 0 && bus.firstChannel + bus.numChannels <= buffer.getNumChannels();
}

NodeSelection TubolixAudioProcessor::nodesOnEnabledBuses (const juce::AudioBuffer<float>& buffer) const noexcept
{
    NodeSelection selected {};
    for (int node = 0; node < kNumCircuitNodes; ++node)
        selected[(size_t) node] = nodeBusTakesTap (node, buffer);
    return selected;
}

void TubolixAudioProcessor::clearChannelsPastInputs (juce::AudioBuffer<float>& buffer,
                                                     const NodeSelection& tappedNodes) const noexcept
{
    // A channel that a node's tap fills whole later in the block is spared the clearing.
    std::uint64_t filledChannels = 0;
    for (int node = 0; node < kNumCircuitNodes; ++node)
        if (tappedNodes[(size_t) node])
        {
            const auto& bus = nodeBusChannels[(size_t) node];
            for (int channel = bus.firstChannel; channel < bus.firstChannel + bus.numChannels && channel < 64;
                 ++channel)
                filledChannels |= std::uint64_t { 1 } << channel;
        }

    const auto lastOutputChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    // Output channels that share an index with an input still hold that input and are left alone;
    // each channel past the inputs is cleared unless marked. Example: 2 inputs and Node1 tapped at
    // channels 2 and 3 leave 2 and 3 and clear 4 onward.
    for (auto channel = getTotalNumInputChannels(); channel < lastOutputChannel; ++channel)
        if (channel >= 64 || ((filledChannels >> channel) & 1) == 0)
            buffer.clear (channel, 0, buffer.getNumSamples());
}

void TubolixAudioProcessor::copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, const NodeSelection& tappedNodes,
                                                 int numSamples) noexcept
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        if (! tappedNodes[(size_t) node])
            continue;

        const auto& bus = nodeBusChannels[(size_t) node];
        const auto& tap = nodeBuffers[(size_t) node];
        // Copies no more channels than both the tap and the bus hold: a stereo tap on a mono bus
        // fills one channel.
        const auto channels = juce::jmin (tap.getNumChannels(), bus.numChannels);
        for (int channel = 0; channel < channels; ++channel)
            buffer.copyFrom (bus.firstChannel + channel, 0, tap, channel, 0, numSamples);
    }
}

void TubolixAudioProcessor::copyCabinetTap (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Every channel the Cabinet cables read, so that none of them carries an older block.
    auto& tap = nodeBuffers[kCabinetNode];
    // At most two channels, and only as many as both the buffer and the tap hold.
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
    // The tree learns of MIDI's values first, so that the state's own values replace them.
    midiControl.publishChanges();
    // Whatever restoreState decides, latency is reported again, since a restored state may bring
    // another oversampling choice.
    const auto restored = stateDocument.restoreState (data, sizeInBytes);
    reportLatency();
    return restored;
}
} // namespace tubolix
