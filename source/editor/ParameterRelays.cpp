/*
 * Creates one web relay for each parameter the page binds and sorts the relays into three lists by
 * control kind. All relays are handed to the browser's options, and later each is attached to its
 * parameter. The relays must exist and be added to the options before the browser is built.
 * ParameterAttachments is then made from the same relay objects, so the relays must live at least
 * as long as the attachments.
 */
#include "editor/ParameterRelays.h"

#include "parameters/ParameterValues.h"

namespace tubolix
{
namespace
{
template<typename Relay>
void addRelay (std::vector<ParameterRelays::Bound<Relay>>& relays, const ParameterSpec& parameter)
{
    // The relay is named by the parameter's identifier, which is the name the page looks it up by.
    // unique_ptr keeps each relay at a fixed address while the vector grows.
    relays.push_back ({ parameter, std::make_unique<Relay> (parameter.id) });
}

template<typename Relay>
juce::WebBrowserComponent::Options withRelays (juce::WebBrowserComponent::Options options,
                                               const std::vector<ParameterRelays::Bound<Relay>>& relays)
{
    for (const auto& bound : relays)
        options = options.withOptionsFrom (*bound.relay);
    return options;
}

template<typename Attachment, typename Relay>
void attach (std::vector<std::unique_ptr<Attachment>>& attachments, juce::AudioProcessorValueTreeState& parameters,
             const std::vector<ParameterRelays::Bound<Relay>>& relays)
{
    for (const auto& bound : relays)
        attachments.push_back (std::make_unique<Attachment> (parameterOf (parameters, bound.parameter), *bound.relay));
}
} // namespace

ParameterRelays::ParameterRelays()
{
    // A parameter marked PageControl::none gets no relay and no attachment, so the page cannot
    // bind it.
    for (const auto* parameter : Parameters::all)
    {
        switch (parameter->control)
        {
            case PageControl::slider:
                addRelay (sliders, *parameter);
                break;
            case PageControl::toggleButton:
                addRelay (toggleButtons, *parameter);
                break;
            case PageControl::comboBox:
                addRelay (comboBoxes, *parameter);
                break;
            case PageControl::none:
                break;
        }
    }
}

juce::WebBrowserComponent::Options ParameterRelays::addTo (const juce::WebBrowserComponent::Options& options)
{
    // The relays are added in a fixed order: sliders, then toggle buttons, then combo boxes.
    return withRelays (withRelays (withRelays (options, sliders), toggleButtons), comboBoxes);
}

ParameterAttachments::ParameterAttachments (juce::AudioProcessorValueTreeState& parameters, ParameterRelays& relays)
{
    // Each list gets attachments of its own kind, one per relay, taken in the same order.
    attach (sliders, parameters, relays.sliders);
    attach (toggleButtons, parameters, relays.toggleButtons);
    attach (comboBoxes, parameters, relays.comboBoxes);
}
} // namespace tubolix
