#pragma once

#include "circuit/AmpCircuit.h"
#include "circuit/CircuitControls.h"
#include "circuit/NodeIndex.h"
#include "circuit/OversampledCircuit.h"
#include "circuit/RoutingMatrix.h"
#include "processor/Autogain.h"
#include "processor/BypassDelay.h"
#include "processor/LevelMeter.h"
#include "processor/MessageThreadWatch.h"
#include "processor/MidiControl.h"
#include "processor/NoiseGate.h"
#include "processor/OutputMute.h"
#include "processor/SpectrumAnalyser.h"
#include "processor/SupplyReadouts.h"
#include "processor/Tuner.h"
#include "state/CabinetImpulseResponse.h"
#include "state/CurrentPreset.h"
#include "state/MidiBindings.h"
#include "state/Presets.h"
#include "state/StateDocument.h"
#include "state/TunerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tubolix
{
class TubolixAudioProcessor : public juce::AudioProcessor
{
public:
    TubolixAudioProcessor();
    ~TubolixAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    // Program Change and bound controllers; see MidiControl.
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    // The editor comes with the plug-in that wraps this processor.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // The host's programs are the factory presets. Selecting the current program again does
    // nothing, and a restored state brings its program number without applying it, so that a host
    // that selects a program while it restores a session never plays it over the restored sound.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // setStateInformation that tells whether the block was taken (false: refused, nothing changed).
    bool restoreStateInformation (const void* data, int sizeInBytes);

    // The cabinet's impulse response (any thread but the audio thread) and the presets (message thread).
    CabinetImpulseResponse& getCabinet() noexcept { return cabinet; }
    const CabinetImpulseResponse& getCabinet() const noexcept { return cabinet; }
    Presets& getPresets() noexcept { return presets; }
    const Presets& getPresets() const noexcept { return presets; }
    // Which controller moves which parameter (any thread), and what MIDI has done (message thread).
    MidiBindings& getMidiBindings() noexcept { return midiBindings; }
    MidiControl& getMidiControl() noexcept { return midiControl; }

    // The tuner: its input's reader side (not the audio thread) and the player's settings (any thread).
    Tuner& getTuner() noexcept { return tuner; }
    TunerSettings& getTunerSettings() noexcept { return tunerSettings; }
    const TunerSettings& getTunerSettings() const noexcept { return tunerSettings; }
    // The editor's tuner view: while it is open the tuner listens and, when the player asks for
    // it, every output falls silent. Message thread.
    void setTunerOpen (bool open);
    bool isTunerOpen() const noexcept { return tunerOpen.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    RoutingMatrix& getRouting() noexcept { return routing; }
    const NodeBuffers& getNodeBuffers() const noexcept { return nodeBuffers; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }

    // What the editor shows, written by the audio thread and read without locking.
    float inputRMS() const noexcept { return inputMeter.getRmsDb(); }
    float outputRMS() const noexcept { return outputMeter.getRmsDb(); }
    float inputPeak() const noexcept { return inputMeter.getPeakDb(); }
    float outputPeak() const noexcept { return outputMeter.getPeakDb(); }
    float spectrumBand (int band) const noexcept { return spectrum.getBandLevel (band); }
    int acVoltage() const noexcept { return readouts.getAcVoltage(); }
    int plateVoltage() const noexcept { return readouts.getPlateVoltage(); }
    int biasCurrent() const noexcept { return readouts.getBiasCurrent(); }
    int autogainStatus() const noexcept { return autogain.getStatus(); }
    bool gateClosed() const noexcept { return noiseGate.isClosed(); }

private:
    // What one host block reads of the parameters, once, before any of its pieces plays.
    struct BlockControls
    {
        const AmpCircuit& circuit;
        float inputTrimDb;
        float outputTrimDb;
        bool gateOn;
        float gateThresholdDb;
        float gateReleaseMs;
        bool autogainOn;
        bool spectrumOn;
        bool tuningMuted;
        int oversamplingChoice;
        NodeSelection tappedNodes; // the nodes whose output bus takes their tap
    };

    // Where each node's output bus sits in the host's buffer; no channels while it is disabled.
    struct NodeBusChannels
    {
        int firstChannel = 0;
        int numChannels = 0;
    };

    static BusesProperties createBuses();
    // The bus layout changes only while no block runs; the map spares each block JUCE's look-ups.
    void processorLayoutsChanged() override;
    void mapNodeBuses();
    void handleMidiAtOnce (const juce::MidiBuffer& midi) noexcept;
    // Plays the block in segments that end where a MIDI message acts or a program change is due.
    void playWithMidi (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int inputChannels) noexcept;
    void playSegment (juce::AudioBuffer<float>& segment, int inputChannels) noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, const BlockControls& controls) noexcept;
    void applyTrim (juce::AudioBuffer<float>& buffer, int numChannels, float decibels) noexcept;
    bool nodeBusTakesTap (int node, const juce::AudioBuffer<float>& buffer) const noexcept;
    NodeSelection nodesOnEnabledBuses (const juce::AudioBuffer<float>& buffer) const noexcept;
    // Silences the channels past the inputs that no tap fills in this block.
    void clearChannelsPastInputs (juce::AudioBuffer<float>& buffer, const NodeSelection& tappedNodes) const noexcept;
    void copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, const NodeSelection& tappedNodes,
                              int numSamples) noexcept;
    void copyCabinetTap (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void reportLatency();
    bool tuningMuted() const noexcept { return isTunerOpen() && tunerSettings.getMuteWhileTuning(); }
    void presetApplied();
    void prepareMidiPrograms();

    juce::AudioProcessorValueTreeState parameters;
    double currentSampleRate = 48000.0;
    int preparedBlockSize = 0; // 0 until prepareToPlay and after releaseResources
    NodeBuffers nodeBuffers;
    std::array<NodeBusChannels, kNumCircuitNodes> nodeBusChannels {};
    RoutingMatrix routing;
    CircuitControls circuitControls;
    // The chain as the last block's settings made it: rebuilt only when a setting has moved.
    AmpCircuit playingCircuit { CircuitSettings {} };
    OversampledCircuit oversampledCircuit;
    BypassDelay bypassDelay;
    Autogain autogain { routing };
    LevelMeter inputMeter;
    NoiseGate noiseGate;
    Tuner tuner;
    TunerSettings tunerSettings;
    std::atomic<bool> tunerOpen { false };
    OutputMute outputMute;
    LevelMeter outputMeter;
    SpectrumAnalyser spectrum;
    SupplyReadouts readouts;
    CabinetImpulseResponse cabinet;
    CurrentPreset currentPreset { parameters, routing };
    MidiBindings midiBindings;
    MidiControl midiControl { parameters, routing, midiBindings };
    StateDocument stateDocument { parameters, routing, cabinet, tunerSettings, currentPreset, midiBindings };
    Presets presets { stateDocument, currentPreset, parameters, routing, [this] { presetApplied(); } };

    const std::atomic<float>& bypass;
    const std::atomic<float>& autogainSwitch;
    const std::atomic<float>& inputTrim;
    const std::atomic<float>& outputTrim;
    const std::atomic<float>& gateThreshold;
    const std::atomic<float>& gateRelease;
    const std::atomic<float>& spectrumViz;
    const std::atomic<float>& variacVoltage;
    const std::atomic<float>& biasAdjust;
    const std::atomic<float>& oversampling;

    // Values MIDI moved and a new latency reach the host from the message thread. Last, so that it
    // stops before anything it looks at goes.
    MessageThreadWatch messageThreadWatch { [this]
                                            {
                                                midiControl.publishChanges();
                                                reportLatency();
                                            } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubolixAudioProcessor)
};
} // namespace tubolix
