/*
 * Binds one reference per amplifier control to that parameter's raw atomic value, once, in the
 * constructor. Each call to read then turns those values into a CircuitSettings snapshot, so a
 * block only loads atomics.
 */
#include "circuit/CircuitControls.h"

#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"

namespace tubolix
{
CircuitControls::CircuitControls (juce::AudioProcessorValueTreeState& parameters)
    : inputDest (rawParameter (parameters, Parameters::inputDest))
    , modInputWarmth (rawParameter (parameters, Parameters::modInputWarmth))
    , preampGain (rawParameter (parameters, Parameters::preampGain))
    , modGainBoost (rawParameter (parameters, Parameters::modGainBoost))
    , variacVoltage (rawParameter (parameters, Parameters::variacVoltage))
    , modPlexiMid (rawParameter (parameters, Parameters::modPlexiMid))
    , bass (rawParameter (parameters, Parameters::bass))
    , middle (rawParameter (parameters, Parameters::middle))
    , treble (rawParameter (parameters, Parameters::treble))
    , modBeef (rawParameter (parameters, Parameters::modBeef))
    , presence (rawParameter (parameters, Parameters::presence))
    , modTightBass (rawParameter (parameters, Parameters::modTightBass))
    , masterVolume (rawParameter (parameters, Parameters::masterVolume))
    , biasAdjust (rawParameter (parameters, Parameters::biasAdjust))
{
}

// Choices become indices through choiceIndex, switches become bools through isOn, and continuous
// controls are copied through valueOf. Each atomic is loaded on its own, one after another.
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
