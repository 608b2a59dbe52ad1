#include "circuit/CircuitControls.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterValues.h"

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
} // namespace tubolix
