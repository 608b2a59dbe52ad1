#include "editor/ParameterRelays.h"

namespace tubolix
{
namespace
{
juce::RangedAudioParameter& parameterFor (juce::AudioProcessorValueTreeState& parameters, const char* identifier)
{
    auto* parameter = parameters.getParameter (identifier);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

juce::WebBrowserComponent::Options ParameterRelays::addTo (const juce::WebBrowserComponent::Options& options)
{
    return options.withOptionsFrom (bass)
        .withOptionsFrom (middle)
        .withOptionsFrom (treble)
        .withOptionsFrom (presence)
        .withOptionsFrom (preampGain)
        .withOptionsFrom (masterVolume)
        .withOptionsFrom (biasAdjust)
        .withOptionsFrom (variacVoltage)
        .withOptionsFrom (inputTrim)
        .withOptionsFrom (outputTrim)
        .withOptionsFrom (bypass)
        .withOptionsFrom (autogain)
        .withOptionsFrom (modPlexiMid)
        .withOptionsFrom (modBeef)
        .withOptionsFrom (modTightBass)
        .withOptionsFrom (spectrumViz)
        .withOptionsFrom (modGainBoost)
        .withOptionsFrom (modInputWarmth)
        .withOptionsFrom (oversampling);
}

ParameterAttachments::ParameterAttachments (juce::AudioProcessorValueTreeState& parameters, ParameterRelays& relays)
    : bass (parameterFor (parameters, ParameterIds::bass), relays.bass)
    , middle (parameterFor (parameters, ParameterIds::middle), relays.middle)
    , treble (parameterFor (parameters, ParameterIds::treble), relays.treble)
    , presence (parameterFor (parameters, ParameterIds::presence), relays.presence)
    , preampGain (parameterFor (parameters, ParameterIds::preampGain), relays.preampGain)
    , masterVolume (parameterFor (parameters, ParameterIds::masterVolume), relays.masterVolume)
    , biasAdjust (parameterFor (parameters, ParameterIds::biasAdjust), relays.biasAdjust)
    , variacVoltage (parameterFor (parameters, ParameterIds::variacVoltage), relays.variacVoltage)
    , inputTrim (parameterFor (parameters, ParameterIds::inputTrim), relays.inputTrim)
    , outputTrim (parameterFor (parameters, ParameterIds::outputTrim), relays.outputTrim)
    , bypass (parameterFor (parameters, ParameterIds::bypass), relays.bypass)
    , autogain (parameterFor (parameters, ParameterIds::autogain), relays.autogain)
    , modPlexiMid (parameterFor (parameters, ParameterIds::modPlexiMid), relays.modPlexiMid)
    , modBeef (parameterFor (parameters, ParameterIds::modBeef), relays.modBeef)
    , modTightBass (parameterFor (parameters, ParameterIds::modTightBass), relays.modTightBass)
    , spectrumViz (parameterFor (parameters, ParameterIds::spectrumViz), relays.spectrumViz)
    , modGainBoost (parameterFor (parameters, ParameterIds::modGainBoost), relays.modGainBoost)
    , modInputWarmth (parameterFor (parameters, ParameterIds::modInputWarmth), relays.modInputWarmth)
    , oversampling (parameterFor (parameters, ParameterIds::oversampling), relays.oversampling)
{
}
} // namespace tubolix
