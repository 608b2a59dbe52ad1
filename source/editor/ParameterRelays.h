#pragma once

#include "parameters/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace tubolix
{
// The page's controls reach the parameters through named relays: the page looks a relay up by
// its parameter identifier. "input_dest" has none; the page sets it through a native function.
struct ParameterRelays
{
    // The browser learns every relay through its options, in this order.
    juce::WebBrowserComponent::Options addTo (const juce::WebBrowserComponent::Options& options);

    juce::WebSliderRelay bass { ParameterIds::bass };
    juce::WebSliderRelay middle { ParameterIds::middle };
    juce::WebSliderRelay treble { ParameterIds::treble };
    juce::WebSliderRelay presence { ParameterIds::presence };
    juce::WebSliderRelay preampGain { ParameterIds::preampGain };
    juce::WebSliderRelay masterVolume { ParameterIds::masterVolume };
    juce::WebSliderRelay biasAdjust { ParameterIds::biasAdjust };
    juce::WebSliderRelay variacVoltage { ParameterIds::variacVoltage };
    juce::WebSliderRelay inputTrim { ParameterIds::inputTrim };
    juce::WebSliderRelay outputTrim { ParameterIds::outputTrim };

    juce::WebToggleButtonRelay bypass { ParameterIds::bypass };
    juce::WebToggleButtonRelay autogain { ParameterIds::autogain };
    juce::WebToggleButtonRelay modPlexiMid { ParameterIds::modPlexiMid };
    juce::WebToggleButtonRelay modBeef { ParameterIds::modBeef };
    juce::WebToggleButtonRelay modTightBass { ParameterIds::modTightBass };
    juce::WebToggleButtonRelay spectrumViz { ParameterIds::spectrumViz };

    juce::WebComboBoxRelay modGainBoost { ParameterIds::modGainBoost };
    juce::WebComboBoxRelay modInputWarmth { ParameterIds::modInputWarmth };
    juce::WebComboBoxRelay oversampling { ParameterIds::oversampling };
};

// Keeps each relay and its parameter in step both ways for as long as it lives; on creation each
// relay receives its parameter's current value.
struct ParameterAttachments
{
    ParameterAttachments (juce::AudioProcessorValueTreeState& parameters, ParameterRelays& relays);

    juce::WebSliderParameterAttachment bass;
    juce::WebSliderParameterAttachment middle;
    juce::WebSliderParameterAttachment treble;
    juce::WebSliderParameterAttachment presence;
    juce::WebSliderParameterAttachment preampGain;
    juce::WebSliderParameterAttachment masterVolume;
    juce::WebSliderParameterAttachment biasAdjust;
    juce::WebSliderParameterAttachment variacVoltage;
    juce::WebSliderParameterAttachment inputTrim;
    juce::WebSliderParameterAttachment outputTrim;

    juce::WebToggleButtonParameterAttachment bypass;
    juce::WebToggleButtonParameterAttachment autogain;
    juce::WebToggleButtonParameterAttachment modPlexiMid;
    juce::WebToggleButtonParameterAttachment modBeef;
    juce::WebToggleButtonParameterAttachment modTightBass;
    juce::WebToggleButtonParameterAttachment spectrumViz;

    juce::WebComboBoxParameterAttachment modGainBoost;
    juce::WebComboBoxParameterAttachment modInputWarmth;
    juce::WebComboBoxParameterAttachment oversampling;
};
} // namespace tubolix
