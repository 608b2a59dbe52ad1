#include "circuit/CircuitControls.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterValues.h"

namespace tubolix
{
CircuitControls::CircuitControls (juce::AudioProcessorValueTreeState& parameters)
    : inputDest (rawParameter (parameters, ParameterIds::inputDest))
    , modInputWarmth (rawParameter (parameters, ParameterIds::modInputWarmth))
    , preampGain (rawParameter (parameters, ParameterIds::preampGain))
    , modGainBoost (rawParameter (parameters, ParameterIds::modGainBoost))
    , variacVoltage (rawParameter (parameters, ParameterIds::variacVoltage))
    , modPlexiMid (rawParameter (parameters, ParameterIds::modPlexiMid))
    , bass (rawParameter (parameters, ParameterIds::bass))
    , middle (rawParameter (parameters, ParameterIds::middle))
    , treble (rawParameter (parameters, ParameterIds::treble))
    , modBeef (rawParameter (parameters, ParameterIds::modBeef))
    , presence (rawParameter (parameters, ParameterIds::presence))
    , modTightBass (rawParameter (parameters, ParameterIds::modTightBass))
    , masterVolume (rawParameter (parameters, ParameterIds::masterVolume))
    , biasAdjust (rawParameter (parameters, ParameterIds::biasAdjust))
{
}

CircuitSettings CircuitControls::read() const noexcept
{
    CircuitSettings settings;
    settings.inputDestination = choiceIndex (inputDest);
    settings.inputWarmth = choiceIndex (modInputWarmth);
    settings.preampGain = valueOf (preampGain);
    settings.gainBoost = choiceIndex (modGainBoost);
    settings.variacVoltage = choiceIndex (variacVoltage);
    settings.plexiMid = isOn (modPlexiMid);
    settings.bass = valueOf (bass);
    settings.middle = valueOf (middle);
    settings.treble = valueOf (treble);
    settings.beef = isOn (modBeef);
    settings.presence = valueOf (presence);
    settings.tightBass = isOn (modTightBass);
    settings.masterVolume = valueOf (masterVolume);
    settings.biasAdjust = valueOf (biasAdjust);
    return settings;
}
} // namespace tubolix
