#pragma once

#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace tubolix
{
// The page's controls reach the parameters through relays named by parameter identifier, one for
// every parameter the page binds; the page looks a relay up by that name.
struct ParameterRelays
{
    ParameterRelays();

    // The browser learns every relay through its options.
    juce::WebBrowserComponent::Options addTo (const juce::WebBrowserComponent::Options& options);

    template<typename Relay>
    struct Bound
    {
        const ParameterSpec& parameter;
        std::unique_ptr<Relay> relay;
    };

    std::vector<Bound<juce::WebSliderRelay>> sliders;
    std::vector<Bound<juce::WebToggleButtonRelay>> toggleButtons;
    std::vector<Bound<juce::WebComboBoxRelay>> comboBoxes;
};

// Keeps each relay and its parameter in step both ways for as long as it lives; on creation each
// relay receives its parameter's current value.
struct ParameterAttachments
{
    ParameterAttachments (juce::AudioProcessorValueTreeState& parameters, ParameterRelays& relays);

    std::vector<std::unique_ptr<juce::WebSliderParameterAttachment>> sliders;
    std::vector<std::unique_ptr<juce::WebToggleButtonParameterAttachment>> toggleButtons;
    std::vector<std::unique_ptr<juce::WebComboBoxParameterAttachment>> comboBoxes;
};
} // namespace tubolix
