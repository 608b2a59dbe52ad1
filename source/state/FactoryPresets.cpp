#include "state/FactoryPresets.h"

#include "parameters/ParameterIds.h"

namespace tubolix
{
namespace
{
constexpr int kVariac110V = 2;
constexpr int kVariac120V = 4;
constexpr int kInputNode2 = 2;
constexpr int kHighestPresetInputDest = 10; // a preset never feeds the guitar into the Cabinet

FactoryPreset makePreset (const char* name, float gain, float bass, float middle, float treble, float presence,
                          float master, float bias, int variac)
{
    FactoryPreset preset{};
    preset.name = name;
    preset.preampGain = gain;
    preset.bass = bass;
    preset.middle = middle;
    preset.treble = treble;
    preset.presence = presence;
    preset.masterVolume = master;
    preset.biasAdjust = bias;
    preset.variacVoltage = variac;
    return preset;
}

void setNormalised (juce::AudioProcessorValueTreeState& parameters, const char* identifier, float normalised)
{
    if (auto* parameter = parameters.getParameter (identifier))
        parameter->setValueNotifyingHost (normalised);
}

void setSwitch (juce::AudioProcessorValueTreeState& parameters, const char* identifier, bool on)
{
    setNormalised (parameters, identifier, on ? 1.0f : 0.0f);
}

void setChoice (juce::AudioProcessorValueTreeState& parameters, const char* identifier, int index)
{
    if (auto* parameter = parameters.getParameter (identifier))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}
} // namespace

std::vector<FactoryPreset> buildFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    presets.push_back (makePreset ("Factory Init", 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 50.0f, kVariac120V));
    presets.push_back (makePreset ("Crunch Classic", 0.6f, 0.4f, 0.7f, 0.6f, 0.5f, 0.4f, 50.0f, kVariac120V));
    presets.push_back (makePreset ("High Gain Lead", 0.85f, 0.45f, 0.55f, 0.65f, 0.7f, 0.35f, 55.0f, kVariac120V));
    presets.push_back (makePreset ("Brown Sound", 0.75f, 0.5f, 0.35f, 0.7f, 0.6f, 0.6f, 45.0f, kVariac110V));

    auto feedbackMadness = makePreset ("Feedback Madness", 0.55f, 0.5f, 0.6f, 0.55f, 0.5f, 0.4f, 50.0f, kVariac120V);
    feedbackMadness.routing[9][5] = true; // Node10 into Node6
    presets.push_back (feedbackMadness);

    auto nodeChaos = makePreset ("Node Chaos", 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.35f, 50.0f, kVariac120V);
    nodeChaos.routing[2][5] = true; // Node3 into Node6
    nodeChaos.routing[4][7] = true; // Node5 into Node8
    presets.push_back (nodeChaos);

    auto plexi = makePreset ("Plexi-like", 0.45f, 0.25f, 0.85f, 0.75f, 0.3f, 0.55f, 55.0f, kVariac120V);
    plexi.inputDest = kInputNode2;
    plexi.modPlexiMid = true;
    plexi.expandCircuitPanel = true;
    plexi.expandPatchbayPanel = true;
    presets.push_back (plexi);
    return presets;
}

FactoryPresetHints applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& parameters,
                                       RoutingMatrix& routing)
{
    namespace id = ParameterIds;

    setNormalised (parameters, id::preampGain, preset.preampGain);
    setNormalised (parameters, id::bass, preset.bass);
    setNormalised (parameters, id::middle, preset.middle);
    setNormalised (parameters, id::treble, preset.treble);
    setNormalised (parameters, id::presence, preset.presence);
    setNormalised (parameters, id::masterVolume, preset.masterVolume);
    setNormalised (parameters, id::biasAdjust, preset.biasAdjust / 100.0f);
    setNormalised (parameters, id::variacVoltage, (float) preset.variacVoltage * 0.25f);

    // A choice parameter sets and notifies only when its index changes.
    if (auto* inputDest = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id::inputDest)))
        *inputDest = juce::jlimit (0, kHighestPresetInputDest, preset.inputDest);

    setSwitch (parameters, id::modPlexiMid, preset.modPlexiMid);
    setSwitch (parameters, id::modBeef, preset.modBeef);
    setSwitch (parameters, id::modTightBass, preset.modTightBass);
    setChoice (parameters, id::modGainBoost, preset.modGainBoost);
    setChoice (parameters, id::modInputWarmth, preset.modInputWarmth);

    routing.replaceConnections (preset.routing);
    return { preset.expandCircuitPanel, preset.expandPatchbayPanel, preset.inputDest };
}
} // namespace tubolix
