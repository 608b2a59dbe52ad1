/*
 * Builds the built-in presets as plain parameter values: amplifier fills the same fourteen
 * settings in the same order with every patchbay cell off, and a preset that differs in only a few
 * places is made by overwriting one of those settings with change or by setting cells of its
 * routing before it is pushed.
 */
#include "state/FactoryPresets.h"

namespace tubolix
{
namespace
{
namespace p = Parameters;

constexpr float kVariac110V = 2.0f;
constexpr float kVariac120V = 4.0f;
constexpr float kInputNode2 = 2.0f;

// The front panel and the variac in plain values; the guitar at the normal input and every mod off.
FactoryPreset amplifier (const char* name, float gain, float bass, float middle, float treble, float presence,
                         float master, float biasPercent, float variac)
{
    // The routing and the two panel flags keep their defaults, so the patchbay has no cable and
    // neither panel is asked to expand.
    return { name,
             { { &p::preampGain, gain },
               { &p::bass, bass },
               { &p::middle, middle },
               { &p::treble, treble },
               { &p::presence, presence },
               { &p::masterVolume, master },
               { &p::biasAdjust, biasPercent },
               { &p::variacVoltage, variac },
               { &p::inputDest, 0.0f },
               { &p::modPlexiMid, 0.0f },
               { &p::modBeef, 0.0f },
               { &p::modTightBass, 0.0f },
               { &p::modGainBoost, 0.0f },
               { &p::modInputWarmth, 0.0f } } };
}

// Overwrites a setting already listed; a parameter the preset does not list is not added, so only
// the fourteen that amplifier sets can be changed.
void change (FactoryPreset& preset, const ParameterSpec& parameter, float plainValue)
{
    for (auto& setting : preset.settings)
        if (setting.parameter == &parameter)
            setting.plainValue = plainValue;
}

} // namespace

std::vector<FactoryPreset> buildFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    presets.push_back (amplifier ("Factory Init", 5.5f, 5.0f, 5.0f, 5.0f, 5.0f, 5.5f, 50.0f, kVariac120V));
    presets.push_back (amplifier ("Crunch Classic", 6.6f, 4.0f, 7.0f, 6.0f, 5.0f, 4.4f, 50.0f, kVariac120V));
    presets.push_back (amplifier ("High Gain Lead", 9.4f, 4.5f, 5.5f, 6.5f, 7.0f, 3.9f, 55.0f, kVariac120V));
    presets.push_back (amplifier ("Brown Sound", 8.3f, 5.0f, 3.5f, 7.0f, 6.0f, 6.6f, 45.0f, kVariac110V));

    auto feedbackMadness = amplifier ("Feedback Madness", 6.1f, 5.0f, 6.0f, 5.5f, 5.0f, 4.4f, 50.0f, kVariac120V);
    // Cells count nodes from zero, the row being the source and the column the destination.
    feedbackMadness.routing[9][5] = true; // Node10 into Node6
    presets.push_back (feedbackMadness);

    auto nodeChaos = amplifier ("Node Chaos", 5.5f, 5.0f, 5.0f, 5.0f, 5.0f, 3.9f, 50.0f, kVariac120V);
    nodeChaos.routing[2][5] = true; // Node3 into Node6
    nodeChaos.routing[4][7] = true; // Node5 into Node8
    presets.push_back (nodeChaos);

    auto plexi = amplifier ("Plexi-like", 4.9f, 2.5f, 8.5f, 7.5f, 3.0f, 6.1f, 55.0f, kVariac120V);
    change (plexi, p::inputDest, kInputNode2);
    change (plexi, p::modPlexiMid, 1.0f);
    plexi.expandCircuitPanel = true;
    plexi.expandPatchbayPanel = true;
    presets.push_back (plexi);
    // Each preset's position here is its factory index and its entry number in the preset list.
    return presets;
}

} // namespace tubolix
