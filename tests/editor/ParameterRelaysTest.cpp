#include "editor/ParameterRelays.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tubolix::test
{
// The page binds its controls by these names and kinds: knobs as sliders (the variac steps over its
// voltages), switches as toggles, selectors as combo boxes; the guitar cable moves input_dest
// through a native function instead.
TEST (ParameterRelays, ThePageFindsARelayOfTheRightKindForEveryControl)
{
    ParameterRelays relays;
    const auto options = relays.addTo (juce::WebBrowserComponent::Options {});

    std::map<juce::String, std::set<juce::String>> named;
    for (const auto& [kind, name] : options.getInitialisationData())
        named[kind].insert (name.toString());

    const std::map<juce::String, std::set<juce::String>> expected {
        { "__juce__sliders",
          { "preamp_gain", "bass", "middle", "treble", "presence", "master_volume", "variac_voltage", "bias_adjust",
            "input_trim", "output_trim", "gate_threshold", "gate_release" } },
        { "__juce__toggles", { "bypass", "mod_plexi_mid", "mod_beef", "mod_tight_bass", "autogain", "spectrum_viz" } },
        { "__juce__comboBoxes", { "mod_gain_boost", "mod_input_warmth", "oversampling" } },
    };
    EXPECT_EQ (named, expected);
}
} // namespace tubolix::test
